import QtQuick
import QtQuick.Controls
import Tavoro
import Tavoro.Core as Core

// The tab row of the offline screens (`navItemGroup`): text tabs in their named styles. The
// screens have a single tab for all plans, which is always the selected one.
Rectangle {
    id: row
    objectName: "navItemGroup"

    property Core.OfflineLibraryView controller

    implicitHeight: Theme.dp(44)
    color: Theme.surface

    Row {
        anchors.fill: parent
        anchors.leftMargin: Theme.dp(8)
        spacing: Theme.dp(4)

        Repeater {
            model: row.controller ? row.controller.navItemGroup : null

            delegate: TapButton {
                id: tab
                required property Core.OfflineTabComponent element
                readonly property var look: Theme.style(element.styleName)

                objectName: "navItem"
                height: parent ? parent.height : 0
                width: Math.max(Theme.dp(64), implicitWidth)
                text: element.text
                color: look.color
                font.bold: look.bold
                Accessible.role: Accessible.PageTab
                Accessible.selected: element.styleName === "selected"
                onTapped: element.clickHandler()

                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - Theme.dp(16)
                    height: Theme.dp(3)
                    radius: height / 2
                    color: Theme.primary
                    visible: tab.element.styleName === "selected"
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.max(1, Theme.dp(1))
        color: Theme.divider
    }
}
