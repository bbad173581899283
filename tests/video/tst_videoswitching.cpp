// Switching between video periods on the real player page in a real window, many times over: mp4
// and flv web links and stored video periods, with a refused swf link between them, each played
// through QtMultimedia (GStreamer) from a recording server on 127.0.0.1 or from a file. Every
// switch releases one platform player while the next one starts; the test asserts that this never
// crashes and that neither GStreamer nor Qt complains on the way (GStreamer writes its criticals
// straight to the process's stderr, which the test captures).

#include "PlayerPage.h"
#include "QmlTestWindow.h"
#include "SampleVideos.h"

#include "components/play/VideoElement.h"
#include "model/vo/WeblinkVO.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const QString kMediaDir = QStringLiteral(TAVORO_MEDIA_DIR);

// The process's stderr (file descriptor 2) goes to a file while one of these lives; what was
// written is read back with text(). Qt's own messages are recorded as well, warnings and worse.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
        s_messages = &m_messages;
        s_previous = qInstallMessageHandler(&StderrCapture::record);
    }
    ~StderrCapture()
    {
        qInstallMessageHandler(s_previous);
        s_previous = nullptr;
        s_messages = nullptr;
        restore();
    }
    // Everything written to stderr so far, and the Qt messages of warning level and above.
    QString text()
    {
        std::fflush(stderr);
        QFile written(m_file.fileName());
        written.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(written.readAll()) + m_messages.join(QLatin1Char('\n'));
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_messages && type != QtDebugMsg && type != QtInfoMsg)
            s_messages->append(message);
        if (s_previous)
            s_previous(type, context, message);
    }

    QTemporaryFile m_file;
    int m_saved = -1;
    QStringList m_messages;
    static inline QStringList* s_messages = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

class TestVideoSwitching : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void switchingBetweenVideoLinksManyTimes();
    void switchingBetweenVideoPeriodsManyTimes();

private:
    bool showPlayer(PeriodVO* period)
    {
        window = showPlayerPage(*f, period);
        return window != nullptr;
    }
    WeblinkVO* addLink(const QString& id, const QString& file)
    {
        return f->addPeriod<WeblinkVO>(id, f->server.baseUrl() + QStringLiteral("web/") + file);
    }
    // The platform player of what the period area shows now, if it shows a video.
    QObject* platformPlayer() const
    {
        for (QQuickItem* item : window->findItems(QStringLiteral("videoOutput"), false)) {
            QQuickItem* delegate = item->parentItem() ? item->parentItem()->parentItem() : nullptr;
            if (QObject* p =
                    delegate ? delegate->findChild<QObject*>(QStringLiteral("platformPlayer")) : nullptr)
                return p;
        }
        return nullptr;
    }
    // Waits until the period shown plays (a video) or shows what it shows (anything else).
    bool waitForPlay(PeriodVO* period)
    {
        if (!qobject_cast<VideoVO*>(period) &&
            !(qobject_cast<WeblinkVO*>(period) &&
              qobject_cast<WeblinkVO*>(period)->sourceType() == WeblinkVO::Video)) {
            QTest::qWait(50);
            return true;
        }
        return QTest::qWaitFor(
            [this] {
                QObject* p = platformPlayer();
                return p && p->property("playbackState").toInt() == MediaPlayback::PlayingState &&
                       p->property("position").toLongLong() > 0;
            },
            10000);
    }
    // Plays `order` (positions in the course) one after another by swipes, `rounds` times over.
    void switchAround(const QList<int>& order, int rounds);

    std::unique_ptr<PlayerFixture> f;
    std::unique_ptr<QmlTestWindow> window;
};

void TestVideoSwitching::init()
{
    f = std::make_unique<PlayerFixture>();
    serveSampleVideos(f->server);
}

void TestVideoSwitching::cleanup()
{
    f->closePlayer();
    window.reset();
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestVideoSwitching::switchAround(const QList<int>& order, int rounds)
{
    int at = order.first();
    for (int round = 0; round < rounds; ++round) {
        for (int next : order) {
            while (at != next) {
                f->player->controllerAreaSwipeHandler(next > at ? -1 : 1);
                at += next > at ? 1 : -1;
            }
            PeriodVO* shown = f->course->periods()->atAs<PeriodVO>(at);
            QVERIFY2(waitForPlay(shown),
                     qPrintable(QStringLiteral("round %1: %2 does not play").arg(round).arg(shown->id())));
        }
    }
}

void TestVideoSwitching::switchingBetweenVideoLinksManyTimes()
{
    StderrCapture capture;
    // The sample plan's order: mp4 link, flv link, swf link.
    WeblinkVO* mp4 = addLink(QStringLiteral("W1"), QStringLiteral("lesson.mp4"));
    addLink(QStringLiteral("W2"), QStringLiteral("lesson.flv"));
    addLink(QStringLiteral("W3"), QStringLiteral("animation.swf"));
    QVERIFY(showPlayer(mp4));
    switchAround({0, 1, 2, 1, 0}, 10);
    if (QTest::currentTestFailed())
        return;
    f->closePlayer();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(200);
    const QString output = capture.text();
    QVERIFY2(!output.contains(QLatin1String("CRITICAL")), qPrintable(output));
}

void TestVideoSwitching::switchingBetweenVideoPeriodsManyTimes()
{
    StderrCapture capture;
    VideoVO* first = f->addPeriod<VideoVO>(
        QStringLiteral("V1"), QUrl::fromLocalFile(kMediaDir + QStringLiteral("/clip-2s.webm")).toString(),
        true);
    f->addPeriod<VideoVO>(QStringLiteral("V2"), sampleVideoUrl(QStringLiteral("lesson.flv")), true);
    addLink(QStringLiteral("W3"), QStringLiteral("lesson.flv"));
    f->addPeriod<VideoVO>(QStringLiteral("V4"), sampleVideoUrl(QStringLiteral("lesson.mp4")), true);
    QVERIFY(showPlayer(first));
    switchAround({0, 1, 2, 3, 2, 1}, 3);
    if (QTest::currentTestFailed())
        return;
    f->closePlayer();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(200);
    const QString output = capture.text();
    QVERIFY2(!output.contains(QLatin1String("CRITICAL")), qPrintable(output));
}

QTEST_MAIN(TestVideoSwitching)
#include "tst_videoswitching.moc"
