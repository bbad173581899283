#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// The longest time the user-interface thread went without serving its events: a 1 ms precise
// timer on that thread, and the longest gap between two of its ticks.
class StallProbe
{
public:
    StallProbe()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longestNs = 0;
        m_ticker.start();
    }
    // Takes the gap up to now into account too.
    void stop()
    {
        tick();
        m_ticker.stop();
    }
    double longestMs() const { return double(m_longestNs) / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_trace && now - m_last > 4000000)
            std::fprintf(stderr, "stall %.2f ms ending at %.1f ms\n", double(now - m_last) / 1e6,
                         double(now) / 1e6);
        m_longestNs = std::max(m_longestNs, now - m_last);
        m_last = now;
    }
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
    // TAVORO_STALL_TRACE set: every gap over 4 ms is printed, for finding where it comes from.
    const bool m_trace = qEnvironmentVariableIsSet("TAVORO_STALL_TRACE");
};
