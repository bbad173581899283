// Leaving a period that plays a video or audio, or shows a loaded web page, for the next one on the
// real player page in a real window: the user-interface thread must keep running its event loop
// while the platform player or web view goes. A 1 ms precise timer on the UI thread measures the
// longest gap; the bound is generous (a fault detector, not a benchmark): a player whose pipeline
// is taken down on the UI thread holds it for 300 ms to a second.

#include "PlayerPage.h"
#include "QmlTestWindow.h"
#include "SampleVideos.h"
#include "UiStallProbe.h"

#include "model/vo/MediaVO.h"
#include "model/vo/WeblinkVO.h"

#include <QtTest>

#include <memory>

namespace {

const QString kMediaDir = QStringLiteral(TAVORO_MEDIA_DIR);

// Longest UI stall accepted while a period is left.
constexpr double kStallBoundMs = 150;

} // namespace

class TestLeaveStall : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void leavingDoesNotHoldTheUiThread_data();
    void leavingDoesNotHoldTheUiThread();

private:
    std::unique_ptr<PlayerFixture> f;
    std::unique_ptr<QmlTestWindow> window;
};

void TestLeaveStall::init()
{
    f = std::make_unique<PlayerFixture>();
    serveSampleVideos(f->server);
    f->server.setAnswer(
        QStringLiteral("web/page.html"),
        RecordingServer::Answer::bytes("<html><body><h1>Lesson</h1><p>Read this.</p></body></html>",
                                       "text/html; charset=utf-8"));
}

void TestLeaveStall::cleanup()
{
    f->closePlayer();
    window.reset();
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLeaveStall::leavingDoesNotHoldTheUiThread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("url");
    QTest::addColumn<PageShows>("shown");
    const QString web = QStringLiteral("web/");
    QTest::newRow("mp4 link") << "link" << web + "lesson.mp4" << PageShows::Playing;
    QTest::newRow("flv link") << "link" << web + "lesson.flv" << PageShows::Playing;
    QTest::newRow("stored video") << "video" << sampleVideoUrl(QStringLiteral("lesson.mp4"))
                                  << PageShows::Playing;
    QTest::newRow("audio") << "audio"
                           << QUrl::fromLocalFile(kMediaDir + QStringLiteral("/tone-40s.mp3")).toString()
                           << PageShows::Playing;
    QTest::newRow("web page") << "link" << web + "page.html" << PageShows::WebPage;
}

void TestLeaveStall::leavingDoesNotHoldTheUiThread()
{
    QFETCH(QString, kind);
    QFETCH(QString, url);
    QFETCH(PageShows, shown);
    const QString address = url.startsWith(QLatin1String("web/")) ? f->server.baseUrl() + url : url;
    PeriodVO* first = nullptr;
    if (kind == QLatin1String("link"))
        first = f->addPeriod<WeblinkVO>(QStringLiteral("W1"), address);
    else if (kind == QLatin1String("video"))
        first = f->addPeriod<VideoVO>(QStringLiteral("V1"), address, true);
    else
        first = f->addPeriod<MediaVO>(QStringLiteral("M1"), address);
    f->addPeriod<PeriodVO>(QStringLiteral("P2"));
    // Web links play without asking on wifi.
    window = std::make_unique<QmlTestWindow>();
    QVERIFY(showUnderWay(*window, *f, first, shown));

    UiStallProbe probe;
    probe.start();
    f->player->controllerAreaSwipeHandler(-1);
    // Whatever goes after the swipe (a player released later, a view destroyed later) counts too.
    QTest::qWait(1500);
    probe.stop();
    QObject* platformPlayer = findOnPage(window->rootItem(), QStringLiteral("platformPlayer"));
    QVERIFY(!platformPlayer ||
            platformPlayer->property("playbackState").toInt() != MediaPlayback::PlayingState);
    qInfo("longest UI stall after the swipe: %.1f ms", probe.longestMs());
    QVERIFY2(probe.longestMs() < kStallBoundMs,
             qPrintable(QStringLiteral("the UI thread stood still for %1 ms (ended %2 ms after the swipe)")
                            .arg(probe.longestMs(), 0, 'f', 1)
                            .arg(probe.longestEndedAtMs(), 0, 'f', 1)));
}

QTEST_MAIN(TestLeaveStall)
#include "tst_leavestall.moc"
