#include "dataOperation/DateStringDispose.h"

#include <cstdlib>
#include <string_view>

namespace {
constexpr qint64 MSecsPerDay = qint64(24) * 3600 * 1000;
constexpr qint64 EpochJulianDay = 2440588; // 1970-01-01

// Reads 1 to maxDigits ASCII digits at pos, stopping before anything else; -1 when there are none
// or more than maxDigits. Signs, blanks and non-ASCII digits are refused, unlike QString::toInt.
int readNumber(QStringView text, qsizetype& pos, int minDigits, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        if (++digits > maxDigits)
            return -1;
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    return digits >= minDigits ? value : -1;
}

bool expect(QStringView text, qsizetype& pos, char16_t c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// A relative text built in place and made a QString once: a page of a thousand plans makes a
// thousand of them, and joining a QString per number and unit cost more than the rest of the work.
class ShortText
{
public:
    // Decimal, without leading zeros; a minus sign when negative (a clock turned back can make a
    // difference of fields negative).
    ShortText& number(int value)
    {
        unsigned magnitude = unsigned(value);
        if (value < 0) {
            m_text[m_size++] = u'-';
            magnitude = 0u - magnitude;
        }
        char16_t digits[10];
        int n = 0;
        do {
            digits[n++] = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        while (n)
            m_text[m_size++] = digits[--n];
        return *this;
    }
    // The third and fourth digit of the year.
    ShortText& shortYear(int year)
    {
        const int yy = std::abs(year) % 100;
        m_text[m_size++] = char16_t(u'0' + yy / 10);
        m_text[m_size++] = char16_t(u'0' + yy % 10);
        return *this;
    }
    ShortText& monthDay(const QDate& d) { return number(d.month()).add(u"/").number(d.day()); }
    ShortText& add(std::u16string_view text)
    {
        for (char16_t c : text)
            m_text[m_size++] = c;
        return *this;
    }
    QString text() const { return QString(reinterpret_cast<const QChar*>(m_text), m_size); }

private:
    char16_t m_text[32]; // the longest: a sign, ten digits and "小时后开始"
    qsizetype m_size = 0;
};

QString count(int value, std::u16string_view unit)
{
    return ShortText().number(value).add(unit).text();
}

QString date(const QDate& d, bool withYear, std::u16string_view unit)
{
    ShortText text;
    if (withYear)
        text.shortYear(d.year()).add(u"/");
    return text.monthDay(d).add(unit).text();
}
} // namespace

std::optional<QDateTime> DateStringDispose::parse(const QString& text)
{
    const auto msecs = parseMSecs(text);
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
}

std::optional<qint64> DateStringDispose::parseMSecs(const QString& text)
{
    // "Y-M-D h:m:s.fraction": the server writes two-digit fields, but single digits have always
    // been read too, so they stay accepted. The fraction is dropped without being read.
    const QStringView v(text);
    qsizetype pos = 0;
    const int year = readNumber(v, pos, 4, 4);
    if (year < 0 || !expect(v, pos, u'-'))
        return std::nullopt;
    const int month = readNumber(v, pos, 1, 2);
    if (month < 0 || !expect(v, pos, u'-'))
        return std::nullopt;
    const int day = readNumber(v, pos, 1, 2);
    if (day < 0 || !expect(v, pos, u' '))
        return std::nullopt;
    const int hour = readNumber(v, pos, 1, 2);
    if (hour < 0 || !expect(v, pos, u':'))
        return std::nullopt;
    const int minute = readNumber(v, pos, 1, 2);
    if (minute < 0 || !expect(v, pos, u':'))
        return std::nullopt;
    const int second = readNumber(v, pos, 1, 2);
    if (second < 0 || !expect(v, pos, u'.'))
        return std::nullopt;
    while (pos < v.size() && v[pos] >= u'0' && v[pos] <= u'9')
        ++pos;
    if (pos != v.size())
        return std::nullopt;

    // QDate and QTime refuse 2013-02-30 and 24:00:00 instead of rolling them over.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return (date.toJulianDay() - EpochJulianDay) * MSecsPerDay + time.msecsSinceStartOfDay();
}

QString DateStringDispose::dateStringDisposed(const QString& text)
{
    return dateStringDisposed(text, QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone());
}

bool DateStringDispose::isDateAfter(const QString& text)
{
    return isDateAfter(text, QDateTime::currentDateTimeUtc());
}

bool DateStringDispose::isDateAfter(const QString& text, const QDateTime& now)
{
    const auto t = parse(text);
    return t && *t > now;
}

QString DateStringDispose::dateStringDisposed(const QString& text, const QDateTime& now,
                                              const QTimeZone& zone)
{
    const auto instant = parse(text);
    if (!instant)
        return QString();

    // Calendar fields in local time, never elapsed time: 09:59 is "1小时前" at 10:25.
    const QDateTime t = instant->toTimeZone(zone);
    const QDateTime n = now.toTimeZone(zone);
    return relativeText(*instant > now, t.date(), t.time(), n.date(), n.time());
}

DateStringDispose::Batch::Batch(const QDateTime& now, const QTimeZone& zone)
    : m_now(now), m_zone(zone), m_offsets(zone), m_nowMSecs(now.toMSecsSinceEpoch())
{
    const QDateTime n = now.toTimeZone(zone);
    m_nowDate = n.date();
    m_nowTime = n.time();
}

QString DateStringDispose::Batch::text(const QString& input)
{
    if (!m_zone.isValid() || !m_now.isValid())
        return dateStringDisposed(input, m_now, m_zone);
    const auto instant = parseMSecs(input);
    if (!instant)
        return QString();
    // The wall clock of the zone, split into its date and time as QDateTime splits UTC.
    const qint64 local = *instant + qint64(m_offsets.offsetAt(*instant)) * 1000;
    qint64 day = local / MSecsPerDay;
    qint64 msecsOfDay = local % MSecsPerDay;
    if (msecsOfDay < 0) {
        --day;
        msecsOfDay += MSecsPerDay;
    }
    return relativeText(*instant > m_nowMSecs, QDate::fromJulianDay(day + EpochJulianDay),
                        QTime::fromMSecsSinceStartOfDay(int(msecsOfDay)), m_nowDate, m_nowTime);
}

QString DateStringDispose::relativeText(bool later, QDate td, QTime tt, QDate nd, QTime nt)
{
    if (later) {
        if (td.year() != nd.year() || td.month() != nd.month())
            return date(td, td.year() != nd.year(), u"开始");
        if (td.day() != nd.day()) {
            const int days = td.day() - nd.day();
            return days < 7 ? count(days, u"天后开始") : count(days / 7, u"周后开始");
        }
        if (tt.hour() != nt.hour())
            return count(tt.hour() - nt.hour(), u"小时后开始");
        if (tt.minute() != nt.minute())
            return count(tt.minute() - nt.minute(), u"分钟后开始");
        // Also when every field is equal, which only a clock turned back (the repeated hour at
        // the end of summer time) can give: a later instant must still read as not started.
        return count(tt.second() - nt.second(), u"秒后开始");
    }

    if (td.year() != nd.year() || td.month() != nd.month())
        return date(td, td.year() != nd.year(), u"");
    if (td.day() != nd.day()) {
        const int days = nd.day() - td.day();
        return days < 7 ? count(days, u"天前") : count(days / 7, u"周前");
    }
    if (tt.hour() != nt.hour())
        return count(nt.hour() - tt.hour(), u"小时前");
    if (tt.minute() != nt.minute())
        return count(nt.minute() - tt.minute(), u"分钟前");
    if (tt.second() != nt.second())
        return count(nt.second() - tt.second(), u"秒前");
    return QStringLiteral("刚刚");
}
