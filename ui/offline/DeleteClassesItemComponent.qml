import QtQuick
import Tavoro

// One downloaded learning plan on the deletion screen (a DeleteClassesItemComponent, `element`):
// the offline row with its deletion mark (`operateImg`). A tap toggles the mark; screen readers
// hear the plan as a check box that is checked while it is marked.
DownloadClassesItem {
    objectName: "deleteClassesItem"
    markSource: element ? element.operateImg : ""

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: element ? element.marked : false
    // Screen readers toggle a check box rather than press it.
    Accessible.onToggleAction: if (enabled && visible) tapped()
}
