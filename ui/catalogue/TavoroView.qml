import QtQuick
import Qt.labs.qmlmodels
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The course list (a TavoroView, `controller`): the action bar, the subject tabs, the preferences
// area, the row of plan cards with its load-more control, and the two notices.
Item {
    id: page
    objectName: "tavoroView"

    required property Core.TavoroView controller

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // The action bar: the personal centre on the navigation side, the offline list on the action side.
    ActionBar {
        id: actionBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: "Tavoro"
        iconSize: 30
        actionIcon: "assets/offlineList.png"
        actionAccessibleName: "离线课程"
        actionObjectName: "downloadListBtn"
        onActionTapped: page.controller.downloadListHandler()
        // The personal centre is a picture with its caption, wider than the stock control.
        navVisible: false

        TapButton {
            id: ownerCenterBtn
            objectName: "ownerCenterBtn"
            anchors.left: parent.left
            anchors.leftMargin: Theme.dp(4)
            anchors.verticalCenter: parent.verticalCenter
            height: Theme.dp(48)
            width: Theme.dp(96)
            text: ""
            accessibleName: "个人中心"
            onTapped: page.controller.ownerCenterHandler()

            Row {
                anchors.centerIn: parent
                spacing: Theme.dp(6)
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.dp(30)
                    height: Theme.dp(30)
                    source: "assets/ownerCenter.png"
                    sourceSize.width: width * 2
                    sourceSize.height: height * 2
                    smooth: true
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "我的"
                    color: Theme.textOnPrimary
                    font.pixelSize: Theme.dp(Theme.fontSizeNormal)
                }
            }
        }
    }

    // The subject tabs.
    Rectangle {
        id: tabBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: actionBar.bottom
        height: Theme.dp(50)
        color: Theme.surface

        ListView {
            id: navItemGroup
            objectName: "navItemGroup"
            anchors.fill: parent
            anchors.leftMargin: Theme.dp(8)
            anchors.rightMargin: Theme.dp(8)
            orientation: ListView.Horizontal
            spacing: Theme.dp(4)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: Theme.dp(Theme.wholeListBuffer)
            model: page.controller ? page.controller.navItemGroup : null

            delegate: TapButton {
                id: tab
                required property Core.SubjectTab element
                readonly property var look: Theme.style(element.styleName)
                objectName: "navItem"
                height: ListView.view.height
                width: Math.max(Theme.dp(64), implicitWidth)
                padding: Theme.dp(12)
                text: element.text
                color: look.color
                font.bold: look.bold
                font.pixelSize: Theme.dp(Theme.fontSizeNormal)
                Accessible.description: element.styleName === "selected" ? "已选中" : ""
                onTapped: element.clickHandler()

                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - Theme.dp(16)
                    height: Theme.dp(3)
                    radius: height / 2
                    color: Theme.primary
                    visible: tab.element.styleName === "selected"
                }
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.max(1, Theme.dp(1))
            color: Theme.divider
        }
    }

    // The preferences area: the selection names (or the hint) and the modify control.
    Rectangle {
        id: preferences
        objectName: "preferences"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabBar.bottom
        anchors.margins: Theme.dp(12)
        height: Theme.dp(48)
        radius: Theme.dp(Theme.cornerRadius)
        color: "#e3f1ee"

        TapButton {
            objectName: "preferencesLabel"
            anchors.left: parent.left
            anchors.right: preferencesModify.visible ? preferencesModify.left : parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            padding: Theme.dp(12)
            horizontalAlignment: Text.AlignLeft
            text: page.controller ? page.controller.preferencesText : ""
            color: Theme.primaryDark
            font.pixelSize: Theme.dp(Theme.fontSizeSmall)
            onTapped: page.controller.preferencesHandler()
        }

        TapButton {
            id: preferencesModify
            objectName: "preferencesModify"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height
            visible: page.controller ? page.controller.preferencesModifyVisible : false
            text: "修改"
            font.bold: true
            onTapped: page.controller.preferencesHandler()
        }
    }

    Label {
        id: rowHeading
        anchors.left: parent.left
        anchors.top: preferences.bottom
        anchors.leftMargin: Theme.dp(16)
        anchors.topMargin: Theme.dp(20)
        text: "导学案"
        color: Theme.text
        font.pixelSize: Theme.dp(Theme.fontSizeLarge)
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // The card row: plan cards followed by the load-more control.
    ListView {
        id: classItemGroup
        objectName: "classItemGroup"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: rowHeading.bottom
        anchors.topMargin: Theme.dp(12)
        height: Theme.dp(290)
        leftMargin: Theme.dp(16)
        rightMargin: Theme.dp(16)
        orientation: ListView.Horizontal
        spacing: Theme.dp(14)
        clip: true
        cacheBuffer: Theme.dp(Theme.wholeListBuffer)
        model: page.controller ? page.controller.classItemGroup : null

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "classItem"
                ClassesItemComponent {
                    required element
                    onTapped: element.clickHandler()
                }
            }
            DelegateChoice {
                roleValue: "loadMore"
                Item {
                    id: more
                    required property Core.LoadMoreItem element
                    objectName: "moreItem"
                    width: Theme.dp(110)
                    height: Theme.dp(280)
                    Accessible.role: Accessible.Button
                    Accessible.name: "加载更多"
                    Accessible.focusable: true
                    Accessible.onPressAction: more.element.clickHandler()

                    Image {
                        anchors.centerIn: parent
                        width: Theme.dp(84)
                        height: Theme.dp(84)
                        source: more.element.source
                        smooth: more.element.smooth
                        sourceSize.width: width * 2
                        sourceSize.height: height * 2
                        scale: moreArea.pressed ? 0.92 : 1
                    }
                    MouseArea {
                        id: moreArea
                        anchors.fill: parent
                        onClicked: more.element.clickHandler()
                    }
                }
            }
        }
    }

    // The notice for a plan that has not started.
    Rectangle {
        id: notOpenPlace
        objectName: "notOpenPlace"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: classItemGroup.bottom
        anchors.topMargin: Theme.dp(18)
        width: parent.width - Theme.dp(32)
        height: Theme.dp(84)
        radius: Theme.dp(Theme.cornerRadius * 1.5)
        color: Theme.surface
        border.color: Theme.accent
        border.width: Math.max(1, Theme.dp(2))
        visible: page.controller ? page.controller.notOpenPlaceVisible : false
        Accessible.role: Accessible.AlertMessage
        Accessible.name: notOpenLabel.text

        Image {
            id: notOpenIcon
            anchors.left: parent.left
            anchors.leftMargin: Theme.dp(14)
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.dp(44)
            height: Theme.dp(44)
            source: "assets/notOpen.png"
            sourceSize.width: width * 2
            sourceSize.height: height * 2
        }
        Label {
            id: notOpenLabel
            objectName: "notOpenContentLabel"
            anchors.left: notOpenIcon.right
            anchors.right: notOpenClose.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.dp(12)
            text: "这个导学案还没有开始：" + (page.controller ? page.controller.notOpenContentText : "")
            wrapMode: Text.Wrap
            color: Theme.text
            font.pixelSize: Theme.dp(Theme.fontSizeNormal)
            Accessible.name: text
        }
        TapButton {
            id: notOpenClose
            objectName: "notOpenClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.dp(48)
            height: Theme.dp(48)
            text: ""
            accessibleName: "关闭"
            onTapped: page.controller.notOpenCloseHandler()
            Image {
                anchors.centerIn: parent
                width: Theme.dp(24)
                height: Theme.dp(24)
                source: "assets/close.png"
                sourceSize.width: width * 2
                sourceSize.height: height * 2
            }
        }
    }

    // The update notice: what is new and where to get it (the address is on the clipboard too).
    UpdateNoticePanel {
        controller: page.controller ? page.controller.updateNotice : null
    }

    // The wait for a page of the row or a plan's detail, once it lasts.
    WaitingIndicator {
        anchors.centerIn: parent
        waiting: page.controller ? page.controller.waiting : false
    }

    PopupLayer {
        view: page.controller
    }
}
