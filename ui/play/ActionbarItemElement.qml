import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// An item a period put into the player's action bar (an ActionbarItem): a caption in the look of
// the bar's own texts, which forwards its taps.
Item {
    id: root

    required property Core.ActionbarItem element

    implicitWidth: button.implicitWidth
    visible: root.element ? root.element.visible : false

    TapButton {
        id: button
        objectName: "actionbarItem"
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height
        text: root.element ? root.element.text : ""
        color: Theme.textOnPrimary
        font.bold: true
        padding: Theme.dp(10)
        onTapped: if (root.element) root.element.tap()
    }
}
