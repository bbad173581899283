import QtQuick
import QtQuick.Window
import QtMultimedia
import Tavoro
import Tavoro.Core as Core

// A video (a VideoElement) over the whole content area: letterboxed on black, looping, at the
// volume the element says. In full-screen display it takes the size of the device screen. It takes
// no touches: taps and swipes reach the player's controller area below.
Item {
    id: root

    property Core.VideoElement element
    property Core.PeriodPlayView player

    visible: root.element ? root.element.visible : false

    // Declared before the output so that it goes first when the delegate goes: the player's
    // pipeline stops before the video sink it draws into is taken down.
    PlaybackBridge {
        objectName: "videoPlayback"
        playback: root.element ? root.element.player : null
        videoOutput: output
    }

    Rectangle {
        id: videoBox
        objectName: "videoBox"
        width: root.element && root.element.fullScreen ? Screen.width : root.width
        height: root.element && root.element.fullScreen ? Screen.height : root.height
        anchors.centerIn: parent
        color: "#000000"

        Accessible.role: Accessible.Animation
        Accessible.name: root.element ? root.element.description : ""

        VideoOutput {
            id: output
            objectName: "videoOutput"
            anchors.fill: parent
            fillMode: root.element ? root.element.fillMode : VideoOutput.PreserveAspectFit
        }
    }
}
