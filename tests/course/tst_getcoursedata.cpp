/*
 * Feeds canned HTTP answers to GetCourseDataHttpResult and checks what the asking View gets: a
 * course event, a new-version event, a toast or nothing. The helpers build an answer from the
 * inside out, from plan XML to JSON object to escaped and wrapped text, and run() passes it to the
 * handler and gathers the outcome. A course travels as a QObject pointer in the event data and
 * lives as long as something holds it, so a test has to keep the screen alive while it looks at
 * the course.
 */
#include "base/View.h"
#include "dataOperation/EscapeCodec.h"
#include "dataOperation/ToastLabelComponent.h"
#include "httpresult/GetCourseDataHttpResult.h"
#include "model/vo/CourseVO.h"
#include "model/vo/VideoVO.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// The detail answer as the server sends it: the JSON text escaped and wrapped in one character at
// each end.
QString wrapped(const QByteArray& json, QChar left = u'"', QChar right = u'"')
{
    return left + EscapeCodec::escape(QString::fromUtf8(json)) + right;
}

// A null QString leaves its key out of the JSON, while an empty one writes the key with an empty
// text. detailAnswer("") and detailAnswer(QString()) are therefore two different answers.
QString detailAnswer(const QString& planxml, const QString& resource = QStringLiteral("http://h.test/r"),
                     const QString& planurl = QStringLiteral("http://h.test/p.zip"))
{
    QJsonObject o;
    if (!resource.isNull())
        o.insert("resource", resource);
    if (!planurl.isNull())
        o.insert("planurl", planurl);
    if (!planxml.isNull())
        o.insert("planxml", planxml);
    return wrapped(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

HttpAnswer textAnswer(const QString& text)
{
    HttpAnswer a;
    // The status is 200 for each answer, even the HTML error page, so the tests depend on the body
    // alone.
    a.httpStatus = 200;
    a.body = text.toUtf8();
    return a;
}

const QString kPlan = QStringLiteral("<learnPlan ID=\"LP1\" imgSource=\"/c.jpg\" %1>"
                                     "<learnPlanName>分数</learnPlanName>"
                                     "<segment name=\"S\"><activity name=\"A\"><period ID=\"v\" "
                                     "type=\"video\" links=\"/v.mp4\"/></activity></segment>"
                                     "</learnPlan>");

// What one screen received: every event, in order, as its own listeners see it.
struct Outcome
{
    QStringList events;
    // This and eventStatus keep the values of the last event only; events shows whether there was
    // more than one.
    QVariant data;
    QVariantList eventStatus;
    QStringList toasts;
};

Outcome run(View& screen, const QString& answerText, GetCourseDataHttpResult* configured = nullptr)
{
    Outcome out;
    QObject listener;
    for (const QString& name : {ServiceResultEvent::CourseDataStatus, ServiceResultEvent::NewVersion}) {
        screen.addEventListener(name, &listener, "probe", [&out](ServiceResultEvent& e) {
            out.events << e.type();
            out.data = e.data;
            out.eventStatus = e.eventStatus;
        });
    }
    // Counts each dispatch whatever its name. An event without a listener above gives 1 signal
    // against 0 recorded names, and the marker added below then breaks the test's check of events.
    QSignalSpy anyEvent(&screen, &EventDispatcher::eventDispatched);
    GetCourseDataHttpResult own(&screen);
    (configured ? configured : &own)->httpResult(textAnswer(answerText));
    // Nothing else reaches the screen either, under any other name.
    if (anyEvent.size() != out.events.size())
        out.events << QStringLiteral("<unexpected event>");
    for (QObject* element : screen.popups()->elements()) {
        if (auto* toast = qobject_cast<ToastLabelComponent*>(element))
            out.toasts << toast->toastStr();
    }
    return out;
}

// Deletions queued with deleteLater() wait for an event loop, and the tests run none. The null
// receiver carries them out for all objects at once.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestGetCourseData : public QObject
{
    Q_OBJECT
private slots:
    void versionGate_data();
    void versionGate();
    void courseData();
    void unwrapping_data();
    void unwrapping();
    void notUsable_data();
    void notUsable();
    void malformedPlanShowsToastOnly();
    void malformedNewerPlanShowsToastOnly();
    void emptyPlan_data();
    void emptyPlan();
    void missingResourceCountsAsEmpty();
    void courseLivesWithItsHolders();
    void screenGoneBeforeAnswer();
};

void TestGetCourseData::versionGate_data()
{
    // The column holds the whole attribute, not just the number, so that the first row can leave
    // it out.
    QTest::addColumn<QString>("versionAttribute");
    QTest::addColumn<bool>("newer");
    QTest::newRow("absent") << "" << false;
    QTest::newRow("empty") << "versionName=\"\"" << false;
    // The limit is 1.0.2 itself, and an equal version still opens.
    QTest::newRow("1.0.2 equal") << "versionName=\"1.0.2\"" << false;
    QTest::newRow("1.0.3") << "versionName=\"1.0.3\"" << true;
    QTest::newRow("1.1.0") << "versionName=\"1.1.0\"" << true;
    QTest::newRow("2.0.0") << "versionName=\"2.0.0\"" << true;
    // Parts compare as numbers: 10 is above 2, though as text "1.0.10" would sort before "1.0.2".
    QTest::newRow("1.0.10 numeric, not text") << "versionName=\"1.0.10\"" << true;
    QTest::newRow("0.9.9") << "versionName=\"0.9.9\"" << false;
    QTest::newRow("1.0.1") << "versionName=\"1.0.1\"" << false;
    QTest::newRow("1.0 missing patch") << "versionName=\"1.0\"" << false;
    // A missing part counts as 0, so 1.1 is read as 1.1.0 and is newer, while 1.0 above is read as
    // 1.0.0 and is not.
    QTest::newRow("1.1 missing patch") << "versionName=\"1.1\"" << true;
    QTest::newRow("2 alone") << "versionName=\"2\"" << true;
    // The first differing part decides: 0 is below 1, however large the rest is.
    QTest::newRow("0.99.99") << "versionName=\"0.99.99\"" << false;
    QTest::newRow("1.0.2.9 fourth ignored") << "versionName=\"1.0.2.9\"" << false;
    // Read as 1.0.3, which is above 1.0.2; the next row becomes 1.0.0 and stays below.
    QTest::newRow("1.x.3 non-numeric is 0") << "versionName=\"1.x.3\"" << true;
    QTest::newRow("1.0.x non-numeric is 0") << "versionName=\"1.0.x\"" << false;
    QTest::newRow("a.b.c") << "versionName=\"a.b.c\"" << false;
    QTest::newRow("1..3 empty part is 0") << "versionName=\"1..3\"" << true;
}

void TestGetCourseData::versionGate()
{
    QFETCH(QString, versionAttribute);
    QFETCH(bool, newer);
    View screen("courseList");
    // The version and versionDiscribe attributes are present in every row, so only versionName can
    // make the difference.
    const QString xml =
        kPlan.arg(versionAttribute + " version=\"2.5-beta\" versionDiscribe=\"可以播放动画\"");
    const Outcome out = run(screen, detailAnswer(xml));
    QVERIFY(out.toasts.isEmpty());
    if (!newer) {
        QCOMPARE(out.events, QStringList{ServiceResultEvent::CourseDataStatus});
        QVERIFY(out.eventStatus.isEmpty());
        auto* course = qobject_cast<CourseVO*>(out.data.value<QObject*>());
        QVERIFY(course);
        QCOMPARE(course->id(), QStringLiteral("LP1"));
        return;
    }
    // A newer plan is announced instead of being delivered: there is no course event and no data.
    QCOMPARE(out.events, QStringList{ServiceResultEvent::NewVersion});
    QVERIFY(!out.data.isValid());
    QCOMPARE(out.eventStatus.size(), 3);
    // The type is checked first because toInt() also returns 0 for a text that is no number.
    QCOMPARE(out.eventStatus.at(0).typeId(), QMetaType::Int);
    QCOMPARE(out.eventStatus.at(0).toInt(), 0);
    // The text shown comes from version, not from the versionName that was compared.
    QCOMPARE(out.eventStatus.at(1).toString(), QStringLiteral("2.5-beta"));
    QCOMPARE(
        out.eventStatus.at(2).toString(),
        QStringLiteral("您当前的学案版本比我能识别的版本高，请您升级系统。\n新版本增加的功能：可以播放动画"));
}

void TestGetCourseData::courseData()
{
    View screen("courseList");
    const Outcome out =
        run(screen, detailAnswer(kPlan.arg(""), "http://h.test/r", "http://h.test/pkg/LP1.zip"));
    QCOMPARE(out.events, QStringList{ServiceResultEvent::CourseDataStatus});
    auto* course = qobject_cast<CourseVO*>(out.data.value<QObject*>());
    QVERIFY(course);
    QCOMPARE(course->title(), QStringLiteral("分数"));
    QCOMPARE(course->imgSource(), QStringLiteral("http://h.test/r/c.jpg"));
    // The planurl is taken over as it is, without the resource in front.
    QCOMPARE(course->downloadUrl(), QStringLiteral("http://h.test/pkg/LP1.zip"));
    QCOMPARE(course->periods()->count(), 1);
    auto* video = course->periods()->atAs<VideoVO>(0);
    QVERIFY(video);
    QCOMPARE(video->periodUrl(), QStringLiteral("http://h.test/r/v.mp4"));
    QVERIFY(!course->isDownload());
    QVERIFY(!course->isDownloading());
    QVERIFY(course->view() == nullptr);
    QVERIFY(course->playingPeriod() == nullptr);

    // Each answer yields a new course with new records.
    const Outcome again = run(screen, detailAnswer(kPlan.arg("")));
    auto* second = qobject_cast<CourseVO*>(again.data.value<QObject*>());
    QVERIFY(second && second != course);
    // The screen still holds the first course, so its address cannot have been reused and
    // comparing pointers is meaningful.
    QVERIFY(second->periods()->at(0) != video);
}

void TestGetCourseData::unwrapping_data()
{
    QTest::addColumn<QString>("answer");
    const QByteArray json =
        QJsonDocument(
            QJsonObject{{"resource", "http://h.test/r+x"}, {"planurl", "u"}, {"planxml", kPlan.arg("")}})
            .toJson(QJsonDocument::Compact);
    QTest::newRow("quotes") << wrapped(json);
    // The ends are dropped by position, not by value. The right one is a single QChar but three
    // bytes in UTF-8, so cutting bytes would leave a remainder.
    QTest::newRow("any characters at the ends") << wrapped(json, u'x', u'选');
    QTest::newRow("escaped wrapper") << EscapeCodec::escape("(" + QString::fromUtf8(json) + ")");
    QTest::newRow("not escaped at all") << "[" + QString::fromUtf8(json) + "]";
}

void TestGetCourseData::unwrapping()
{
    QFETCH(QString, answer);
    View screen("s");
    const Outcome out = run(screen, answer);
    QCOMPARE(out.events, QStringList{ServiceResultEvent::CourseDataStatus});
    auto* course = qobject_cast<CourseVO*>(out.data.value<QObject*>());
    // "+" survives the unescaping.
    QCOMPARE(course->imgSource(), QStringLiteral("http://h.test/r+x/c.jpg"));
    QCOMPARE(course->title(), QStringLiteral("分数"));
}

// For an answer that yields no JSON object the screen hears nothing at all, unlike a broken plan
// inside a good object, which raises a toast.
void TestGetCourseData::notUsable_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("empty") << "";
    QTest::newRow("one character") << "{";
    // Only the wrapper is there, so no JSON is left once it is removed.
    QTest::newRow("two characters") << "\"\"";
    QTest::newRow("html error page") << "<html><body>500</body></html>";
    // Unwrapping takes the outer braces away, and the rest no longer parses.
    QTest::newRow("JSON without wrapper") << QString::fromUtf8(
        QJsonDocument(QJsonObject{{"planxml", kPlan.arg("")}}).toJson(QJsonDocument::Compact));
    QTest::newRow("truncated JSON") << wrapped("{\"planxml\":\"<a/>\"");
    // Valid JSON, but the top level has to be an object.
    QTest::newRow("JSON array") << wrapped("[1,2]");
    QTest::newRow("JSON text") << wrapped("\"<a/>\"");
}

void TestGetCourseData::notUsable()
{
    QFETCH(QString, answer);
    View screen("s");
    const Outcome out = run(screen, answer);
    QVERIFY2(out.events.isEmpty(), qPrintable(out.events.join(',')));
    QVERIFY(out.toasts.isEmpty());
    // Counts popups of any kind, while toasts lists only ToastLabelComponent.
    QCOMPARE(screen.popups()->count(), 0);
}

void TestGetCourseData::malformedPlanShowsToastOnly()
{
    View screen("courseList");
    const Outcome out = run(screen, detailAnswer("<learnPlan><segment></learnPlan>"));
    QVERIFY(out.events.isEmpty());
    // The wording is spelled out here and the next test compares with MalformedToast, so together
    // they tie the constant to this text.
    QCOMPARE(out.toasts, QStringList{QStringLiteral("本次课程文件有错误，请联系授课老师。")});
    QCOMPARE(screen.popups()->count(), 1);
}

// Version 9.0.0 would be newer, but broken XML wins: the toast appears and no new-version event is
// sent.
void TestGetCourseData::malformedNewerPlanShowsToastOnly()
{
    View screen("courseList");
    const Outcome out = run(screen, detailAnswer("<learnPlan versionName=\"9.0.0\"><a></learnPlan>"));
    QVERIFY(out.events.isEmpty());
    QCOMPARE(out.toasts, QStringList{GetCourseDataHttpResult::MalformedToast});
}

// A usable object without plan text is no error; it still delivers a course, with empty fields.
void TestGetCourseData::emptyPlan_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("empty planxml") << detailAnswer("");
    QTest::newRow("missing planxml") << detailAnswer(QString());
    // A number in planxml is treated like a missing key.
    QTest::newRow("planxml not a text") << wrapped("{\"resource\":\"http://h.test/r\",\"planxml\":17}");
    QTest::newRow("empty object") << wrapped("{}");
}

void TestGetCourseData::emptyPlan()
{
    QFETCH(QString, answer);
    View screen("s");
    const Outcome out = run(screen, answer);
    QCOMPARE(out.events, QStringList{ServiceResultEvent::CourseDataStatus});
    QVERIFY(out.toasts.isEmpty());
    auto* course = qobject_cast<CourseVO*>(out.data.value<QObject*>());
    QVERIFY(course);
    QCOMPARE(course->id(), QStringLiteral(""));
    QCOMPARE(course->title(), QStringLiteral(""));
    // The list exists even without periods.
    QVERIFY(course->periods());
    QCOMPARE(course->periods()->count(), 0);
}

void TestGetCourseData::missingResourceCountsAsEmpty()
{
    View screen("s");
    const Outcome out = run(screen, detailAnswer(kPlan.arg(""), QString(), QString()));
    auto* course = qobject_cast<CourseVO*>(out.data.value<QObject*>());
    QVERIFY(course);
    // With no resource, nothing is put in front and the link stays as written in the plan.
    QCOMPARE(course->imgSource(), QStringLiteral("/c.jpg"));
    QCOMPARE(course->periods()->atAs<PeriodVO>(0)->periodUrl(), QStringLiteral("/v.mp4"));
    QCOMPARE(course->downloadUrl(), QStringLiteral(""));
}

void TestGetCourseData::courseLivesWithItsHolders()
{
    // A QPointer turns null when its object is destroyed, which makes the end of each course
    // visible.
    QPointer<CourseVO> unheld;
    QPointer<CourseVO> kept;
    QPointer<PeriodVO> keptPeriod;
    auto detail = std::make_unique<View>("prepareClass");
    {
        auto list = std::make_unique<View>("courseList");
        unheld = qobject_cast<CourseVO*>(run(*list, detailAnswer(kPlan.arg(""))).data.value<QObject*>());
        kept = qobject_cast<CourseVO*>(run(*list, detailAnswer(kPlan.arg(""))).data.value<QObject*>());
        QVERIFY(unheld && kept);
        // This has to happen before the list screen goes, or the course would end with it.
        kept->hold(detail.get()); // the detail screen takes this one
        keptPeriod = kept->periods()->atAs<PeriodVO>(0);
        flushDeletes();
        QVERIFY(unheld && kept); // the requesting screen still holds both
    }
    flushDeletes();
    QVERIFY(!unheld); // nobody took it: it went with the screen that asked
    QVERIFY(kept);
    QVERIFY(keptPeriod);
    // The destroyed list screen has given up its hold by itself, leaving only the detail screen's.
    QCOMPARE(kept->holderCount(), 1);

    // Holding twice counts once; releasing the last hold ends the course and its periods.
    kept->hold(detail.get());
    kept->release(detail.get());
    flushDeletes();
    QVERIFY(!kept);
    QVERIFY(!keptPeriod);
}

// The handler is created while the screen exists and answers after it is gone. The good plan takes
// the event path and the broken one the toast path; the test passes if neither touches the dead
// screen.
void TestGetCourseData::screenGoneBeforeAnswer()
{
    auto screen = std::make_unique<View>("s");
    GetCourseDataHttpResult handler(screen.get());
    screen.reset();
    handler.httpResult(textAnswer(detailAnswer(kPlan.arg(""))));
    handler.httpResult(textAnswer(detailAnswer("<broken")));
    // Nothing to tell and nothing left behind (a leak would show under the sanitizers).
}

// Runs on QCoreApplication without a display, so nothing these tests create may be a widget. The
// moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestGetCourseData)
#include "tst_getcoursedata.moc"
