import QtQuick
import QtQuick.Controls
import Tavoro

// A caption that acts as a button. It answers mouse and touch taps as well as the accessibility
// press action, which Qt's own buttons leave unanswered; every tappable caption of the
// application is one of these, so that screen readers and outside tools can use it.
Item {
    id: root

    property alias text: caption.text
    property alias font: caption.font
    property alias color: caption.color
    property alias horizontalAlignment: caption.horizontalAlignment
    // What a tap does, for a caption whose text alone does not say it.
    property string accessibleName: text
    property real padding: Theme.dp(8)
    readonly property bool pressed: area.pressed

    signal tapped()

    // At least a finger's width: 40 design pixels each way, unless a size is set.
    readonly property real minimumTouchSize: Theme.dp(40)
    implicitWidth: Math.max(minimumTouchSize, caption.implicitWidth + 2 * padding)
    implicitHeight: Math.max(minimumTouchSize, caption.implicitHeight + 2 * padding)
    opacity: enabled ? 1 : 0.4

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.focusable: true
    Accessible.onPressAction: {
        if (root.enabled && root.visible)
            root.tapped()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.primary
        opacity: area.pressed ? 0.12 : 0
        radius: Theme.dp(4)
    }

    Label {
        id: caption
        anchors.fill: parent
        anchors.margins: root.padding
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        font.pixelSize: Theme.dp(Theme.fontSizeNormal)
        color: Theme.primary
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
