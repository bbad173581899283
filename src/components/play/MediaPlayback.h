#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The platform's media player as the application sees it. The C++ side says what to play (`source`,
// `volume`, `loops`, automatic start) and asks for play, pause, stop and seek; the page's QtMultimedia
// MediaPlayer (ui/play/PlaybackBridge.qml) carries the requests out and reports back what the player
// does: its playback state, media status, position, duration and errors. Controller tests without a
// page give the reports themselves.
//
// From the reports the player's `state` is derived in the terms the players of the lesson use:
// uninitialised, loading, ready, playing, paused, buffering and playback error. A loaded medium that
// does not play is ready; with automatic start on, the start is asked for only once the medium is
// loaded, so a player that starts by itself passes through ready before it plays.
//
// The platform's player can end a medium the moment it starts, still at its beginning. As it begins
// to load a medium, QtMultimedia (6.4, GStreamer) seeks its pipeline to the start with the duration
// it knows as the end; when the stream is linked before that seek arrives (a busy UI thread) but
// its duration is not yet known, the seek's end is 0 and the stretch to play is empty. So a medium
// of known duration that ends before any of it has played has not ended: the play is asked for
// again (the player then seeks to the start with the duration it knows by then), once per play,
// and no end is told. A second such end is taken as it comes.
class MediaPlayback : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    Q_PROPERTY(qreal volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(int loops READ loops NOTIFY loopsChanged)
    Q_PROPERTY(bool autoPlay READ autoPlay NOTIFY autoPlayChanged)
    Q_PROPERTY(int playbackState READ playbackState NOTIFY playbackStateChanged)
    Q_PROPERTY(int mediaStatus READ mediaStatus NOTIFY mediaStatusChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(int error READ error NOTIFY errorChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    // The values of QMediaPlayer's enumerations, in which the page reports.
    enum PlaybackState
    {
        StoppedState = 0,
        PlayingState = 1,
        PausedState = 2
    };
    Q_ENUM(PlaybackState)
    enum MediaStatus
    {
        NoMedia = 0,
        LoadingMedia = 1,
        LoadedMedia = 2,
        StalledMedia = 3,
        BufferingMedia = 4,
        BufferedMedia = 5,
        EndOfMedia = 6,
        InvalidMedia = 7
    };
    Q_ENUM(MediaStatus)
    enum Error
    {
        NoError = 0
    };
    // MediaPlayer.Infinite.
    static constexpr int Infinite = -1;

    enum class State
    {
        Uninitialised,
        Loading,
        Ready,
        Playing,
        Paused,
        Buffering,
        PlaybackError
    };
    Q_ENUM(State)

    explicit MediaPlayback(QObject* parent = nullptr);

    // The medium; the empty text takes it away, which stops playback at once.
    const QString& source() const { return m_source; }
    void setSource(const QString& source);
    // 0 (silent) to 1 (full).
    qreal volume() const { return m_volume; }
    void setVolume(qreal volume);
    // How often the medium plays: 1, or Infinite to start again at every end.
    int loops() const { return m_loops; }
    void setLoops(int loops);
    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool on);

    // Requests to the player. An explicit request replaces an automatic start that is still due;
    // a pause while there is no medium yet keeps the next medium from starting by itself, unless
    // a play follows before it comes.
    void play();
    void pause();
    void stop();
    // Position in milliseconds.
    void seek(qint64 position);

    // What the player reported last.
    int playbackState() const { return m_playbackState; }
    int mediaStatus() const { return m_mediaStatus; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    int error() const { return m_error; }
    const QString& errorString() const { return m_errorString; }

    State state() const { return m_state; }
    bool isPlaying() const { return m_playbackState == PlayingState; }
    bool isPaused() const { return m_playbackState == PausedState; }
    // Loaded and stopped, or at the end: a play request would start it.
    bool canPlay() const;

    // Reports of the page's player.
    Q_INVOKABLE void reportPlaybackState(int state);
    Q_INVOKABLE void reportMediaStatus(int status);
    Q_INVOKABLE void reportPosition(qint64 position);
    Q_INVOKABLE void reportDuration(qint64 duration);
    Q_INVOKABLE void reportError(int error, const QString& errorString);

    // The requests made of the player so far, oldest first: "play", "pause", "stop", "seek:<ms>".
    const QStringList& requests() const { return m_requests; }

signals:
    void sourceChanged();
    void volumeChanged();
    void loopsChanged();
    void autoPlayChanged();
    void playbackStateChanged();
    void mediaStatusChanged();
    void positionChanged();
    void durationChanged();
    void errorChanged();
    void stateChanged();
    // The medium played to its end (with looping off).
    void ended();

    // For the page's player.
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void seekRequested(qint64 position);

private:
    void updateState();
    State derivedState() const;
    void startIfDue();
    // The medium ended before any of it played, though it is known to be longer; see above.
    bool endedAtItsStart() const;

    QString m_source;
    qreal m_volume = 1.0;
    int m_loops = 1;
    bool m_autoPlay = false;
    bool m_autoStartDue = false;
    bool m_pausedWithoutSource = false;
    // The play was asked for again after an end at the start, since the last play or medium.
    bool m_replayedAfterEmptyEnd = false;
    int m_playbackState = StoppedState;
    int m_mediaStatus = NoMedia;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    int m_error = NoError;
    QString m_errorString;
    State m_state = State::Uninitialised;
    QStringList m_requests;
};
