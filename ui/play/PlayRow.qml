import QtQuick
import Tavoro
import Tavoro.Core as Core

// Draws an area of the lesson player as a horizontal row (the action bar's `contentActionBar`):
// each element by the file of its kind, as PlayArea does, as high as the row and as wide as the
// delegate makes itself (its implicitWidth).
Row {
    id: row

    property Core.ElementList elements
    property Core.PeriodPlayView player

    function delegateFile(kind) {
        return Qt.resolvedUrl(kind.charAt(0).toUpperCase() + kind.slice(1) + "Element.qml")
    }

    Repeater {
        model: row.elements

        delegate: Loader {
            required property QtObject element
            required property string kind

            height: row.height
            Component.onCompleted: setSource(row.delegateFile(kind), { "element": element, "player": row.player })
        }
    }
}
