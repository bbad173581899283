import QtQuick
import Tavoro
import Tavoro.Core as Core

// The editor for a note or a question (a NoteComponent). It belongs to the content area, but it
// stands in front of the whole screen, the period list included (only toasts stand before it):
// its surface is lifted from the content area into the page.
Item {
    id: root

    required property Core.NoteComponent element

    function page() {
        let item = root.parent
        while (item && item.objectName !== "periodPlayView")
            item = item.parent
        return item ? item : root
    }

    NoteComponent {
        parent: root.page()
        anchors.fill: parent
        // Above the period list (100), below the pop-up layer with the toasts (1000).
        z: 500
        element: root.element
    }
}
