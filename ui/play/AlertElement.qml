import QtQuick
import Tavoro

// An alert (an AlertComponent) that a period put into the content area, centred in it.
Item {
    id: root

    property QtObject element
    property QtObject player

    AlertPanel {
        element: root.element
    }
}
