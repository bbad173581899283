#pragma once

#include "components/play/MediaPlayback.h"
#include "components/play/PlayElement.h"

#include <QString>

// The application's audio player control (kind "mediaPlayer", drawn by ui/play/MediaPlayerElement.qml):
// a play/pause button `playBtn`, a stop button `stopBtn`, the position slider `proSlider` (seconds)
// with the times in `showPrograss`, and the volume button `voiceBtn` that shows or hides the volume
// slider `voiceSlider` (0 to 10). It holds the state; the page draws it and forwards the taps and
// slider moves to the handlers, and its `mediaPlayer` reports what the platform's player does.
//
// The source is read once, when the control is made: it starts by itself (volume 0.5, slider 5,
// no looping) as soon as the page's player has loaded the medium. The owner stops it by taking the
// medium away: `mediaPlayer()->setSource(QString())`.
class MediaPlayerComponent : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source CONSTANT)
    Q_PROPERTY(MediaPlayback* mediaPlayer READ mediaPlayer CONSTANT)
    Q_PROPERTY(qreal duration READ duration NOTIFY timesChanged)
    Q_PROPERTY(qreal currentTime READ currentTime NOTIFY timesChanged)
    Q_PROPERTY(QString durations READ durations NOTIFY timesChanged)
    Q_PROPERTY(QString currentTimes READ currentTimes NOTIFY timesChanged)
    Q_PROPERTY(qreal proSliderValue READ proSliderValue NOTIFY timesChanged)
    Q_PROPERTY(QString playBtnSource READ playBtnSource NOTIFY playBtnSourceChanged)
    Q_PROPERTY(QString stopBtnSource READ stopBtnSource CONSTANT)
    Q_PROPERTY(QString voiceBtnSource READ voiceBtnSource NOTIFY voiceBtnSourceChanged)
    Q_PROPERTY(qreal voiceSliderValue READ voiceSliderValue NOTIFY voiceSliderValueChanged)
    Q_PROPERTY(bool voiceSliderVisible READ voiceSliderVisible NOTIFY voiceSliderVisibleChanged)
public:
    static inline const QString PlayImage = QStringLiteral("mediaPlayer/play.png");
    static inline const QString PauseImage = QStringLiteral("mediaPlayer/pause.png");
    static inline const QString StopImage = QStringLiteral("mediaPlayer/stop.png");
    static inline const QString VoiceNoImage = QStringLiteral("mediaPlayer/voiceno.png");
    static inline const QString VoiceSmallImage = QStringLiteral("mediaPlayer/voicesmall.png");
    static inline const QString VoiceMidImage = QStringLiteral("mediaPlayer/voicemid.png");
    static inline const QString VoiceBigImage = QStringLiteral("mediaPlayer/voicebig.png");
    static constexpr qreal StartVolume = 0.5;
    static constexpr qreal VoiceSliderMax = 10;

    explicit MediaPlayerComponent(const QString& source, QObject* parent = nullptr);

    const QString& source() const { return m_source; }
    MediaPlayback* mediaPlayer() const { return m_player; }

    qreal duration() const { return m_duration; }
    qreal currentTime() const { return m_currentTime; }
    const QString& durations() const { return m_durations; }
    const QString& currentTimes() const { return m_currentTimes; }
    qreal proSliderValue() const { return m_proSliderValue; }
    const QString& playBtnSource() const { return m_playBtnSource; }
    // The stop button's picture never changes.
    QString stopBtnSource() const { return StopImage; }
    const QString& voiceBtnSource() const { return m_voiceBtnSource; }
    qreal voiceSliderValue() const { return m_voiceSliderValue; }
    bool voiceSliderVisible() const { return m_voiceSliderVisible; }

    // Handlers of the control's own controls, called by the page.
    Q_INVOKABLE void play_clickHandler();
    Q_INVOKABLE void stopBtn_clickHandler();
    // The student moved the position slider to `value` seconds.
    Q_INVOKABLE void proSlider_changeHandler(qreal value);
    Q_INVOKABLE void voiceBtn_clickHandler();
    // The student moved the volume slider to `value` (0 to 10).
    Q_INVOKABLE void voiceSlider_changeHandler(qreal value);

    // A number of seconds as a time text: "0:05", "10:00", "1:02:05" (hours wrap at 24).
    Q_INVOKABLE static QString timeConvert(qreal seconds);
    // The volume button's picture for a volume slider value.
    static QString voiceImage(qreal sliderValue);

signals:
    void timesChanged();
    void playBtnSourceChanged();
    void voiceBtnSourceChanged();
    void voiceSliderValueChanged();
    void voiceSliderVisibleChanged();

private:
    void timeUpdate();
    void stateHandler();
    void endHandler();
    void setPlayBtnSource(const QString& source);
    void setVoiceBtnSource(const QString& source);

    QString m_source;
    MediaPlayback* m_player;
    qreal m_duration = 0;
    qreal m_currentTime = 0;
    QString m_durations;
    QString m_currentTimes;
    qreal m_proSliderValue = 0;
    QString m_playBtnSource = PlayImage;
    QString m_voiceBtnSource;
    qreal m_voiceSliderValue = 0;
    bool m_voiceSliderVisible = false;
};
