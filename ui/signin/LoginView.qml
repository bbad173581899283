import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The sign-in screen: user name, password and the sign-in button under the emblem, and the update
// panel that the bell in the action bar shows and hides. The password field hands its text to the
// controller only at the moment of a sign-in; it keeps it (hidden) so that a typo can be corrected.
Item {
    id: page
    objectName: "loginViewPage"

    required property Core.LoginView controller

    // Scrolls the form so that `item` stands fully in view, above the on-screen keyboard.
    function keepInView(item) {
        if (!item)
            return
        const top = item.mapToItem(form, 0, 0).y + form.y
        const bottom = top + item.height + Theme.dp(16)
        if (bottom > content.contentY + content.height)
            content.contentY = Math.max(0, Math.min(bottom - content.height, content.contentHeight - content.height))
        else if (top < content.contentY)
            content.contentY = Math.max(0, top - Theme.dp(16))
    }

    function signIn() {
        if (page.controller)
            page.controller.submitHandler(userID.text, userPW.text)
    }

    ActionBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: "登录"
        navVisible: false
        actionIcon: "assets/loginUpdate.png"
        actionObjectName: "updateImage"
        actionAccessibleName: page.controller && page.controller.updatePlaceVisible ? "隐藏版本更新" : "显示版本更新"
        onActionTapped: page.controller.updateToggleHandler()
    }

    Flickable {
        id: content
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: form.implicitHeight + Theme.dp(48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // The keyboard took room: the input in use stays visible.
        onHeightChanged: page.keepInView(userPW.activeFocus ? userPW : userID.activeFocus ? userID : null)

        Column {
            id: form
            objectName: "loginForm"
            x: Theme.dp(40)
            y: Theme.dp(40)
            width: content.width - Theme.dp(80)
            spacing: Theme.dp(16)

            Image {
                objectName: "loginLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Theme.dp(120)
                height: Theme.dp(120)
                source: "assets/loginLogo.png"
                sourceSize.width: width * 2
                sourceSize.height: height * 2
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: "Tavoro"
            }

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "请使用您的账号登录"
                color: Theme.secondaryText
                font.pixelSize: Theme.dp(Theme.fontSizeNormal)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Item { width: 1; height: Theme.dp(8) }

            Label {
                text: "用户名"
                color: Theme.text
                font.pixelSize: Theme.dp(Theme.fontSizeSmall)
            }
            TextField {
                id: userID
                objectName: "userID"
                width: parent.width
                placeholderText: "请输入用户名"
                font.pixelSize: Theme.dp(Theme.fontSizeNormal)
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhPreferLatin
                focus: true
                onActiveFocusChanged: if (activeFocus) page.keepInView(this)
                Accessible.name: "用户名"
                KeyNavigation.tab: userPW
                onAccepted: userPW.forceActiveFocus()
            }

            Label {
                text: "密码"
                color: Theme.text
                font.pixelSize: Theme.dp(Theme.fontSizeSmall)
            }
            // What accessibility clients get of the password: as many dots as it has characters.
            // Qt's text inputs hand their whole text to any client that asks, even in password
            // mode, so the field itself stays out of the accessible tree and this stands for it.
            // (Qt's password state would also blank the name, which a screen reader must read.)
            Item {
                id: passwordBox
                objectName: "userPWAccessible"
                width: parent.width
                height: userPW.height
                readonly property string text: "\u2022".repeat(userPW.length)
                Accessible.role: Accessible.EditableText
                Accessible.name: "密码"
                Accessible.focusable: true
                Accessible.focused: userPW.activeFocus

                TextField {
                    id: userPW
                    objectName: "userPW"
                    width: parent.width
                    placeholderText: "请输入密码"
                    echoMode: TextInput.Password
                    font.pixelSize: Theme.dp(Theme.fontSizeNormal)
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    onActiveFocusChanged: if (activeFocus) page.keepInView(this)
                    Accessible.ignored: true
                    KeyNavigation.tab: submit
                    onAccepted: page.signIn()
                }
            }

            Item { width: 1; height: Theme.dp(8) }

            Rectangle {
                width: parent.width
                height: Theme.dp(48)
                radius: Theme.dp(Theme.cornerRadius)
                color: submit.pressed ? Theme.primaryDark : Theme.primary

                TapButton {
                    id: submit
                    objectName: "submit"
                    anchors.fill: parent
                    text: "登录"
                    color: Theme.textOnPrimary
                    font.bold: true
                    font.pixelSize: Theme.dp(Theme.fontSizeLarge)
                    onTapped: page.signIn()
                }
            }

            BusyIndicator {
                objectName: "signingInIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                running: page.controller ? page.controller.signingIn : false
                visible: running
                width: Theme.dp(40)
                height: Theme.dp(40)
            }
        }
    }

    // The update notice: what the new version brings and where to get it (the address is on the
    // clipboard already). Another tap on the bell hides it.
    Rectangle {
        id: updatePlace
        objectName: "updatePlace"
        visible: page.controller ? page.controller.updatePlaceVisible : false
        anchors.top: bar.bottom
        anchors.topMargin: Theme.dp(12)
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - Theme.dp(32)
        height: updateColumn.implicitHeight + Theme.dp(32)
        radius: Theme.dp(Theme.cornerRadius)
        color: Theme.surface
        border.color: Theme.accent
        border.width: Math.max(1, Theme.dp(2))
        Accessible.role: Accessible.Pane
        Accessible.name: "版本更新"

        // Taps on the panel stay on it.
        MouseArea { anchors.fill: parent }

        Column {
            id: updateColumn
            x: Theme.dp(16)
            y: Theme.dp(16)
            width: parent.width - Theme.dp(32)
            spacing: Theme.dp(8)

            Label {
                text: "发现新版本"
                color: Theme.primaryDark
                font.pixelSize: Theme.dp(Theme.fontSizeLarge)
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "updateContentLabel"
                width: parent.width
                text: page.controller ? page.controller.updateContentText : ""
                wrapMode: Text.Wrap
                color: Theme.text
                font.pixelSize: Theme.dp(Theme.fontSizeNormal)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                width: parent.width
                text: "下载地址已复制，可粘贴到浏览器中打开："
                wrapMode: Text.Wrap
                color: Theme.secondaryText
                font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                objectName: "updateUrlLabel"
                width: parent.width
                text: page.controller ? page.controller.updateUrlText : ""
                wrapMode: Text.WrapAnywhere
                color: Theme.primary
                font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    PopupLayer { view: page.controller }
}
