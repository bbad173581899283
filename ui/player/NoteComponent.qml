import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavoro
import Tavoro.Core as Core

// The editor for a note or a question about a video (a NoteComponent, `element`), over the whole
// screen: a bar with the close image `closeNote`, the title `title` and the submit label
// `submitNote`, and below it the text area `noteText`. What the student types goes into the
// element at once; the taps go to the element's handlers.
Rectangle {
    id: root
    objectName: "noteComponent"

    property Core.NoteComponent element

    visible: root.element ? root.element.visible : false
    color: Theme.background
    Material.accent: Theme.primary

    // Nothing under the editor takes taps while it is shown.
    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Theme.dp(60)
        color: Theme.primary

        TapButton {
            id: closeNote
            objectName: "closeNote"
            anchors.left: parent.left
            anchors.leftMargin: Theme.dp(4)
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.dp(48)
            height: Theme.dp(48)
            text: ""
            accessibleName: "关闭"
            onTapped: if (root.element) root.element.closeNote_clickHandler()
            Image {
                anchors.centerIn: parent
                width: Theme.dp(32)
                height: Theme.dp(32)
                source: "assets/close.png"
                sourceSize.width: width * 2
                sourceSize.height: height * 2
                smooth: true
            }
        }

        Label {
            id: title
            objectName: "title"
            anchors.centerIn: parent
            width: parent.width - 2 * Math.max(closeNote.width, submitNote.width) - Theme.dp(16)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.element ? root.element.title : ""
            color: Theme.textOnPrimary
            font.pixelSize: Theme.dp(Theme.fontSizeLarge)
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        TapButton {
            id: submitNote
            objectName: "submitNote"
            anchors.right: parent.right
            anchors.rightMargin: Theme.dp(4)
            anchors.verticalCenter: parent.verticalCenter
            height: Theme.dp(48)
            text: root.element ? root.element.submitNote : ""
            color: Theme.textOnPrimary
            font.bold: true
            onTapped: if (root.element) root.element.submitNote_clickHandler()
        }
    }

    ScrollView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.dp(16)

        TextArea {
            id: noteText
            objectName: "noteText"
            wrapMode: TextEdit.Wrap
            placeholderText: root.element ? root.element.placeholder : ""
            font.pixelSize: Theme.dp(Theme.fontSizeNormal)
            color: Theme.text
            background: Rectangle {
                color: Theme.surface
                radius: Theme.dp(Theme.cornerRadius)
                border.color: noteText.activeFocus ? Theme.primary : Theme.divider
                border.width: Math.max(1, Theme.dp(1))
            }
            padding: Theme.dp(12)
            Accessible.role: Accessible.EditableText
            Accessible.name: placeholderText
            Accessible.description: text

            // The element says what the area holds when the editor opens; typing goes back to it.
            function follow() {
                if (root.element && text !== root.element.noteText)
                    text = root.element.noteText
            }
            Component.onCompleted: follow()
            onTextChanged: if (root.element && text !== root.element.noteText) root.element.noteText = text
            Connections {
                target: root.element
                function onNoteTextChanged() { noteText.follow() }
                function onVisibleChanged() {
                    if (root.element.visible)
                        noteText.forceActiveFocus()
                }
            }
        }
    }
}
