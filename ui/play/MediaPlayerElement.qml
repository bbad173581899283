import QtQuick
import Tavoro

// The audio player control (a MediaPlayerComponent) over the whole content area.
Item {
    id: root

    property QtObject element
    property QtObject player

    visible: root.element ? root.element.visible : false

    MediaPlayerComponent {
        anchors.fill: parent
        element: root.element
    }
}
