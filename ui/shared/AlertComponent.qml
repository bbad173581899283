import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// Draws an alert (an AlertComponent, `element`): a fixed panel centred in the container that is its
// parent, with the message above and the two captions side by side below. Taps on the captions go
// to the component's handlers; a closed alert is hidden and takes no taps.
Rectangle {
    id: root
    objectName: "alertPanel"

    property Core.AlertComponent element
    // The emphasised caption is the one the student most likely wants.
    readonly property bool cancelLeads: element ? element.cancelEmphasized : false

    width: Theme.dp(element ? element.designWidth : 300)
    height: Theme.dp(element ? element.designHeight : 150)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    visible: element ? element.visible : false
    radius: Theme.dp(Theme.cornerRadius)
    color: Theme.surface
    border.color: Theme.divider
    border.width: Math.max(1, Theme.dp(1))

    Accessible.role: Accessible.AlertMessage
    Accessible.name: content.text

    // Swallows taps between the captions, so that they do not reach what lies under the panel.
    MouseArea {
        anchors.fill: parent
    }

    Label {
        id: content
        objectName: "alertContent"
        anchors {
            left: parent.left
            right: parent.right
            top: parent.top
            bottom: divider.top
            margins: Theme.dp(16)
        }
        text: root.element ? root.element.alertContent : ""
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Theme.dp(Theme.fontSizeNormal)
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        id: divider
        anchors {
            left: parent.left
            right: parent.right
            bottom: captions.top
        }
        height: Math.max(1, Theme.dp(1))
        color: Theme.divider
    }

    Row {
        id: captions
        anchors {
            left: parent.left
            right: parent.right
            bottom: parent.bottom
        }
        height: Theme.dp(48)

        TapButton {
            objectName: "alertCancel"
            width: (captions.width - captionDivider.width) / 2
            height: captions.height
            text: root.element ? root.element.alertCancel : ""
            color: root.cancelLeads ? Theme.primary : Theme.secondaryText
            font.bold: root.cancelLeads
            onTapped: if (root.element) root.element.alertCancelHandler()
        }
        Rectangle {
            id: captionDivider
            width: Math.max(1, Theme.dp(1))
            height: captions.height
            color: Theme.divider
        }
        TapButton {
            objectName: "alertOK"
            width: (captions.width - captionDivider.width) / 2
            height: captions.height
            text: root.element ? root.element.alertOK : ""
            color: root.cancelLeads ? Theme.secondaryText : Theme.primary
            font.bold: !root.cancelLeads
            onTapped: if (root.element) root.element.alertOKHandler()
        }
    }
}
