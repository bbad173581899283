import QtQml
import QtQuick
import Tavoro
import QtQuick.Controls
import Tavoro.Core as Core

// The text area of a free-text question (an AnswerTextArea) in the answer bar's row: 90 % of the
// row wide, as high as the element says (it grows while the soft keyboard is up), with a return key
// labelled "done". It tells the element its text as the student types, when it loses focus, and
// when the soft keyboard comes and goes while it has focus.
Item {
    id: root

    required property Core.AnswerTextArea element
    property real rowWidth

    implicitWidth: rowWidth * (root.element ? root.element.widthRatio : 0.9)
    implicitHeight: Theme.dp(root.element ? root.element.height : 60)
    visible: root.element ? root.element.visible : false

    ScrollView {
        anchors.fill: parent

        TextArea {
            id: area
            objectName: "answerTextArea"
            text: root.element ? root.element.text : ""
            wrapMode: TextEdit.Wrap
            leftPadding: Theme.dp(8)
            rightPadding: Theme.dp(8)
            font.pixelSize: Theme.dp(Theme.fontSizeNormal)
            color: Theme.text
            placeholderText: "请输入答案"
            inputMethodHints: Qt.ImhMultiLine
            EnterKey.type: Qt.EnterKeyDone
            background: Rectangle {
                color: Theme.surface
                radius: Theme.dp(6)
                border.color: area.activeFocus ? Theme.primary : Theme.divider
                border.width: Math.max(1, Theme.dp(1))
            }
            Accessible.role: Accessible.EditableText
            Accessible.name: root.element ? root.element.accessibleName : "答案"
            Accessible.description: text

            onTextChanged: if (root.element && root.element.text !== text) root.element.text = text
            onActiveFocusChanged: {
                if (activeFocus)
                    Core.SoftKeyboard.show()
                else if (root.element)
                    root.element.focusOut()
            }
        }
    }

    // Whether the soft keyboard now up came for this text area.
    property bool keyboardFor: false

    Connections {
        target: Core.SoftKeyboard
        function onVisibleChanged() {
            if (!root.element)
                return
            if (Core.SoftKeyboard.visible && area.activeFocus && !root.keyboardFor) {
                root.keyboardFor = true
                root.element.softKeyboardShown()
            } else if (!Core.SoftKeyboard.visible && root.keyboardFor) {
                root.keyboardFor = false
                root.element.softKeyboardHidden()
            }
        }
    }
}
