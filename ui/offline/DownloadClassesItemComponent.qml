import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// One downloaded learning plan (a DownloadClassesItemComponent, `element`): its cover, its title
// and its package size, as a row that opens the plan when tapped. The deletion screen's variant
// shows its mark at the right end (`markSource`).
TapButton {
    id: item
    objectName: "downloadClassesItem"

    property Core.DownloadClassesItemComponent element
    // The deletion mark shown at the right end of the row, if any.
    property string markSource

    implicitHeight: Theme.dp(96)
    padding: 0
    accessibleName: element ? element.title : ""
    Accessible.description: element ? element.size : ""

    Rectangle {
        anchors.fill: parent
        anchors.margins: Theme.dp(6)
        radius: Theme.dp(Theme.cornerRadius)
        color: Theme.surface
        border.color: Theme.divider
        border.width: Math.max(1, Theme.dp(1))
        z: -1
    }

    Image {
        id: cover
        objectName: "imgSource"
        anchors.left: parent.left
        anchors.leftMargin: Theme.dp(14)
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.dp(112)
        height: Theme.dp(72)
        source: item.element ? item.element.imgSource : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        smooth: true
        clip: true
        sourceSize.width: width * 2
        sourceSize.height: height * 2
        Accessible.ignored: true

        // The plan's own picture may be missing or still loading.
        Rectangle {
            anchors.fill: parent
            color: Theme.divider
            visible: cover.status !== Image.Ready
            z: -1
        }
    }

    Column {
        anchors.left: cover.right
        anchors.leftMargin: Theme.dp(12)
        anchors.right: mark.visible ? mark.left : parent.right
        anchors.rightMargin: Theme.dp(14)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.dp(6)

        Label {
            objectName: "title"
            width: parent.width
            text: item.element ? item.element.title : ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: Theme.dp(Theme.fontSizeNormal)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            objectName: "size"
            width: parent.width
            text: item.element ? item.element.size : ""
            color: Theme.secondaryText
            font.pixelSize: Theme.dp(Theme.fontSizeSmall)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Image {
        id: mark
        objectName: "operateImg"
        anchors.right: parent.right
        anchors.rightMargin: Theme.dp(16)
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.dp(32)
        height: Theme.dp(32)
        visible: item.markSource !== ""
        source: item.markSource
        sourceSize.width: width * 2
        sourceSize.height: height * 2
        smooth: true
        Accessible.ignored: true
    }
}
