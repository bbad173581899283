import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The update notice of the catalogue screens (their `updateNotice`), over a scrim that keeps taps
// from the screen beneath: what is new and where to get it (the address is on the clipboard too).
Item {
    id: notice

    property Core.UpdateNotice controller

    anchors.fill: parent
    visible: controller ? controller.updatePlaceVisible : false

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        MouseArea { anchors.fill: parent }
    }

    Rectangle {
        id: updatePlace
        objectName: "updatePlace"
        anchors.centerIn: parent
        width: parent.width - Theme.dp(48)
        height: updateColumn.implicitHeight + Theme.dp(40)
        radius: Theme.dp(Theme.cornerRadius * 2)
        color: Theme.surface
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "发现新版本"

        Column {
            id: updateColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.dp(20)
            spacing: Theme.dp(12)

            Row {
                spacing: Theme.dp(12)
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.dp(40)
                    height: Theme.dp(40)
                    source: "assets/updateNotice.png"
                    sourceSize.width: width * 2
                    sourceSize.height: height * 2
                    Accessible.ignored: true
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "发现新版本"
                    color: Theme.text
                    font.pixelSize: Theme.dp(Theme.fontSizeLarge)
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            Label {
                objectName: "updateContentLabel"
                width: parent.width
                text: notice.controller ? notice.controller.updateContentText : ""
                wrapMode: Text.Wrap
                color: Theme.text
                font.pixelSize: Theme.dp(Theme.fontSizeNormal)
                Accessible.name: text
            }
            Label {
                width: parent.width
                text: "下载地址（已复制到剪贴板）："
                color: Theme.secondaryText
                font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                Accessible.name: text
            }
            Label {
                objectName: "updateUrlLabel"
                width: parent.width
                text: notice.controller ? notice.controller.updateUrlText : ""
                wrapMode: Text.WrapAnywhere
                color: Theme.primaryDark
                font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                Accessible.name: text
            }
            TapButton {
                objectName: "updateClose"
                anchors.right: parent.right
                text: "知道了"
                font.bold: true
                onTapped: notice.controller.updateCloseHandler()
            }
        }
    }
}
