/*
 * Runs the service against a local recording server and checks which events reach the screen and
 * what they carry. A test sets the server's answer, puts a ScreenProbe on the view, calls the
 * service and lets ServiceFixture::settle() run before it looks at the probe; the probe has to be
 * in place before the call. init() builds a new fixture and installs the shared test device, and
 * cleanup() takes both away again. Answers that can't be read are expected to give neither an
 * event nor a toast, while upload answers pass through as they came.
 */
#include "ServiceFixture.h"

#include "TestDevice.h"
#include "base/ObservableList.h"
#include "dataOperation/DateStringDispose.h"
#include "dataOperation/EscapeCodec.h"
#include "dataOperation/VersionCompare.h"
#include "httpresult/CheckUpdateHttpResult.h"
#include "model/vo/ClassItemVO.h"

#include <QtTest>

using Answer = RecordingServer::Answer;

namespace {

// UTF-8 source text (raw strings stay out of macros, which the meta-object compiler misreads).
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// One expected list entry: id, title, imgSource, and the start date its release text comes from.
struct Item
{
    QString id, title, imgSource, startDate;
    // Compares member by member, which lets courseListAnswer recognise the rows that expect
    // kTwoItems.
    bool operator==(const Item&) const = default;
};
using Items = QList<Item>;

QString escaped(const QString& text)
{
    return EscapeCodec::escape(text);
}

// One start date lies in the past and one far ahead, so both forms of release text occur. Teacher
// stands for a member that the list has no use for, and the quotes in the second title are escaped
// for JSON.
const QString kTwoPlans = QStringLiteral(
    R"({"resource":"http://files.example.org/res/","learnplanlist":[)"
    R"({"LearnPlanId":"p-1","LearnPlanName":"分数的加法","imgSource":"img/1.jpg","startDate":"2013-05-06 10:20:30.0","Teacher":"王"},)"
    R"({"LearnPlanId":"p-2","LearnPlanName":"Fractions & \"more\"","imgSource":"img/2.png","startDate":"2099-01-02 03:04:05.0"}]})");

// The pictures are resource and imgSource joined, with nothing put between them: the trailing
// slash comes from resource. Change these entries together with kTwoPlans.
const Items kTwoItems = {
    {"p-1", "分数的加法", "http://files.example.org/res/img/1.jpg", "2013-05-06 10:20:30.0"},
    {"p-2", "Fractions & \"more\"", "http://files.example.org/res/img/2.png", "2099-01-02 03:04:05.0"},
};

} // namespace

// Lets Items travel through addColumn() and QFETCH, which store values as meta types. It has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Items)

class TestServiceAnswers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void courseListAnswer_data();
    void courseListAnswer();
    void undecodableCourseListGivesNoEvent_data();
    void undecodableCourseListGivesNoEvent();
    void listBelongsToTheScreen();

    void uploadAnswerIsPassedOnUnchanged_data();
    void uploadAnswerIsPassedOnUnchanged();

    void versionComparison_data();
    void versionComparison();
    void unusableVersionFileGivesNoEvent_data();
    void unusableVersionFileGivesNoEvent();
    void ownVersionWithoutDeviceIsTheBuildVersion();

private:
    // Gives both list paths the same body, so a test can call either operation or both and expect
    // the same list.
    void serveList(const QString& body)
    {
        f->server.setAnswer(TavoroService::AllCourseListPath, Answer::text(body));
        f->server.setAnswer(TavoroService::CourseListPath, Answer::text(body));
    }

    // Held by pointer so that a test can destroy the fixture early, as listBelongsToTheScreen
    // does.
    std::unique_ptr<ServiceFixture> f;
    // Lives as long as the test object and is lent to Platform by pointer. A version set by one
    // test stays until another sets it, so a test that depends on the version has to set it
    // itself.
    TestDevice device;
};

void TestServiceAnswers::init()
{
    f = std::make_unique<ServiceFixture>();
    Platform::setDevice(&device);
}

void TestServiceAnswers::cleanup()
{
    // Does nothing if the test has already destroyed the fixture.
    f.reset();
    // Platform holds a bare pointer, which must not outlast the device.
    Platform::setDevice(nullptr);
}

void TestServiceAnswers::courseListAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<Items>("items");

    QTest::newRow("escaped, wrapped in parentheses") << escaped(u'(' + kTwoPlans + u')') << kTwoItems;
    QTest::newRow("escaped, wrapped in quotes") << escaped(u'"' + kTwoPlans + u'"') << kTwoItems;
    // The outer characters are dropped without a look at what they are.
    QTest::newRow("plain text, any wrapping characters") << QString(u'x' + kTwoPlans + u'选') << kTwoItems;
    // Shows that the escapes are undone before the outer characters go: %u9009 is one character by
    // then. Dropped the other way round, only the percent sign would go, and u9009 would be left
    // in front of the JSON.
    QTest::newRow("wrapping characters escaped themselves")
        << QString(QStringLiteral("%u9009") + escaped(kTwoPlans) + QStringLiteral("%29")) << kTwoItems;
    // Only %uXXXX and %XX decode; %XX is one Latin-1 character, not a UTF-8 byte; other % stay.
    QTest::newRow("mixed escapes")
        << QStringLiteral("(%7B%22learnplanlist%22:[{%22LearnPlanId%22:%22a%25zz%22,%22LearnPlanName%22:"
                          "%22%u8BED%e9%C3%A9 100%%22,%22imgSource%22:%22p.jpg%22,%22startDate%22:"
                          "%222013-05-06 10:20:30.0%22}],%22resource%22:%22/r/%22%7D)")
        << Items{{"a%zz", QStringLiteral("语é\u00C3\u00A9 100%"), "/r/p.jpg", "2013-05-06 10:20:30.0"}};
    QTest::newRow("json escapes inside")
        << QString(u'(' +
                   text(R"({"learnplanlist":[{"LearnPlanId":"\u0070-3","LearnPlanName":"a\/b\\c\n",)"
                        R"("imgSource":"","startDate":""}],"resource":"R"})") +
                   u')')
        << Items{{"p-3", "a/b\\c\n", "R", ""}};
    // A number is read as its text, here 7, and null as empty. Without an imgSource the picture is
    // the resource alone.
    QTest::newRow("missing members read as empty")
        << text(R"(({"resource":"http://h/","learnplanlist":[{},{"LearnPlanId":7,"LearnPlanName":null}]}))")
        << Items{{"", "", "http://h/", ""}, {"7", "", "http://h/", ""}};
    QTest::newRow("no resource") << text(R"(({"learnplanlist":[{"LearnPlanId":"x","imgSource":"i.jpg"}]}))")
                                 << Items{{"x", "", "i.jpg", ""}};
    // A list without entries is still a result: this row and the two after it expect an event with
    // a count of 0, unlike the answers that can't be decoded.
    QTest::newRow("empty learnplanlist") << text(R"(({"learnplanlist":[],"resource":"r"}))") << Items{};
    QTest::newRow("no learnplanlist") << text(R"(({"resource":"r","total":0}))") << Items{};
    QTest::newRow("empty object") << QStringLiteral("({})") << Items{};
}

void TestServiceAnswers::courseListAnswer()
{
    QFETCH(QString, answer);
    QFETCH(Items, items);
    serveList(answer);
    ScreenProbe probe(f->view.get(),
                      {ServiceResultEvent::AllCourseListStatus, ServiceResultEvent::CourseListStatus});

    f->service->getAllCourseList(QStringLiteral("u1"), 1);
    // Waiting between the two calls fixes the order of the events, which the comparison of types
    // below relies on.
    QVERIFY(ServiceFixture::settle());
    f->service->getCourseList(QStringLiteral("u1"), "C1", "G1", "S1", "T1", 1);
    QVERIFY(ServiceFixture::settle());

    QCOMPARE(probe.types(),
             QStringList({ServiceResultEvent::AllCourseListStatus, ServiceResultEvent::CourseListStatus}));
    for (const ScreenProbe::Received& event : probe.received()) {
        // The event carries the list as a QObject pointer. The cast gives null for another class,
        // and the check after it then ends the test before the list is used.
        auto* list = qobject_cast<ObservableList*>(event.data.value<QObject*>());
        QVERIFY(list);
        QCOMPARE(list->elementType(), &ClassItemVO::staticMetaObject);
        QCOMPARE(list->count(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            const auto* item = list->atAs<ClassItemVO>(i);
            QVERIFY(item);
            QCOMPARE(item->id(), items[i].id);
            QCOMPARE(item->title(), items[i].title);
            QCOMPARE(item->imgSource(), items[i].imgSource);
            // The expected text comes from the function under the decoder, so this checks that the
            // right date is handed on. The fixed texts at the end of the test pin the format
            // itself.
            QCOMPARE(item->releaseDate(), DateStringDispose::dateStringDisposed(items[i].startDate));
            // QCOMPARE treats a null and an empty QString as equal, so that the texts aren't null
            // has to be asked separately.
            QVERIFY(!item->id().isNull() && !item->title().isNull() && !item->releaseDate().isNull());
            // No member of the answer fills size, so it stays null where the others are at least
            // empty.
            QVERIFY(item->size().isNull());
        }
    }
    // The first start date, 2013-05-06, has to read 13/5/6: a two-digit year, with no leading
    // zeros in month and day. The second lies in 2099 and gets the form for plans that have yet to
    // start.
    if (items == kTwoItems) {
        const auto* list = qobject_cast<ObservableList*>(probe.received().first().data.value<QObject*>());
        QCOMPARE(list->atAs<ClassItemVO>(0)->releaseDate(), QStringLiteral("13/5/6"));
        QVERIFY(list->atAs<ClassItemVO>(1)->releaseDate().endsWith(QStringLiteral("开始")));
    }
}

void TestServiceAnswers::undecodableCourseListGivesNoEvent_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("empty") << QString();
    QTest::newRow("one character") << QStringLiteral("x");
    // Dropping the two characters leaves an empty text, which is no JSON.
    QTest::newRow("two characters") << QStringLiteral("()");
    QTest::newRow("not wrapped: the braces are dropped") << kTwoPlans;
    QTest::newRow("not json") << QStringLiteral("(<html>500</html>)");
    QTest::newRow("an array") << text(R"(([{"learnplanlist":[]}]))");
    QTest::newRow("a text") << text(R"(("learnplanlist"))");
    // Ten characters fewer cut the text inside the last entry, so neither the list nor the object
    // is closed.
    QTest::newRow("cut short") << escaped(u'(' + kTwoPlans.left(kTwoPlans.size() - 10) + u')');
    QTest::newRow("trailing garbage") << text(R"(({"learnplanlist":[]} x))");
    QTest::newRow("trailing comma") << text(R"(({"learnplanlist":[{"LearnPlanId":"a"},]}))");
    // The %7 lacks its second hex digit and stays as it is. Once the last character is dropped,
    // the object has no closing brace.
    QTest::newRow("escape left undecoded") << QStringLiteral("(%7B%22learnplanlist%22:[]%7)");
}

void TestServiceAnswers::undecodableCourseListGivesNoEvent()
{
    QFETCH(QString, answer);
    serveList(answer);
    ScreenProbe probe(f->view.get(),
                      {ServiceResultEvent::AllCourseListStatus, ServiceResultEvent::CourseListStatus});

    f->service->getAllCourseList(QStringLiteral("u1"), 1);
    f->service->getCourseList(QStringLiteral("u1"), "C1", "G1", "S1", "T1", 2);
    QVERIFY(ServiceFixture::settle());

    // Proves that both answers were asked for. Without this, the lack of events could also mean
    // that nothing was sent.
    QCOMPARE(f->server.requestCount(), 2);
    QCOMPARE(probe.count(), 0);
    QVERIFY(ScreenProbe::toasts(f->view.get()).isEmpty());
}

void TestServiceAnswers::listBelongsToTheScreen()
{
    serveList(escaped(u'(' + kTwoPlans + u')'));
    ScreenProbe probe(f->view.get(), {ServiceResultEvent::CourseListStatus});
    f->service->getCourseList(QStringLiteral("u1"), "C1", "G1", "S1", "T1", 1);
    QVERIFY(ServiceFixture::settle());
    QCOMPARE(probe.count(), 1);
    // A QPointer watches the list without owning it and turns null when the list is deleted.
    QPointer<QObject> list = probe.last(ServiceResultEvent::CourseListStatus).data.value<QObject*>();
    QCOMPARE(list->parent(), f->view.get());
    // Destroying the fixture destroys its view, and the list has to go with it as the view's
    // child.
    f.reset();
    QVERIFY(list.isNull());
}

void TestServiceAnswers::uploadAnswerIsPassedOnUnchanged_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("answer");
    const QStringList operations = {"uploadAnswer", "uploadMark", "uploadNote", "uploadAsk"};
    // These texts would show a trimmed blank, a changed line end or an undone escape. Unlike a
    // list answer, %u9009%20 has to arrive as it stands, and an empty answer is a result too.
    const QStringList answers = {QStringLiteral("0"), QStringLiteral(" 1\r\n"), QStringLiteral("%u9009%20"),
                                 QStringLiteral("<html>错误</html>"), QString()};
    for (const QString& op : operations) {
        // Makes 20 rows, 4 operations with 5 answers. The name holds the index, since an answer
        // may be empty or hold a line end.
        for (int i = 0; i < answers.size(); ++i)
            QTest::addRow("%s %d", qPrintable(op), i) << op << answers[i];
    }
}

void TestServiceAnswers::uploadAnswerIsPassedOnUnchanged()
{
    QFETCH(QString, operation);
    QFETCH(QString, answer);
    // One answer for whichever operation the row names, so the test needs no table of paths.
    f->server.setDefaultAnswer(Answer::text(answer));
    const QHash<QString, QString> events = {{"uploadAnswer", ServiceResultEvent::AnswerUploadStatus},
                                            {"uploadMark", ServiceResultEvent::MarkUploadStatus},
                                            {"uploadNote", ServiceResultEvent::NoteUploadStatus},
                                            {"uploadAsk", ServiceResultEvent::AskUpdateStatus}};
    // Listens for the four upload events at once, so an event of the wrong kind shows up in
    // types() as well.
    ScreenProbe probe(f->view.get(), events.values());
    UploadAnswerContent record;
    record.setUserName(QStringLiteral("u1"));

    // The last branch takes any other name, so a new operation in the table needs a branch of its
    // own here.
    if (operation == "uploadAnswer")
        f->service->uploadAnswer(record);
    else if (operation == "uploadMark")
        f->service->uploadMark(record);
    else if (operation == "uploadNote")
        f->service->uploadNote(record);
    else
        f->service->uploadAsk(record);
    QVERIFY(ServiceFixture::settle());

    QCOMPARE(probe.types(), QStringList{events.value(operation)});
    const QVariant data = probe.received().first().data;
    // An invalid QVariant would also give an empty text, so for the empty answer the type has to
    // be checked as well.
    QCOMPARE(data.typeId(), QMetaType::QString);
    QCOMPARE(data.toString(), answer);
}

void TestServiceAnswers::versionComparison_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("own");
    // Status 0 means that the published version is newer, 1 that it is equal or older.
    QTest::addColumn<int>("status");

    QTest::newRow("1.0.10 vs 1.0.9: numbers, not text") << "1.0.10"
                                                        << "1.0.9" << 0;
    // The first component settles it: the two nines that follow in the own version no longer
    // count.
    QTest::newRow("2.0.0 vs 1.9.9") << "2.0.0"
                                    << "1.9.9" << 0;
    QTest::newRow("1.2 vs 1.1.5: second decides") << "1.2"
                                                  << "1.1.5" << 0;
    QTest::newRow("1.1 vs 1.1.5: missing third is 0") << "1.1"
                                                      << "1.1.5" << 1;
    QTest::newRow("equal") << "1.0.0"
                           << "1.0.0" << 1;
    QTest::newRow("0.9.9 vs 1.0.0") << "0.9.9"
                                    << "1.0.0" << 1;
    QTest::newRow("1.0.9 vs 1.0.10") << "1.0.9"
                                     << "1.0.10" << 1;
    QTest::newRow("third decides") << "1.0.1"
                                   << "1.0.0" << 0;
    QTest::newRow("fourth ignored") << "1.0.0.9"
                                    << "1.0.0" << 1;
    QTest::newRow("garbage component is 0") << "1.x.3"
                                            << "1.0.2" << 0;
    // beta reads as 0, so the middle components are equal and 6 against 5 decides.
    QTest::newRow("garbage own component is 0") << "1.0.6"
                                                << "1.beta.5" << 0;
    // Reads as 1.0.0, which is equal. If +1 were taken as a number, the published version would be
    // 1.1 and count as newer.
    QTest::newRow("signs are garbage") << "1.+1.-2"
                                       << "1.0.0" << 1;
    // The gap between the dots keeps its place as a 0, so this is 1.0.1 and not 1.1.
    QTest::newRow("empty components") << "1..1"
                                      << "1.0.0" << 0;
    QTest::newRow("empty published") << ""
                                     << "0.0.1" << 1;
    QTest::newRow("nothing but garbage") << "new"
                                         << "0.0.0" << 1;
    // Reads as 1.2.10: the zeros in front are dropped and the one at the end counts.
    QTest::newRow("leading zeros") << "01.002.0010"
                                   << "1.2.9" << 0;
    // The number doesn't fit into 64 bits and must not pass for a large one: a value capped at the
    // maximum would give status 0 here.
    QTest::newRow("huge component") << "99999999999999999999.0.0"
                                    << "1.0.0" << 1;
}

void TestServiceAnswers::versionComparison()
{
    QFETCH(QString, published);
    QFETCH(QString, own);
    QFETCH(int, status);
    // Has to be set before checkUpdate(), which compares the published version with this one.
    device.version = own;
    const QString content = QStringLiteral("修复了若干问题");
    const QString url = QStringLiteral("http://example.org/download/tvr/APP_Mobile.html");
    // Plain JSON, neither escaped nor wrapped as the list answers are. Building it from an object
    // leaves the quoting of the garbage rows to Qt.
    f->server.setAnswer(
        TavoroService::CheckUpdatePath,
        Answer::text(
            QJsonDocument(QJsonObject{{"verNum", published}, {"updateContent", content}, {"updateUrl", url}})
                .toJson()));
    ScreenProbe probe(f->view.get(), {ServiceResultEvent::CheckUpdate});

    f->service->checkUpdate();
    QVERIFY(ServiceFixture::settle());

    QCOMPARE(probe.count(), 1);
    // The event carries three values in a fixed order: the status as an int, the content and the
    // address.
    const QVariantList data = probe.last(ServiceResultEvent::CheckUpdate).data.toList();
    QCOMPARE(data.size(), 3);
    QCOMPARE(data[0].typeId(), QMetaType::Int);
    QCOMPARE(data[0].toInt(), status);
    QCOMPARE(data[1], QVariant(content));
    QCOMPARE(data[2], QVariant(url));
    QVERIFY(probe.last(ServiceResultEvent::CheckUpdate).eventStatus.isEmpty());
}

void TestServiceAnswers::unusableVersionFileGivesNoEvent_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("not json") << QByteArray("<html>404</html>");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray(R"({"verNum":"9.0.0","updateContent":")");
    QTest::newRow("an array") << QByteArray(R"([{"verNum":"9.0.0"}])");
    QTest::newRow("a text") << QByteArray(R"("9.0.0")");
    // verNum is the member that can't be left out. The last test shows that a file without
    // updateContent still gives an event.
    QTest::newRow("no verNum") << QByteArray(R"({"updateContent":"x","updateUrl":"y"})");
    // The list decoder would undo these escapes; the version file is read as it stands, so this is
    // no JSON.
    QTest::newRow("escaped, as the lists are") << QByteArray("(%7B%22verNum%22%3A%229.0.0%22%7D)");
}

void TestServiceAnswers::unusableVersionFileGivesNoEvent()
{
    QFETCH(QByteArray, file);
    f->server.setAnswer(TavoroService::CheckUpdatePath, Answer::bytes(file, "application/json"));
    ScreenProbe probe(f->view.get(), {ServiceResultEvent::CheckUpdate});

    f->service->checkUpdate();
    QVERIFY(ServiceFixture::settle());

    QCOMPARE(f->server.requestCount(), 1);
    QCOMPARE(probe.count(), 0);
    QVERIFY(ScreenProbe::toasts(f->view.get()).isEmpty());
}

void TestServiceAnswers::ownVersionWithoutDeviceIsTheBuildVersion()
{
    // Takes away the device that init() installed, so that the version has to come from the build.
    Platform::setDevice(nullptr);
    QCOMPARE(CheckUpdateHttpResult::applicationVersion(), QStringLiteral(TAVORO_VERSION));
    // One more than the own major number is newer whatever the rest of the build version is: a
    // build 1.4.2 gets 2.0.0 to compare with. Status 0 is therefore expected without a version
    // written down here.
    const QString newer =
        QString::number(VersionCompare::components(QStringLiteral(TAVORO_VERSION)).major + 1);
    f->server.setAnswer(TavoroService::CheckUpdatePath,
                        Answer::text(text(R"({"verNum":"%1.0.0","updateUrl":7})").arg(newer)));
    ScreenProbe probe(f->view.get(), {ServiceResultEvent::CheckUpdate});
    f->service->checkUpdate();
    QVERIFY(ServiceFixture::settle());
    // A member that is missing reads as empty text; a number as its text.
    QCOMPARE(probe.last(ServiceResultEvent::CheckUpdate).data.toList(),
             QVariantList({0, QString(""), QString("7")}));
}

QTEST_GUILESS_MAIN(TestServiceAnswers)
#include "tst_serviceanswers.moc"
