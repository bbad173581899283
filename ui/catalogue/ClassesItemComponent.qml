import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The plan card (a ClassesItemComponent, `element`): the cover over the title and the release text.
// A cover that is missing or cannot be loaded shows the default cover. A tap, or the press action
// of a screen reader, sends `tapped`; the page tells the element.
Item {
    id: card
    objectName: "classItem"

    property Core.ClassesItemComponent element
    readonly property string defaultCover: "assets/class1.jpg"

    signal tapped()

    width: Theme.dp(200)
    height: Theme.dp(280)

    Accessible.role: Accessible.Button
    Accessible.name: element ? element.shownTitle : ""
    Accessible.description: element ? element.date : ""
    Accessible.focusable: true
    Accessible.onPressAction: if (card.visible) card.tapped()

    Rectangle {
        id: face
        anchors.fill: parent
        radius: Theme.dp(Theme.cornerRadius * 1.5)
        color: Theme.surface
        border.color: area.pressed ? Theme.primary : Theme.divider
        border.width: Math.max(1, Theme.dp(1))
        clip: true

        Item {
            id: coverBox
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.dp(6)
            height: Theme.dp(150)

            Rectangle {
                anchors.fill: parent
                radius: Theme.dp(Theme.cornerRadius)
                color: "#e3f1ee"
            }
            Image {
                id: cover
                objectName: "classItemCover"
                anchors.fill: parent
                source: card.element && card.element.imgSource !== "" ? card.element.imgSource
                                                                       : card.defaultCover
                asynchronous: true
                cache: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: Theme.dp(400)
                smooth: true
                // A cover that does not load gives way to the default one.
                onStatusChanged: if (status === Image.Error && source != card.defaultCover) source = card.defaultCover
            }
        }

        Label {
            id: titleLabel
            objectName: "classItemTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: coverBox.bottom
            anchors.margins: Theme.dp(10)
            text: card.element ? card.element.shownTitle : ""
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: Theme.dp(Theme.fontSizeNormal)
            font.bold: true
            Accessible.name: text
        }

        Row {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.dp(10)
            spacing: Theme.dp(6)
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.dp(8)
                height: width
                radius: width / 2
                color: dateLabel.text.endsWith("开始") ? Theme.accent : Theme.primary
            }
            Label {
                id: dateLabel
                objectName: "classItemDate"
                text: card.element ? card.element.date : ""
                color: Theme.secondaryText
                font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                Accessible.name: text
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: card.tapped()
    }
}
