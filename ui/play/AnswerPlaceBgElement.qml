import QtQuick
import Qt.labs.qmlmodels
import Tavoro
import Tavoro.Core as Core

// The answer bar of a question (an AnswerPlaceBg), pinned to the bottom, left and right edges of
// the content area: the kind's row `answerPlaceHGroup` on the left (option images, wrapped onto a
// second line when a plan has more than fit, or the text area), the mark image 55 and the submit
// image 6 design pixels from the right edge, both centred vertically. It grows upwards with its row.
Item {
    id: root

    required property Core.AnswerPlaceBg element

    Rectangle {
        id: bar
        objectName: "answerPlaceBg"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(Theme.dp(100), row.height + Theme.dp(20))
        visible: root.element ? root.element.visible : false
        color: Theme.background

        // Taps in the bar stay in the bar: the player's touch area behind it must not take them.
        MouseArea {
            anchors.fill: parent
            onClicked: bar.forceActiveFocus()
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Math.max(1, Theme.dp(1))
            color: Theme.divider
        }

        Flow {
            id: row
            objectName: "answerPlaceHGroup"
            x: Theme.dp(10)
            anchors.verticalCenter: parent.verticalCenter
            // Left of the two images, whose left edge is 105 design pixels from the right edge.
            width: parent.width - x - Theme.dp(115)
            spacing: Theme.dp(6)

            Repeater {
                model: root.element ? root.element.answerPlaceHGroup : null

                // Each control is as large as it makes itself (a text area: a share of the row).
                delegate: DelegateChooser {
                    role: "kind"
                    DelegateChoice {
                        roleValue: "selectImg"
                        SelectImgElement {}
                    }
                    DelegateChoice {
                        roleValue: "answerTextArea"
                        AnswerTextAreaElement { rowWidth: parent ? parent.width : 0 }
                    }
                }
            }
        }

        Image {
            id: markImg
            objectName: "markImg"
            anchors.right: parent.right
            anchors.rightMargin: Theme.dp(root.element ? root.element.markRight : 55)
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.dp(root.element ? root.element.imageWidth : 50)
            height: Theme.dp(root.element ? root.element.imageHeight : 45)
            source: root.element ? "../" + root.element.markSource : ""
            fillMode: Image.PreserveAspectFit
            smooth: true
            Accessible.role: Accessible.Button
            Accessible.name: root.element ? root.element.markAccessibleName : ""
            Accessible.focusable: true
            Accessible.onPressAction: markImg.press()

            function press() {
                if (root.element && bar.visible)
                    root.element.tapMark()
            }

            MouseArea {
                anchors.fill: parent
                onClicked: markImg.press()
            }
        }

        Image {
            id: submitImg
            objectName: "submitImg"
            anchors.right: parent.right
            anchors.rightMargin: Theme.dp(root.element ? root.element.submitRight : 6)
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.dp(root.element ? root.element.imageWidth : 50)
            height: Theme.dp(root.element ? root.element.imageHeight : 45)
            source: root.element ? "../" + root.element.submitSource : ""
            fillMode: Image.PreserveAspectFit
            smooth: true
            Accessible.role: Accessible.Button
            Accessible.name: "提交答案"
            Accessible.focusable: true
            Accessible.onPressAction: submitImg.press()

            function press() {
                if (!root.element || !bar.visible)
                    return
                // A text area gives up its text when it loses focus, as it does when the finger
                // leaves it for another control: so the answer is taken before it is sent.
                bar.forceActiveFocus()
                root.element.tapSubmit()
            }

            MouseArea {
                anchors.fill: parent
                onClicked: submitImg.press()
            }
        }
    }
}
