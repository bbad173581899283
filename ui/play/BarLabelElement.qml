import QtQuick
import Tavoro
import QtQuick.Controls
import Tavoro.Core as Core

// A text of the player's action bar (an ActionBarLabel); it takes no taps.
Item {
    id: root

    required property Core.ActionBarLabel element

    implicitWidth: label.text === "" ? 0 : label.width + Theme.dp(12)
    visible: root.element ? root.element.visible : false

    Label {
        id: label
        objectName: "barLabel"
        anchors.verticalCenter: parent.verticalCenter
        x: Theme.dp(6)
        width: Math.min(implicitWidth, Theme.dp(180))
        text: root.element ? root.element.text : ""
        elide: Text.ElideRight
        color: Theme.textOnPrimary
        font.pixelSize: Theme.dp(root.element && root.element.bold ? Theme.fontSizeLarge : Theme.fontSizeSmall)
        font.bold: root.element ? root.element.bold : false
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
