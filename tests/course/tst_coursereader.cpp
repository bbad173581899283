/*
 * Feeds small plan documents to CourseDocumentReader and checks the CourseVO that comes out, or
 * the reason why none does. Most tests go through readOnline(), which reads with an
 * OnlineCoursePolicy and the prefix R; period() and layout() then pick the result apart.
 * MarkingPolicy replaces the online rules with recognisable answers, to show that the reader takes
 * image, document and question addresses from its policy. Together the tests fix the mapping from
 * type attributes to classes, the URL rules, the segment and activity counters, the header fields
 * and the three outcomes Read, Refused and Malformed.
 */
#include "Dao/CourseDocumentReader.h"
#include "dataOperation/DateStringDispose.h"
#include "model/vo/CheckboxQVO.h"
#include "model/vo/CourseVO.h"
#include "model/vo/IWebViewExtension.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/RadioQVO.h"

#include <QtTest>

#include <limits>

namespace {
// Resource prefix for the online tests. It has no slash at its end, so the expected URLs show that
// paths are appended exactly as written.
const QString R = QStringLiteral("http://h.test/res");

// Gives null when the document is malformed or refused, after logging the error and its position,
// so callers check the course before using it. The policy ends with this call, while the returned
// course lives on.
std::unique_ptr<CourseVO> readOnline(const QString& xml, const QString& resource = R)
{
    OnlineCoursePolicy policy(resource);
    CourseDocumentReader::Result result = CourseDocumentReader::read(xml, policy);
    if (result.outcome != CourseDocumentReader::Outcome::Read)
        qWarning() << "not read:" << result.error << result.line << result.column;
    return std::move(result.course);
}

// A plan with one period of the given attributes (written as they stand).
QString onePeriod(const QString& periodAttributes)
{
    // With a single segment and activity the period lands at index 0 with its counters at zero.
    // Callers can thus look at its attributes alone.
    return QStringLiteral("<learnPlan ID=\"plan1\"><segment name=\"S\"><activity name=\"A\">"
                          "<period %1/></activity></segment></learnPlan>")
        .arg(periodAttributes);
}

// Null when there is no course or no period list, so a failed read shows up in the caller's check
// and does not crash here.
PeriodVO* period(const CourseVO* course, int index)
{
    return course && course->periods() ? course->periods()->atAs<PeriodVO>(index) : nullptr;
}

// "title seg/act/period segmentName/activityName" for every period, in reading order.
QStringList layout(const CourseVO* course)
{
    // Expects a course already checked for null. A typical entry is "c 0/1/0 S0/A1": period c,
    // first in the second activity of the first segment. Counters start at zero.
    QStringList out;
    for (PeriodVO* p : course->periods()->itemsAs<PeriodVO>())
        out << QStringLiteral("%1 %2/%3/%4 %5/%6")
                   .arg(p->title())
                   .arg(p->segmentOrder())
                   .arg(p->activityOrder())
                   .arg(p->periodOrder())
                   .arg(p->belongSegment(), p->belongActivity());
    return out;
}

// A reading policy of another kind, to see that every hook is asked and its answers are used.
class MarkingPolicy : public CourseReadPolicy
{
public:
    // Mutable because the policy's hooks are const. It gets one entry for each call of
    // periodImage(), in the order of the calls.
    mutable QStringList seenPictures;
    // The reader marks the course and its periods as downloaded when this is true;
    // otherPolicyHooks() checks both.
    bool fromLibrary() const override { return true; }
    QString documentUrl(QStringView path) const override { return "doc:" + path.toString(); }
    QString courseImage(QStringView imgSource) const override { return "cover:" + imgSource.toString(); }
    QString periodImage(const PeriodVO& record, QStringView imgSource) const override
    {
        // Notes the class and URL the record has at the moment of the call, which proves that the
        // reader fills in the content URL before it asks for the picture.
        seenPictures << QString::fromLatin1(record.metaObject()->className()) + "|" + record.periodUrl();
        // A null answer must reach the record as an unset image, unlike the online rules, where a
        // missing picture still yields the bare prefix.
        return imgSource.isEmpty() ? QString() : "pic:" + imgSource.toString();
    }
    QString questionPage(QStringView links, const QString& periodId, QStringView page) const override
    {
        // Empty but not null: the reader has to pass this on as it is, without putting an address
        // of its own in its place.
        if (page == u"Answer.html")
            return QStringLiteral(""); // as when the page is missing
        return "page:" + links.toString() + "|" + periodId + "|" + page.toString();
    }
};
} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which QtTest then runs
// once per row. The other slots run once.
class TestCourseReader : public QObject
{
    Q_OBJECT
private slots:
    void typeTable_data();
    void typeTable();
    void optionCount_data();
    void optionCount();
    void integerPart_data();
    void integerPart();
    void urlRules_data();
    void urlRules();
    void missingResourcePrefix();
    void nestingAndCounters_data();
    void nestingAndCounters();
    void header();
    void headerDuplicatesAndMixedText();
    void playCounts();
    void emptyDocument_data();
    void emptyDocument();
    void malformed_data();
    void malformed();
    void refusedDocumentIsStillChecked();
    void bytesAreDecodedAsXmlSays();
    void unsetAndEmptyTexts();
    void otherPolicyHooks();
};

// Maps type and questionType to the record class and its values. questionType counts only for
// "interaction" and "question", and the names are case-sensitive. The selectNum -1 marks rows
// whose class is not a question; for them the other question columns are not looked at.
void TestCourseReader::typeTable_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("questionType");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("webView");
    QTest::addColumn<QString>("typeID");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("resourceID");
    QTest::addColumn<int>("selectNum");

    // Every period carries resourceID="RES" and optionCount="6": only the rows that take them may
    // show them.
    QTest::newRow("video") << "video"
                           << "radio"
                           << "VideoVO" << false << ""
                           << ""
                           << "" << -1;
    QTest::newRow("media") << "media"
                           << ""
                           << "MediaVO" << false << ""
                           << ""
                           << "" << -1;
    QTest::newRow("picture") << "picture"
                             << ""
                             << "PictureVO" << false << ""
                             << ""
                             << "" << -1;
    QTest::newRow("paper") << "paper"
                           << ""
                           << "PaperVO" << true << ""
                           << ""
                           << "" << -1;
    // A questionType on a type that is no question is ignored: "judge" does not make this a
    // JudgeQVO.
    QTest::newRow("document") << "document"
                              << "judge"
                              << "DocumentVO" << true << ""
                              << ""
                              << "" << -1;
    QTest::newRow("webpage") << "webpage"
                             << ""
                             << "WeblinkVO" << true << ""
                             << ""
                             << "" << -1;
    // An interaction takes resourceID, and for radio and checkbox also optionCount, so the 6 from
    // the document replaces the class's own 4.
    QTest::newRow("interaction radio") << "interaction"
                                       << "radio"
                                       << "RadioQVO" << true << "radio"
                                       << "单项选择题"
                                       << "RES" << 6;
    QTest::newRow("interaction checkbox") << "interaction"
                                          << "checkbox"
                                          << "CheckboxQVO" << true << "checkbox"
                                          << "多项选择题"
                                          << "RES" << 6;
    // The resource is taken, but the number of choices stays at the class's 2 and not the
    // document's 6.
    QTest::newRow("interaction judge") << "interaction"
                                       << "judge"
                                       << "JudgeQVO" << true << "judge"
                                       << "判断题"
                                       << "RES" << 2;
    QTest::newRow("interaction subjective") << "interaction"
                                            << "subjective"
                                            << "SubjectiveQVO" << true << "subjective"
                                            << "主观题"
                                            << "RES" << 1;
    // An unknown questionType falls back to the general QuestionVO, which keeps its own 10 and
    // ignores optionCount.
    QTest::newRow("interaction other") << "interaction"
                                       << "fill"
                                       << "QuestionVO" << true << "subjective"
                                       << "主观题"
                                       << "RES" << 10;
    QTest::newRow("interaction none") << "interaction"
                                      << ""
                                      << "QuestionVO" << true << "subjective"
                                      << "主观题"
                                      << "RES" << 10;
    QTest::newRow("interaction Radio (case)") << "interaction"
                                              << "Radio"
                                              << "QuestionVO" << true << "subjective"
                                              << "主观题"
                                              << "RES" << 10;
    // Type "question" takes neither resourceID nor optionCount. The resource stays empty and the
    // class's 4 stands, although the period carries RES and 6.
    QTest::newRow("question radio") << "question"
                                    << "radio"
                                    << "RadioQVO" << true << "radio"
                                    << "单项选择题"
                                    << "" << 4;
    QTest::newRow("question checkbox") << "question"
                                       << "checkbox"
                                       << "CheckboxQVO" << true << "checkbox"
                                       << "多项选择题"
                                       << "" << 4;
    QTest::newRow("question judge") << "question"
                                    << "judge"
                                    << "JudgeQVO" << true << "judge"
                                    << "判断题"
                                    << "" << 2;
    QTest::newRow("question subjective") << "question"
                                         << "subjective"
                                         << "SubjectiveQVO" << true << "subjective"
                                         << "主观题"
                                         << "" << 1;
    QTest::newRow("question other") << "question"
                                    << "essay"
                                    << "QuestionVO" << true << "subjective"
                                    << "主观题"
                                    << "" << 10;
    // With a capital letter the type is unknown, so a plain PeriodVO results and the period is
    // still kept in the course.
    QTest::newRow("Video (case)") << "Video"
                                  << ""
                                  << "PeriodVO" << false << ""
                                  << ""
                                  << "" << -1;
    QTest::newRow("QUESTION (case)") << "QUESTION"
                                     << "radio"
                                     << "PeriodVO" << false << ""
                                     << ""
                                     << "" << -1;
    QTest::newRow("unknown type") << "flash"
                                  << ""
                                  << "PeriodVO" << false << ""
                                  << ""
                                  << "" << -1;
    QTest::newRow("no type") << ""
                             << ""
                             << "PeriodVO" << false << ""
                             << ""
                             << "" << -1;
}

void TestCourseReader::typeTable()
{
    QFETCH(QString, type);
    QFETCH(QString, questionType);
    QFETCH(QString, className);
    QFETCH(bool, webView);
    QFETCH(QString, typeID);
    QFETCH(QString, typeName);
    QFETCH(QString, resourceID);
    QFETCH(int, selectNum);

    QString attributes = QStringLiteral("ID=\"p\" name=\"n\" resourceID=\"RES\" optionCount=\"6\"");
    // An empty column means the attribute is left out of the document, so "no type" tests a
    // missing attribute and not an empty one.
    if (!type.isEmpty())
        attributes += QStringLiteral(" type=\"%1\"").arg(type);
    if (!questionType.isEmpty())
        attributes += QStringLiteral(" questionType=\"%1\"").arg(questionType);
    auto course = readOnline(onePeriod(attributes));
    QVERIFY(course);
    QCOMPARE(course->periods()->count(), 1);
    PeriodVO* p = period(course.get(), 0);
    QCOMPARE(QString::fromLatin1(p->metaObject()->className()), className);
    QCOMPARE(qobject_cast<IWebViewExtension*>(p) != nullptr, webView);

    auto* q = qobject_cast<QuestionVO*>(p);
    // A selectNum of zero or more doubles as the sign that the row expects a question.
    QCOMPARE(q != nullptr, selectNum >= 0);
    if (q) {
        QCOMPARE(q->typeID(), typeID);
        QCOMPARE(q->typeName(), typeName);
        QCOMPARE(q->resourceID(), resourceID);
        QCOMPARE(q->selectNum(), selectNum);
    }
    // A multiple-choice question is not a kind of single-choice question.
    if (className == u"CheckboxQVO")
        QVERIFY(!qobject_cast<RadioQVO*>(p));
}

// Covers interactions whose optionCount is absent or no whole number. For radio and checkbox the
// class's 4 never survives here: a missing, empty or non-numeric count gives 0, and 12.7 gives 12.
void TestCourseReader::optionCount_data()
{
    QTest::addColumn<QString>("questionType");
    QTest::addColumn<QString>("optionCount"); // "-" for none
    QTest::addColumn<int>("selectNum");
    QTest::newRow("radio without optionCount") << "radio"
                                               << "-" << 0;
    QTest::newRow("checkbox without optionCount") << "checkbox"
                                                  << "-" << 0;
    QTest::newRow("radio 12.7") << "radio"
                                << "12.7" << 12;
    QTest::newRow("checkbox abc") << "checkbox"
                                  << "abc" << 0;
    QTest::newRow("checkbox empty") << "checkbox"
                                    << "" << 0;
    // Judge and subjective questions keep their class's number whatever the document says.
    QTest::newRow("judge 7") << "judge"
                             << "7" << 2;
    QTest::newRow("subjective 7") << "subjective"
                                  << "7" << 1;
}

void TestCourseReader::optionCount()
{
    QFETCH(QString, questionType);
    QFETCH(QString, optionCount);
    QFETCH(int, selectNum);
    QString attributes =
        QStringLiteral("ID=\"p\" type=\"interaction\" questionType=\"%1\" answer=\"A\"").arg(questionType);
    // "-" leaves the attribute out, while an empty column writes optionCount="", so the two cases
    // reach the reader as different documents.
    if (optionCount != u"-")
        attributes += QStringLiteral(" optionCount=\"%1\"").arg(optionCount);
    auto course = readOnline(onePeriod(attributes));
    QVERIFY(course);
    auto* q = qobject_cast<QuestionVO*>(period(course.get(), 0));
    QVERIFY(q);
    QCOMPARE(q->selectNum(), selectNum);
}

// The whole text must be a number, apart from spaces around it; otherwise the result is 0.
// Fractions are cut towards zero, so -3.9 gives -3 where rounding down would give -4.
void TestCourseReader::integerPart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("whole") << "42" << 42;
    QTest::newRow("fraction") << "12.7" << 12;
    QTest::newRow("negative fraction") << "-3.9" << -3;
    QTest::newRow("spaces") << " 7 " << 7;
    QTest::newRow("exponent") << "1e3" << 1000;
    QTest::newRow("letters") << "abc" << 0;
    // There is no partial reading: the leading 12 does not count once letters follow.
    QTest::newRow("number then letters") << "12abc" << 0;
    QTest::newRow("empty") << "" << 0;
    // These two words can pass as numbers in a text-to-double conversion, but have no integer part
    // and must give 0.
    QTest::newRow("inf") << "inf" << 0;
    QTest::newRow("nan") << "nan" << 0;
    // Values beyond the range of int stop at its limits; converting such a double straight to int
    // is undefined in C++.
    QTest::newRow("too large") << "1e20" << std::numeric_limits<int>::max();
    QTest::newRow("too small") << "-1e20" << std::numeric_limits<int>::min();
}

void TestCourseReader::integerPart()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(CourseDocumentReader::integerPart(text), value);
}

// Gives the content, answer and image address for each kind of period. Online, an address is the
// prefix R followed by the attribute's text, except for web pages, whose link is used as it
// stands.
void TestCourseReader::urlRules_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("periodUrl");
    QTest::addColumn<QString>("answerUrl"); // "<unset>" for an unset one, "-" when the class has none
    QTest::addColumn<QString>("imgSource");

    QTest::newRow("question: both pages from its ID")
        << "ID=\"q7\" type=\"question\" questionType=\"radio\" links=\"/questions/q7\" "
           "imgSource=\"/img/q.png\""
        << R + "/questions/q7/q7Show.html" << R + "/questions/q7/q7Answer.html" << R + "/img/q.png";
    // resourceID plays no part for type "question"; only an interaction switches on it.
    QTest::newRow("question with resourceID still gets its pages")
        << "ID=\"q8\" type=\"question\" resourceID=\"X\" links=\"/q\"" << R + "/q/q8Show.html"
        << R + "/q/q8Answer.html" << R;
    // Without a resource an interaction is addressed like a question: two pages built from links
    // and ID.
    QTest::newRow("interaction without resourceID: pages")
        << "ID=\"i1\" type=\"interaction\" questionType=\"judge\" links=\"/i\"" << R + "/i/i1Show.html"
        << R + "/i/i1Answer.html" << R;
    // With a resource, links names the content itself, so nothing is built from the ID and the
    // answer URL stays unset rather than empty.
    QTest::newRow("interaction with resourceID: the picture, no answer page")
        << "ID=\"i2\" type=\"interaction\" questionType=\"radio\" resourceID=\"77\" links=\"/pics/i2.png\""
        << R + "/pics/i2.png"
        << "<unset>" << R;
    QTest::newRow("webpage: links unchanged, no prefix")
        << "ID=\"w\" type=\"webpage\" links=\"http://elsewhere.test/page?a=1\" imgSource=\"/w.png\""
        << "http://elsewhere.test/page?a=1"
        << "-" << R + "/w.png";
    // No prefix here either: a web page without a link gets an empty address, while the media row
    // below gets the bare R.
    QTest::newRow("webpage without links") << "ID=\"w\" type=\"webpage\""
                                           << ""
                                           << "-" << R;
    QTest::newRow("video") << "ID=\"v\" type=\"video\" links=\"/media/v.mp4\"" << R + "/media/v.mp4"
                           << "-" << R;
    QTest::newRow("document") << "ID=\"d\" type=\"document\" links=\"/d/index.html\"" << R + "/d/index.html"
                              << "-" << R;
    QTest::newRow("plain period") << "ID=\"x\" type=\"other\" links=\"/x\"" << R + "/x"
                                  << "-" << R;
    // Missing attributes count as empty text, so both addresses are just the prefix.
    QTest::newRow("no links, no imgSource") << "ID=\"m\" type=\"media\"" << R << "-" << R;
    QTest::newRow("paths appended as plain text")
        << "ID=\"p\" type=\"picture\" links=\"pic 1.jpg\" imgSource=\"?t=1\"" << R + "pic 1.jpg"
        << "-" << R + "?t=1";
}

void TestCourseReader::urlRules()
{
    QFETCH(QString, attributes);
    QFETCH(QString, periodUrl);
    QFETCH(QString, answerUrl);
    QFETCH(QString, imgSource);
    auto course = readOnline(onePeriod(attributes));
    QVERIFY(course);
    PeriodVO* p = period(course.get(), 0);
    QVERIFY(p);
    QCOMPARE(p->periodUrl(), periodUrl);
    // Holds even for the web page without a link: the address is empty there, but set.
    QVERIFY(!p->periodUrl().isNull());
    QCOMPARE(p->imgSource(), imgSource);
    auto* q = qobject_cast<QuestionVO*>(p);
    // The "-" in the answer column doubles as the statement that the class is no question, which
    // is checked before the answer URL is looked at.
    QCOMPARE(q != nullptr, answerUrl != u"-");
    if (q && answerUrl == u"<unset>")
        QVERIFY(q->answerUrl().isNull());
    else if (q)
        QCOMPARE(q->answerUrl(), answerUrl);
}

void TestCourseReader::missingResourcePrefix()
{
    // Without a prefix the paths stand alone; nothing is invented in front of them.
    auto course = readOnline(
        QStringLiteral(
            "<p imgSource=\"/cover.jpg\"><segment><activity><period type=\"video\" links=\"/v.mp4\"/>"
            "</activity></segment></p>"),
        QString());
    QVERIFY(course);
    QCOMPARE(course->imgSource(), QStringLiteral("/cover.jpg"));
    QCOMPARE(period(course.get(), 0)->periodUrl(), QStringLiteral("/v.mp4"));
    QCOMPARE(period(course.get(), 0)->imgSource(), QStringLiteral(""));
    // Comparing with "" would accept null too. An image the document does not name is still set
    // here, to empty text.
    QVERIFY(!period(course.get(), 0)->imgSource().isNull());
}

// Shows which periods are read and how they are numbered. A period needs an enclosing activity,
// and that activity an enclosing segment; other elements may lie in between. Segments are numbered
// over the whole document, activities within their segment and periods within their activity.
void TestCourseReader::nestingAndCounters_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("expected");

    // The activity counter starts again in each segment and the period counter in each activity: c
    // is period 0 of activity 1, and d is back at activity 0 in segment 1.
    QTest::newRow("plain")
        << "<segment name='S0'><activity name='A0'><period name='a'/><period name='b'/></activity>"
           "<activity name='A1'><period name='c'/></activity></segment>"
           "<segment name='S1'><activity name='B0'><period name='d'/></activity></segment>"
        << QStringList{"a 0/0/0 S0/A0", "b 0/0/1 S0/A0", "c 0/1/0 S0/A1", "d 1/0/0 S1/B0"};
    // S0 uses up segment number 0 and A0 activity number 0 though both are empty, hence a at
    // 1/1/0.
    QTest::newRow("empty segment and empty activity still count")
        << "<segment name='S0'/>"
           "<segment name='S1'><activity name='A0'/><activity name='A1'><period "
           "name='a'/></activity></segment>"
        << QStringList{"a 1/1/0 S1/A1"};
    QTest::newRow("wrappers at every level")
        << "<body><segment name='S'><group><activity name='A'><list><period name='a'/></list>"
           "<period name='b'/></activity></group></segment></body>"
        << QStringList{"a 0/0/0 S/A", "b 0/0/1 S/A"};
    // Three periods are left out: one at the root, one without an activity and one without a
    // segment. Segment S still counts, which puts T at 1.
    QTest::newRow("periods outside an activity in a segment are not read")
        << "<period name='root'/><segment name='S'><period name='loose'/></segment>"
           "<activity name='X'><period name='noSegment'/></activity>"
           "<segment name='T'><activity name='A'><period name='a'/></activity></segment>"
        << QStringList{"a 1/0/0 T/A"};
    // The order of nesting matters: the activity has to lie inside the segment, not around it.
    QTest::newRow("a segment below an activity is no enclosing segment")
        << "<activity name='A'><segment name='S'><period name='a'/></segment></activity>" << QStringList{};
    // A0 lies outside S, so it takes no number there and A1 is activity 0.
    QTest::newRow("an activity around a segment does not count for it")
        << "<activity name='A0'><segment name='S'><activity name='A1'><period name='p'/></activity>"
           "</segment></activity>"
        << QStringList{"p 0/0/0 S/A1"};
    // S2 lies inside S1, so A2 belongs to both: it is activity 1 of S1 and activity 0 of S2. p2
    // therefore appears twice, and S3 follows as segment 2.
    QTest::newRow("nested segment: read once per enclosing segment")
        << "<segment name='S1'><activity name='A1'><period name='p1'/></activity>"
           "<segment name='S2'><activity name='A2'><period name='p2'/></activity></segment></segment>"
           "<segment name='S3'><activity name='A3'><period name='p3'/></activity></segment>"
        << QStringList{"p1 0/0/0 S1/A1", "p2 0/1/0 S1/A2", "p2 1/0/0 S2/A2", "p3 2/0/0 S3/A3"};
    // Inside A1 the numbering runs on through the nested A2, which makes p3 number 2. The second
    // p2, for A2 itself, comes after the complete list of A1.
    QTest::newRow("nested activity: read once per enclosing activity")
        << "<segment name='S'><activity name='A1'><period name='p1'/>"
           "<activity name='A2'><period name='p2'/></activity><period name='p3'/></activity>"
           "<activity name='A3'><period name='p4'/></activity></segment>"
        << QStringList{"p1 0/0/0 S/A1", "p2 0/0/1 S/A1", "p3 0/0/2 S/A1", "p2 0/1/0 S/A2", "p4 0/2/0 S/A3"};
    // Two segments times two activities give four records for one element, ordered by segment
    // first and then by activity.
    QTest::newRow("both nested: once per enclosing pair")
        << "<segment name='S1'><segment name='S2'><activity name='A1'><activity name='A2'>"
           "<period name='p'/></activity></activity></segment></segment>"
        << QStringList{"p 0/0/0 S1/A1", "p 0/1/0 S1/A2", "p 1/0/0 S2/A1", "p 1/1/0 S2/A2"};
    // The outer period comes first, as its start tag does, and the inner one takes the next number
    // in the same activity.
    QTest::newRow("a period inside a period is read as well")
        << "<segment name='S'><activity name='A'><period name='outer'><period name='inner'/></period>"
           "</activity></segment>"
        << QStringList{"outer 0/0/0 S/A", "inner 0/0/1 S/A"};
    // Missing names do not drop the period. The expected text starts with a space because the
    // title before it is empty.
    QTest::newRow("names absent: empty texts")
        << "<segment><activity><period/></activity></segment>" << QStringList{" 0/0/0 /"};
    // A capital letter or a prefix makes it another name. The prefix x is declared nowhere, yet
    // the document must still be read and not reported as malformed.
    QTest::newRow("names matched exactly")
        << "<Segment name='S'><activity name='A'><period name='a'/></activity>"
           "</Segment><x:segment name='T'><activity><period/></activity>"
           "</x:segment>"
        << QStringList{};
}

void TestCourseReader::nestingAndCounters()
{
    QFETCH(QString, body);
    QFETCH(QStringList, expected);
    // The root is added here, so the rows hold just its content. They use single quotes for
    // attributes, which XML allows as well as double ones.
    auto course = readOnline("<learnPlan ID='x'>" + body + "</learnPlan>");
    QVERIFY(course);
    QCOMPARE(layout(course.get()), expected);
    // Every record is a record of its own, even when it stands for the same element.
    QSet<PeriodVO*> distinct;
    for (PeriodVO* p : course->periods()->itemsAs<PeriodVO>())
        distinct.insert(p);
    // A pointer added twice would leave the set smaller than the list. Separate records matter
    // because each holds its own segment, activity and counters, even for an element that is read
    // twice.
    QCOMPARE(distinct.size(), expected.size());
}

void TestCourseReader::header()
{
    // The header fields are spread on purpose: some sit deeper than others, some have white space
    // or line breaks around them, one is CDATA and one uses entities. They are found by name at
    // any depth.
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<learnPlan ID=\"LP-9\" imgSource=\"/cover.png\" versionName=\"1.0.2\">\n"
                       "  <info>\n"
                       "    <learnPlanName>  分数的意义 </learnPlanName>\n"
                       "    <type>\n\t新授课\n</type>\n"
                       "    <deeper><channel>小学</channel><grade>五年级下册</grade></deeper>\n"
                       "    <subject>数学</subject><textBook>人教版</textBook>\n"
                       "    <releaseDate>2013-05-06 10:20:30.0</releaseDate>\n"
                       "    <knowledge><![CDATA[ 分数 & 单位\"1\" ]]></knowledge>\n"
                       "    <shareLevel>1</shareLevel><teacher>王老师</teacher><size>12.5M</size>\n"
                       "    <playCounts>12.7</playCounts>\n"
                       "    <introduction>第一行\n第二行 &lt;b&gt;</introduction>\n"
                       "  </info>\n"
                       "</learnPlan>\n");
    OnlineCoursePolicy policy(R);
    const QDateTime now(QDate(2013, 5, 9), QTime(12, 0), QTimeZone::utc());
    // Pins the current time and the time zone, since the release date is turned into a text
    // relative to now. With the real clock the result would change from run to run.
    policy.setClock(now, QTimeZone::utc());
    CourseDocumentReader::Result result = CourseDocumentReader::read(xml, policy);
    QCOMPARE(result.outcome, CourseDocumentReader::Outcome::Read);
    const CourseVO* c = result.course.get();
    QCOMPARE(c->id(), QStringLiteral("LP-9"));
    QCOMPARE(c->title(), QStringLiteral("分数的意义"));
    QCOMPARE(c->type(), QStringLiteral("新授课"));
    QCOMPARE(c->channel(), QStringLiteral("小学"));
    QCOMPARE(c->grade(), QStringLiteral("五年级下册"));
    QCOMPARE(c->subject(), QStringLiteral("数学"));
    QCOMPARE(c->textBook(), QStringLiteral("人教版"));
    // The expected text comes from the same function with the same clock, so this checks that the
    // reader passes its value through it, not how the text is worded.
    const QString relative =
        DateStringDispose::dateStringDisposed(QStringLiteral("2013-05-06 10:20:30.0"), now, QTimeZone::utc());
    // Without this check two empty texts would compare equal and prove nothing.
    QVERIFY(!relative.isEmpty());
    QCOMPARE(c->releaseDate(), relative);
    // Trimmed at the ends like the other fields, though it is CDATA. The ampersand and quotes in
    // it are taken literally.
    QCOMPARE(c->knowledge(), QStringLiteral("分数 & 单位\"1\""));
    QCOMPARE(c->shareLevel(), QStringLiteral("1"));
    QCOMPARE(c->teacher(), QStringLiteral("王老师"));
    QCOMPARE(c->size(), QStringLiteral("12.5M"));
    QCOMPARE(c->playCounts(), 12);
    // Trimming leaves the line break in the middle alone, and the entities come out as the
    // characters < and >.
    QCOMPARE(c->introduction(), QStringLiteral("第一行\n第二行 <b>"));
    QCOMPARE(c->imgSource(), R + "/cover.png");
    QVERIFY(c->downloadUrl().isNull()); // the handler sets it from the answer
    QVERIFY(!c->isDownload());
    // A plan without segments still gets a period list, which is empty and not null.
    QCOMPARE(c->periods()->count(), 0);
    QCOMPARE(result.root.versionName, QStringLiteral("1.0.2"));
}

void TestCourseReader::headerDuplicatesAndMixedText()
{
    // The first element of a name counts, wherever it is; a header element's text includes the
    // text of elements inside it. The root is not one of its own descendants.
    auto course = readOnline(QStringLiteral(
        "<teacher ID='r'><segment name='S'><activity name='A'><period name='p'><teacher>in a period</teacher>"
        "</period></activity></segment><teacher>second</teacher>"
        "<learnPlanName>数学<b>第一</b>课</learnPlanName><learnPlanName>later</learnPlanName>"
        "<size/><size>12</size></teacher>"));
    QVERIFY(course);
    // The first match in document order lies deep inside a period and still beats the later one
    // directly under the root.
    QCOMPARE(course->teacher(), QStringLiteral("in a period"));
    // The title is put together from the text before, in and after the inner element; the later
    // learnPlanName is ignored.
    QCOMPARE(course->title(), QStringLiteral("数学第一课"));
    // The empty first element counts as found, so the 12 that follows is not used.
    QCOMPARE(course->size(), QStringLiteral(""));
    QVERIFY(!course->size().isNull());
    QCOMPARE(course->grade(), QStringLiteral(""));
    QVERIFY(!course->grade().isNull());
    QCOMPARE(course->periods()->count(), 1);
}

// The play count is cut to an integer by the same rules as an option count: 12.7 becomes 12, other
// text becomes 0 and spaces around the number do no harm.
void TestCourseReader::playCounts()
{
    const std::initializer_list<std::pair<const char*, int>> cases = {
        {"12.7", 12}, {"abc", 0}, {"", 0}, {" 30 ", 30}};
    for (const auto& [text, value] : cases) {
        auto course = readOnline(QStringLiteral("<r><playCounts>%1</playCounts></r>").arg(text));
        QVERIFY(course);
        QCOMPARE(course->playCounts(), value);
    }
    // With no such element at all the count is 0 as well.
    auto course = readOnline(QStringLiteral("<r/>"));
    QCOMPARE(course->playCounts(), 0);
}

// Input without any content is no error: a null, empty or blank text reads like a lone root
// element. Text that has a declaration but no root is different and stands in malformed_data().
void TestCourseReader::emptyDocument_data()
{
    QTest::addColumn<QString>("xml");
    QTest::newRow("empty") << "";
    QTest::newRow("null") << QString();
    QTest::newRow("white space") << " \n\t\r\n ";
    QTest::newRow("root only") << "<learnPlan/>";
}

void TestCourseReader::emptyDocument()
{
    QFETCH(QString, xml);
    auto course = readOnline(xml);
    QVERIFY(course);
    QVERIFY(course->periods());
    QCOMPARE(course->periods()->count(), 0);
    // The texts are set although the document names none of them, so users of the course get empty
    // text and never null from these fields.
    for (const QString& text :
         {course->id(), course->title(), course->type(), course->subject(), course->channel(),
          course->grade(), course->textBook(), course->releaseDate(), course->shareLevel(), course->teacher(),
          course->size(), course->introduction(), course->knowledge()}) {
        QCOMPARE(text, QStringLiteral(""));
        QVERIFY(!text.isNull());
    }
    QCOMPARE(course->playCounts(), 0);
    // The prefix stands alone because there is no image path to append.
    QCOMPARE(course->imgSource(), R);
}

// Faults of well-formedness at different places: at the start, in the middle, and after periods
// have already been read. Where the fault lies must not change the outcome.
void TestCourseReader::malformed_data()
{
    QTest::addColumn<QString>("xml");
    QTest::newRow("unclosed") << "<learnPlan><segment></learnPlan>";
    QTest::newRow("truncated") << "<learnPlan ID='1'><segment name='S'><activity><period/>";
    // XML allows a single root element, so the second one is the fault although each is correct by
    // itself.
    QTest::newRow("two roots") << "<a/><b/>";
    QTest::newRow("text only") << "no xml here";
    QTest::newRow("declaration only") << "<?xml version='1.0'?>";
    QTest::newRow("bad attribute") << "<a b=c/>";
    // XML itself knows just five named entities, and nbsp, familiar from HTML, is not one of them.
    QTest::newRow("undefined entity") << "<a>&nbsp;</a>";
    // The nested segments make the reader go over the same periods more than once, so the fault
    // behind them must still be noticed.
    QTest::newRow("fault after a nesting (read twice)")
        << "<a><segment><segment><activity><period/></activity></segment></segment><oops></a>";
    QTest::newRow("late fault after periods")
        << "<a><segment><activity><period/></activity></segment><oops></a>";
}

void TestCourseReader::malformed()
{
    QFETCH(QString, xml);
    OnlineCoursePolicy policy(R);
    CourseDocumentReader::Result result = CourseDocumentReader::read(xml, policy);
    QCOMPARE(result.outcome, CourseDocumentReader::Outcome::Malformed);
    // Periods read before the fault are not handed out: there is either a complete course or none.
    QVERIFY(!result.course);
    QVERIFY(!result.error.isEmpty());
}

void TestCourseReader::refusedDocumentIsStillChecked()
{
    // This policy is given version name 1.0.2, and the documents below carry 1.0.3, which makes it
    // refuse them.
    OnlineCoursePolicy policy(R, QStringLiteral("1.0.2"));
    CourseDocumentReader::Result refused = CourseDocumentReader::read(
        QStringLiteral("<a versionName='1.0.3' version='v9' versionDiscribe='d'><segment><activity><period/>"
                       "</activity></segment></a>"),
        policy);
    QCOMPARE(refused.outcome, CourseDocumentReader::Outcome::Refused);
    QVERIFY(!refused.course);
    // The root's attributes come back even with a refusal, so the caller can still say which
    // version was turned down.
    QCOMPARE(refused.root.version, QStringLiteral("v9"));
    QCOMPARE(refused.root.versionDiscribe, QStringLiteral("d"));

    // Malformed wins over Refused: the version is unwanted here too, but the text is checked to
    // its end and the unclosed element decides the outcome.
    CourseDocumentReader::Result broken =
        CourseDocumentReader::read(QStringLiteral("<a versionName='1.0.3'><b></a>"), policy);
    QCOMPARE(broken.outcome, CourseDocumentReader::Outcome::Malformed);
}

// Uses the overload for bytes, where the reader must find the encoding itself. Without a
// declaration or byte order mark XML means UTF-8; UTF-16 is recognised by its mark.
void TestCourseReader::bytesAreDecodedAsXmlSays()
{
    const QString text = QStringLiteral("<r><learnPlanName>语文</learnPlanName></r>");
    OnlineCoursePolicy policy(R);
    CourseDocumentReader::Result utf8 = CourseDocumentReader::read(text.toUtf8(), policy);
    QCOMPARE(utf8.outcome, CourseDocumentReader::Outcome::Read);
    QCOMPARE(utf8.course->title(), QStringLiteral("语文"));

    // The byte order mark has to be written explicitly, as it is the only hint at the encoding in
    // these bytes.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray utf16 = toUtf16(text);
    CourseDocumentReader::Result bom = CourseDocumentReader::read(utf16, policy);
    QCOMPARE(bom.outcome, CourseDocumentReader::Outcome::Read);
    QCOMPARE(bom.course->title(), QStringLiteral("语文"));
}

// Tells apart what the online reading leaves unset and what it sets to empty text. A view, for
// example, is not attached by reading, while a missing resourceID or name becomes an empty text.
void TestCourseReader::unsetAndEmptyTexts()
{
    auto course = readOnline(onePeriod("ID=\"q\" type=\"interaction\" questionType=\"radio\" "
                                       "resourceID=\"9\" questionTypeName=\"看图选择\""));
    QVERIFY(course);
    auto* q = qobject_cast<QuestionVO*>(period(course.get(), 0));
    QVERIFY(q);
    QVERIFY(q->picLink().isNull()); // no reader sets it
    QVERIFY(q->answerUrl().isNull());
    QCOMPARE(q->questionTypeName(), QStringLiteral("看图选择"));
    QVERIFY(!q->isDownload());
    QVERIFY(q->view() == nullptr);

    auto plain = readOnline(onePeriod("ID=\"q\" type=\"question\""));
    auto* page = qobject_cast<QuestionVO*>(period(plain.get(), 0));
    QCOMPARE(page->questionTypeName(), QStringLiteral(""));
    QVERIFY(!page->questionTypeName().isNull());
    QCOMPARE(page->resourceID(), QStringLiteral(""));
    QVERIFY(!page->resourceID().isNull());
    QCOMPARE(page->title(), QStringLiteral(""));
    QVERIFY(!page->title().isNull());
}

void TestCourseReader::otherPolicyHooks()
{
    // Kept outside the read call because its list of seen pictures is checked at the end.
    MarkingPolicy policy;
    CourseDocumentReader::Result result = CourseDocumentReader::read(
        QStringLiteral(
            "<r ID='z' imgSource='/c.png'><segment name='S'><activity name='A'>"
            "<period ID='q1' type='question' questionType='checkbox' questionTypeName='多选' "
            "links='/q' imgSource='/q.png'/>"
            "<period ID='i1' type='interaction' questionType='checkbox' resourceID='R' optionCount='5' "
            "links='/i.png'/>"
            "<period ID='w' type='webpage' links='http://x.test/'/>"
            "<period ID='n' type='none' links='/n'/>"
            "</activity></segment></r>")
            .toUtf8(),
        policy);
    QCOMPARE(result.outcome, CourseDocumentReader::Outcome::Read);
    const CourseVO* c = result.course.get();
    // Follows from fromLibrary() and holds for the course as well as for each period below.
    QVERIFY(c->isDownload());
    QCOMPARE(c->imgSource(), QStringLiteral("cover:/c.png"));
    QCOMPARE(c->periods()->count(), 4);
    for (PeriodVO* p : c->periods()->itemsAs<PeriodVO>())
        QVERIFY(p->isDownload());

    auto* q1 = c->periods()->atAs<CheckboxQVO>(0);
    QCOMPARE(q1->periodUrl(), QStringLiteral("page:/q|q1|Show.html"));
    QCOMPARE(q1->answerUrl(), QStringLiteral(""));        // the page is missing
    // The document says 多选, but a policy that reads from the library leaves the field at its
    // default. The online reading in unsetAndEmptyTexts() takes the attribute over.
    QCOMPARE(q1->questionTypeName(), QStringLiteral("")); // the library's plans keep the class's name
    QCOMPARE(q1->imgSource(), QStringLiteral("pic:/q.png"));

    auto* i1 = c->periods()->atAs<CheckboxQVO>(1);
    QCOMPARE(i1->resourceID(), QStringLiteral("R"));
    // The option count is read under this policy too: 5 from the document instead of the class's
    // 4.
    QCOMPARE(i1->selectNum(), 5);
    QCOMPARE(i1->periodUrl(), QStringLiteral("doc:/i.png"));
    QVERIFY(i1->imgSource().isNull()); // the policy left it unset

    // No "doc:" in front: the address of a web page is taken from links without asking the policy,
    // whereas the plain period after it goes through documentUrl().
    QCOMPARE(c->periods()->atAs<PeriodVO>(2)->periodUrl(), QStringLiteral("http://x.test/"));
    QCOMPARE(c->periods()->atAs<PeriodVO>(3)->periodUrl(), QStringLiteral("doc:/n"));
    // The picture hook sees the record with its class and content URL already in place.
    QCOMPARE(policy.seenPictures, (QStringList{"CheckboxQVO|page:/q|q1|Show.html", "CheckboxQVO|doc:/i.png",
                                               "WeblinkVO|http://x.test/", "PeriodVO|doc:/n"}));
}

QTEST_GUILESS_MAIN(TestCourseReader)
#include "tst_coursereader.moc"
