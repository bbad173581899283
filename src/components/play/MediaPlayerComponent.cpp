/*
 * Presents a MediaPlayback as button pictures, time texts and slider values. Taps and slider moves
 * go to the player as requests; what it reports comes back through signals to timeUpdate,
 * stateHandler and endHandler, which refresh the displayed values. The play button's picture is
 * set from both sides: at once by a tap, and later by the player's state, end or return to zero.
 * The setters for the pictures emit only on a real change, so the two sides may repeat each other.
 */
#include "components/play/MediaPlayerComponent.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves go upwards, also below zero (-2.5 gives -2).
double roundHalfUp(double value)
{
    // For -2.5 the sum is -2 and floor keeps it, whereas std::round would go away from zero to -3.
    return std::floor(value + 0.5);
}

// The remainder with the sign of the dividend; not a number stays not a number.
double jsRemainder(double value, double divisor)
{
    return std::fmod(value, divisor);
}

qint64 wholeOrZero(double value)
{
    // Converting an infinite or not-a-number double to an integer is undefined in C++, so such
    // values become 0 first.
    return std::isfinite(value) ? qint64(value) : 0;
}

} // namespace

MediaPlayerComponent::MediaPlayerComponent(const QString& source, QObject* parent)
    : PlayElement(QStringLiteral("mediaPlayer"), parent), m_source(source), m_player(new MediaPlayback(this))
{
    m_player->setVolume(StartVolume);
    // 0.5 * 10 puts the slider at 5, for which voiceImage picks the middle picture.
    m_voiceSliderValue = StartVolume * VoiceSliderMax;
    m_voiceBtnSource = voiceImage(m_voiceSliderValue);
    m_player->setLoops(1);
    connect(m_player, &MediaPlayback::positionChanged, this, &MediaPlayerComponent::timeUpdate);
    connect(m_player, &MediaPlayback::durationChanged, this, &MediaPlayerComponent::timeUpdate);
    connect(m_player, &MediaPlayback::ended, this, &MediaPlayerComponent::endHandler);
    connect(m_player, &MediaPlayback::stateChanged, this, &MediaPlayerComponent::stateHandler);
    m_player->setAutoPlay(true);
    m_durations = timeConvert(0);
    m_currentTimes = timeConvert(0);
    // Set last, when the slots are connected and automatic start is on: setSource raises the
    // pending start and emits the position and duration signals that run timeUpdate.
    m_player->setSource(m_source);
}

void MediaPlayerComponent::timeUpdate()
{
    // Milliseconds become whole seconds: 2499 gives 2 and 2500 gives 3.
    m_duration = roundHalfUp(double(m_player->duration()) / 1000.0);
    m_currentTime = roundHalfUp(double(m_player->position()) / 1000.0);
    m_durations = timeConvert(m_duration);
    m_currentTimes = timeConvert(m_currentTime);
    m_proSliderValue = m_currentTime;
    emit timesChanged();
    // Zero alone is not enough, since a medium that is playing or paused in its first half second
    // also rounds to 0.
    if (m_proSliderValue == 0 && !m_player->isPlaying() && !m_player->isPaused())
        setPlayBtnSource(PlayImage);
}

void MediaPlayerComponent::stateHandler()
{
    using State = MediaPlayback::State;
    switch (m_player->state()) {
    case State::Ready:
        setPlayBtnSource(PlayImage);
        break;
    case State::PlaybackError:
        setPlayBtnSource(StopImage);
        break;
    // These states leave the picture as it is; the pause picture comes from play_clickHandler.
    case State::Buffering:
    case State::Loading:
    case State::Paused:
    case State::Playing:
    case State::Uninitialised:
        break;
    default:
        setPlayBtnSource(StopImage);
        break;
    }
}

void MediaPlayerComponent::endHandler()
{
    setPlayBtnSource(PlayImage);
}

void MediaPlayerComponent::play_clickHandler()
{
    // NOLINTNEXTLINE(bugprone-branch-clone): resuming and starting are two cases, told apart on purpose.
    if (m_player->isPaused()) {
        m_player->play();
        setPlayBtnSource(PauseImage);
    } else if (m_player->isPlaying()) {
        m_player->pause();
        // The picture changes with the request, without waiting for the player's report. When no
        // branch applies, for example while the medium is loading, the tap does nothing.
        setPlayBtnSource(PlayImage);
    } else if (m_player->canPlay()) {
        m_player->play();
        setPlayBtnSource(PauseImage);
    }
}

void MediaPlayerComponent::stopBtn_clickHandler()
{
    m_player->stop();
    setPlayBtnSource(PlayImage);
}

void MediaPlayerComponent::proSlider_changeHandler(qreal value)
{
    if (!std::isfinite(value))
        return;
    // 12.5 seconds become 12500 ms. The slider value held here is not touched; it follows when the
    // player reports its new position.
    m_player->seek(qint64(std::llround(value * 1000.0)));
}

void MediaPlayerComponent::voiceBtn_clickHandler()
{
    m_voiceSliderVisible = !m_voiceSliderVisible;
    emit voiceSliderVisibleChanged();
}

void MediaPlayerComponent::voiceSlider_changeHandler(qreal value)
{
    if (!std::isfinite(value))
        return;
    value = std::clamp(value, 0.0, VoiceSliderMax);
    if (value != m_voiceSliderValue) {
        m_voiceSliderValue = value;
        emit voiceSliderValueChanged();
    }
    // Slider 5 gives volume 0.5. This runs even for an unchanged slider value, and the player
    // drops a volume it already has.
    m_player->setVolume(value * 0.1);
    setVoiceBtnSource(voiceImage(value));
}

QString MediaPlayerComponent::voiceImage(qreal v)
{
    // The limits are uneven: 3 is still small, while 7 is already big.
    if (v > 0 && v <= 3)
        return VoiceSmallImage;
    if (v > 3 && v < 7)
        return VoiceMidImage;
    if (v == 0)
        return VoiceNoImage;
    return VoiceBigImage;
}

QString MediaPlayerComponent::timeConvert(qreal seconds)
{
    // For 90061 seconds: 25 hours wrap to 1, 1501 minutes leave 1 and the seconds leave 1, giving
    // "1:01:01". At 86405 the hours wrap to 0 and are left out, giving "0:05".
    const double s = roundHalfUp(seconds);
    const qint64 h = wholeOrZero(jsRemainder(std::floor(s / 3600), 24));
    const qint64 m = wholeOrZero(jsRemainder(std::floor(s / 60), 60));
    const qint64 c = wholeOrZero(jsRemainder(s, 60));

    QString text;
    if (h != 0)
        text += QString::number(h) + QLatin1Char(':');
    // Minutes are padded only behind an hour: "1:02:05", but "2:05".
    if (h != 0 && m < 10)
        text += QLatin1Char('0');
    text += QString::number(m) + QLatin1Char(':');
    if (c < 10)
        text += QLatin1Char('0');
    text += QString::number(c);
    return text;
}

void MediaPlayerComponent::setPlayBtnSource(const QString& source)
{
    if (source == m_playBtnSource)
        return;
    m_playBtnSource = source;
    emit playBtnSourceChanged();
}

void MediaPlayerComponent::setVoiceBtnSource(const QString& source)
{
    if (source == m_voiceBtnSource)
        return;
    m_voiceBtnSource = source;
    emit voiceBtnSourceChanged();
}
