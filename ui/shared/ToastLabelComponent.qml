import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// Draws a toast (a ToastLabelComponent, `element`) in the screen area that is its parent: centred,
// or with a bottom offset that many design pixels above the bottom edge, centred horizontally.
// It takes no input: taps go to the screen beneath.
Rectangle {
    id: root
    objectName: "toastLabel"

    property Core.ToastLabelComponent element

    readonly property real maxWidth: parent ? parent.width - Theme.dp(48) : Theme.dp(432)

    width: Math.min(label.implicitWidth, maxWidth)
    height: label.implicitHeight
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: {
        if (!parent)
            return 0
        if (element && element.hasBottomOffset)
            return Math.round(parent.height - height - Theme.dp(element.bottomOffset))
        return Math.round((parent.height - height) / 2)
    }
    radius: Theme.dp(Theme.cornerRadius)
    color: Theme.toastBackground
    // A light edge parts the toast from a dark screen and from a toast behind it.
    border.color: Theme.toastEdge
    border.width: Math.max(1, Theme.dp(1))

    Label {
        id: label
        objectName: "compToastStr"
        width: root.width
        leftPadding: Theme.dp(20)
        rightPadding: Theme.dp(20)
        topPadding: Theme.dp(12)
        bottomPadding: Theme.dp(12)
        text: root.element ? root.element.compToastStr : ""
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Theme.dp(Theme.fontSizeNormal)
        color: Theme.toastText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
