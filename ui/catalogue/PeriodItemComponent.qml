import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The period card (a PeriodItemComponent, `element`): the period's picture with its small type
// image, over the title. A tap, or the press action of a screen reader, sends `tapped`.
Item {
    id: card
    objectName: "periodItem"

    property Core.PeriodItemComponent element

    signal tapped()

    width: Theme.dp(150)
    height: Theme.dp(172)

    Accessible.role: Accessible.Button
    Accessible.name: element ? element.shownTitle : ""
    Accessible.focusable: true
    Accessible.onPressAction: if (card.visible) card.tapped()

    Rectangle {
        anchors.fill: parent
        radius: Theme.dp(Theme.cornerRadius)
        color: Theme.surface
        border.color: area.pressed ? Theme.primary : Theme.divider
        border.width: Math.max(1, Theme.dp(1))
        clip: true

        Rectangle {
            id: pictureBox
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.dp(5)
            height: Theme.dp(104)
            radius: Theme.dp(6)
            color: "#e3f1ee"

            Image {
                objectName: "periodItemImage"
                anchors.fill: parent
                source: card.element ? card.element.imgSource : ""
                visible: status === Image.Ready
                asynchronous: true
                cache: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: Theme.dp(300)
                smooth: true
            }
            Image {
                objectName: "periodItemMini"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: Theme.dp(6)
                width: Theme.dp(28)
                height: Theme.dp(28)
                source: card.element ? card.element.miniImgSource : ""
                visible: source != "" && status === Image.Ready
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
        }

        Label {
            objectName: "periodItemTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: pictureBox.bottom
            anchors.bottom: parent.bottom
            anchors.margins: Theme.dp(8)
            text: card.element ? card.element.shownTitle : ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: Theme.text
            font.pixelSize: Theme.dp(Theme.fontSizeSmall)
            Accessible.name: text
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: card.tapped()
    }
}
