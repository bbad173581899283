// Loaded with LD_PRELOAD into the application and into the minimal reference page alike, so that
// both are timed by the same code: when the application object exists it watches for the first
// Qt Quick window and, on that window's first swapped frame, writes the CLOCK_MONOTONIC time in
// nanoseconds as one line "frame NS" to the file descriptor named by STARTUP_PROBE_FD. The driver
// (startup_bench.py) takes its own CLOCK_MONOTONIC just before it starts the process.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

std::atomic_bool reported{false};

void reportFrame()
{
    if (reported.exchange(true))
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fdText = std::getenv("STARTUP_PROBE_FD");
    const int fd = fdText ? std::atoi(fdText) : 1;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "frame %lld\n",
                                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (n > 0 && ::write(fd, line, size_t(n)) < 0)
        std::perror("startup probe");
}

// An application-wide event filter sees the first event that reaches a Qt Quick window (at the
// latest its expose, which is what starts its rendering), so the connection is made before the
// first frame is drawn. The frame is swapped on the render thread: the slot runs there.
class FirstFrameWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* window = qobject_cast<QQuickWindow*>(watched)) {
            QObject::connect(window, &QQuickWindow::frameSwapped, window, reportFrame, Qt::DirectConnection);
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

void installWatch()
{
    qApp->installEventFilter(new FirstFrameWatch(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWatch)
