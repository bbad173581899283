import QtQuick
import Qt.labs.qmlmodels
import Tavoro
import Tavoro.Core as Core

// Draws an area of the lesson player as a horizontal row (the action bar's `contentActionBar`):
// each element by the delegate its kind names below, as PlayArea does, as high as the row and as
// wide as the delegate makes itself (its implicitWidth).
Row {
    id: row

    property Core.ElementList elements

    Repeater {
        model: row.elements

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: "actionbarItem"
                ActionbarItemElement { height: parent ? parent.height : 0 }
            }
            DelegateChoice {
                roleValue: "barLabel"
                BarLabelElement { height: parent ? parent.height : 0 }
            }
        }
    }
}
