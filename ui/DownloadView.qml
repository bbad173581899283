import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The offline list screen: the downloaded learning plans under the single "全部" tab. A tap on a
// plan opens its offline copy; the back picture leads to the course list, the delete picture to
// the deletion screen.
Item {
    id: page
    objectName: "downloadViewPage"

    required property Core.DownloadView controller

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    CatalogActionBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: page.controller ? page.controller.title : ""
        navIcon: "assets/offlineBack.png"
        navAccessibleName: "返回课程列表"
        navObjectName: "backBtn"
        actionIcon: "assets/offlineDelete.png"
        actionAccessibleName: "删除离线课程"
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
        Accessible.name: "离线课程"

        delegate: DownloadClassesItem {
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

    PopupLayer { view: page.controller }
}
