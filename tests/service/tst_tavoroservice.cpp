/*
 * Checks the service from the request side: what the recording server receives for an operation,
 * when a request is left out because the data is already on disk or being extracted, and how
 * tickets tie a result to its request. The server and the folders come from a ServiceFixture that
 * init() builds anew for each test. Where an answer has to come before the call returns, the probe
 * is read straight after the call, with no event loop in between; elsewhere settle() or
 * waitUntil() lets the network and the extraction go on first. The last test reads lists from
 * local files and expects no request at all.
 */
#include "../library/ZipFixture.h"
#include "ServiceFixture.h"

#include "Dao/DownloadDataObtain.h"
#include "Dao/NativeData.h"
#include "dataOperation/EscapeCodec.h"
#include "httpresult/GetBaseDataHttpResult.h"
#include "httpresult/GetDownloadDataHttpResult.h"
#include "model/vo/ChannelVO.h"
#include "model/vo/GradeVO.h"
#include "model/vo/SubjectVO.h"
#include "model/vo/TextBookVO.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrlQuery>
#include <QtTest>

using Answer = RecordingServer::Answer;
using Operation = std::function<void(TavoroService&)>;
// Lets a table column hold a call on the service, so that one test body can run each operation.
Q_DECLARE_METATYPE(Operation)

namespace {

// UTF-8 source text (raw strings stay out of macros, which the meta-object compiler misreads).
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Serves as the folder name, the name of the document in it and the ID inside that document. The
// three have to agree for the library to list the plan.
const QString kPlanId = QStringLiteral("3d34d99e-7265-4380-baa8-6afbf66dabac");

// Sets four of the eight members and leaves the other four unset. The content looks like escaped
// text, so that any encoding or decoding on the way would show.
UploadAnswerContent noteRecord()
{
    UploadAnswerContent c;
    c.setUserName(QStringLiteral("sampleuser01"));
    c.setLearnPlanId(QStringLiteral("0427d593-c8c0-4290-9959-9f8322d3c63e"));
    c.setResourceID(QStringLiteral("r-17"));
    c.setContent(QStringLiteral("%u9009A%20B"));
    return c;
}

// Adds the other four members, so none is unset. subInteractionID is set to an empty text, which
// is not the same as leaving it out.
UploadAnswerContent fullRecord()
{
    UploadAnswerContent c = noteRecord();
    c.setAnswerContent(QStringLiteral("A,C"));
    c.setMark(QStringLiteral("1"));
    c.setFlag(QStringLiteral("2"));
    c.setSubInteractionID(QStringLiteral(""));
    return c;
}

// What the recorded `answer` field must hold: a JSON text equal to `expected` as a value
// (object members in any order).
QJsonDocument answerOf(const RecordingServer::Request& r)
{
    // Gives a null document if the request had no answer field, so that a caller can test for it
    // instead of reading an empty optional.
    return r.answer ? ServiceFixture::json(*r.answer) : QJsonDocument();
}

// The smallest document that the library lists under kPlanId.
QByteArray planDocument()
{
    return QStringLiteral("<LearnPlan ID=\"%1\"/>").arg(kPlanId).toUtf8();
}

// mkpath() also creates the parents and succeeds if the folder is already there, which the rows
// for "." and ".." rely on.
bool makeFolder(const QString& path)
{
    return QDir().mkpath(path);
}

// Creates the folders above the file as well. It reports success only if each byte was taken; the
// file is closed when f goes out of scope.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The base data files are read as GB18030, so the test files are written in it. The encoding is
// not one of those built into QStringEncoder and depends on what the Qt build supports.
QByteArray gb18030(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// A base data package whose extraction takes a moment: one large entry of zeros.
QByteArray slowBaseDataPackage()
{
    // The padding is 24 MiB, so that a test can see the extraction while it runs; a much smaller
    // one might be done before the first look. The channel file holds one channel, which the test
    // counts afterwards.
    return ZipFixture()
        .file("BaseData/CHANNEL.json", gb18030(text(R"([{"ChannelCode":"C0001","ChannelName":"小学"}])")))
        .file("BaseData/padding.bin", QByteArray(24 * 1024 * 1024, '\0'))
        .bytes();
}

} // namespace

class TestTavoroService : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requestIsExact_data();
    void requestIsExact();
    void baseUrlIsJoinedUnchanged_data();
    void baseUrlIsJoinedUnchanged();
    void queryValuesArePercentEncoded_data();
    void queryValuesArePercentEncoded();
    void sampleBodiesAreFixed();

    void baseDataPresentAnswersBeforeReturning();
    void baseDataAbsentShowsToastAndSendsOnePost();
    void baseDataBeingExtractedIsNotRequestedAgain();
    void planPresentAnswersBeforeReturning();
    void planBeingExtractedIsNotRequestedAgain();
    void planIdThatIsNoFolderNameNeverCountsAsPresent_data();
    void planIdThatIsNoFolderNameNeverCountsAsPresent();
    void downloadFailureNoticeOnlyWithoutResult_data();
    void downloadFailureNoticeOnlyWithoutResult();

    void resultsCarryTheTicketOfTheirRequest();
    void uploadRecordSendsAllEightMembers();
    void uploadRecordKeepsEmptyApartFromUnset();

    void localListsComeFromTheBaseData();

private:
    // Rebuilt for each test, and within a test where another base path is needed.
    std::unique_ptr<ServiceFixture> f;
};

void TestTavoroService::init()
{
    f = std::make_unique<ServiceFixture>();
}

void TestTavoroService::cleanup()
{
    f.reset();
}

void TestTavoroService::requestIsExact_data()
{
    // The target is the path with its query as sent, and the answer is the JSON expected in the
    // one form field of the body.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("getBaseData") << Operation([](TavoroService& s) { s.getBaseData(); })
                                 << QByteArray("/appdata/BaseData.zip")
                                 << QByteArray(
                                        R"([{"userID":"stu001","ChannelCode":"C0001","GradeCode":"GO004",)"
                                        R"("SubjectID":"10002","TextBookID":"20038"}])");
    // The query carries the arguments, but the body doesn't: it stays the fixed sample with page 1
    // and another user, whatever is asked for.
    QTest::newRow("getAllCourseList")
        << Operation([](TavoroService& s) { s.getAllCourseList(QStringLiteral("stu042"), 2); })
        << QByteArray("/ShopGoods/ajax/learnPlan_learnplanlist_flex.do?userID=stu042&currentpage=2")
        << QByteArray(R"([{"userID":"sampleuser01","currentpage":"1"}])");
    QTest::newRow("getCourseList, page 3")
        << Operation([](TavoroService& s) {
               s.getCourseList(QStringLiteral("stu042"), QStringLiteral("C0002"), QStringLiteral("GO007"),
                               QStringLiteral("10005"), QStringLiteral("20011"), 3);
           })
        << QByteArray("/ShopGoods/ajax/learnPlan_learnplanlistapi_flex.do?userID=stu042&channelCode=C0002"
                      "&gradeLevelCode=GO007&subjectId=10005&textBookId=20011&currentpage=3")
        << QByteArray(R"([{"userID":"sampleuser01","channelCode":"C0003","gradeLevelCode":"GO013",)"
                      R"("subjectId":"10017","textBookId":"20003","currentpage":"1"}])");
    // Other arguments and a page of two digits change the query and leave the body as it was in
    // the row before.
    QTest::newRow("getCourseList, page 12")
        << Operation([](TavoroService& s) {
               s.getCourseList(QStringLiteral("u"), QStringLiteral("C1"), QStringLiteral("G1"),
                               QStringLiteral("S1"), QStringLiteral("T1"), 12);
           })
        << QByteArray("/ShopGoods/ajax/learnPlan_learnplanlistapi_flex.do?userID=u&channelCode=C1"
                      "&gradeLevelCode=G1&subjectId=S1&textBookId=T1&currentpage=12")
        << QByteArray(R"([{"userID":"sampleuser01","channelCode":"C0003","gradeLevelCode":"GO013",)"
                      R"("subjectId":"10017","textBookId":"20003","currentpage":"1"}])");
    QTest::newRow("getCourseData")
        << Operation([](TavoroService& s) {
               s.getCourseData(QStringLiteral("a1b2c3d4-0000-4000-8000-0123456789ab"));
           })
        << QByteArray("/ShopGoods/ajax/"
                      "learnPlan_learnplandetail_m.do?learnPlanId=a1b2c3d4-0000-4000-8000-0123456789ab")
        << QByteArray(R"([{"learnPlanID":"0427d593-c8c0-4290-9959-9f8322d3c63e"}])");
    QTest::newRow("getDownloadData") << Operation([](TavoroService& s) {
        s.getDownloadData(QStringLiteral("a1b2c3d4-0000-4000-8000-0123456789ab"));
    })
                                     << QByteArray("/ShopGoods/download/download.do?downloadType=learnPlan_m"
                                                   "&learnPlanId=a1b2c3d4-0000-4000-8000-0123456789ab")
                                     << QByteArray(
                                            R"([{"learnPlanID":"3d34d99e-7265-4380-baa8-6afbf66dabac"}])");

    // Both sides come from fullRecord(), so these rows prove that the record is sent as it is.
    // Which members it holds is checked in uploadRecordSendsAllEightMembers.
    const QByteArray full = fullRecord().toJson().toUtf8();
    QTest::newRow("uploadAnswer") << Operation([](TavoroService& s) { s.uploadAnswer(fullRecord()); })
                                  << QByteArray("/ShopGoods/ajax/learnPlan_saveLearnPlanAnswers.do?type=0")
                                  << full;
    // The question mark at the end belongs to the path and has to stay, although no query follows.
    QTest::newRow("uploadMark") << Operation([](TavoroService& s) { s.uploadMark(fullRecord()); })
                                << QByteArray("/ShopGoods/ajax/learnPlan_saveLog.do?") << full;
    // Notes and questions share one path and differ in flag=0 and flag=1. That flag comes from the
    // operation and not from the record, whose own flag is 2.
    QTest::newRow("uploadNote") << Operation([](TavoroService& s) { s.uploadNote(fullRecord()); })
                                << QByteArray("/ShopGoods/ajax/learnPlan_saveNoteAndAsk.do?type=0&flag=0")
                                << full;
    QTest::newRow("uploadAsk") << Operation([](TavoroService& s) { s.uploadAsk(fullRecord()); })
                               << QByteArray("/ShopGoods/ajax/learnPlan_saveNoteAndAsk.do?type=0&flag=1")
                               << full;
    QTest::newRow("checkUpdate") << Operation([](TavoroService& s) { s.checkUpdate(); })
                                 << QByteArray("/download/tvr/version.json")
                                 << QByteArray(R"([{"versionNum":"1.0.0"}])");
}

void TestTavoroService::requestIsExact()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, answer);

    operation(*f->service);
    QVERIFY(ServiceFixture::settle());

    QCOMPARE(f->server.requestCount(), 1);
    const RecordingServer::Request r = f->server.lastRequest();
    QCOMPARE(r.method, QStringLiteral("POST"));
    QCOMPARE(r.target, target);
    QCOMPARE(r.contentType, QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(r.formFieldCount, 1);
    // Has to come before the next lines, which read the optional.
    QVERIFY(r.answer.has_value());
    const QJsonDocument sent = answerOf(r);
    QVERIFY2(!sent.isNull(), qPrintable(*r.answer));
    // Compared as documents, so the order of members and the spacing don't matter.
    QCOMPARE(sent, QJsonDocument::fromJson(answer));
}

void TestTavoroService::baseUrlIsJoinedUnchanged_data()
{
    QTest::addColumn<QString>("basePath");
    QTest::newRow("root") << QString();
    // Has a slash at its end and none in front, since it is joined to the server's address as
    // plain text.
    QTest::newRow("under a path") << QStringLiteral("tavoro/app/");
}

void TestTavoroService::baseUrlIsJoinedUnchanged()
{
    QFETCH(QString, basePath);
    // The fixture from init() goes first, so that two of them don't exist side by side.
    f.reset();
    f = std::make_unique<ServiceFixture>(basePath);
    QCOMPARE(f->service->baseUrl(), f->server.baseUrl() + basePath);

    f->service->checkUpdate();
    f->service->uploadMark(noteRecord());
    QVERIFY(ServiceFixture::settle());
    QCOMPARE(f->server.requestCount(), 2);
    QStringList targets;
    for (const auto& r : f->server.requests())
        targets << QString::fromLatin1(r.target);
    // The two requests may arrive in either order. Sorted by character code, the capital S of
    // ShopGoods comes before the small d of download.
    targets.sort();
    QCOMPARE(targets, QStringList({u'/' + basePath + QStringLiteral("ShopGoods/ajax/learnPlan_saveLog.do?"),
                                   u'/' + basePath + QStringLiteral("download/tvr/version.json")}));

    // https is taken as it stands.
    Settings s = Platform::settings();
    s.baseUrl = QStringLiteral("https://courses.example.org/") + basePath;
    Platform::setSettings(s);
    // Created after the settings were changed. Nothing is sent to this address; only the URL that
    // the service puts together is compared.
    TavoroService secure(f->view.get());
    QCOMPARE(secure.url(TavoroService::CheckUpdatePath),
             QUrl(QStringLiteral("https://courses.example.org/") + basePath +
                  QStringLiteral("download/tvr/version.json")));
}

void TestTavoroService::queryValuesArePercentEncoded_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    // Left as it is, the ampersand would end the value and start a second currentpage.
    QTest::newRow("ampersand") << QStringLiteral("a&currentpage=9") << QByteArray("a%26currentpage%3D9");
    QTest::newRow("blank") << QStringLiteral("a b") << QByteArray("a%20b");
    // Two characters of three UTF-8 bytes each give six escapes.
    QTest::newRow("chinese") << QStringLiteral("语文") << QByteArray("%E8%AF%AD%E6%96%87");
    // The percent sign is encoded too: %41 goes out as %2541, so the server gets back %41 and not
    // the letter A.
    QTest::newRow("plus, percent, hash, slash, question mark")
        << QStringLiteral("1+1%41#x/y?z") << QByteArray("1%2B1%2541%23x%2Fy%3Fz");
    QTest::newRow("unreserved pass") << QStringLiteral("C0003-GO013_x.y~z")
                                     << QByteArray("C0003-GO013_x.y~z");
    // The parameter stays in the query with nothing after its equals sign.
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestTavoroService::queryValuesArePercentEncoded()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);

    QCOMPARE(TavoroService::queryValue(value).toLatin1(), encoded);

    // The same value in five places shows that each parameter is encoded. The recorded query is
    // compared in its encoded form, before any decoding.
    f->service->getCourseList(value, value, value, value, value, 1);
    QVERIFY(ServiceFixture::settle());
    QCOMPARE(f->server.lastRequest().query, "userID=" + encoded + "&channelCode=" + encoded +
                                                "&gradeLevelCode=" + encoded + "&subjectId=" + encoded +
                                                "&textBookId=" + encoded + "&currentpage=1");
    // Without this, lastRequest() could still show this request if the next call sent none.
    f->server.clearRequests();

    f->service->getAllCourseList(value, 4);
    QVERIFY(ServiceFixture::settle());
    QCOMPARE(f->server.lastRequest().query, "userID=" + encoded + "&currentpage=4");
    f->server.clearRequests();

    f->service->getCourseData(value);
    QVERIFY(ServiceFixture::settle());
    QCOMPARE(f->server.lastRequest().query, "learnPlanId=" + encoded);
    f->server.clearRequests();

    // The new fixture holds no plans, so this goes to the server and is not answered from the
    // library.
    f->service->getDownloadData(value);
    QVERIFY(ServiceFixture::settle());
    QCOMPARE(f->server.lastRequest().query, "downloadType=learnPlan_m&learnPlanId=" + encoded);
}

void TestTavoroService::sampleBodiesAreFixed()
{
    // Compact JSON, one array of one object of texts, whatever was asked before.
    f->service->getCourseList(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"),
                              QStringLiteral("w"), QStringLiteral("v"), 7);
    // Goes through the six samples. The call before it had other arguments, and none of them may
    // leave a trace here.
    for (auto sample : {TavoroService::Sample::BaseData, TavoroService::Sample::AllCourseList,
                        TavoroService::Sample::CourseList, TavoroService::Sample::CourseData,
                        TavoroService::Sample::DownloadData, TavoroService::Sample::CheckUpdate}) {
        const QString body = TavoroService::sampleBody(sample);
        QVERIFY(!body.contains(u' ') && !body.contains(u'\n'));
        const QJsonDocument d = ServiceFixture::json(body);
        QVERIFY(d.isArray());
        QCOMPARE(d.array().size(), 1);
        const QJsonObject o = d.array().first().toObject();
        QVERIFY(!o.isEmpty());
        // Numbers are sent as texts too, such as "1" for the page.
        for (const QJsonValue& v : o)
            QVERIFY(v.isString());
    }
    // Pins one real value, since the checks above would pass for any texts.
    QCOMPARE(ServiceFixture::json(TavoroService::sampleBody(TavoroService::Sample::BaseData))
                 .array()
                 .first()
                 .toObject()
                 .value(QStringLiteral("GradeCode")),
             QJsonValue(QStringLiteral("GO004")));
}

void TestTavoroService::baseDataPresentAnswersBeforeReturning()
{
    // The folder alone counts as present base data, even with nothing in it.
    QVERIFY(makeFolder(f->folders.privateFolder() + QStringLiteral("/BaseData")));
    ScreenProbe probe(f->view.get(), {ServiceResultEvent::BaseDataStatus});

    f->service->getBaseData();

    // No event loop has run since the call, so the event must have been sent from inside
    // getBaseData().
    QCOMPARE(probe.types(), QStringList{ServiceResultEvent::BaseDataStatus});
    QVERIFY(!probe.last(ServiceResultEvent::BaseDataStatus).data.isValid());
    QVERIFY(ScreenProbe::toasts(f->view.get()).isEmpty());
    QCOMPARE(HttpConnect::requestsInFlight(), 0);
    // Gives a request that was only queued the chance to go out before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(f->server.requestCount(), 0);
}

void TestTavoroService::baseDataAbsentShowsToastAndSendsOnePost()
{
    ScreenProbe probe(f->view.get(), {ServiceResultEvent::BaseDataStatus});

    f->service->getBaseData();

    // The toast appears and the request is under way before the call returns; the event waits for
    // the package.
    QCOMPARE(ScreenProbe::toasts(f->view.get()), QStringList{QStringLiteral("请稍等，正在下载基础数据包！")});
    QCOMPARE(probe.count(), 0);
    QCOMPARE(HttpConnect::requestsInFlight(), 1);
    QVERIFY(ServiceFixture::settle());
    QCOMPARE(f->server.requestCount(), 1);
    QCOMPARE(f->server.lastRequest().target, QByteArray("/appdata/BaseData.zip"));
    // "0" is no package: nothing is extracted and nothing reported.
    QCOMPARE(probe.count(), 0);
    QVERIFY(!NativeData::isPresent());
}

void TestTavoroService::baseDataBeingExtractedIsNotRequestedAgain()
{
    // The large package keeps the extraction going long enough for the second call to fall into
    // it.
    f->server.setAnswer(TavoroService::BaseDataPath, Answer::bytes(slowBaseDataPackage(), "application/zip"));
    // A second screen with its own service, to show that the state of the extraction is shared
    // between services and not kept in one of them.
    View other(QStringLiteral("other"));
    TavoroService otherService(&other);
    ScreenProbe first(f->view.get(), {ServiceResultEvent::BaseDataStatus});
    ScreenProbe second(&other, {ServiceResultEvent::BaseDataStatus});

    f->service->getBaseData();
    // The second call has to come after the download and before the end of the extraction, so the
    // test waits for exactly this state.
    QVERIFY(ServiceFixture::waitUntil([] { return GetBaseDataHttpResult::isExtracting(); }));
    // A package that is half extracted doesn't count as present.
    QVERIFY(!NativeData::isPresent());

    otherService.getBaseData();
    QCOMPARE(second.count(), 0); // not there yet: told when it is
    QCOMPARE(ScreenProbe::toasts(&other), QStringList{TavoroService::BaseDataToast});
    // The second call has sent nothing: it waits for the extraction that is already running.
    QCOMPARE(HttpConnect::requestsInFlight(), 0);

    // One extraction tells both screens.
    QVERIFY(ServiceFixture::waitUntil([&] { return first.count() == 1 && second.count() == 1; }));
    QVERIFY(NativeData::isPresent());
    QCOMPARE(f->server.requestCount(), 1);
    // The list belongs to the caller, so it is put into a unique_ptr at once. The count of 1
    // matches the one channel in the package.
    QCOMPARE(std::unique_ptr<ObservableList>(otherService.getChannelList())->count(), 1);
    // Lets anything still pending arrive, so that the counts below would show a second event.
    QVERIFY(ServiceFixture::settle());
    QCOMPARE(first.count(), 1);
    QCOMPARE(second.count(), 1);
}

void TestTavoroService::planPresentAnswersBeforeReturning()
{
    // A plan the library lists: its folder holds its own document.
    QVERIFY(writeFile(DownloadDataObtain::libraryFolder() + u'/' + kPlanId + u'/' + kPlanId +
                          QStringLiteral(".xml"),
                      planDocument()));
    QStringList toastsAtEvent;
    QVariant data;
    int events = 0;
    // A probe would show only that both the toast and the event came. This listener reads the
    // toasts at the moment of the event and so proves their order.
    f->view->addEventListener(ServiceResultEvent::DownloadDataStatus, this, "probe",
                              [&](ServiceResultEvent& e) {
                                  toastsAtEvent = ScreenProbe::toasts(f->view.get());
                                  data = e.data;
                                  ++events;
                              });

    f->service->getDownloadData(kPlanId);

    QCOMPARE(events, 1);
    QCOMPARE(toastsAtEvent, QStringList{QStringLiteral("课程已存在！")}); // the toast comes first
    // The type is checked as well, since toBool() would also turn a number or a text into true.
    QCOMPARE(data.typeId(), QMetaType::Bool);
    QCOMPARE(data.toBool(), true);
    // Nothing is under way after the call, and nothing turns up once the event loop has run.
    QCOMPARE(HttpConnect::requestsInFlight(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(f->server.requestCount(), 0);
}

void TestTavoroService::planBeingExtractedIsNotRequestedAgain()
{
    const QByteArray package = ZipFixture()
                                   .file(kPlanId + QStringLiteral(".xml"), planDocument())
                                   .file(QStringLiteral("Show.html"), QByteArray("<html/>"))
                                   .bytes();
    f->server.setAnswer(TavoroService::DownloadDataPath, Answer::bytes(package, "application/zip"));
    View other(QStringLiteral("other"));
    TavoroService otherService(&other);
    ScreenProbe second(&other, {ServiceResultEvent::DownloadDataStatus});
    bool extractingAtEvent = false;
    // "downloadData" comes before the first entry is written: the plan is being extracted.
    f->view->addEventListener(ServiceResultEvent::DownloadDataStatus, this, "probe",
                              [&](ServiceResultEvent&) {
                                  extractingAtEvent = GetDownloadDataHttpResult::isExtracting(kPlanId);
                                  otherService.getDownloadData(kPlanId);
                              });

    f->service->getDownloadData(kPlanId);
    // Covers the download, the first event and the answer to the second screen, which is given
    // from within that event.
    QVERIFY(ServiceFixture::waitUntil([&] { return second.count() == 1; }));
    QVERIFY(extractingAtEvent);
    // The second screen gets the same answer as for a plan that is on disk: the toast and true.
    QCOMPARE(second.last(ServiceResultEvent::DownloadDataStatus).data, QVariant(true));
    QCOMPARE(ScreenProbe::toasts(&other), QStringList{TavoroService::PlanPresentToast});
    // The event comes before the files, so the plan has to be waited for separately. Without this,
    // the test could end while files are still being written.
    QVERIFY(ServiceFixture::waitUntil([] { return DownloadDataObtain::isPlanPresent(kPlanId); }));
    QVERIFY(ServiceFixture::settle());
    QCOMPARE(f->server.requestCount(), 1);
}

void TestTavoroService::planIdThatIsNoFolderNameNeverCountsAsPresent_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>(
        "existing"); // a folder that exists where the ID would lead, relative to the library
    QTest::addColumn<QByteArray>("encoded");
    // An empty ID joined to the library path leads to the library folder, which exists.
    QTest::newRow("empty: the library itself") << QString() << QStringLiteral(".") << QByteArray();
    // The dot is an unreserved character and goes into the query as it is, while the slash and the
    // backslash below become %2F and %5C.
    QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral(".") << QByteArray(".");
    QTest::newRow("dot dot: the documents folder")
        << QStringLiteral("..") << QStringLiteral("..") << QByteArray("..");
    QTest::newRow("two segments") << QStringLiteral("a/b") << QStringLiteral("a/b") << QByteArray("a%2Fb");
    // A backslash separates folders on Windows and is an ordinary character in a name elsewhere.
    // The ID is refused as a folder name either way.
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a\\b") << QByteArray("a%5Cb");
    QTest::newRow("leads outside") << QStringLiteral("../x") << QStringLiteral("../x")
                                   << QByteArray("..%2Fx");
}

void TestTavoroService::planIdThatIsNoFolderNameNeverCountsAsPresent()
{
    QFETCH(QString, id);
    QFETCH(QString, existing);
    QFETCH(QByteArray, encoded);
    const QString library = DownloadDataObtain::libraryFolder();
    QVERIFY(makeFolder(library));
    // The folder has to exist, or the test would prove nothing: a mere check for existence would
    // then say no as well. cleanPath() resolves the dots, so ../x becomes a folder next to the
    // library.
    QVERIFY(makeFolder(QDir::cleanPath(library + u'/' + existing)));
    ScreenProbe probe(f->view.get(), {ServiceResultEvent::DownloadDataStatus});

    f->service->getDownloadData(id);

    // An ID that counted as present would have given its event and toast by now, inside the call.
    QCOMPARE(probe.count(), 0);
    QVERIFY(ScreenProbe::toasts(f->view.get()).isEmpty());
    QVERIFY(ServiceFixture::settle());
    // The ID is still sent to the server, encoded; it is merely not looked up in the library.
    QCOMPARE(f->server.requestCount(), 1);
    QCOMPARE(f->server.lastRequest().query, "downloadType=learnPlan_m&learnPlanId=" + encoded);
    QCOMPARE(probe.count(), 0);
}

void TestTavoroService::downloadFailureNoticeOnlyWithoutResult_data()
{
    QTest::addColumn<bool>("package");
    // The fourth combination is left out, since a package can't arrive from a server that isn't
    // reached.
    QTest::addColumn<bool>("reachable");
    QTest::newRow("a package") << true << true;
    QTest::newRow("no package") << false << true;
    QTest::newRow("no server") << false << false;
}

void TestTavoroService::downloadFailureNoticeOnlyWithoutResult()
{
    QFETCH(bool, package);
    QFETCH(bool, reachable);
    // Without a package the server's default answer stays in place, which arrives but holds no
    // plan.
    if (package) {
        const QByteArray zip = ZipFixture().file(kPlanId + QStringLiteral(".xml"), planDocument()).bytes();
        f->server.setAnswer(TavoroService::DownloadDataPath, Answer::bytes(zip, "application/zip"));
    }
    if (!reachable) {
        Settings s = Platform::settings();
        // A port on which nothing listens makes the connection fail at once.
        s.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(RecordingServer::closedPort());
        Platform::setSettings(s);
    }
    // Created after the settings were changed; the fixture's own service was built before, with
    // the server's address.
    TavoroService service(f->view.get());
    ScreenProbe probe(f->view.get(), {ServiceResultEvent::DownloadDataStatus});
    int failed = 0;
    qint64 received = 0;

    // The first callback counts failures, the second keeps the last number of bytes received and
    // ignores the total.
    service.getDownloadData(
        kPlanId, [&] { ++failed; }, [&](qint64 r, qint64) { received = r; });
    QVERIFY(ServiceFixture::settle());

    // The package is announced after its archive has been read, later than the answer itself.
    QCOMPARE(probe.count(), package ? 1 : 0);
    // The notice and the event exclude each other: in each row exactly one of the two comes, and
    // it comes once.
    QCOMPARE(failed, package ? 0 : 1);
    QCOMPARE(DownloadDataObtain::isPlanPresent(kPlanId), package);
    if (package)
        QVERIFY(received > 0);
}

void TestTavoroService::resultsCarryTheTicketOfTheirRequest()
{
    // Two pages and a mark, answered in the reverse order of sending; page 2 cannot be read.
    const QString emptyPage = EscapeCodec::escape(QStringLiteral("({\"learnplanlist\":[]})"));
    // Both pages share one path, so the answer is chosen by the page in the query. It is held back
    // until the gate page1 or page2 is opened, which lets the test set the order.
    f->server.setResponder(TavoroService::AllCourseListPath, [emptyPage](const RecordingServer::Request& r) {
        const QString page =
            QUrlQuery(QString::fromLatin1(r.query)).queryItemValue(QStringLiteral("currentpage"));
        return Answer::text(page == QLatin1String("1") ? emptyPage : QStringLiteral("(not json)"))
            .heldUntil(QStringLiteral("page") + page);
    });
    f->server.setAnswer(TavoroService::UploadMarkPath, Answer::text(QStringLiteral("0")).heldUntil("mark"));
    // With the folder in place, getBaseData() answers at once and sends nothing, so it has no
    // request of its own to name.
    QVERIFY(QDir().mkpath(f->folders.privateFolder() + QStringLiteral("/BaseData")));

    View* view = f->view.get();
    TavoroService* service = f->service.get();
    QList<QPair<QString, TavoroService::RequestTicket>> seen;
    for (const QString& type : {ServiceResultEvent::AllCourseListStatus, ServiceResultEvent::MarkUploadStatus,
                                ServiceResultEvent::BaseDataStatus}) {
        // The entry is added before getBaseData() is called, so the mark stands in front of the
        // base data event that it sets off.
        view->addEventListener(type, view, type.toUtf8(), [&seen, service](ServiceResultEvent& e) {
            seen.append({e.type(), TavoroService::deliveringRequest()});
            // An answer given at once, inside another request's dispatch, is no result of that one.
            if (e.type() == ServiceResultEvent::MarkUploadStatus)
                service->getBaseData();
        });
    }
    TavoroService::RequestTicket lost = 0;
    const TavoroService::RequestTicket page1 = service->getAllCourseList(QStringLiteral("u"), 1);
    const TavoroService::RequestTicket page2 = service->getAllCourseList(
        QStringLiteral("u"), 2, [&lost] { lost = TavoroService::deliveringRequest(); });
    const TavoroService::UploadTicket mark = service->uploadMark(UploadAnswerContent());
    // 0 stands for no request, so a real ticket has to differ from it. The tickets must also
    // differ from each other, across lists and uploads.
    QVERIFY(page1 != 0 && page2 != 0 && mark != 0);
    QVERIFY(page1 != page2 && page2 != mark && mark != page1);
    // The three requests have to be at the server before a gate opens. From then on the gates
    // alone decide the order of the answers.
    QVERIFY(f->server.waitForRequests(3));

    f->server.openGate("mark");
    // Two entries from one answer: the mark itself and the base data event sent from inside its
    // listener.
    QVERIFY(ServiceFixture::waitUntil([&] { return seen.size() == 2; }));
    f->server.openGate("page2");
    // Page 2 gives no event, so the test waits for the ticket that the failure callback stores.
    QVERIFY(ServiceFixture::waitUntil([&] { return lost != 0; }));
    f->server.openGate("page1");
    QVERIFY(ServiceFixture::settle());

    using Seen = QPair<QString, TavoroService::RequestTicket>;
    // The pages come back as page 2 and page 1, yet the list event names page1. The base data
    // event has 0, although it was sent while the mark was being delivered.
    QCOMPARE(seen, (QList<Seen>{{ServiceResultEvent::MarkUploadStatus, mark},
                                {ServiceResultEvent::BaseDataStatus, 0},
                                {ServiceResultEvent::AllCourseListStatus, page1}}));
    // The notice of the page that could not be read knows its request too.
    QCOMPARE(lost, page2);
    // The ticket is valid only while a result is being delivered and is back at 0 afterwards.
    QCOMPARE(TavoroService::deliveringRequest(), TavoroService::RequestTicket(0));
}

void TestTavoroService::uploadRecordSendsAllEightMembers()
{
    // Half of the members are unset in this record. They are sent as null and not left out.
    f->service->uploadNote(noteRecord());
    QVERIFY(ServiceFixture::settle());
    const QJsonDocument sent = answerOf(f->server.lastRequest());
    QVERIFY(sent.isObject()); // one object, not wrapped in an array
    QJsonObject expected{{"userName", "sampleuser01"},
                         {"learnPlanId", "0427d593-c8c0-4290-9959-9f8322d3c63e"},
                         {"resourceID", "r-17"},
                         {"answerContent", QJsonValue::Null},
                         {"mark", QJsonValue::Null},
                         {"flag", QJsonValue::Null},
                         {"subInteractionID", QJsonValue::Null},
                         {"content", "%u9009A%20B"}};
    // The content has to arrive with its percent signs as they were. QJsonObject compares by name,
    // so the order of the members doesn't matter.
    QCOMPARE(sent.object(), expected);
    QCOMPARE(sent.object().keys().size(), 8);
}

void TestTavoroService::uploadRecordKeepsEmptyApartFromUnset()
{
    UploadAnswerContent c;
    QCOMPARE(UploadAnswerContent::fieldNames(),
             QStringList({"userName", "learnPlanId", "resourceID", "answerContent", "mark", "flag",
                          "subInteractionID", "content"}));
    // value() gives undefined and not null for a name that isn't there, so this also proves that
    // each name is present.
    for (const QString& name : UploadAnswerContent::fieldNames())
        QVERIFY(c.toJsonObject().value(name).isNull());
    // An empty text that isn't null. The difference decides between "" and null in the JSON.
    c.setMark(QString(QLatin1String("")));
    c.setFlag(QStringLiteral("0"));
    QVERIFY(c.isSet(UploadAnswerContent::Mark));
    QVERIFY(!c.isSet(UploadAnswerContent::Content));
    QVERIFY(c.content().isNull());

    f->service->uploadMark(c);
    QVERIFY(ServiceFixture::settle());
    const QJsonObject sent = answerOf(f->server.lastRequest()).object();
    // The empty text arrives as "", while userName, which was not set, arrives as null.
    QCOMPARE(sent.value("mark"), QJsonValue(QStringLiteral("")));
    QCOMPARE(sent.value("flag"), QJsonValue(QStringLiteral("0")));
    QVERIFY(sent.value("userName").isNull());
    QCOMPARE(sent.size(), 8);

    // Takes the member back to null, which setting an empty text can't do.
    c.unset(UploadAnswerContent::Mark);
    QVERIFY(c.toJsonObject().value("mark").isNull());
}

void TestTavoroService::localListsComeFromTheBaseData()
{
    // The folders follow the choice: the channels lie at the top, subjects in the folder of their
    // channel, books in that of their subject and grades in that of their book. The codes in the
    // files are therefore also the names of the folders.
    const QString base = f->folders.privateFolder() + QStringLiteral("/BaseData");
    QVERIFY(writeFile(
        base + "/CHANNEL.json",
        gb18030(
            R"([{"ChannelCode":"C0001","ChannelName":"小学"},{"ChannelCode":"C0002","ChannelName":"初中"}])")));
    // The name is stored as 小学数学 and expected back as 数学, without the part that names the channel.
    QVERIFY(writeFile(base + "/C0001/SUBJECT.json",
                      gb18030(R"([{"SubjectID":"10002","SubjectName":"小学数学","ChannelCode":"C0001"}])")));
    // The book's ID is a number here and a text in the grade file. It has to come out as the text
    // 20038, which is also the name of the folder below.
    QVERIFY(writeFile(
        base + "/C0001/10002/TEXTBOOK.json",
        gb18030(
            R"([{"TextBookID":20038,"TextBookName":"人教版","SubjectID":"10002","ChannelCode":"C0001"}])")));
    QVERIFY(writeFile(base + "/C0001/10002/20038/GRADELEVEL.json",
                      gb18030(R"([{"GradeCode":"GO004","GradeName":"四年级上","ChannelCode":"C0001",)"
                              R"("SubjectID":"10002","TextBookID":"20038"}])")));
    TavoroService service(f->view.get());

    // Called without a parent, so the caller has to delete the list.
    std::unique_ptr<ObservableList> channels(service.getChannelList());
    QCOMPARE(channels->count(), 2);
    QCOMPARE(channels->atAs<ChannelVO>(1)->channelName(), QStringLiteral("初中"));
    std::unique_ptr<ObservableList> subjects(service.getSubjectList("C0001"));
    QCOMPARE(subjects->count(), 1);
    QCOMPARE(subjects->atAs<SubjectVO>(0)->subjectName(), QStringLiteral("数学"));
    std::unique_ptr<ObservableList> books(service.getTextBookList("C0001", "10002"));
    QCOMPARE(books->count(), 1);
    QCOMPARE(books->atAs<TextBookVO>(0)->textBookID(), QStringLiteral("20038"));
    // This list has the view as its parent and is held by a unique_ptr too. That works because the
    // pointer deletes it first, and a deleted child takes itself off its parent's list.
    std::unique_ptr<ObservableList> grades(service.getGradeList("C0001", "10002", "20038", f->view.get()));
    QCOMPARE(grades->parent(), f->view.get());
    QCOMPARE(grades->atAs<GradeVO>(0)->gradeName(), QStringLiteral("四年级上"));
    // A channel without a folder gives an empty list and not a null pointer.
    std::unique_ptr<ObservableList> none(service.getSubjectList("C9999"));
    QCOMPARE(none->count(), 0);
    // The lists come from the files alone, so the server has seen nothing.
    QCOMPARE(f->server.requestCount(), 0);
}

QTEST_GUILESS_MAIN(TestTavoroService)
#include "tst_tavoroservice.moc"
