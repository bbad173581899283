// The audio period on the real player page: it plays its file with the audio player control, a new
// control for every play, and leaving the period silences it at once.

#include "../video/PlayerPage.h"
#include "QmlTestWindow.h"

#include "components/play/MediaPlayerComponent.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace {

const QString kMediaDir = QStringLiteral(TAVORO_MEDIA_DIR);
// An int, so that QCOMPARE gets the same type on both sides when it is held against
// playbackState().
constexpr int Playing = MediaPlayback::PlayingState;

// Searches depth first through two trees: findChild() covers the QObject children of an item, and
// the recursion covers its visual children, which may have a QObject parent elsewhere. The item
// must not be null; the result is null when no player exists.
QObject* findPlayer(QQuickItem* item)
{
    if (QObject* p = item->findChild<QObject*>(QStringLiteral("platformPlayer")))
        return p;
    for (QQuickItem* child : item->childItems()) {
        if (QObject* p = findPlayer(child))
            return p;
    }
    return nullptr;
}

} // namespace

class TestMediaPeriodPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void playsAndLeavingStopsAtOnce();
    void everyPlayStartsAnew();
    void pictureAndNameAgree();

private:
    bool showPlayer(PeriodVO* period)
    {
        window = showPlayerPage(*f, period);
        return window != nullptr;
    }
    // Looked up afresh on each call, because every play brings a new player object. showPlayer()
    // must have succeeded first.
    QObject* platformPlayer() const { return findPlayer(window->rootItem()); }
    // Gives -1 while the page has no player yet, so a QTRY macro can poll from before the player
    // is created.
    int playbackState() const
    {
        QObject* p = platformPlayer();
        return p ? p->property("playbackState").toInt() : -1;
    }

    std::unique_ptr<PlayerFixture> f;
    // Declared after the fixture, so it is also destroyed before it, the order cleanup() follows.
    std::unique_ptr<QmlTestWindow> window;
    MediaVO* audio = nullptr;
};

void TestMediaPeriodPage::init()
{
    f = std::make_unique<PlayerFixture>();
    audio = f->addPeriod<MediaVO>(
        QStringLiteral("M1"), QUrl::fromLocalFile(kMediaDir + QStringLiteral("/tone-40s.mp3")).toString());
    // A second period gives the swipe somewhere to go: -1 leaves the audio period and 1 returns to
    // it.
    f->addPeriod<PeriodVO>(QStringLiteral("P2"));
    // An audio period asks nothing about the network.
    f->setNetwork(QStringLiteral("mobile"));
}

void TestMediaPeriodPage::cleanup()
{
    // The player closes while its window and fixture still exist. The deferred deletions are then
    // carried out here, so that no object of this test lives on into the next.
    f->closePlayer();
    window.reset();
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMediaPeriodPage::playsAndLeavingStopsAtOnce()
{
    QVERIFY(showPlayer(audio));
    QVERIFY(audio->control());
    QCOMPARE(f->player->periodPlayGroup()->elements(), QList<QObject*>{audio->control()});
    QVERIFY(!window->findItem(QStringLiteral("alertPanel")));
    QQuickItem* control = window->findItem(QStringLiteral("mediaPlayerComponent"));
    QVERIFY(control);
    QCOMPARE(QmlTestWindow::sceneRect(control), QRectF(QPointF(0, 0), window->rootItem()->size()));
    QTRY_COMPARE_WITH_TIMEOUT(playbackState(), Playing, 10000);
    // The playing state alone does not show that the medium advances; the moving position does.
    QTRY_VERIFY(platformPlayer()->property("position").toLongLong() > 300);
    if (const QString dir = qEnvironmentVariable("TAVORO_SCREENSHOT_DIR"); !dir.isEmpty())
        window->window()->grabWindow().save(dir + QStringLiteral("/audio-period.png"));

    // Taken before the swipe, since the lookup may not find the player afterwards. The QPointer
    // turns null if the player is deleted, which counts as silent too.
    QPointer<QObject> sounding = platformPlayer();
    f->player->controllerAreaSwipeHandler(-1);
    // Silent before anything else happens.
    QVERIFY(!sounding || sounding->property("playbackState").toInt() != Playing);
    QVERIFY(!audio->control());
    QCOMPARE(f->player->periodPlayGroup()->count(), 0);
    // The object may be deleted later by the event loop, so this waits, unlike the check for
    // silence.
    QTRY_VERIFY(!sounding);
    QVERIFY(!window->findItem(QStringLiteral("mediaPlayerComponent")));
}

void TestMediaPeriodPage::everyPlayStartsAnew()
{
    QVERIFY(showPlayer(audio));
    QPointer<MediaPlayerComponent> first = audio->control();
    QTRY_COMPARE_WITH_TIMEOUT(playbackState(), Playing, 10000);
    // Volume 9 and an open slider differ from the starting values, and the position passes 800 ms,
    // so anything carried over to the second control would show below.
    first->voiceSlider_changeHandler(9);
    first->voiceBtn_clickHandler();
    QTRY_VERIFY(platformPlayer()->property("position").toLongLong() > 800);

    f->player->controllerAreaSwipeHandler(-1);
    f->player->controllerAreaSwipeHandler(1);
    MediaPlayerComponent* second = audio->control();
    QVERIFY(second && second != first);
    QCOMPARE(second->source(), audio->periodUrl());
    QCOMPARE(second->mediaPlayer()->volume(), 0.5);
    QCOMPARE(second->voiceSliderValue(), 5.0);
    QVERIFY(!second->voiceSliderVisible());
    QTRY_COMPARE_WITH_TIMEOUT(playbackState(), Playing, 10000);
    // A play resumed where the first one stood would already be beyond 800 ms.
    QVERIFY(platformPlayer()->property("position").toLongLong() < 800);
    QCOMPARE(platformPlayer()->property("audioOutput").value<QObject*>()->property("volume").toReal(), 0.5);
}

// The play button's picture and the name a screen reader reads say the same, through the
// automatic start, pauses, plays and a stop.
void TestMediaPeriodPage::pictureAndNameAgree()
{
    QVERIFY(showPlayer(audio));
    QQuickItem* button = window->findItem(QStringLiteral("playBtn"));
    QQuickItem* picture = window->findItem(QStringLiteral("playBtnImage"));
    QVERIFY(button && picture);
    // The name is held against the picture, not the playback state, as the picture may still be
    // the play one after the automatic start. Any picture other than play or pause calls for the
    // name that says playing is impossible.
    const auto agree = [&] {
        const QString source = picture->property("source").toUrl().toString();
        const QString name = QmlTestWindow::accessibleName(button);
        const QString expected = source.endsWith(QLatin1String("pause.png"))  ? QStringLiteral("暂停")
                                 : source.endsWith(QLatin1String("play.png")) ? QStringLiteral("播放")
                                                                              : QStringLiteral("无法播放");
        if (name != expected)
            qWarning().noquote() << source << "is named" << name;
        return name == expected;
    };
    QTRY_COMPARE_WITH_TIMEOUT(playbackState(), Playing, 10000);
    QTRY_VERIFY(platformPlayer()->property("position").toLongLong() > 200);
    QVERIFY(agree());
    QVERIFY2(window->smallTouchTargets(40).isEmpty(), qPrintable(window->smallTouchTargets(40).join(", ")));
    // An odd number of taps from playing, pause, play, pause, so the stop below is pressed on a
    // paused player.
    for (int tap = 0; tap < 3; ++tap) {
        window->tap(button);
        QTest::qWait(200);
        QVERIFY(agree());
    }
    window->tap(window->findItem(QStringLiteral("stopBtn")));
    QTest::qWait(200);
    QVERIFY(agree());
}

QTEST_MAIN(TestMediaPeriodPage)
#include "tst_mediaperiodpage.moc"
