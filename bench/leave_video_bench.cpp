// Leaving a playing video period for the next one, on the real player page (PeriodPlayView and
// its QML, QtMultimedia with GStreamer) in a real window: the longest UI-thread stall from the
// swipe until the video is gone, with the UI-thread stall probe. The scene is the video tests'
// (PlayerFixture, showUnderWay in tests/video/PlayerPage.h). Each round opens the player on a
// stored video period (the sample content's lesson.mp4), waits until it plays, swipes to the next
// period and measures for 1.5 s. The figure is the median of the rounds; the first round of the
// process (cold) and the median of the later ones (warm) are printed beside it. Needs a display
// (scripts/bench starts an Xvfb when there is none). The last line is
// "ratio leave_video_stall_ms VALUE target<=16".
//
//   tavoro_bench_leave_video [--rounds N]
#include "PlayerPage.h"
#include "QmlTestWindow.h"
#include "UiStallProbe.h"

#include "model/vo/PeriodVO.h"
#include "model/vo/VideoVO.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kLesson = QUrl::fromLocalFile(QStringLiteral(TAVORO_SAMPLE_MEDIA_DIR "/lesson.mp4")).toString();

// Runs the event loop for `ms` without ever sleeping, so that the probe's ticks are the only
// thing that paces it.
void runFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // The web view is prepared before main() (QmlTestWindow), as it must be before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    int rounds = 9;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rounds"))
            rounds = std::max(1, args.at(++i).toInt());
    }
    std::vector<double> stalls;
    {
        // A course of two stored periods: the video, then a plain one. One window (one QML
        // engine) serves every round, so that only the first round is cold.
        PlayerFixture fixture;
        VideoVO* video = fixture.addPeriod<VideoVO>(QStringLiteral("V1"), kLesson, true);
        fixture.addPeriod<PeriodVO>(QStringLiteral("P2"), kLesson, true);
        QmlTestWindow window;
        UiStallProbe probe;
        for (int round = 1; round <= rounds; ++round) {
            if (!showUnderWay(window, fixture, video, PageShows::Playing)) {
                std::fprintf(stderr, "round %d: the video does not play\n", round);
                break;
            }
            probe.start();
            fixture.player->controllerAreaSwipeHandler(-1);
            runFor(1500);
            probe.stop();
            stalls.push_back(probe.longestMs());
            std::printf("round %d: longest stall %.2f ms, ending %.1f ms after the swipe\n", round,
                        probe.longestMs(), probe.longestEndedAtMs());
            // The next round starts from a quiet window: the player and its page gone.
            fixture.closePlayer();
            delete window.rootItem();
            QTest::qWait(600);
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
