// The audio player control in a real window, playing real files through QtMultimedia's GStreamer
// backend (no sound card needed: the audio goes to a fake sink at real speed). Taps and slider
// presses arrive as a finger's would; the platform player's own state is read to see what plays.

#include "QmlTestWindow.h"

#include "components/play/MediaPlayback.h"
#include "components/play/MediaPlayerComponent.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// TAVORO_MEDIA_DIR has to be a string literal supplied by the build, because QStringLiteral
// accepts nothing else; without it this file does not compile.
const QString kMediaDir = QStringLiteral(TAVORO_MEDIA_DIR);

// Goes through fromLocalFile so that the path gets its file scheme and any escaping, then back to
// text because the control takes its source as a string.
QString mediaUrl(const QString& name)
{
    return QUrl::fromLocalFile(kMediaDir + QLatin1Char('/') + name).toString();
}

// Plain ints, because playbackState() reads the platform player's property as an int and QCOMPARE
// wants the same type on both sides. They are not the control's own MediaPlayback::State values,
// which some tests check separately.
constexpr int Playing = MediaPlayback::PlayingState;
constexpr int Paused = MediaPlayback::PausedState;
constexpr int Stopped = MediaPlayback::StoppedState;

} // namespace

class TestMediaPlayerPlayback : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void automaticStartThenPauseAndPlay();
    void stopThenPlayStartsFromTheBeginning();
    void seekToSecond30();
    void volumeThresholds();
    void endThenPlayAgainFromTheBeginning();
    void fileThatCannotPlayShowsStop();
    void controlsAreAccessible();

private:
    // Creates the control first, then the window, whose scene finds it under the context name
    // "control" and binds it as its element. On failure it prints the QML errors and returns
    // false, so callers wrap it in QVERIFY and stop before using the helpers below.
    bool show(const QString& source)
    {
        control = new MediaPlayerComponent(source, this);
        window = std::make_unique<QmlTestWindow>();
        window->setContextObject(QStringLiteral("control"), control);
        const bool ok =
            window->loadScene("import QtQuick\nimport Tavoro\n"
                              "Item { MediaPlayerComponent { anchors.fill: parent; element: control } }");
        if (!ok)
            qWarning().noquote() << window->errors();
        return ok;
    }
    // The platform's player behind the control.
    QObject* platformPlayer() const
    {
        // Looked up by object name on each call. The helpers that read from it do not check for
        // null, so they may be used only after show() has succeeded.
        return window->rootItem()->findChild<QObject*>(QStringLiteral("platformPlayer"));
    }
    int playbackState() const { return platformPlayer()->property("playbackState").toInt(); }
    qint64 position() const { return platformPlayer()->property("position").toLongLong(); }
    // Reads the picture the QML item really has, while playBtnSource() and voiceBtnSource() tell
    // what the control asks for. Callers compare only the end, since the item's URL carries a
    // prefix.
    QString shownImage(const char* name) const
    {
        return window->findItem(QString::fromLatin1(name))->property("source").toUrl().toString();
    }
    void tap(const char* name) { window->tap(window->findItem(QString::fromLatin1(name))); }
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        // The condition is tried before the deadline is looked at, so one that already holds
        // returns without waiting. qWait keeps the event loop running; a plain sleep would stop
        // the player and the scene from moving on. The result is returned rather than verified
        // here, because a QVERIFY would leave only this helper and let the test continue.
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return true;
    }
    // Nothing is tapped beforehand: the tests rely on the control starting its source by itself.
    bool waitUntilPlaying()
    {
        return waitFor([this] { return playbackState() == Playing; });
    }
    // Waits until the position has moved past `ms`.
    bool waitForPosition(qint64 ms)
    {
        return waitFor([this, ms] { return position() > ms; });
    }

    std::unique_ptr<QmlTestWindow> window;
    QPointer<MediaPlayerComponent> control;
};

void TestMediaPlayerPlayback::init() {}

// Runs after each test, also one that a failed check left early. The window goes first because its
// scene is bound to the control. The control's parent is the test object, which outlives the
// single test, so it has to be deleted here; a null pointer after a failed start does no harm.
void TestMediaPlayerPlayback::cleanup()
{
    window.reset();
    delete control.data();
}

void TestMediaPlayerPlayback::automaticStartThenPauseAndPlay()
{
    QList<MediaPlayback::State> states;
    QStringList images;
    QVERIFY(show(mediaUrl(QStringLiteral("tone-40s.mp3"))));
    // Connected directly after show(): the check for Ready below can pass only if that state is
    // reported after this line, so nothing that runs the event loop belongs in between.
    connect(control->mediaPlayer(), &MediaPlayback::stateChanged, this,
            [&] { states.append(control->mediaPlayer()->state()); });
    connect(control, &MediaPlayerComponent::playBtnSourceChanged, this,
            [&] { images.append(control->playBtnSource()); });
    QVERIFY(waitUntilPlaying());
    QVERIFY(waitForPosition(200));

    // The ready state showed the play picture, and playing changed nothing.
    QVERIFY(states.contains(MediaPlayback::State::Ready));
    QCOMPARE(states.last(), MediaPlayback::State::Playing);
    QVERIFY(states.indexOf(MediaPlayback::State::Ready) < states.indexOf(MediaPlayback::State::Playing));
    QVERIFY(images.isEmpty());
    QVERIFY(shownImage("playBtnImage").endsWith(QLatin1String("mediaPlayer/play.png")));

    // The button still shows the play picture, yet the tap pauses: what it does follows the
    // playback, not the picture.
    tap("playBtn");
    QTRY_COMPARE(playbackState(), Paused);
    QCOMPARE(control->playBtnSource(), MediaPlayerComponent::PlayImage);
    // Read only once the player reports Paused. With 250 here, the checks after the next tap
    // accept a position from 351 to 3249 ms, which rules out a jump ahead.
    const qint64 pausedAt = position();

    tap("playBtn");
    QTRY_COMPARE(playbackState(), Playing);
    QCOMPARE(control->playBtnSource(), MediaPlayerComponent::PauseImage);
    QVERIFY(shownImage("playBtnImage").endsWith(QLatin1String("mediaPlayer/pause.png")));
    // On from where it was paused.
    QVERIFY(waitForPosition(pausedAt + 100));
    QVERIFY(position() < pausedAt + 3000);
    // Exactly one change in the whole test: the automatic start and the pause both leave the play
    // picture up, and only the second tap replaces it.
    QCOMPARE(images, QStringList{MediaPlayerComponent::PauseImage});
}

void TestMediaPlayerPlayback::stopThenPlayStartsFromTheBeginning()
{
    QVERIFY(show(mediaUrl(QStringLiteral("tone-40s.mp3"))));
    QVERIFY(waitUntilPlaying());
    // Going past 600 ms first gives the last check its meaning: playback resumed from the old
    // place could not be below 600 again.
    QVERIFY(waitForPosition(600));

    tap("stopBtn");
    QTRY_COMPARE(playbackState(), Stopped);
    // Retried apart from the state, as the position may return to zero a moment after the player
    // reports Stopped.
    QTRY_COMPARE(position(), 0);
    QCOMPARE(control->playBtnSource(), MediaPlayerComponent::PlayImage);
    QCOMPARE(control->currentTimes(), QStringLiteral("0:00"));

    tap("playBtn");
    QTRY_COMPARE(playbackState(), Playing);
    QCOMPARE(control->playBtnSource(), MediaPlayerComponent::PauseImage);
    QVERIFY(waitForPosition(50));
    QVERIFY(position() < 600);
}

void TestMediaPlayerPlayback::seekToSecond30()
{
    QVERIFY(show(mediaUrl(QStringLiteral("tone-40s.mp3"))));
    QVERIFY(waitUntilPlaying());
    // The control counts in seconds, the player in milliseconds. The length must be known before
    // the press, since the place of second 30 depends on it: 30 of 40 is the 0.75 used below.
    QTRY_COMPARE(control->duration(), 40.0);

    // A finger pressed on the slider where second 30 is, and lifted.
    QQuickItem* slider = window->findItem(QStringLiteral("proSlider"));
    auto* handle = slider->property("handle").value<QQuickItem*>();
    QVERIFY(handle);
    // The handle's centre travels the available width less one handle width, starting half a
    // handle in. With 420 available and a handle of 20, travel is 400 and the point lies 300 + 10
    // = 310 beyond the left padding.
    const qreal travel = slider->property("availableWidth").toReal() - handle->width();
    const qreal x = slider->property("leftPadding").toReal() + 0.75 * travel + handle->width() / 2;
    const QPointF at = slider->mapToScene(QPointF(x, slider->height() / 2));
    window->tapAt(at);

    // Seeking takes effect later, so this is retried. The range leaves room for the press landing
    // slightly off and for the sound that has played since.
    QTRY_VERIFY(position() >= 29000);
    QVERIFY(position() < 32500);
    QCOMPARE(playbackState(), Playing);
    const qint64 landed = position();
    // Playback goes on from there.
    QVERIFY(waitForPosition(landed + 300));
    // Three characters are enough: "0:3" matches 0:30 to 0:39, so the running clock cannot spoil
    // the comparison.
    QTRY_COMPARE(control->currentTimes().left(3), QStringLiteral("0:3"));
}

void TestMediaPlayerPlayback::volumeThresholds()
{
    QVERIFY(show(mediaUrl(QStringLiteral("tone-40s.mp3"))));
    QVERIFY(waitUntilPlaying());
    auto* output = platformPlayer()->property("audioOutput").value<QObject*>();
    QVERIFY(output);
    QCOMPARE(output->property("volume").toReal(), 0.5);
    // The volume slider is absent until the voice button is tapped, and the second tap at the end
    // has to take it away again.
    QVERIFY(!window->findItem(QStringLiteral("voiceSlider")));

    tap("voiceBtn");
    QQuickItem* slider = window->findItem(QStringLiteral("voiceSlider"));
    QVERIFY(slider);

    // Values on both sides of each change of picture: 3 to 4 and 6 to 7, with 0 having a picture
    // of its own. Ending on 0 makes the later touch move the slider over its full range.
    const QList<QPair<int, QString>> table = {
        {3, MediaPlayerComponent::VoiceSmallImage}, {4, MediaPlayerComponent::VoiceMidImage},
        {6, MediaPlayerComponent::VoiceMidImage},   {7, MediaPlayerComponent::VoiceBigImage},
        {0, MediaPlayerComponent::VoiceNoImage},
    };
    for (const auto& [value, image] : table) {
        // Called directly, because a touch could not hit a whole value reliably.
        control->voiceSlider_changeHandler(value);
        QCOMPARE(control->voiceBtnSource(), image);
        QTRY_VERIFY(shownImage("voiceBtnImage").endsWith(image));
        QTRY_COMPARE(slider->property("value").toReal(), qreal(value));
        // Slider steps 0 to 10 map to volume 0 to 1, so 7 gives 0.7. The tolerance absorbs
        // rounding in the stored volume, which an exact comparison would trip over.
        QVERIFY(qAbs(output->property("volume").toReal() - value * 0.1) < 1e-6);
    }

    // A finger on the top of the vertical slider: full volume.
    const QPointF top =
        slider->mapToScene(QPointF(slider->width() / 2, slider->property("topPadding").toReal() + 2));
    window->tapAt(top);
    QTRY_COMPARE(control->voiceSliderValue(), 10.0);
    QCOMPARE(control->voiceBtnSource(), MediaPlayerComponent::VoiceBigImage);
    QTRY_COMPARE(output->property("volume").toReal(), 1.0);

    tap("voiceBtn");
    QTRY_VERIFY(!window->findItem(QStringLiteral("voiceSlider")));
}

void TestMediaPlayerPlayback::endThenPlayAgainFromTheBeginning()
{
    QVERIFY(show(mediaUrl(QStringLiteral("tone-2s.mp3"))));
    QVERIFY(waitUntilPlaying());
    // Ten seconds instead of the default five, to cover loading as well as the two seconds of
    // sound at real speed.
    QTRY_COMPARE_WITH_TIMEOUT(platformPlayer()->property("mediaStatus").toInt(),
                              int(MediaPlayback::EndOfMedia), 10000);
    QTRY_COMPARE(playbackState(), Stopped);
    QCOMPARE(control->playBtnSource(), MediaPlayerComponent::PlayImage);

    tap("playBtn");
    QTRY_COMPARE(playbackState(), Playing);
    QCOMPARE(control->playBtnSource(), MediaPlayerComponent::PauseImage);
    // Above 0 shows that playback moves, and below 1500 that it did not stay at the end near 2000.
    QTRY_VERIFY(position() > 0 && position() < 1500);
}

void TestMediaPlayerPlayback::fileThatCannotPlayShowsStop()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.mp3"));
    QFile file(path);
    // Written and closed before the control is created, so that the player finds the whole content
    // on disk.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is no audio at all\n");
    file.close();
    QVERIFY(show(QUrl::fromLocalFile(path).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(control->playBtnSource(), MediaPlayerComponent::StopImage, 10000);
    QCOMPARE(control->mediaPlayer()->state(), MediaPlayback::State::PlaybackError);
    QTRY_VERIFY(shownImage("playBtnImage").endsWith(QLatin1String("mediaPlayer/stop.png")));
}

void TestMediaPlayerPlayback::controlsAreAccessible()
{
    QVERIFY(show(mediaUrl(QStringLiteral("tone-40s.mp3"))));
    QVERIFY(waitUntilPlaying());
    QQuickItem* playBtn = window->findItem(QStringLiteral("playBtn"));
    // Named after the picture it shows: after the automatic start that is the play picture.
    QCOMPARE(QmlTestWindow::accessibleName(playBtn), QStringLiteral("播放"));
    QCOMPARE(QmlTestWindow::accessibleName(window->findItem(QStringLiteral("stopBtn"))),
             QStringLiteral("停止"));
    QCOMPARE(QmlTestWindow::accessibleName(window->findItem(QStringLiteral("voiceBtn"))),
             QStringLiteral("音量"));
    QCOMPARE(QmlTestWindow::accessibleName(window->findItem(QStringLiteral("proSlider"))),
             QStringLiteral("播放进度"));
    // Retried because the total time appears only once the length of the file is known.
    QTRY_VERIFY(
        QmlTestWindow::accessibleName(window->findItem(QStringLiteral("showPrograss"))).endsWith("/ 0:40"));

    // Taken only when the variable names a folder. The volume slider is opened for the picture and
    // closed again, so the presses below meet the same page either way.
    if (const QString dir = qEnvironmentVariable("TAVORO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        tap("voiceBtn");
        QTest::qWait(300);
        window->window()->grabWindow().save(dir + QStringLiteral("/mediaplayer.png"));
        tap("voiceBtn");
    }

    // A screen reader's press pauses; the next plays, and the name follows the pause picture.
    QVERIFY(QmlTestWindow::accessiblePress(playBtn));
    // The name is the same before and after this press, so only the player's state proves that it
    // worked.
    QTRY_COMPARE(playbackState(), Paused);
    QTRY_COMPARE(QmlTestWindow::accessibleName(playBtn), QStringLiteral("播放"));
    QVERIFY(QmlTestWindow::accessiblePress(playBtn));
    QTRY_COMPARE(playbackState(), Playing);
    QTRY_COMPARE(QmlTestWindow::accessibleName(playBtn), QStringLiteral("暂停"));
    QVERIFY(QmlTestWindow::accessiblePress(window->findItem(QStringLiteral("stopBtn"))));
    QTRY_COMPARE(playbackState(), Stopped);
}

QTEST_MAIN(TestMediaPlayerPlayback)
#include "tst_mediaplayerplayback.moc"
