import QtQuick
import QtQuick.Controls
import Tavoro

// The action bar of every screen: a control on the navigation side, the screen's title in the
// middle and a control on the action side. Each control shows a picture when it has one, else its
// caption, and is named for screen readers by what it does. A screen whose bar holds something else
// (a pill-shaped button, a row of the player's controls) hides the stock control and puts its own
// among the bar's children; navControl and actionControl are there to anchor to.
Rectangle {
    id: bar
    objectName: "actionBar"

    property string title
    property string navText
    property url navIcon
    property string navAccessibleName: navText
    property string navObjectName: "navigationControl"
    property string actionText
    property url actionIcon
    property string actionAccessibleName: actionText
    property string actionObjectName: "actionControl"
    property bool actionVisible: true
    property bool navVisible: true
    property bool titleVisible: true
    // The side of the square pictures of the two controls, in design pixels.
    property real iconSize: 28
    readonly property alias navControl: navControl
    readonly property alias actionControl: actionControl

    signal navTapped()
    signal actionTapped()

    implicitHeight: Theme.dp(56)
    color: Theme.primary

    TapButton {
        id: navControl
        objectName: bar.navObjectName
        visible: bar.navVisible
        anchors.left: parent.left
        anchors.leftMargin: Theme.dp(4)
        anchors.verticalCenter: parent.verticalCenter
        height: Theme.dp(48)
        width: bar.navIcon != "" ? Theme.dp(48) : Math.max(Theme.dp(48), implicitWidth)
        text: bar.navIcon != "" ? "" : bar.navText
        color: Theme.textOnPrimary
        accessibleName: bar.navAccessibleName
        onTapped: bar.navTapped()

        Image {
            anchors.centerIn: parent
            width: Theme.dp(bar.iconSize)
            height: Theme.dp(bar.iconSize)
            source: bar.navIcon
            visible: bar.navIcon != ""
            sourceSize.width: width * 2
            sourceSize.height: height * 2
            smooth: true
        }
    }

    Label {
        id: titleLabel
        objectName: "titleLabel"
        visible: bar.titleVisible
        anchors.centerIn: parent
        width: parent.width - 2 * Math.max(navControl.width, actionControl.width) - Theme.dp(24)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: bar.title
        color: Theme.textOnPrimary
        font.pixelSize: Theme.dp(Theme.fontSizeLarge)
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    TapButton {
        id: actionControl
        objectName: bar.actionObjectName
        visible: bar.actionVisible
        anchors.right: parent.right
        anchors.rightMargin: Theme.dp(4)
        anchors.verticalCenter: parent.verticalCenter
        height: Theme.dp(48)
        width: bar.actionIcon != "" ? Theme.dp(48) : Math.max(Theme.dp(48), implicitWidth)
        text: bar.actionIcon != "" ? "" : bar.actionText
        color: Theme.textOnPrimary
        accessibleName: bar.actionAccessibleName
        onTapped: bar.actionTapped()

        Image {
            anchors.centerIn: parent
            width: Theme.dp(bar.iconSize)
            height: Theme.dp(bar.iconSize)
            source: bar.actionIcon
            visible: bar.actionIcon != ""
            sourceSize.width: width * 2
            sourceSize.height: height * 2
            smooth: true
        }
    }
}
