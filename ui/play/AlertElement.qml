import QtQuick
import Tavoro
import Tavoro.Core as Core

// An alert (an AlertComponent) that a period put into the content area, centred in it. While it
// stands it is modal: a scrim over the whole area takes the taps around the panel, and the area
// (`modal`) lifts itself over the player's action bar.
Item {
    id: root

    required property Core.AlertComponent element
    readonly property bool modal: element ? element.visible : false

    Rectangle {
        anchors.fill: parent
        visible: root.modal
        color: Theme.scrim
        MouseArea { anchors.fill: parent }
    }

    AlertComponent {
        element: root.element
    }
}
