import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The page base of the two offline lists (DownloadView, DeleteDownloadCourseView): the action bar,
// the tab row and the list of downloaded plans, with the caption of an empty library. A page sets
// `library` to its controller, the bar's pictures or captions, the list's name and the delegate of
// a plan, and answers the taps; what it adds (a confirmation) stands in front of the list.
Item {
    id: base

    property Core.OfflineLibraryView library
    // The action bar (a ActionBar): a page sets its pictures, captions and names.
    property alias bar: bar
    // What a screen reader calls the list of plans.
    property string listName
    // The delegate of one plan (it has `element`, the plan's component).
    property Component plan

    signal backTapped()
    signal deleteTapped()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ActionBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: base.library ? base.library.title : ""
        navObjectName: "backBtn"
        actionObjectName: "deleteBtn"
        onNavTapped: base.backTapped()
        onActionTapped: base.deleteTapped()
    }

    OfflineTabComponent {
        id: tabs
        anchors.top: bar.bottom
        width: parent.width
        controller: base.library
    }

    ListView {
        id: list
        objectName: "classItemGroup"
        anchors.top: tabs.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        topMargin: Theme.dp(6)
        bottomMargin: Theme.dp(6)
        clip: true
        model: base.library ? base.library.classItemGroup : null
        cacheBuffer: Theme.dp(Theme.wholeListBuffer)
        Accessible.role: Accessible.List
        Accessible.name: base.listName
        delegate: base.plan
    }

    // An empty library says so where the plans would stand.
    Label {
        objectName: "libraryEmpty"
        anchors.centerIn: list
        visible: list.count === 0
        text: "还没有离线课程"
        color: Theme.secondaryText
        font.pixelSize: Theme.dp(Theme.fontSizeNormal)
        Accessible.name: text
    }

    // In front of what a page adds (its own z).
    PopupLayer { view: base.library }
}
