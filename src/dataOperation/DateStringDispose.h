#pragma once

#include <QDateTime>
#include <QString>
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
};
