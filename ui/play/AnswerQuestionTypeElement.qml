import QtQuick
import Tavoro
import QtQuick.Controls
import Tavoro.Core as Core

// The type label of a period (an AnswerQuestionType): its one label `QType`, on the green strip at
// the top of the player, at the element's position.
Item {
    id: root

    required property Core.AnswerQuestionType element

    Label {
        id: label
        objectName: "QType"
        x: Theme.dp(root.element ? root.element.x : 20)
        y: Theme.dp(root.element ? root.element.y : 20)
        width: Math.min(implicitWidth, root.width - x - Theme.dp(20))
        visible: root.element ? root.element.visible : false
        text: root.element ? root.element.QType : ""
        elide: Text.ElideRight
        color: Theme.textOnPrimary
        font.pixelSize: Theme.dp(Theme.fontSizeSmall)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
