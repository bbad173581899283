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
    // Set by retire(): the player is on its way out and answers to nothing any more.
    readonly property bool retired: d.retired

    // Silences and pauses the player and keeps its medium: it is let go later, paused, by
    // destroying what holds it. A video sink hands each frame to the UI thread and waits for it
    // there (up to 300 ms) while it holds the sink's lock; a state change on the UI thread then
    // waits for that lock, so stopping or taking the medium away at that moment holds the UI for
    // 300 ms. A seek first flushes the pipeline, which wakes the waiting sink at once; the pause
    // that follows comes before the next frame is decoded.
    function retire() {
        if (d.retired)
            return
        d.retired = true
        mediaPlayer.source = mediaPlayer.source
        mediaPlayer.loops = mediaPlayer.loops
        mediaPlayer.objectName = "retiredPlayer"
        audio.muted = true
        if (mediaPlayer.playbackState === MediaPlayer.PlayingState && mediaPlayer.seekable)
            mediaPlayer.setPosition(d.position)
        mediaPlayer.pause()
    }

    QtObject {
        id: d
        property bool retired: false
        // The player's position and duration as its signals last told them (the properties
        // themselves are 64-bit integers, a type QML's tools of Qt 6.4 do not know).
        property real position: 0
        property real duration: 0
    }

    MediaPlayer {
        id: mediaPlayer
        objectName: "platformPlayer"
        source: bridge.playback ? bridge.playback.source : ""
        loops: bridge.playback ? bridge.playback.loops : 1
        audioOutput: AudioOutput {
            id: audio
            volume: bridge.playback ? bridge.playback.volume : 1
        }

        onPlaybackStateChanged: if (bridge.playback && !d.retired) bridge.playback.reportPlaybackState(mediaPlayer.playbackState)
        onMediaStatusChanged: if (bridge.playback && !d.retired) bridge.playback.reportMediaStatus(mediaPlayer.mediaStatus)
        onPositionChanged: function(position) {
            d.position = position
            if (bridge.playback && !d.retired)
                bridge.playback.reportPosition(position)
        }
        onDurationChanged: function(duration) {
            d.duration = duration
            if (bridge.playback && !d.retired)
                bridge.playback.reportDuration(duration)
        }
        onErrorOccurred: function(error, errorString) {
            if (bridge.playback && !d.retired)
                bridge.playback.reportError(error, errorString)
        }
    }

    Connections {
        target: d.retired ? null : bridge.playback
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
        playback.reportDuration(d.duration)
        playback.reportPosition(d.position)
    }
}
