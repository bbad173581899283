import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The preferences screen: the stages, the subjects of the stage in use (one row that scrolls
// sideways), the editions of the subject in use and their volumes, each a choice label in its
// named style, with "✔" after a subject that has a saved combination. Taps go to the controller,
// which rebuilds the groups.
Item {
    id: page
    objectName: "preferencesViewPage"

    required property Core.PreferencesView controller

    // One choice label: a tappable caption on the background of its named style.
    component Choice: Rectangle {
        id: choice

        required property Core.ChoiceLabel element
        readonly property var look: Theme.style(element ? element.styleName : "unselectedItem")

        signal chosen(QtObject label)

        width: Theme.dp(element ? element.designWidth : 150)
        height: Theme.dp(element ? element.designHeight : 30)
        radius: Theme.dp(6)
        color: look.background
        border.color: element && element.inUse ? look.background : Theme.divider
        border.width: Math.max(1, Theme.dp(1))

        TapButton {
            objectName: choice.element ? choice.element.code : ""
            anchors.fill: parent
            padding: Theme.dp(4)
            text: choice.element ? choice.element.text : ""
            color: choice.look.color
            font.bold: choice.look.bold
            font.pixelSize: Theme.dp(Theme.fontSizeSmall + 1)
            accessibleName: choice.element
                ? choice.element.name + (choice.element.settled ? "，已保存" : "") : ""
            Accessible.checkable: true
            Accessible.checked: choice.element ? choice.element.inUse : false
            onTapped: choice.chosen(choice.element)
        }
    }

    component Heading: Label {
        color: Theme.primaryDark
        font.pixelSize: Theme.dp(Theme.fontSizeNormal)
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    ActionBar {
        id: bar
        anchors.top: parent.top
        width: parent.width
        title: "偏好设置"
        navIcon: "assets/preferencesBack.png"
        navAccessibleName: "返回"
        navObjectName: "backBtn"
        onNavTapped: page.controller.backHandler()
        // Saving is a caption in bold, wider than the stock control.
        actionVisible: false

        TapButton {
            objectName: "submit"
            anchors.right: parent.right
            anchors.rightMargin: Theme.dp(4)
            anchors.verticalCenter: parent.verticalCenter
            height: Theme.dp(48)
            width: Math.max(Theme.dp(64), implicitWidth)
            text: "保存"
            color: Theme.textOnPrimary
            font.bold: true
            onTapped: page.controller.submitHandler()
        }
    }

    Flickable {
        id: content
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: groups.implicitHeight + Theme.dp(32)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: groups
            x: Theme.dp(16)
            y: Theme.dp(16)
            width: content.width - Theme.dp(32)
            spacing: Theme.dp(10)

            Row {
                objectName: "waitingPlace"
                visible: page.controller ? !page.controller.ready : true
                spacing: Theme.dp(12)
                BusyIndicator {
                    running: parent.visible
                    width: Theme.dp(32)
                    height: Theme.dp(32)
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "正在准备学段、学科、版本和册别…"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.dp(Theme.fontSizeNormal)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Heading { text: "学段" }
            Flow {
                objectName: "ChannelGroup"
                width: parent.width
                spacing: Theme.dp(8)
                Repeater {
                    model: page.controller ? page.controller.channelGroup : null
                    delegate: Choice {
                        onChosen: (label) => page.controller.ChannelSelected(label)
                    }
                }
            }

            Heading { text: "学科" }
            Flickable {
                objectName: "subjectScroller"
                width: parent.width
                height: Theme.dp(30)
                contentWidth: subjectRow.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Row {
                    id: subjectRow
                    objectName: "SubjectGroup"
                    spacing: Theme.dp(8)
                    Repeater {
                        model: page.controller ? page.controller.subjectGroup : null
                        delegate: Choice {
                            onChosen: (label) => page.controller.SubjectSelected(label)
                        }
                    }
                }
            }

            Heading { text: "版本" }
            Flow {
                objectName: "TextBookGroup"
                width: parent.width
                spacing: Theme.dp(8)
                Repeater {
                    model: page.controller ? page.controller.textBookGroup : null
                    delegate: Choice {
                        onChosen: (label) => page.controller.TextBookSelected(label)
                    }
                }
            }

            Heading { text: "册别" }
            Flow {
                objectName: "GradeGroup"
                width: parent.width
                spacing: Theme.dp(8)
                Repeater {
                    model: page.controller ? page.controller.gradeGroup : null
                    delegate: Choice {
                        onChosen: (label) => page.controller.GradeSelected(label)
                    }
                }
            }

            Label {
                width: parent.width
                visible: page.controller ? page.controller.ready : false
                text: "选好册别，这门学科就保存好了（✔）。"
                wrapMode: Text.Wrap
                color: Theme.secondaryText
                font.pixelSize: Theme.dp(Theme.fontSizeSmall)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    PopupLayer { view: page.controller }
}
