/*
 * Holds the course list decoder to the platform's JSON parser: a sample text is wrapped, escaped
 * and decoded, then QJsonDocument reads the plain text, and its verdict, entry count and number
 * texts serve as the expectation. The tables of texts and numbers therefore give inputs without
 * verdicts. Release dates are measured in the same way against DateStringDispose, with the current
 * time and zone passed in so that the machine's own clock and zone don't matter. A slot whose name
 * ends in _data fills the rows for the slot of the same name, which Qt Test then runs once per
 * row.
 */
#include "base/ObservableList.h"
#include "dataOperation/DateStringDispose.h"
#include "dataOperation/EscapeCodec.h"
#include "httpresult/CourseListAnswer.h"
#include "model/vo/ClassItemVO.h"

#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

// UTF-8 source text (raw strings stay out of macros, which the meta-object compiler misreads).
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A list answer as the server sends it, around `json`.
QString answerAround(const QString& json)
{
    // The parentheses go on before the escaping, so the decoder has to undo the escapes first and
    // take off the outer pair second.
    return EscapeCodec::escape(u'(' + json + u')');
}

// Takes ownership of the decoded list; an empty pointer means that the text was refused. The
// default time is read anew at each call, so a test that depends on dates passes its own.
std::unique_ptr<ObservableList> decode(const QString& json,
                                       const QDateTime& now = QDateTime::currentDateTimeUtc(),
                                       const QTimeZone& zone = QTimeZone::utc())
{
    return std::unique_ptr<ObservableList>(CourseListAnswer::decode(answerAround(json), now, zone));
}

// Depth counts the object as the first level: nested(3) is {"x":[[]]}, one object and two arrays.
// The depth must be at least 2, since nested(1) leaves the member without a value.
QString nested(int depth)
{
    return text(R"({"x":)") + QString(depth - 1, u'[') + QString(depth - 1, u']') + u'}';
}

} // namespace

// Has no fields and no init(), so each test stands alone and can be run by itself.
class TestCourseListAnswer : public QObject
{
    Q_OBJECT
private slots:
    void acceptsExactlyWhatJsonAccepts_data();
    void acceptsExactlyWhatJsonAccepts();
    void lastOfRepeatedMembersCounts();
    void numbersReadAsTheirText_data();
    void numbersReadAsTheirText();
    void releaseDateInTheDeviceZone_data();
    void releaseDateInTheDeviceZone();
    void unwrapGivesTheJsonText();
};

void TestCourseListAnswer::acceptsExactlyWhatJsonAccepts_data()
{
    QTest::addColumn<QString>("json");
    // A row is both the input and the name of the row. The remarks between the groups only sort
    // the table: the test asks the parser about each text, whichever group it stands in.
    const char* rows[] = {
        R"({})",
        R"( { "learnplanlist" : [ ] , "resource" : "" } )",
        "\t{\r\n\"learnplanlist\"\n:[{}]}\n",
        R"({"learnplanlist":[{"LearnPlanId":"a","x":{"y":[1,2,{"z":null}]},"t":true,"f":false}]})",
        R"({"learnplanlist":[1,"two",null,[],{}]})",
        R"({"learnplanlist":{"LearnPlanId":"a"}})",
        R"({"learnplanlist":"none"})",
        R"({"a":-0,"b":0.5e-3,"c":1E+2,"d":-12.25,"e":0})",
        R"({"s":"\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00"})",
        R"({"LearnPlanId":"a"} )",
        // accepted by the platform's reader, though not strictly JSON
        R"({"a":1.,"b":.5,"c":-.5,"d":1.e5,"e":0.})",
        R"({"a":"\x\a\'\0"})",
        "{\"a\":\"tab\there\", \"learnplanlist\":[{\"LearnPlanName\":\"line\nbreak\"}]}",
        R"({"a":"\ud800","b":"\udc00x"})",
        R"({"learnplanlist":[{}],"learnplanlist":[{},{}]})",
        R"({"a":1e-400})",
        // refused
        R"({)",
        R"({"a"})",
        R"({"a":})",
        R"({"a":1,})",
        R"({,"a":1})",
        R"({"a":1 "b":2})",
        R"({a:1})",
        R"({'a':1})",
        R"({"a":01})",
        R"({"a":1.})",
        R"({"a":.5})",
        R"({"a":-})",
        R"({"a":+1})",
        R"({"a":1e})",
        R"({"a":1e+})",
        R"({"a":.})",
        R"({"a":e5})",
        R"({"a":+.5})",
        R"({"a":00})",
        R"({"a":1..2})",
        R"({"a":1e400})",
        R"({"a":-1e400})",
        R"({"a":NaN})",
        R"({"a":Infinity})",
        R"({"a":0x10})",
        R"({"a":tru})",
        R"({"a":nul})",
        R"({"a":True})",
        R"({"a":"\x"})",
        R"({"a":"\u12"})",
        R"({"a":"\u12G4"})",
        "{\"a\":\"tab\there\"}",
        "{\"a\":\"line\nbreak\"}",
        R"({"a":[1,2})",
        R"({"a":[1,2,]})",
        R"({"a":"open})",
        R"({} {})",
        R"({}])",
        R"([])",
        R"("text")",
        R"(12)",
        R"(null)",
        "",
        " ",
    };
    // The rows are C strings and end at their first NUL, which is why the texts that hold a NUL
    // are put together separately below.
    for (const char* row : rows)
        QTest::newRow(row) << QString::fromUtf8(row);
    // The object is one level, so this text has 1023 arrays inside it, and the next row adds one
    // more. The pair shows whether both readers stop at the same depth.
    QTest::newRow("nesting at the limit") << nested(1024);
    QTest::newRow("nesting past the limit") << nested(1025);
    // Deep enough that a reader that recursed without a limit could run out of stack.
    QTest::newRow("very deep") << nested(100000);
    QTest::newRow("byte order mark") << QStringLiteral("\uFEFF{}");
    QTest::newRow("NUL after") << QStringLiteral("{}") + QChar(0);
    QTest::newRow("NUL inside a string") << QStringLiteral("{\"a\":\"x") + QChar(0) + QStringLiteral("y\"}");
    // JSON knows four blanks: space, tab, line feed and carriage return. Form feed and no-break
    // space would pass a general test such as QChar::isSpace(), so they show whether the decoder
    // uses the narrow set.
    QTest::newRow("form feed is no blank") << QStringLiteral("{\f}");
    QTest::newRow("no-break space is no blank") << QStringLiteral("\u00A0{}");
    QTest::newRow("byte order mark after a blank") << QStringLiteral(" \uFEFF{}");
    // A backslash escapes only an ASCII character: the platform's reader takes the first byte of a
    // longer UTF-8 sequence as the escaped one and then finds the rest of it invalid.
    QTest::newRow("backslash before a Latin letter") << QString::fromUtf16(u"{\"a\":\"\\\u00e9\"}");
    // U+0080 is the first character that takes two bytes in UTF-8; DEL, a few rows down, is the
    // last that takes one. The two rows sit on either side of that boundary.
    QTest::newRow("backslash before U+0080") << QString::fromUtf16(u"{\"a\":\"\\\u0080\"}");
    QTest::newRow("backslash before a CJK character") << QString::fromUtf16(u"{\"a\":\"x\\\u4e2dy\"}");
    QTest::newRow("backslash before a pair") << QString::fromUtf16(u"{\"a\":\"\\\U0001F600\"}");
    QTest::newRow("backslash before a byte order mark") << QString::fromUtf16(u"{\"a\":\"\\\uFEFF\"}");
    QTest::newRow("backslash before a non-ASCII key character") << QString::fromUtf16(u"{\"\\\u4e2d\":1}");
    // The rule for escapes also holds inside a member that no list entry is made from.
    QTest::newRow("backslash in a skipped value") << QString::fromUtf16(u"{\"x\":[\"\\\u00e9\"]}");
    QTest::newRow("backslash before DEL") << QString::fromUtf16(u"{\"a\":\"\\\u007f\"}");
    QTest::newRow("backslash before a control character") << QString::fromUtf16(u"{\"a\":\"\\\u0001\"}");
    QTest::newRow("non-ASCII without a backslash")
        << QString::fromUtf16(u"{\"a\":\"\u00e9\u4e2d\U0001F600\"}");
    QTest::newRow("byte order mark inside a string") << QString::fromUtf16(u"{\"a\":\"\uFEFF\"}");
}

void TestCourseListAnswer::acceptsExactlyWhatJsonAccepts()
{
    QFETCH(QString, json);
    QJsonParseError error;
    const QJsonDocument reference = QJsonDocument::fromJson(json.toUtf8(), &error);
    // The decoder wants an object at the top. The text [] parses without error but is no object,
    // so it counts as refused.
    const bool accepted = error.error == QJsonParseError::NoError && reference.isObject();
    const auto list = decode(json);
    QCOMPARE(bool(list), accepted);
    // toArray() gives an empty array for a value of another type, so a learnplanlist of "none"
    // expects 0 entries. The list [1,"two",null,[],{}] expects 5: entries that are no objects
    // still count.
    if (list)
        QCOMPARE(list->count(),
                 int(reference.object().value(QStringLiteral("learnplanlist")).toArray().size()));
}

void TestCourseListAnswer::lastOfRepeatedMembersCounts()
{
    // The later list replaces the earlier one instead of adding to it, so one entry is left. Its
    // picture is the later resource b/ joined with the later imgSource y.
    const auto list = decode(QStringLiteral(
        R"({"resource":"a/","learnplanlist":[{"LearnPlanId":"1"}],"resource":"b/",)"
        R"("learnplanlist":[{"LearnPlanId":"2","LearnPlanId":"3","imgSource":"x","imgSource":"y"}]})"));
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->atAs<ClassItemVO>(0)->id(), QStringLiteral("3"));
    QCOMPARE(list->atAs<ClassItemVO>(0)->imgSource(), QStringLiteral("b/y"));
}

void TestCourseListAnswer::numbersReadAsTheirText_data()
{
    QTest::addColumn<QString>("number");
    // 12345678901234567 lies beyond 2^53, where a double no longer holds each integer exactly, and
    // the last number doesn't fit into 64 bits.
    for (const char* n :
         {"0", "-7", "12345678901234567", "1.5", "1e3", "2.50", "-0.25", "1E-2", "123456789012345678901"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestCourseListAnswer::numbersReadAsTheirText()
{
    QFETCH(QString, number);
    // The number goes in without quotes. What is expected back is the text of its value and not
    // the digits that were sent: 2.50 comes back as 2.5.
    const QString json = text(R"({"learnplanlist":[{"LearnPlanId":%1}]})").arg(number);
    const auto list = decode(json);
    QVERIFY(list);
    // As a document tree gives the value back as text.
    const QString expected = QJsonDocument::fromJson(json.toUtf8())
                                 .object()
                                 .value(QStringLiteral("learnplanlist"))
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value(QStringLiteral("LearnPlanId"))
                                 .toVariant()
                                 .toString();
    QCOMPARE(list->atAs<ClassItemVO>(0)->id(), expected);
}

void TestCourseListAnswer::releaseDateInTheDeviceZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("startDate");

    const QList<QByteArray> zones = {"UTC", "Asia/Shanghai", "Europe/Berlin", "America/New_York",
                                     "Australia/Lord_Howe"};
    // Now in summer and winter time, on the eve of a change, and exactly at one (Berlin, New York).
    const QStringList nows = {"2025-03-30 00:30:00", "2025-10-26 01:30:00", "2025-07-01 16:00:00",
                              "2025-12-31 23:59:59", "2025-03-30 01:00:00", "2025-03-09 07:00:00"};
    // Around the summer time changes, in the years Shanghai had summer time, and just about now.
    const QStringList starts = {"1988-04-10 17:59:59.0",
                                "1988-04-10 18:00:00.0",
                                "1990-09-15 17:30:00.0",
                                "1991-09-14 16:59:59.0",
                                "1991-09-14 17:00:00.0",
                                "1992-01-01 00:00:00.0",
                                "2025-03-30 00:59:59.0",
                                "2025-03-30 01:00:00.0",
                                "2025-10-26 00:59:00.0",
                                "2025-10-26 01:00:01.0",
                                "2025-07-01 15:59:30.0",
                                "2025-07-01 16:00:00.0",
                                "2025-12-31 16:00:00.0",
                                "2026-01-01 00:00:00.0",
                                "2099-06-01 12:00:00.0",
                                "2025-03-09 06:59:59.0",
                                "2025-03-09 07:00:00.0",
                                "25-1-1 00:00:00.0",
                                "garbage"};
    // Crosses 5 zones, 6 times and 19 dates into 570 rows. The row name holds all three, so a
    // failure names its case.
    for (const QByteArray& zone : zones) {
        for (const QString& now : nows) {
            for (const QString& start : starts)
                QTest::addRow("%s %s | %s", zone.constData(), qPrintable(now), qPrintable(start))
                    << zone << now << start;
        }
    }
}

void TestCourseListAnswer::releaseDateInTheDeviceZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, startDate);
    const QTimeZone tz(zone);
    // A zone that the system's time zone data doesn't know fails here, before anything is compared
    // in it.
    QVERIFY(tz.isValid());
    QDateTime nowUtc = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // fromString() reads the text as local time. setTimeZone() keeps the clock reading and changes
    // its zone, so 01:00 becomes 01:00 UTC; toUTC() would shift it by the machine's own offset.
    nowUtc.setTimeZone(QTimeZone::utc());

    const auto list = decode(text(R"({"learnplanlist":[{"startDate":"%1"}]})").arg(startDate), nowUtc, tz);
    QVERIFY(list);
    QString expected = DateStringDispose::dateStringDisposed(startDate, nowUtc, tz);
    if (expected.isNull())
        expected = QStringLiteral("");
    QCOMPARE(list->atAs<ClassItemVO>(0)->releaseDate(), expected);
}

void TestCourseListAnswer::unwrapGivesTheJsonText()
{
    // Undoing the escapes gives ({}), and the first and last characters then fall away. A single
    // character has no such pair, and the result is empty.
    QCOMPARE(CourseListAnswer::unwrap(QStringLiteral("%28%7B%7D%29")), QStringLiteral("{}"));
    QCOMPARE(CourseListAnswer::unwrap(QStringLiteral("x")), QString());
}

// Runs on a QCoreApplication, so no display is needed. The generated .moc is included afterwards
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCourseListAnswer)
#include "tst_courselistanswer.moc"
