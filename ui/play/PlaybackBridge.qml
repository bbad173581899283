import QtQml
import QtQuick
import QtMultimedia
import Tavoro
import Tavoro.Core as Core

// The platform's player for one MediaPlayback (`playback`): it plays what the C++ side names, carries
// out its requests (play, pause, stop, seek) and reports back everything the player does (playback
// state, media status, position, duration, errors). It holds no rule of its own. A video delegate
// gives it its VideoOutput; audio needs none.
Item {
    id: bridge

    property Core.MediaPlayback playback
    property alias videoOutput: mediaPlayer.videoOutput
    // The platform's player, for tests that look at what really plays.
    readonly property alias mediaPlayer: mediaPlayer

    MediaPlayer {
        id: mediaPlayer
        objectName: "platformPlayer"
        source: bridge.playback ? bridge.playback.source : ""
        loops: bridge.playback ? bridge.playback.loops : 1
        audioOutput: AudioOutput {
            volume: bridge.playback ? bridge.playback.volume : 1
        }

        onPlaybackStateChanged: if (bridge.playback) bridge.playback.reportPlaybackState(mediaPlayer.playbackState)
        onMediaStatusChanged: if (bridge.playback) bridge.playback.reportMediaStatus(mediaPlayer.mediaStatus)
        onPositionChanged: if (bridge.playback) bridge.playback.reportPosition(mediaPlayer.position)
        onDurationChanged: if (bridge.playback) bridge.playback.reportDuration(mediaPlayer.duration)
        onErrorOccurred: function(error, errorString) {
            if (bridge.playback)
                bridge.playback.reportError(error, errorString)
        }
    }

    Connections {
        target: bridge.playback
        function onPlayRequested() { mediaPlayer.play() }
        function onPauseRequested() { mediaPlayer.pause() }
        function onStopRequested() { mediaPlayer.stop() }
        function onSeekRequested(position) { mediaPlayer.setPosition(position) }
    }

    // What happened before this bridge existed is told once it does.
    Component.onCompleted: {
        if (!playback)
            return
        playback.reportMediaStatus(mediaPlayer.mediaStatus)
        playback.reportPlaybackState(mediaPlayer.playbackState)
        playback.reportDuration(mediaPlayer.duration)
        playback.reportPosition(mediaPlayer.position)
    }
}
