#pragma once

#include "dataOperation/ZoneOffsets.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <optional>

// Turns a plan's start date ("2013-05-06 10:20:30.0", read as UTC) into a short relative text
// ("3天前", "2小时后开始") by comparing calendar fields in the device's local time with now.
// A text for a future instant always ends in "开始"; input not of the accepted form gives "".
class DateStringDispose
{
public:
    static QString dateStringDisposed(const QString& text);
    static bool isDateAfter(const QString& text);

    // The same, against a given instant and in a given time zone (the device's is the default).
    static QString dateStringDisposed(const QString& text, const QDateTime& now, const QTimeZone& zone);
    static bool isDateAfter(const QString& text, const QDateTime& now);

    // The instant of an accepted input, or nothing.
    static std::optional<QDateTime> parse(const QString& text);

    // The texts of many inputs against one `now` in one zone, each exactly as
    // `dateStringDisposed(text, now, zone)` gives it. A page of a thousand plans is worked out on
    // the user-interface thread, and a conversion into a zone of the time zone database per input
    // was the dearest step of it: here now is converted once, and each input's local time comes
    // from the zone's offset, looked up once for each stretch between two of the zone's
    // transitions (summer time) that the inputs fall in.
    class Batch
    {
    public:
        Batch(const QDateTime& now, const QTimeZone& zone);
        QString text(const QString& input);

    private:
        QDateTime m_now;
        QTimeZone m_zone;
        ZoneOffsets m_offsets;
        qint64 m_nowMSecs = 0;
        QDate m_nowDate;
        QTime m_nowTime;
    };

private:
    static std::optional<qint64> parseMSecs(const QString& text);
    static QString relativeText(bool later, QDate td, QTime tt, QDate nd, QTime nt);
};
