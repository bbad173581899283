#pragma once

#include <QTimeZone>
#include <QtGlobal>

#include <optional>

// The offset from UTC of one time zone at given instants, exactly as a conversion of the instant
// into the zone (QDateTime::toTimeZone) takes it, but looked up in the zone once per stretch of
// time in which the offset stays the same (between two of the zone's transitions). A list of
// instants that fall in a few stretches, such as the start dates of a page of plans, then costs a
// few lookups instead of one conversion each.
class ZoneOffsets
{
public:
    explicit ZoneOffsets(const QTimeZone& zone);

    // Seconds east of UTC at the instant (milliseconds since 1970-01-01T00:00Z).
    int offsetAt(qint64 msecsSinceEpoch);

private:
    // [from, until) in milliseconds since the epoch, one offset throughout.
    struct Stretch
    {
        qint64 from;
        qint64 until;
        int offset;
    };

    int lookUp(qint64 msecs) const;
    // The stretch of the instant, whose offset is `offset`; nothing when the zone does not tell.
    std::optional<Stretch> stretchAround(qint64 msecs, int offset) const;

    // Few enough to search one by one: a page's dates span a few years, two stretches each at most.
    static constexpr int MaxStretches = 16;

    QTimeZone m_zone;
    Stretch m_stretches[MaxStretches];
    int m_count = 0;
    int m_next = 0; // the one replaced when all are in use
    int m_last = -1;
};
