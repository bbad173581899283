/*
 * Checks how a course's start date, sent as UTC text, becomes a short Chinese phrase relative to
 * now, or a date, in a given time zone. Tables of text, now, zone and expected phrase drive the
 * main conversion, and malformed texts must give an empty result. The forms that take just the
 * text are checked against the process's own zone by changing the TZ environment variable. A batch
 * reader must give the same texts as the single conversion over thousands of instants. Tests that
 * change TZ save it first, and cleanup puts it back, so a test that stops early does not affect
 * the next.
 */
#include "dataOperation/DateStringDispose.h"

#include <QtTest>

#include <ctime>

namespace {
// Milliseconds are given where now has to lie within one millisecond of a whole second, to tell a
// comparison of instants from one of fields.
QDateTime at(const QTimeZone& zone, int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), zone);
}

const QTimeZone utc = QTimeZone::utc();
// A fixed offset of 28800 seconds, which needs no time zone data on the machine, so the UTC+8 rows
// run everywhere.
const QTimeZone plus8 = QTimeZone(8 * 3600);
} // namespace

// Qt Test calls each slot once per row of the _data slot with the same name, and cleanup after
// each of those calls.
class TestDateStringDispose : public QObject
{
    Q_OBJECT
private slots:
    void relativeText_data();
    void relativeText();
    void rejected_data();
    void rejected();
    void parsedAsUtc();
    void oneArgumentFormsUseSystemZoneAndNow();
    void batchAgreesWithConversion_data();
    void batchAgreesWithConversion();
    void cleanup();

private:
    void setSystemZone(const QByteArray& tz);

    // An unset variable and an empty one both read as an empty array, so tzWasSet keeps the
    // difference for cleanup.
    QByteArray savedTz;
    bool tzWasSet = false;
    // True from the first save of TZ until cleanup has restored it; it keeps a second change from
    // overwriting the saved value.
    bool tzChanged = false;
};

void TestDateStringDispose::relativeText_data()
{
    // The column names are what QFETCH looks up, and their order and types must match the values
    // streamed for a row.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QTimeZone>("zone");
    QTest::addColumn<QString>("expected");

    const QDateTime may6 = at(utc, 2013, 5, 6, 10, 25, 10);
    // Texts go through fromUtf8 so that the rows can be written as plain literals.
    auto row = [](const char* name, const char* text, const QDateTime& now, const QTimeZone& zone,
                  const QString& expected) {
        QTest::newRow(name) << QString::fromUtf8(text) << now << zone << expected;
    };

    // Past form, same day: fields, not elapsed time.
    row("minutes", "2013-05-06 10:20:30.0", may6, utc, "5分钟前");
    // The hours differ, 10 - 9 = 1, so the text counts an hour although about 25 minutes have
    // passed. The largest field that differs decides the unit.
    row("hour differs after 25 minutes", "2013-05-06 09:59:59.0", may6, utc, "1小时前");
    row("equal is just now", "2013-05-06 10:25:10.0", may6, utc, "刚刚");
    row("seconds", "2013-05-06 10:24:30.0", at(utc, 2013, 5, 6, 10, 24, 40), utc, "10秒前");
    row("minute differs after 2 seconds", "2013-05-06 10:24:59.0", at(utc, 2013, 5, 6, 10, 25, 1), utc,
        "1分钟前");
    row("fraction ignored", "2013-05-06 10:25:10.999", may6, utc, "刚刚");
    row("long fraction", "2013-05-06 10:20:30.123456789", may6, utc, "5分钟前");
    row("empty fraction", "2013-05-06 10:20:30.", may6, utc, "5分钟前");
    row("single-digit fields", "2013-5-6 9:5:3.0", may6, utc, "1小时前");
    // Now is one millisecond past the text's second. All fields are equal and the instant is not
    // later, so this is the past form.
    row("earlier within the same second", "2013-05-06 10:25:10.0", at(utc, 2013, 5, 6, 10, 25, 10, 1), utc,
        "刚刚");

    // Past form, other days, months and years.
    row("days", "2013-05-03 18:00:00.0", may6, utc, "3天前");
    // Two seconds apart but across midnight: the day fields 6 and 5 differ, which outranks hours,
    // minutes and seconds.
    row("day differs after 2 seconds", "2013-05-05 23:59:59.0", at(utc, 2013, 5, 6, 0, 0, 1), utc, "1天前");
    // Six days apart, yet not written as days: once the month differs the text is a date, and once
    // the year differs the date gains a two-digit year.
    row("other month", "2013-04-30 23:00:00.0", may6, utc, "4/30");
    row("other year", "2012-12-31 08:00:00.0", may6, utc, "12/12/31");
    // The year keeps its leading zero, while month and day are written without one.
    row("year with leading zero", "2009-03-04 05:06:07.0", may6, utc, "09/3/4");
    row("year 2000", "2000-01-01 00:00:00.0", may6, utc, "00/1/1");
    row("leap day", "2012-02-29 12:00:00.0", may6, utc, "12/2/29");
    const QDateTime may20 = at(utc, 2013, 5, 20, 9, 0, 0);
    // From seven days on, the text counts whole weeks by integer division: 20 - 13 = 7 gives 1,
    // and 20 - 6 = 14 gives 2.
    row("one week ago", "2013-05-13 09:00:00.0", may20, utc, "1周前");
    row("two weeks ago", "2013-05-06 10:20:30.0", may20, utc, "2周前");

    // Week boundaries of the past form, from the last day of May.
    const QDateTime may31 = at(utc, 2013, 5, 31, 12, 0, 0);
    // The 31st leaves room for 30 days back within one month, so all the week counts can be
    // reached before the month differs. 13 / 7 is still 1, and 30 / 7 is 4.
    row("past 6 days", "2013-05-25 12:00:00.0", may31, utc, "6天前");
    row("past 7 days", "2013-05-24 12:00:00.0", may31, utc, "1周前");
    row("past 13 days", "2013-05-18 12:00:00.0", may31, utc, "1周前");
    row("past 14 days", "2013-05-17 12:00:00.0", may31, utc, "2周前");
    row("past 20 days", "2013-05-11 12:00:00.0", may31, utc, "2周前");
    row("past 21 days", "2013-05-10 12:00:00.0", may31, utc, "3周前");
    row("past 27 days", "2013-05-04 12:00:00.0", may31, utc, "3周前");
    row("past 28 days", "2013-05-03 12:00:00.0", may31, utc, "4周前");
    row("past 30 days", "2013-05-01 12:00:00.0", may31, utc, "4周前");

    // Future form.
    row("hours later", "2013-05-06 12:00:00.0", may6, utc, "2小时后开始");
    row("minutes later", "2013-05-06 10:35:00.0", may6, utc, "10分钟后开始");
    row("seconds later", "2013-05-06 10:25:40.0", may6, utc, "30秒后开始");
    // One millisecond ahead, but the second fields are 10 and 9, so the text says one second.
    row("later within the same second", "2013-05-06 10:25:10.0", at(utc, 2013, 5, 6, 10, 25, 9, 999), utc,
        "1秒后开始");
    row("6 days later", "2013-05-12 08:00:00.0", may6, utc, "6天后开始");
    row("1 week later", "2013-05-13 08:00:00.0", may6, utc, "1周后开始");
    row("2 weeks later", "2013-05-20 08:00:00.0", may6, utc, "2周后开始");
    // 26 days ahead would be three weeks within one month; across the month's end it is a date.
    row("other month later", "2013-06-01 08:00:00.0", may6, utc, "6/1开始");
    row("other year later", "2014-01-02 08:00:00.0", may6, utc, "14/1/2开始");

    // Week boundaries of the future form, from the first day of May.
    const QDateTime may1 = at(utc, 2013, 5, 1, 8, 0, 0);
    row("future 7 days", "2013-05-08 08:00:00.0", may1, utc, "1周后开始");
    row("future 13 days", "2013-05-14 08:00:00.0", may1, utc, "1周后开始");
    row("future 14 days", "2013-05-15 08:00:00.0", may1, utc, "2周后开始");
    row("future 20 days", "2013-05-21 08:00:00.0", may1, utc, "2周后开始");
    row("future 21 days", "2013-05-22 08:00:00.0", may1, utc, "3周后开始");
    row("future 27 days", "2013-05-28 08:00:00.0", may1, utc, "3周后开始");
    row("future 28 days", "2013-05-29 08:00:00.0", may1, utc, "4周后开始");
    row("future 30 days", "2013-05-31 08:00:00.0", may1, utc, "4周后开始");

    // The input is UTC, the fields are local.
    const QDateTime may6plus8 = at(plus8, 2013, 5, 6, 10, 25, 10);
    // 10:20:30 UTC is 18:20:30 local, and now is 10:25:10 local, so 18 - 10 = 8 hours ahead.
    // Reading the text as local time would give five minutes ago.
    row("UTC+8 later the same day", "2013-05-06 10:20:30.0", may6plus8, plus8, "8小时后开始");
    // 20:00 UTC on the 5th is 04:00 local on the 6th, the same day as now, so the text counts 10 -
    // 4 = 6 hours and not a day.
    row("UTC+8 previous UTC day is today", "2013-05-05 20:00:00.0", may6plus8, plus8, "6小时前");
    row("UTC+8 year turns locally", "2013-12-31 20:00:00.0", at(plus8, 2013, 12, 31, 12, 0, 0), plus8,
        "14/1/1开始");
    // Now is 18:25:10 in its own zone and must be converted to the zone asked for, 10:25:10 UTC,
    // before fields are compared.
    row("now given in another zone", "2013-05-06 10:20:30.0", may6.toTimeZone(plus8), utc, "5分钟前");

    // When clocks go back, a later instant can have the same fields as now; it has still not
    // started. In Berlin 02:30 of 2013-10-27 comes first at 00:30 UTC and again at 01:30 UTC.
    const QTimeZone berlin("Europe/Berlin");
    if (berlin.isValid()) {
        // Both instants read 02:30:00 in Berlin, so the fields give 0 seconds, but the later
        // instant still takes the future form.
        row("repeated hour", "2013-10-27 01:30:00.0", at(utc, 2013, 10, 27, 0, 30, 0), berlin, "0秒后开始");
        // 02:50 of the first pass is earlier than 02:10 of the second: the fields give a negative
        // number of minutes, which is written with its sign.
        row("repeated hour, earlier instant later minute", "2013-10-27 00:50:00.0",
            at(utc, 2013, 10, 27, 1, 10, 0), berlin, "-40分钟前");
    }
}

void TestDateStringDispose::relativeText()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, now);
    QFETCH(QTimeZone, zone);
    QFETCH(QString, expected);

    QCOMPARE(DateStringDispose::dateStringDisposed(text, now, zone), expected);
    // The course list refuses a plan whose text ends in "开始"; it must agree with the instants.
    QCOMPARE(DateStringDispose::isDateAfter(text, now), expected.endsWith(QStringLiteral("开始")));
}

void TestDateStringDispose::rejected_data()
{
    QTest::addColumn<QString>("text");

    const char* texts[] = {
        "",
        "garbage",
        "2013-05-06",
        "2013-05-06 10:20:30",
        "2013-05-06 10:20.0",
        "2013-05-06T10:20:30.0",
        "2013-05-06  10:20:30.0",
        " 2013-05-06 10:20:30.0",
        "2013-05-06 10:20:30.0 ",
        "2013-05-06 10:20:30.0Z",
        "2013-05-06 10:20:30.abc",
        "2013-05-06 10:20:30.0.0",
        "2013/05/06 10:20:30.0",
        "13-05-06 10:20:30.0",
        "02013-05-06 10:20:30.0",
        "2013-005-06 10:20:30.0",
        "2013-+5-06 10:20:30.0",
        "2013--5-06 10:20:30.0",
        "2013-05-06 010:20:30.0",
        "2013-02-30 10:00:00.0",
        "2013-02-29 10:00:00.0",
        "2013-04-31 10:00:00.0",
        "2013-13-01 10:00:00.0",
        "2013-00-10 10:00:00.0",
        "2013-05-00 10:00:00.0",
        "0000-05-06 10:00:00.0",
        "2013-05-06 24:00:00.0",
        "2013-05-06 10:60:00.0",
        "2013-05-06 10:20:60.0",
        "２０１３-05-06 10:20:30.0",
    };
    // The text doubles as the row's name, so a failure shows the input that caused it.
    for (const char* text : texts)
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestDateStringDispose::rejected()
{
    QFETCH(QString, text);
    QVERIFY(!DateStringDispose::parse(text));
    // Two values of now, because a text wrongly accepted as 10:20:30 would count as past for the
    // first and go unnoticed by isDateAfter. Seen from 1990 it would lie ahead.
    for (const QDateTime& now : {at(utc, 2013, 5, 6, 10, 25, 10), at(utc, 1990, 1, 1, 0, 0, 0)}) {
        QCOMPARE(DateStringDispose::dateStringDisposed(text, now, utc), QString());
        QVERIFY(!DateStringDispose::isDateAfter(text, now));
    }
    QCOMPARE(DateStringDispose::dateStringDisposed(text), QString());
    QVERIFY(!DateStringDispose::isDateAfter(text));
}

void TestDateStringDispose::parsedAsUtc()
{
    const auto t = DateStringDispose::parse(QStringLiteral("2013-5-6 9:05:03.25"));
    QVERIFY(t);
    // The fraction .25 is dropped, not rounded or kept, which is why the epoch value below ends in
    // 000.
    QCOMPARE(*t, at(utc, 2013, 5, 6, 9, 5, 3));
    QCOMPARE(t->toMSecsSinceEpoch(), Q_INT64_C(1367831103000));
}

void TestDateStringDispose::oneArgumentFormsUseSystemZoneAndNow()
{
    if (!QTimeZone("Asia/Shanghai").isValid())
        QSKIP("no time zone data on this machine");
    // Saved before the first qputenv, since a failed QCOMPARE returns from the function at once
    // and cleanup then relies on these three fields.
    tzWasSet = qEnvironmentVariableIsSet("TZ");
    savedTz = qgetenv("TZ");
    tzChanged = true;

    // Far from now, so that the clock moving on during the test changes nothing; the local date
    // of these instants differs between UTC and UTC+8.
    const QString past = QStringLiteral("2000-12-31 20:00:00.0");
    const QString future = QStringLiteral("2099-12-31 20:00:00.0");

    qputenv("TZ", "UTC");
    // The C library keeps the zone it has read; tzset makes it read TZ again.
    tzset();
    QCOMPARE(DateStringDispose::dateStringDisposed(past), QStringLiteral("00/12/31"));
    QCOMPARE(DateStringDispose::dateStringDisposed(future), QStringLiteral("99/12/31开始"));

    qputenv("TZ", "Asia/Shanghai");
    tzset();
    // 20:00 UTC on 31 December is 04:00 on 1 January in Shanghai, so the year turns as well. The
    // future date lands in 2100, whose two digits are 00.
    QCOMPARE(DateStringDispose::dateStringDisposed(past), QStringLiteral("01/1/1"));
    QCOMPARE(DateStringDispose::dateStringDisposed(future), QStringLiteral("00/1/1开始"));
    QVERIFY(!DateStringDispose::isDateAfter(past));
    QVERIFY(DateStringDispose::isDateAfter(future));

    // Against the real clock: an hour either side of now.
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString inAnHour = now.addSecs(3600).toString(format);
    const QString anHourAgo = now.addSecs(-3600).toString(format);
    QVERIFY(DateStringDispose::isDateAfter(inAnHour));
    QVERIFY(DateStringDispose::dateStringDisposed(inAnHour).endsWith(QStringLiteral("开始")));
    QVERIFY(!DateStringDispose::isDateAfter(anHourAgo));
    const QString ago = DateStringDispose::dateStringDisposed(anHourAgo);
    // The exact text depends on when the test runs: an hour ago may be an hour, yesterday or, on
    // the first of a month, a date. So just the form is checked.
    QVERIFY2(!ago.isEmpty() && !ago.endsWith(QStringLiteral("开始")), qPrintable(ago));
}

// Sets the process's zone for one test. The old value is saved on the first call alone, so
// repeated calls still restore what was there before the test.
void TestDateStringDispose::setSystemZone(const QByteArray& tz)
{
    if (!tzChanged) {
        tzWasSet = qEnvironmentVariableIsSet("TZ");
        savedTz = qgetenv("TZ");
        tzChanged = true;
    }
    qputenv("TZ", tz);
    tzset();
}

// The list reads a page of start dates through a Batch, with the zone's offset kept per stretch
// between transitions; every text must be the one that converting each date gives.
void TestDateStringDispose::batchAgreesWithConversion_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QDateTime>("now");

    auto row = [](const char* name, const char* tz, const QDateTime& now) {
        QTest::newRow(name) << QByteArray(tz) << now;
    };
    row("Shanghai", "Asia/Shanghai", at(utc, 2024, 9, 1, 0, 0, 0));
    row("Berlin summer", "Europe/Berlin", at(utc, 2024, 7, 1, 12, 0, 0));
    // 23:30 UTC is already 00:30 of the next day in Berlin, so the UTC and local dates of now
    // differ.
    row("Berlin winter", "Europe/Berlin", at(utc, 2024, 1, 15, 23, 30, 0));
    // Clocks go forward at 01:00 UTC on 2024-03-31 and back at 01:00 UTC on 2024-10-27.
    row("Berlin just before spring change", "Europe/Berlin", at(utc, 2024, 3, 31, 0, 59, 59, 999));
    row("Berlin at spring change", "Europe/Berlin", at(utc, 2024, 3, 31, 1, 0, 0));
    // Both this now and the next one read 02:30 local time, an hour apart, with offsets of two
    // hours and one hour.
    row("Berlin first repeated hour", "Europe/Berlin", at(utc, 2024, 10, 27, 0, 30, 0));
    row("Berlin second repeated hour", "Europe/Berlin", at(utc, 2024, 10, 27, 1, 30, 0));
    row("New York summer", "America/New_York", at(utc, 2024, 8, 20, 3, 0, 0));
    row("New York at autumn change", "America/New_York", at(utc, 2024, 11, 3, 6, 0, 0));
    row("Kolkata half hour", "Asia/Kolkata", at(utc, 2024, 5, 6, 18, 45, 0));
    // Fifteen minutes before clocks go back there, at 16:30 UTC.
    row("Adelaide half hour and summer time", "Australia/Adelaide", at(utc, 2024, 4, 6, 16, 15, 0));
    // Ten minutes after clocks go forward there, at 05:30 UTC.
    row("St Johns half hour and summer time", "America/St_Johns", at(utc, 2024, 3, 10, 5, 40, 0));
    // 23:45 local time on 31 December, so dates a quarter of an hour ahead fall in another year.
    row("Kathmandu quarter hour", "Asia/Kathmandu", at(utc, 2024, 12, 31, 18, 0, 0));
    row("UTC", "UTC", at(utc, 2024, 12, 31, 23, 59, 59));
}

void TestDateStringDispose::batchAgreesWithConversion()
{
    QFETCH(QByteArray, tz);
    QFETCH(QDateTime, now);
    if (!QTimeZone(tz).isValid())
        QSKIP("no time zone data for this zone on this machine");
    setSystemZone(tz);
    const QTimeZone system = QTimeZone::systemTimeZone();
    // Makes sure that the change of TZ took effect; otherwise the comparisons below would run in
    // the machine's own zone.
    QCOMPARE(system.id(), tz);

    // Start dates around every change of the zone from 2023 to 2025 (each second next to it, and
    // a step of odd length for two days either side), around now, and spread over fifty years.
    QList<QDateTime> instants;
    const QTimeZone named(tz);
    // A zone without changes in these years, such as UTC, adds nothing here and is covered by the
    // groups that follow.
    for (const QTimeZone::OffsetData& change :
         named.transitions(at(utc, 2023, 1, 1, 0, 0, 0), at(utc, 2026, 1, 1, 0, 0, 0))) {
        for (int s = -2; s <= 2; ++s)
            instants << change.atUtc.addSecs(s);
        // The step is 1033 seconds, so minutes and seconds vary from one instant to the next
        // instead of repeating round values.
        for (qint64 s = -2 * 86400; s <= 2 * 86400; s += 17 * 60 + 13)
            instants << change.atUtc.addSecs(s);
    }
    for (int s = -4 * 3600; s <= 4 * 3600; s += 59)
        instants << now.addSecs(s);
    // The step is one second short of 25 hours, so the time of day moves on with the date and day,
    // week and month limits are met at varied hours.
    for (qint64 s = -40 * 86400; s <= 40 * 86400; s += 86400 + 3599)
        instants << now.addSecs(s);
    for (QDateTime t = at(utc, 1990, 1, 1, 0, 0, 0); t.date().year() < 2040;
         t = t.addSecs(7 * 86400 + 3 * 3600 + 7))
        instants << t;

    QStringList inputs;
    for (const QDateTime& t : std::as_const(instants))
        inputs << t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.0"));
    // A null text, an impossible date and garbage come after the valid dates, so a batch already
    // in use must still reject them.
    inputs << QString() << QStringLiteral("2024-02-30 10:00:00.0") << QStringLiteral("garbage");

    for (const QTimeZone& zone : {system, named}) {
        // One batch takes all the inputs. The groups above are not in time order as a whole, so
        // the batch also has to move back to earlier stretches, not just forward.
        DateStringDispose::Batch batch(now, zone);
        for (const QString& input : std::as_const(inputs)) {
            const QString expected = DateStringDispose::dateStringDisposed(input, now, zone);
            const QString got = batch.text(input);
            // Null is compared separately because a null and an empty QString are equal to ==.
            QVERIFY2(
                got == expected && got.isNull() == expected.isNull(),
                qPrintable(input + QStringLiteral(": ") + got + QStringLiteral(" instead of ") + expected));
        }
    }
}

// Runs even when a test has failed or been skipped, and does nothing if TZ was not touched.
void TestDateStringDispose::cleanup()
{
    if (!tzChanged)
        return;
    if (tzWasSet)
        qputenv("TZ", savedTz);
    else
        qunsetenv("TZ");
    tzset();
    // Lets the next test or row save TZ afresh.
    tzChanged = false;
}

// Runs with a QCoreApplication, as nothing here needs a display.
QTEST_GUILESS_MAIN(TestDateStringDispose)
#include "tst_datestringdispose.moc"
