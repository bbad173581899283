/*
 * Keeps the last known picture of a media player that runs elsewhere, and turns wishes into
 * signals for it. Requests such as play or seek are logged and emitted but change no playback
 * field themselves; those fields move when the report methods are called, or when a new source
 * resets them. After a report of playback state, media status or error, updateState derives the
 * one combined state again. An automatic start is a flag that setSource or setAutoPlay raises and
 * startIfDue consumes once the medium is loaded.
 */
#include "components/play/MediaPlayback.h"

#include <algorithm>

MediaPlayback::MediaPlayback(QObject* parent) : QObject(parent) {}

void MediaPlayback::setSource(const QString& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // A new medium starts from nothing: the player reports it anew.
    m_error = NoError;
    m_errorString.clear();
    // All fields are reset before the first signal, so a slot that reads position, duration or
    // status sees values of the new medium only. The combined state follows last, in updateState.
    m_position = 0;
    m_duration = 0;
    m_mediaStatus = source.isEmpty() ? NoMedia : LoadingMedia;
    m_playbackState = StoppedState;
    // A pause asked for before there was a medium (a copy still on its way) holds the start back.
    m_autoStartDue = m_autoPlay && !source.isEmpty() && !m_pausedWithoutSource;
    m_pausedWithoutSource = false;
    m_replayedAfterEmptyEnd = false;
    emit sourceChanged();
    emit errorChanged();
    emit positionChanged();
    emit durationChanged();
    emit mediaStatusChanged();
    emit playbackStateChanged();
    updateState();
}

void MediaPlayback::setVolume(qreal volume)
{
    // Clamping comes before the comparison: 1.4 while the volume is already 1.0 counts as no
    // change and emits nothing.
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged();
}

void MediaPlayback::setLoops(int loops)
{
    if (loops == m_loops)
        return;
    m_loops = loops;
    emit loopsChanged();
}

void MediaPlayback::setAutoPlay(bool on)
{
    if (on == m_autoPlay)
        return;
    m_autoPlay = on;
    // Switching it on raises the flag only while a medium is still loading; one that has already
    // loaded is not started by this.
    m_autoStartDue = on && !m_source.isEmpty() && m_mediaStatus == LoadingMedia;
    emit autoPlayChanged();
    startIfDue();
}

void MediaPlayback::play()
{
    m_autoStartDue = false;
    m_pausedWithoutSource = false;
    m_replayedAfterEmptyEnd = false;
    if (m_source.isEmpty())
        return;
    // The log entry is made before the signal, so a slot that answers at once already finds the
    // request in the list.
    m_requests.append(QStringLiteral("play"));
    emit playRequested();
}

void MediaPlayback::pause()
{
    m_autoStartDue = false;
    if (m_source.isEmpty()) {
        m_pausedWithoutSource = true;
        return;
    }
    m_requests.append(QStringLiteral("pause"));
    emit pauseRequested();
}

void MediaPlayback::stop()
{
    m_autoStartDue = false;
    if (m_source.isEmpty())
        return;
    m_requests.append(QStringLiteral("stop"));
    emit stopRequested();
}

void MediaPlayback::seek(qint64 position)
{
    if (m_source.isEmpty())
        return;
    // A negative position becomes 0; there is no upper limit here, as the duration may not be
    // known yet.
    position = std::max<qint64>(0, position);
    m_requests.append(QStringLiteral("seek:%1").arg(position));
    emit seekRequested(position);
}

bool MediaPlayback::canPlay() const
{
    if (m_source.isEmpty() || m_playbackState != StoppedState || m_error != NoError)
        return false;
    return m_mediaStatus == LoadedMedia || m_mediaStatus == BufferedMedia || m_mediaStatus == EndOfMedia;
}

void MediaPlayback::reportPlaybackState(int state)
{
    if (state == m_playbackState)
        return;
    m_playbackState = state;
    emit playbackStateChanged();
    updateState();
}

void MediaPlayback::reportMediaStatus(int status)
{
    if (status == m_mediaStatus)
        return;
    m_mediaStatus = status;
    emit mediaStatusChanged();
    // The new state is told before the end or a due start, so listeners of those signals already
    // read the derived state that belongs to this status.
    updateState();
    if (status == EndOfMedia && endedAtItsStart()) {
        // The signal is emitted here rather than through play(), which would clear this flag and
        // let an empty end be replayed without limit. The flag is set first so that a report
        // arriving during the signal sees it.
        m_replayedAfterEmptyEnd = true;
        m_requests.append(QStringLiteral("play"));
        emit playRequested();
    } else if (status == EndOfMedia) {
        emit ended();
    }
    startIfDue();
}

bool MediaPlayback::endedAtItsStart() const
{
    // With position 0 and duration 5000 the end counts as empty; with duration 0 the length is
    // unknown and the end is passed on.
    return !m_replayedAfterEmptyEnd && !m_source.isEmpty() && m_position == 0 && m_duration > 0;
}

void MediaPlayback::reportPosition(qint64 position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged();
}

void MediaPlayback::reportDuration(qint64 duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    emit durationChanged();
}

void MediaPlayback::reportError(int error, const QString& errorString)
{
    if (error == m_error && errorString == m_errorString)
        return;
    m_error = error;
    m_errorString = errorString;
    // An error cancels the pending start for good: clearing the error later does not raise the
    // flag again.
    if (error != NoError)
        m_autoStartDue = false;
    emit errorChanged();
    updateState();
}

// The order of the checks is the priority: an error outranks a missing source, and loading
// outranks whatever playback state is reported. A stopped player at EndOfMedia falls through to
// Ready.
MediaPlayback::State MediaPlayback::derivedState() const
{
    if (m_error != NoError || m_mediaStatus == InvalidMedia)
        return State::PlaybackError;
    if (m_source.isEmpty() || m_mediaStatus == NoMedia)
        return State::Uninitialised;
    if (m_mediaStatus == LoadingMedia)
        return State::Loading;
    // Waiting for data shows as Buffering when playing or stopped, but a paused player stays
    // Paused.
    const bool filling = m_mediaStatus == BufferingMedia || m_mediaStatus == StalledMedia;
    switch (m_playbackState) {
    case PlayingState:
        return filling ? State::Buffering : State::Playing;
    case PausedState:
        return State::Paused;
    default:
        return filling ? State::Buffering : State::Ready;
    }
}

void MediaPlayback::updateState()
{
    const State state = derivedState();
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void MediaPlayback::startIfDue()
{
    // Started only once the medium is loaded, after its ready state has been told.
    if (!m_autoStartDue || m_source.isEmpty())
        return;
    if (m_mediaStatus != LoadedMedia && m_mediaStatus != BufferedMedia)
        return;
    // Lowered before the signal, so that a status report made in answer to it cannot ask for a
    // second start.
    m_autoStartDue = false;
    m_requests.append(QStringLiteral("play"));
    emit playRequested();
}
