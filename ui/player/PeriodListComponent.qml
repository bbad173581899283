import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// One row of the player's period list (a PeriodListComponent, `element`): the mini image
// `compMiniImg` and the title `compLab`, 45 design pixels high, 5 between them, both centred
// vertically; the label in the row's style ("playing" or "notplay"). A tap plays the row's period.
Item {
    id: root
    objectName: "periodListItem"

    property Core.PeriodListComponent element
    readonly property var labStyle: Theme.style(element ? element.compLabStyle : "notplay")

    height: Theme.dp(45)

    Accessible.role: Accessible.Button
    Accessible.name: element ? (element.isPlaying ? element.fullTitle + "（正在播放）" : element.fullTitle) : ""
    Accessible.focusable: true
    Accessible.onPressAction: if (root.element) root.element.clickHandler()

    Rectangle {
        anchors.fill: parent
        color: root.labStyle.background
        opacity: area.pressed ? 0.6 : 1
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: Theme.dp(10)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.dp(5)

        Image {
            objectName: "compMiniImg"
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.dp(30)
            height: Theme.dp(30)
            source: root.element && root.element.miniImgSource !== "" ? root.element.miniImgSource : ""
            visible: source != ""
            sourceSize.width: width * 2
            sourceSize.height: height * 2
            smooth: true
        }
        Label {
            objectName: "compLab"
            anchors.verticalCenter: parent.verticalCenter
            text: root.element ? root.element.title : ""
            color: root.labStyle.color
            font.bold: root.labStyle.bold
            font.pixelSize: Theme.dp(Theme.fontSizeNormal)
            Accessible.ignored: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: if (root.element) root.element.clickHandler()
    }
}
