import QtQml
import QtQuick
import QtQuick.Controls
import Tavoro

// Shows that the screen waits for the server (`waiting`, a controller's property): a busy
// indicator in a small card, once the wait has lasted `delay` milliseconds, so that a quick answer
// does not make the screen flicker. It takes no taps; the screen stays usable while it waits.
Item {
    id: root
    objectName: "waitingIndicator"

    property bool waiting: false
    property int delay: 300

    // True once the current wait has lasted `delay`.
    property bool shown: false
    visible: shown
    width: Theme.dp(72)
    height: Theme.dp(72)

    onWaitingChanged: {
        if (waiting) {
            delayTimer.restart()
        } else {
            delayTimer.stop()
            shown = false
        }
    }
    Component.onCompleted: if (waiting) delayTimer.restart()

    Timer {
        id: delayTimer
        interval: root.delay
        onTriggered: root.shown = root.waiting
    }

    Accessible.role: Accessible.Indicator
    Accessible.name: "正在加载"

    Rectangle {
        anchors.fill: parent
        radius: Theme.dp(Theme.cornerRadius * 1.5)
        color: Theme.surface
        border.color: Theme.divider
        border.width: Math.max(1, Theme.dp(1))
    }
    BusyIndicator {
        objectName: "waitingBusy"
        anchors.centerIn: parent
        width: Theme.dp(48)
        height: Theme.dp(48)
        running: root.shown
    }
}
