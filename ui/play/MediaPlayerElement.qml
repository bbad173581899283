import QtQuick
import Tavoro
import Tavoro.Core as Core

// The audio player control (a MediaPlayerComponent) over the whole content area.
Item {
    id: root

    required property Core.MediaPlayerComponent element

    visible: root.element ? root.element.visible : false

    MediaPlayerComponent {
        anchors.fill: parent
        element: root.element
    }
}
