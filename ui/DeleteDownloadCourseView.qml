import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The offline deletion screen: the downloaded learning plans, each with a mark that a tap toggles.
// "删除" asks for a confirmation that names how many plans are marked; "返回" goes back.
Item {
    id: page
    objectName: "deleteDownloadCourseViewPage"

    required property Core.DeleteDownloadCourseView controller

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    CatalogActionBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: page.controller ? page.controller.title : ""
        navText: "返回"
        navObjectName: "backBtn"
        actionText: "删除"
        actionAccessibleName: "删除选中的导学案"
        actionObjectName: "deleteBtn"
        onNavTapped: page.controller.backBtnHandler()
        onActionTapped: page.controller.deleteBtnHandler()
    }

    OfflineTabRow {
        id: tabs
        anchors.top: bar.bottom
        width: parent.width
        controller: page.controller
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
        model: page.controller ? page.controller.classItemGroup : null
        cacheBuffer: Theme.dp(Theme.wholeListBuffer)
        Accessible.role: Accessible.List
        Accessible.name: "选择要删除的离线课程"

        delegate: DeleteClassesItem {
            element: model.element
            width: list.width
            onTapped: page.controller.itemClickHandler(element)
        }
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

    // While the confirmation is asked, the screen beneath takes no taps.
    Rectangle {
        objectName: "confirmScrim"
        anchors.fill: parent
        color: Theme.scrim
        visible: page.controller ? page.controller.confirmPanelVisible : false
        MouseArea { anchors.fill: parent }
    }

    Item {
        objectName: "deleteAlert"
        anchors.fill: parent
        Repeater {
            model: page.controller ? page.controller.deleteAlert : null
            delegate: AlertPanel { element: model.element }
        }
    }

    PopupLayer { view: page.controller }
}
