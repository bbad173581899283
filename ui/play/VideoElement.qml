import QtQuick
import QtQuick.Window
import QtMultimedia
import Tavoro
import Tavoro.Core as Core

// A video (a VideoElement) over the whole content area: letterboxed on black, looping, at the
// volume the element says. In full-screen display it takes the size of the device screen. It takes
// no touches: taps and swipes reach the player's controller area below.
//
// The platform player and its output (the stage) can outlive this delegate: when the element is
// released, the stage pauses, hides, moves to the window's content item and goes once its video
// sink is quiet (PlayerRetirement says why). Destroyed with the delegate while the video plays,
// the player held the UI thread for 300 ms.
Item {
    id: root

    required property Core.VideoElement element
    property VideoStage stageItem: null

    visible: root.element ? root.element.visible : false

    component VideoStage: Item {
        id: videoStage

        property Core.VideoElement element

        function retire() {
            if (bridge.retired)
                return
            bridge.retire()
            output.objectName = ""
            retirement.start()
        }

        anchors.fill: parent

        // Declared before the output so that it goes first when the stage goes: the player's
        // pipeline stops before the video sink it draws into is taken down.
        PlaybackBridge {
            id: bridge
            objectName: "videoPlayback"
            playback: videoStage.element ? videoStage.element.player : null
            videoOutput: output
        }

        Rectangle {
            id: videoBox
            objectName: "videoBox"
            width: videoStage.element && videoStage.element.fullScreen ? Screen.width : videoStage.width
            height: videoStage.element && videoStage.element.fullScreen ? Screen.height : videoStage.height
            anchors.centerIn: parent
            color: "#000000"

            Accessible.role: Accessible.Animation
            Accessible.name: videoStage.element ? videoStage.element.description : ""

            VideoOutput {
                id: output
                objectName: "videoOutput"
                anchors.fill: parent
                fillMode: videoStage.element ? videoStage.element.fillMode : VideoOutput.PreserveAspectFit
            }
        }

        Connections {
            target: videoStage.element
            function onReleasing() { videoStage.retire() }
        }

        PlayerRetirement {
            id: retirement
            stage: videoStage
            videoSink: output.videoSink
        }
    }

    Component {
        id: stageComponent
        VideoStage {}
    }

    // A delegate draws one element for its whole life.
    Component.onCompleted: stageItem = stageComponent.createObject(root, { "element": root.element })
    // Gone without a release (which retires the stage first): the stage still goes by itself.
    Component.onDestruction: if (stageItem) stageItem.retire()
}
