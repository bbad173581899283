import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The personal centre (an OwnerCenterView, `controller`): the signed-in user with their picture,
// the stage, subject, edition and volume in use with the way to the preferences, and the row of
// plans opened before, most recent first. The action bar leads to the course list and signs out.
Item {
    id: page
    objectName: "ownerCenterView"

    required property Core.OwnerCenterView controller

    // One caption and value of the student's selection, half the width of the grid it stands in.
    component SelectionField: Row {
        id: field
        property string caption
        // The object name of the value, for tests and screen readers' tools.
        property string name
        property string value
        width: parent ? (parent.width - (parent as Grid).columnSpacing) / 2 : 0
        spacing: Theme.dp(8)
        Label {
            text: field.caption
            color: Theme.secondaryText
            font.pixelSize: Theme.dp(Theme.fontSizeSmall)
            anchors.baseline: shown.baseline
            Accessible.ignored: true
        }
        Label {
            id: shown
            objectName: field.name
            width: parent.width - Theme.dp(48)
            text: field.value
            elide: Text.ElideRight
            color: Theme.primaryDark
            font.pixelSize: Theme.dp(Theme.fontSizeNormal)
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: field.caption + " " + text
        }
    }
    readonly property string defaultUserImg: "assets/noUserImg.jpg"

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ActionBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: page.controller ? page.controller.title : ""
        navIcon: "assets/offlineBack.png"
        navAccessibleName: "返回课程列表"
        navObjectName: "courseListBtn"
        actionText: "退出登录"
        actionObjectName: "logoutBtn"
        onNavTapped: page.controller.courseListHandler()
        onActionTapped: page.controller.logoutHandler()
    }

    // Who is signed in.
    Rectangle {
        id: userCard
        objectName: "userCard"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.margins: Theme.dp(16)
        height: Theme.dp(112)
        radius: Theme.dp(Theme.cornerRadius * 1.5)
        color: Theme.surface
        border.color: Theme.divider
        border.width: Math.max(1, Theme.dp(1))

        Rectangle {
            id: pictureFrame
            anchors.left: parent.left
            anchors.leftMargin: Theme.dp(16)
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.dp(80)
            height: width
            color: "transparent"

            Image {
                id: userImg
                objectName: "userImg"
                anchors.fill: parent
                source: page.controller && page.controller.userImg !== "" ? page.controller.userImg
                                                                          : page.defaultUserImg
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                smooth: true
                sourceSize.width: width * 2
                sourceSize.height: height * 2
                Accessible.role: Accessible.Graphic
                Accessible.name: "头像"
                // A picture that does not load gives way to the default one.
                onStatusChanged: if (status === Image.Error && source != page.defaultUserImg) source = page.defaultUserImg
            }
        }

        Column {
            anchors.left: pictureFrame.right
            anchors.leftMargin: Theme.dp(16)
            anchors.right: parent.right
            anchors.rightMargin: Theme.dp(16)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.dp(6)

            Label {
                objectName: "userName"
                width: parent.width
                text: page.controller ? page.controller.userName : ""
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: Theme.dp(22)
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                width: parent.width
                text: "欢迎回来，继续学习吧"
                color: Theme.secondaryText
                font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                Accessible.name: text
            }
        }
    }

    // What the user studies now, and the way to change it.
    Rectangle {
        id: selection
        objectName: "selectionArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: userCard.bottom
        anchors.leftMargin: Theme.dp(16)
        anchors.rightMargin: Theme.dp(16)
        anchors.topMargin: Theme.dp(12)
        height: selectionGrid.implicitHeight + preferences.height + Theme.dp(28)
        radius: Theme.dp(Theme.cornerRadius * 1.5)
        color: "#e3f1ee"

        Grid {
            id: selectionGrid
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.dp(16)
            columns: 2
            rowSpacing: Theme.dp(10)
            columnSpacing: Theme.dp(12)

            SelectionField { caption: "学段"; name: "userChannelName"; value: page.controller ? page.controller.userChannelName : "" }
            SelectionField { caption: "学科"; name: "userSubjectName"; value: page.controller ? page.controller.userSubjectName : "" }
            SelectionField { caption: "版本"; name: "userTextBookName"; value: page.controller ? page.controller.userTextBookName : "" }
            SelectionField { caption: "册别"; name: "userGradeName"; value: page.controller ? page.controller.userGradeName : "" }
        }

        TapButton {
            id: preferences
            objectName: "preferences"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.dp(6)
            text: "修改学习偏好"
            font.bold: true
            onTapped: page.controller.preferencesHandler()
        }
    }

    Label {
        id: historyHeading
        anchors.left: parent.left
        anchors.top: selection.bottom
        anchors.leftMargin: Theme.dp(16)
        anchors.topMargin: Theme.dp(20)
        text: "学习记录"
        color: Theme.text
        font.pixelSize: Theme.dp(Theme.fontSizeLarge)
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // The history row: one plan card per opened plan, most recent first.
    ListView {
        id: historyArr
        objectName: "historyArr"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: historyHeading.bottom
        anchors.topMargin: Theme.dp(12)
        height: Theme.dp(290)
        leftMargin: Theme.dp(16)
        rightMargin: Theme.dp(16)
        orientation: ListView.Horizontal
        spacing: Theme.dp(14)
        clip: true
        cacheBuffer: Theme.dp(Theme.wholeListBuffer)
        model: page.controller ? page.controller.historyArr : null
        Accessible.role: Accessible.List
        Accessible.name: historyHeading.text

        delegate: ClassesItemComponent {
            required element
            onTapped: element.clickHandler()
        }
    }

    Label {
        objectName: "historyEmpty"
        anchors.centerIn: historyArr
        visible: historyArr.count === 0
        text: "还没有打开过导学案"
        color: Theme.secondaryText
        font.pixelSize: Theme.dp(Theme.fontSizeNormal)
        Accessible.name: text
    }

    UpdateNoticePanel {
        controller: page.controller ? page.controller.updateNotice : null
    }

    // The wait for the detail of a tapped plan, once it lasts.
    WaitingIndicator {
        anchors.centerIn: parent
        waiting: page.controller ? page.controller.waiting : false
    }

    PopupLayer {
        view: page.controller
    }
}
