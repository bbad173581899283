#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// The longest time the thread's event loop went without running a timer: a 1 ms precise timer on
// the thread that makes the probe (the UI thread, for a "stall" figure) and the longest gap
// between two of its ticks, or between the start or the last tick and stop(). A loop that is
// never held ticks every millisecond or so; a gap of n ms means the thread was busy for n ms.
class UiStallProbe : public QObject
{
public:
    explicit UiStallProbe(QObject* parent = nullptr) : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, &UiStallProbe::tick);
    }

    void start()
    {
        m_longestNs = 0;
        m_longestEndNs = 0;
        m_clock.start();
        m_lastNs = 0;
        m_timer.start();
    }
    // Ends the measurement; the time since the last tick counts as a gap too.
    void stop()
    {
        if (!m_timer.isActive())
            return;
        tick();
        m_timer.stop();
    }
    bool isRunning() const { return m_timer.isActive(); }

    // The longest gap so far, in milliseconds, and when it ended (from start()).
    double longestMs() const { return double(m_longestNs) / 1e6; }
    double longestEndedAtMs() const { return double(m_longestEndNs) / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_trace && now - m_lastNs > 4000000)
            std::fprintf(stderr, "stall %.2f ms ending at %.1f ms\n", double(now - m_lastNs) / 1e6,
                         double(now) / 1e6);
        if (now - m_lastNs > m_longestNs) {
            m_longestNs = now - m_lastNs;
            m_longestEndNs = now;
        }
        m_lastNs = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_longestEndNs = 0;
    // TAVORO_STALL_TRACE set: every gap over 4 ms is printed, for finding where it comes from.
    const bool m_trace = qEnvironmentVariableIsSet("TAVORO_STALL_TRACE");
};
