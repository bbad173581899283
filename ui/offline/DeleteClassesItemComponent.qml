import QtQuick
import Tavoro
import Tavoro.Core as Core

// One downloaded learning plan on the deletion screen (a DeleteClassesItemComponent, `element`):
// the offline row with its deletion mark (`operateImg`). A tap toggles the mark; screen readers
// hear the plan as a check box that is checked while it is marked.
DownloadClassesItemComponent {
    objectName: "deleteClassesItem"
    // The element as what it is on this screen.
    readonly property Core.DeleteClassesItemComponent plan: element as Core.DeleteClassesItemComponent
    markSource: plan ? plan.operateImg : ""

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: plan ? plan.marked : false
    // Screen readers toggle a check box rather than press it.
    Accessible.onToggleAction: if (enabled && visible) tapped()
}
