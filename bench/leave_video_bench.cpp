// Leaving a playing video period for the next one, on the real player page (PeriodPlayView and
// its QML, QtMultimedia with GStreamer) in a real window: the longest UI-thread stall from the
// swipe until the video is gone, with the UI-thread stall probe. Each round opens the player on a
// stored video period (the sample content's lesson.mp4), waits until it plays, swipes to the next
// period and measures for 1.5 s. The figure is the median of the rounds; the first round of the
// process (cold) and the median of the later ones (warm) are printed beside it. Needs a display
// (scripts/bench starts an Xvfb when there is none). The last line is
// "ratio leave_video_stall_ms VALUE target<=16".
//
//   tavoro_bench_leave_video [--rounds N]
#include "UiStallProbe.h"

#include "FixedNetworkInterfaces.h"
#include "TestDevice.h"
#include "TestStores.h"
#include "model/vo/CourseVO.h"
#include "model/vo/PeriodVO.h"
#include "model/vo/UserVO.h"
#include "model/vo/VideoVO.h"
#include "platform/LocalStore.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Platform.h"
#include "views/PeriodPlayView.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(TavoroPlugin)

namespace {

const QString kLesson = QStringLiteral(TAVORO_SAMPLE_MEDIA_DIR "/lesson.mp4");

bool runUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QObject* findNamed(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            if (QObject* found = findNamed(child, name))
                return found;
        }
    }
    for (QObject* child : root->children()) {
        if (QObject* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// The player as the detail screen opens it: a signed-in user, a course of two periods (the stored
// video, then a plain period) held by a stand-in for the detail screen, a device double and wifi.
class PlayerScene
{
public:
    PlayerScene()
    {
        Settings s = Platform::settings();
        s.dataDir = m_root.filePath(QStringLiteral("private"));
        s.documentsDir = m_root.filePath(QStringLiteral("documents"));
        QDir().mkpath(s.dataDir);
        QDir().mkpath(s.documentsDir);
        Platform::setSettings(s);
        Platform::setDevice(&m_device);
        m_network.list.append({QStringLiteral("wifi"), QStringLiteral("wlan0"), true});
        Platform::setNetworkInterfaces(&m_network);
        TestStores::resetAll();
        LocalStore* store = LocalStore::open(QStringLiteral("userData"));
        UserVO::registerTypeTags(store);
        auto* user = new UserVO;
        user->setUserID(QStringLiteral("stu042"));
        auto* entry = new ClassItemVO;
        entry->setId(QStringLiteral("LP9"));
        user->historyClass()->append(entry);
        store->set(QStringLiteral("user"), user);

        m_course = new CourseVO;
        m_course->setId(QStringLiteral("LP9"));
        m_course->hold(&m_detail);
        m_video = addPeriod<VideoVO>(QStringLiteral("V1"), QUrl::fromLocalFile(kLesson).toString());
        addPeriod<PeriodVO>(QStringLiteral("P2"), QUrl::fromLocalFile(kLesson).toString());

        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window.resize(480, 800);
        m_window.show();
    }
    ~PlayerScene()
    {
        close();
        Platform::setNetworkInterfaces(nullptr);
        Platform::setDevice(nullptr);
    }

    // Opens the player on the video and waits until it plays; false when it does not.
    bool openOnVideo()
    {
        close();
        m_player = new PeriodPlayView(QVariantList{QVariant::fromValue<QObject*>(m_course.data()),
                                                   QVariant::fromValue<QObject*>(m_video.data())});
        m_engine.rootContext()->setContextProperty(QStringLiteral("player"), m_player);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Tavoro\nPeriodPlayView { controller: player }",
                          QUrl(QStringLiteral("qrc:/tavoro-bench/Scene.qml")));
        m_page = qobject_cast<QQuickItem*>(component.create());
        if (!m_page) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        m_page->setSize(m_window.size());
        m_page->setParentItem(m_window.contentItem());
        m_player->open();
        return runUntil(
            [this] {
                QObject* p = findNamed(m_page, QStringLiteral("platformPlayer"));
                return p && p->property("playbackState").toInt() == 1 &&
                       p->property("position").toLongLong() > 300;
            },
            15000);
    }
    void swipeToNext() { m_player->controllerAreaSwipeHandler(-1); }
    void close()
    {
        if (m_player) {
            m_player->backKeyHandler();
            m_player->close();
        }
        delete m_page.data();
        runUntil([] { return false; }, 600);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    template <typename T> T* addPeriod(const QString& id, const QString& url)
    {
        auto* period = new T;
        period->setId(id);
        period->setTitle(QStringLiteral("课时 ") + id);
        period->setPeriodUrl(url);
        period->setIsDownload(true);
        m_course->addPeriod(period);
        return period;
    }

    QTemporaryDir m_root;
    TestDevice m_device;
    FixedNetworkInterfaces m_network;
    QObject m_detail;
    QPointer<CourseVO> m_course;
    QPointer<VideoVO> m_video;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    QPointer<PeriodPlayView> m_player;
    QPointer<QQuickItem> m_page;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    int rounds = 9;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rounds"))
            rounds = std::max(1, args.at(++i).toInt());
    }
    std::vector<double> stalls;
    {
        PlayerScene scene;
        UiStallProbe probe;
        for (int round = 1; round <= rounds; ++round) {
            if (!scene.openOnVideo()) {
                std::fprintf(stderr, "round %d: the video does not play\n", round);
                break;
            }
            runUntil([] { return false; }, 300);
            probe.start();
            scene.swipeToNext();
            runUntil([] { return false; }, 1500);
            probe.stop();
            stalls.push_back(probe.longestMs());
            std::printf("round %d: longest stall %.2f ms, ending %.1f ms after the swipe\n", round,
                        probe.longestMs(), probe.longestEndedAtMs());
        }
    }
    std::printf("\n");
    if (!stalls.empty()) {
        std::printf("leave_video_stall_ms: median %.2f ms over %zu rounds; cold %.2f ms, warm %.2f ms\n",
                    median(stalls), stalls.size(), stalls.front(),
                    median(std::vector<double>(stalls.begin() + (stalls.size() > 1 ? 1 : 0), stalls.end())));
    }
    std::printf("\n");
    if (stalls.size() < size_t(rounds))
        std::printf("ratio leave_video_stall_ms missing target<=16\n");
    else
        std::printf("ratio leave_video_stall_ms %.2f target<=16\n", median(stalls));
    return 0;
}
