#include "dataOperation/ZoneOffsets.h"

#include <QDateTime>

#include <limits>
#include <utility>

namespace {
constexpr qint64 Beginning = std::numeric_limits<qint64>::min();
constexpr qint64 End = std::numeric_limits<qint64>::max();

QDateTime utcAt(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}
} // namespace

ZoneOffsets::ZoneOffsets(const QTimeZone& zone) : m_zone(zone) {}

int ZoneOffsets::offsetAt(qint64 msecs)
{
    if (m_last >= 0 && msecs >= m_stretches[m_last].from && msecs < m_stretches[m_last].until)
        return m_stretches[m_last].offset;
    for (int i = 0; i < m_count; ++i) {
        if (msecs >= m_stretches[i].from && msecs < m_stretches[i].until) {
            m_last = i;
            return m_stretches[i].offset;
        }
    }
    const int offset = lookUp(msecs);
    const std::optional<Stretch> found = stretchAround(msecs, offset);
    if (!found)
        return offset;
    const Stretch& stretch = *found;
    const int slot = m_count < MaxStretches ? m_count++ : std::exchange(m_next, (m_next + 1) % MaxStretches);
    m_stretches[slot] = stretch;
    m_last = slot;
    return stretch.offset;
}

int ZoneOffsets::lookUp(qint64 msecs) const
{
    return m_zone.offsetFromUtc(utcAt(msecs));
}

std::optional<ZoneOffsets::Stretch> ZoneOffsets::stretchAround(qint64 msecs, int offset) const
{
    if (!m_zone.isValid() || !m_zone.hasTransitions())
        return std::nullopt; // nothing tells where the offset changes

    // The last transition at or before the instant, and the first after it.
    const QTimeZone::OffsetData before = m_zone.previousTransition(utcAt(msecs + 1));
    const QTimeZone::OffsetData after = m_zone.nextTransition(utcAt(msecs));
    const qint64 from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : Beginning;
    const qint64 until = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : End;
    if (from > msecs || until <= msecs)
        return std::nullopt;
    // The zone's own conversion is the measure: a stretch whose ends it reads otherwise (rules
    // that the transitions do not show) is not trusted.
    if ((from != Beginning && lookUp(from) != offset) || (until != End && lookUp(until - 1) != offset))
        return std::nullopt;
    return Stretch{from, until, offset};
}
