// The audio player control's rules against a scripted platform player: one that answers the
// control's requests the way QtMultimedia's player does (measured in tst_mediaplayerplayback, which
// plays real files). Fast and exact about the order of the notices.

#include "components/play/MediaPlayback.h"
#include "components/play/MediaPlayerComponent.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

using PS = MediaPlayback::PlaybackState;
using MS = MediaPlayback::MediaStatus;

// Carries out the requests as the platform's player does: play and pause change the playback state
// (a loaded medium becomes buffered while it plays), stop goes back to the start, seek moves the
// position.
struct ScriptedPlayer
{
    explicit ScriptedPlayer(MediaPlayback* p) : p(p)
    {
        QObject::connect(p, &MediaPlayback::playRequested, [p] {
            if (p->mediaStatus() == MS::EndOfMedia)
                p->reportPosition(0);
            p->reportMediaStatus(MS::BufferedMedia);
            p->reportPlaybackState(PS::PlayingState);
        });
        QObject::connect(p, &MediaPlayback::pauseRequested, [p] { p->reportPlaybackState(PS::PausedState); });
        QObject::connect(p, &MediaPlayback::stopRequested, [p] {
            p->reportPlaybackState(PS::StoppedState);
            p->reportMediaStatus(MS::LoadedMedia);
            p->reportPosition(0);
        });
        QObject::connect(p, &MediaPlayback::seekRequested, [p](qint64 ms) { p->reportPosition(ms); });
    }

    // The medium arrives: loading, then loaded with its duration.
    void load(qint64 durationMs)
    {
        p->reportMediaStatus(MS::LoadingMedia);
        p->reportDuration(durationMs);
        p->reportMediaStatus(MS::LoadedMedia);
    }
    void playToEnd()
    {
        p->reportPosition(p->duration());
        p->reportMediaStatus(MS::EndOfMedia);
        p->reportPlaybackState(PS::StoppedState);
    }
    // The end the platform's player reports when the stretch its pipeline was told to play came
    // out empty: at once after the start, still at 0:00, stopped first and then at the end (seen
    // in tst_mediaperiodpage on a loaded machine, the 40 s file ending 20 ms after it began).
    void endAtTheStart()
    {
        p->reportPlaybackState(PS::StoppedState);
        p->reportMediaStatus(MS::EndOfMedia);
    }

    MediaPlayback* p;
};

} // namespace

class TestMediaPlayerComponent : public QObject
{
    Q_OBJECT
private slots:
    void timeConvert_data();
    void timeConvert();
    void volumeImage_data();
    void volumeImage();
    void startState();
    void automaticStartThenPauseAndPlay();
    void stopThenPlayStartsFromTheBeginning();
    void endOfPlaybackThenPlayAgain();
    void endAtTheStartPlaysAgain();
    void timeUpdate();
    void sliderSeeks();
    void errorShowsStop();
    void playTapBeforeLoadingDoesNothing();
    void volumeButtonTogglesTheSlider();
    void takingTheMediumAwayStops();
};

void TestMediaPlayerComponent::timeConvert_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << "0:00";
    QTest::newRow("5") << 5.0 << "0:05";
    QTest::newRow("59.4 rounds down") << 59.4 << "0:59";
    QTest::newRow("59.5 rounds up") << 59.5 << "1:00";
    QTest::newRow("65") << 65.0 << "1:05";
    QTest::newRow("600") << 600.0 << "10:00";
    QTest::newRow("3599") << 3599.0 << "59:59";
    QTest::newRow("3599.5 rounds into the hour") << 3599.5 << "1:00:00";
    QTest::newRow("3725 pads the minutes") << 3725.0 << "1:02:05";
    QTest::newRow("36000") << 36000.0 << "10:00:00";
    QTest::newRow("86399") << 86399.0 << "23:59:59";
    QTest::newRow("86400 wraps to 0 hours") << 86400.0 << "0:00";
    QTest::newRow("90000 is 25 hours") << 90000.0 << "1:00:00";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0:00";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0:00";
}

void TestMediaPlayerComponent::timeConvert()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(MediaPlayerComponent::timeConvert(seconds), text);
}

void TestMediaPlayerComponent::volumeImage_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("image");
    QTest::addColumn<double>("volume");
    QTest::newRow("0") << 0.0 << MediaPlayerComponent::VoiceNoImage << 0.0;
    QTest::newRow("1") << 1.0 << MediaPlayerComponent::VoiceSmallImage << 0.1;
    QTest::newRow("3") << 3.0 << MediaPlayerComponent::VoiceSmallImage << 0.3;
    QTest::newRow("4") << 4.0 << MediaPlayerComponent::VoiceMidImage << 0.4;
    QTest::newRow("5") << 5.0 << MediaPlayerComponent::VoiceMidImage << 0.5;
    QTest::newRow("6") << 6.0 << MediaPlayerComponent::VoiceMidImage << 0.6;
    QTest::newRow("7") << 7.0 << MediaPlayerComponent::VoiceBigImage << 0.7;
    QTest::newRow("10") << 10.0 << MediaPlayerComponent::VoiceBigImage << 1.0;
}

void TestMediaPlayerComponent::volumeImage()
{
    QFETCH(double, value);
    QFETCH(QString, image);
    QFETCH(double, volume);
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    control.voiceSlider_changeHandler(value);
    QCOMPARE(control.voiceBtnSource(), image);
    QCOMPARE(control.voiceSliderValue(), value);
    QVERIFY(std::abs(control.mediaPlayer()->volume() - volume) < 1e-9);
}

void TestMediaPlayerComponent::startState()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    QCOMPARE(control.kind(), QStringLiteral("mediaPlayer"));
    MediaPlayback* p = control.mediaPlayer();
    QCOMPARE(p->source(), QStringLiteral("file:///a.mp3"));
    QCOMPARE(p->volume(), 0.5);
    QCOMPARE(control.voiceSliderValue(), 5.0);
    QCOMPARE(control.voiceBtnSource(), MediaPlayerComponent::VoiceMidImage);
    QVERIFY(!control.voiceSliderVisible());
    QCOMPARE(p->loops(), 1);
    QVERIFY(p->autoPlay());
    QCOMPARE(control.durations(), QStringLiteral("0:00"));
    QCOMPARE(control.currentTimes(), QStringLiteral("0:00"));
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PlayImage);
    QCOMPARE(control.stopBtnSource(), MediaPlayerComponent::StopImage);
    // Nothing is asked before the medium has loaded.
    QVERIFY(p->requests().isEmpty());
}

void TestMediaPlayerComponent::automaticStartThenPauseAndPlay()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    MediaPlayback* p = control.mediaPlayer();
    ScriptedPlayer player(p);
    QStringList images;
    connect(&control, &MediaPlayerComponent::playBtnSourceChanged, this,
            [&] { images.append(control.playBtnSource()); });
    QList<MediaPlayback::State> states;
    connect(p, &MediaPlayback::stateChanged, this, [&] { states.append(p->state()); });

    player.load(40000);
    // Ready, then the automatic start: playing, with the picture the ready state gave.
    QCOMPARE(states,
             (QList<MediaPlayback::State>{MediaPlayback::State::Ready, MediaPlayback::State::Playing}));
    QCOMPARE(p->requests(), QStringList{"play"});
    QVERIFY(p->isPlaying());
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PlayImage);

    control.play_clickHandler();
    QVERIFY(p->isPaused());
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PlayImage);

    control.play_clickHandler();
    QVERIFY(p->isPlaying());
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PauseImage);

    control.play_clickHandler();
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PlayImage);
    QCOMPARE(p->requests(), (QStringList{"play", "pause", "play", "pause"}));
    QCOMPARE(images, (QStringList{MediaPlayerComponent::PauseImage, MediaPlayerComponent::PlayImage}));
}

void TestMediaPlayerComponent::stopThenPlayStartsFromTheBeginning()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    MediaPlayback* p = control.mediaPlayer();
    ScriptedPlayer player(p);
    player.load(40000);
    p->reportPosition(12300);
    control.play_clickHandler(); // pause
    control.play_clickHandler(); // play: pause picture
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PauseImage);

    control.stopBtn_clickHandler();
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PlayImage);
    QCOMPARE(p->position(), 0);
    QCOMPARE(control.currentTimes(), QStringLiteral("0:00"));
    QVERIFY(p->canPlay());

    control.play_clickHandler();
    QVERIFY(p->isPlaying());
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PauseImage);
    QCOMPARE(p->requests().mid(3), (QStringList{"stop", "play"}));
}

void TestMediaPlayerComponent::endOfPlaybackThenPlayAgain()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    MediaPlayback* p = control.mediaPlayer();
    ScriptedPlayer player(p);
    QSignalSpy ended(p, &MediaPlayback::ended);
    player.load(2000);
    control.play_clickHandler();
    control.play_clickHandler();
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PauseImage);

    player.playToEnd();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PlayImage);
    QCOMPARE(p->state(), MediaPlayback::State::Ready);

    control.play_clickHandler();
    QVERIFY(p->isPlaying());
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PauseImage);
    QCOMPARE(p->position(), 0);
}

// A medium known to last 40 s that ends before any of it played has not ended: the start is
// asked for again, and nothing tells of an end. Should it end at once again, that end is taken.
void TestMediaPlayerComponent::endAtTheStartPlaysAgain()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    MediaPlayback* p = control.mediaPlayer();
    ScriptedPlayer player(p);
    QSignalSpy ended(p, &MediaPlayback::ended);
    player.load(40176);
    QCOMPARE(p->requests(), QStringList{"play"});

    player.endAtTheStart();
    QCOMPARE(p->requests(), (QStringList{"play", "play"}));
    QVERIFY(p->isPlaying());
    QCOMPARE(p->state(), MediaPlayback::State::Playing);
    QCOMPARE(ended.count(), 0);

    player.endAtTheStart();
    QCOMPARE(p->requests(), (QStringList{"play", "play"}));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(p->state(), MediaPlayback::State::Ready);
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PlayImage);

    // A tap on play is a play of its own: an end at its start is met the same way.
    control.play_clickHandler();
    player.endAtTheStart();
    QCOMPARE(p->requests(), (QStringList{"play", "play", "play", "play"}));
    QVERIFY(p->isPlaying());
    QCOMPARE(ended.count(), 1);
}

void TestMediaPlayerComponent::timeUpdate()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    MediaPlayback* p = control.mediaPlayer();
    QSignalSpy times(&control, &MediaPlayerComponent::timesChanged);
    p->reportMediaStatus(MS::LoadedMedia);
    p->reportDuration(3725400);
    QCOMPARE(control.duration(), 3725.0);
    QCOMPARE(control.durations(), QStringLiteral("1:02:05"));
    QCOMPARE(control.currentTimes(), QStringLiteral("0:00"));
    p->reportPosition(29500);
    QCOMPARE(control.currentTime(), 30.0);
    QCOMPARE(control.currentTimes(), QStringLiteral("0:30"));
    QCOMPARE(control.proSliderValue(), 30.0);
    QCOMPARE(times.count(), 2);

    // Back at 0 while neither playing nor paused: the play picture, even where the state alone
    // (buffering) changes no picture.
    p->reportMediaStatus(MS::BufferingMedia);
    p->reportPlaybackState(PS::PausedState);
    control.play_clickHandler();
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PauseImage);
    p->reportPlaybackState(PS::StoppedState);
    QCOMPARE(p->state(), MediaPlayback::State::Buffering);
    p->reportPosition(1000);
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PauseImage);
    p->reportPosition(0);
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PlayImage);
}

void TestMediaPlayerComponent::sliderSeeks()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    MediaPlayback* p = control.mediaPlayer();
    ScriptedPlayer player(p);
    player.load(40000);
    control.proSlider_changeHandler(30);
    QCOMPARE(p->requests().last(), QStringLiteral("seek:30000"));
    QCOMPARE(control.currentTimes(), QStringLiteral("0:30"));
    QVERIFY(p->isPlaying());
}

void TestMediaPlayerComponent::errorShowsStop()
{
    MediaPlayerComponent control(QStringLiteral("file:///missing.mp3"));
    MediaPlayback* p = control.mediaPlayer();
    p->reportMediaStatus(MS::LoadingMedia);
    p->reportError(1, QStringLiteral("Could not open file"));
    p->reportMediaStatus(MS::InvalidMedia);
    QCOMPARE(p->state(), MediaPlayback::State::PlaybackError);
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::StopImage);
    // A broken medium cannot be started by the play button.
    control.play_clickHandler();
    QVERIFY(p->requests().isEmpty());
}

void TestMediaPlayerComponent::playTapBeforeLoadingDoesNothing()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    MediaPlayback* p = control.mediaPlayer();
    p->reportMediaStatus(MS::LoadingMedia);
    control.play_clickHandler();
    QVERIFY(p->requests().isEmpty());
    QCOMPARE(control.playBtnSource(), MediaPlayerComponent::PlayImage);
}

void TestMediaPlayerComponent::volumeButtonTogglesTheSlider()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    control.voiceBtn_clickHandler();
    QVERIFY(control.voiceSliderVisible());
    control.voiceBtn_clickHandler();
    QVERIFY(!control.voiceSliderVisible());
}

void TestMediaPlayerComponent::takingTheMediumAwayStops()
{
    MediaPlayerComponent control(QStringLiteral("file:///a.mp3"));
    MediaPlayback* p = control.mediaPlayer();
    ScriptedPlayer player(p);
    player.load(40000);
    QVERIFY(p->isPlaying());
    p->setSource(QString());
    QCOMPARE(p->state(), MediaPlayback::State::Uninitialised);
    QVERIFY(!p->isPlaying());
    // Nothing more can be asked of a player without a medium.
    control.play_clickHandler();
    QCOMPARE(p->requests(), QStringList{"play"});
}

QTEST_GUILESS_MAIN(TestMediaPlayerComponent)
#include "tst_mediaplayercomponent.moc"
