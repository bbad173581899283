import QtQuick
import Tavoro
import Tavoro.Core as Core

// Draws one area of the lesson player (an ElementList of play elements) with every element stacked
// over the whole area, later ones in front. Each element is drawn by the file of its kind beside
// this one: kind "webView" by WebViewElement.qml, "video" by VideoElement.qml, and so on, so a new
// kind needs only its file. A delegate gets `element` and `player` and places itself in the area.
Item {
    id: area

    // The ElementList to draw.
    property Core.ElementList elements
    // The PeriodPlayView.
    property Core.PeriodPlayView player
    // An element of the area asks something (an alert stands): nothing outside it takes taps.
    readonly property bool modal: {
        for (let i = 0; i < slots.count; ++i) {
            const slot = slots.itemAt(i)
            if (slot && slot.item && slot.item.modal === true)
                return true
        }
        return false
    }

    function delegateFile(kind) {
        return Qt.resolvedUrl(kind.charAt(0).toUpperCase() + kind.slice(1) + "Element.qml")
    }

    Repeater {
        id: slots
        model: area.elements

        delegate: Loader {
            required property QtObject element
            required property string kind

            width: area.width
            height: area.height
            Component.onCompleted: setSource(area.delegateFile(kind), { "element": element, "player": area.player })
        }
    }
}
