// The sample course server against the application's own classes: the facade of a screen asks it
// for every kind of answer (list pages, details, packages, base data, version file, uploads) and
// the application's handlers read what it sends.
#include "ScreenProbe.h"
#include "TestFolders.h"
#include "WaitUntil.h"

#include "Dao/DownloadDataObtain.h"
#include "Dao/HttpConnect.h"
#include "base/ObservableList.h"
#include "base/View.h"
#include "dataOperation/EscapeCodec.h"
#include "httpresult/GetBaseDataHttpResult.h"
#include "httpresult/GetDownloadDataHttpResult.h"
#include "model/vo/ChannelVO.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/CourseVO.h"
#include "model/vo/PeriodVO.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/SubjectVO.h"
#include "model/vo/TextBookVO.h"
#include "model/vo/WeblinkVO.h"
#include "platform/Platform.h"
#include "service/TavoroService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/prctl.h>

#ifndef TAVORO_SAMPLE_SERVER_PATH
#error "TAVORO_SAMPLE_SERVER_PATH names the server under test"
#endif

namespace {

// Ids that the sample data must keep, since the expectations below hang on them: NotStarted has to
// lead the plan list, NewerFormat has to be refused, and Flawed is the one plan excused for files
// it lacks. If an id changes on the server, it changes here too.
const QString Showcase = QStringLiteral("0427d593-c8c0-4290-9959-9f8322d3c63e");
const QString NotStarted = QStringLiteral("5f6e7d8c-9b0a-4c1d-a2e3-f4a5b6c7d8e9");
const QString NewerFormat = QStringLiteral("a0b1c2d3-e4f5-4607-8899-aabbccddeeff");
const QString Flawed = QStringLiteral("d2e3f4a5-b6c7-4d8e-9f00-112233445566");

// Polls until no request is running, no base data package is being extracted and no download
// staging folder is left. Returns false if that takes longer than ten seconds. The package test
// calls it before it reads the downloaded plans, and ~Screen before it takes the facade down.
bool settled()
{
    return waitUntil(
        [] {
            return HttpConnect::requestsInFlight() == 0 && !GetBaseDataHttpResult::isExtracting() &&
                   GetDownloadDataHttpResult::activeStagingFolders().isEmpty();
        },
        10000);
}

// The server as its users start it: its first line tells where it listens.
class ServerProcess
{
public:
    bool start(const QStringList& args)
    {
        m_process.setProgram(QStringLiteral(TAVORO_SAMPLE_SERVER_PATH));
        // A test that crashes must not leave its server running.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // Port 0 leaves the choice of a free port to the system, so two servers can run side by
        // side, as the last test needs. The real port is then learned from the line read below.
        m_process.setArguments(
            QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet")} + args);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        // One budget of 20 seconds covers the whole wait. The loop is needed because
        // waitForReadyRead() can return with only part of a line; it returns false when the time
        // runs out or the process exits early.
        QDeadlineTimer deadline(20000);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("listening on http://127.0.0.1:")))
            return false;
        m_baseUrl = line.mid(QStringLiteral("listening on ").size());
        return m_baseUrl.endsWith(u'/');
    }
    // Asks the server to end with terminate() and kills it if it is still there after five
    // seconds. The last wait collects the ended process, so that QProcess is not destroyed while
    // its child is running.
    ~ServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    const QString& baseUrl() const { return m_baseUrl; }

private:
    QProcess m_process;
    QString m_baseUrl;
};

// One screen with its facade, in folders of its own, talking to `baseUrl`.
struct Screen
{
    explicit Screen(const QString& baseUrl)
    {
        // Copies the current settings and changes just the base URL, before the facade exists. The
        // settings belong to the platform and not to this screen, so two screens alive at once
        // would share the URL set last.
        Settings s = Platform::settings();
        s.baseUrl = baseUrl;
        Platform::setSettings(s);
        view = std::make_unique<View>(QStringLiteral("screen"));
        service = std::make_unique<TavoroService>(view.get());
        probe = std::make_unique<ScreenProbe>(view.get());
    }
    ~Screen()
    {
        // Waits first, so that no handler of a running request reports to a screen that is already
        // gone. The probe and the service were both built on the raw view pointer, so the view has
        // to go last. If the wait times out, the teardown goes on regardless.
        settled();
        probe.reset();
        service.reset();
        view.reset();
    }
    // Listens for `event`, runs `call`, and waits for the event.
    ScreenProbe::Received ask(const QString& event, const std::function<void()>& call)
    {
        // Listening starts before the call, so an event sent during the call itself is not missed.
        // Comparing counts lets one event be asked for repeatedly: if page 1 left the count at 1,
        // page 2 waits for it to reach 2. A timeout gives a default Received, which the callers
        // detect by its type or its data.
        probe->listen(event);
        const int before = probe->count(event);
        call();
        if (!waitUntil([&] { return probe->count(event) > before; }, 10000))
            return {};
        return probe->last(event);
    }

    // Declared first, so the folders are ready before the constructor body runs and are destroyed
    // after the view, the service and the probe.
    TestFolders folders;
    std::unique_ptr<View> view;
    std::unique_ptr<TavoroService> service;
    std::unique_ptr<ScreenProbe> probe;
};

// Gives an empty list both for a page without plans and for an answer that carries no list at all,
// such as after a timeout. The paging tests therefore compare the event type before they count the
// items.
QList<ClassItemVO*> items(const ScreenProbe::Received& r)
{
    auto* list = qobject_cast<ObservableList*>(r.data.value<QObject*>());
    return list ? list->itemsAs<ClassItemVO>() : QList<ClassItemVO*>();
}

QStringList ids(const QList<ClassItemVO*>& list)
{
    QStringList out;
    for (const ClassItemVO* i : list)
        out << i->id();
    return out;
}

// Fetches a URL directly, without the application's classes. The status is 0 when no HTTP answer
// came, and an error page still has a body, so callers check the status besides the content.
QByteArray get(const QString& url, int* status = nullptr)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    waitUntil([reply] { return reply->isFinished(); }, 10000);
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

QString localFile(const QString& url)
{
    return QUrl(url).toLocalFile();
}

} // namespace

class TestSampleServer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others and skips them if it fails, so the tests can use
    // m_server without checking it.
    void initTestCase();
    void allPlansPageByPage();
    void oneSubjectsPlans_data();
    void oneSubjectsPlans();
    void detailOfEveryKindOfPeriod();
    void detailRefusedAndNotStarted();
    void everyPackageHoldsWhatItsDocumentNames();
    void baseDataThroughNativeData();
    void uploadsAreLoggedAndAnswered();
    void failingUploadsAndVersionFile();

private:
    QList<ClassItemVO*> allPlans(Screen& screen);

    // Members are destroyed in reverse order, so the server has ended before the folder that holds
    // its upload log is removed.
    QTemporaryDir m_dir;
    QString m_log;
    std::unique_ptr<ServerProcess> m_server;
};

void TestSampleServer::initTestCase()
{
    m_log = m_dir.filePath(QStringLiteral("uploads.log"));
    m_server = std::make_unique<ServerProcess>();
    QVERIFY(m_server->start({QStringLiteral("--upload-log"), m_log}));
}

// Asks page after page until one comes back empty. Sixteen plans at six to a page take four
// requests, the fourth being the empty one. The limit of nine pages ends the loop even if the
// server never sends an empty page. The items of early pages are used after later pages have
// arrived, so callers read them while the screen is alive.
QList<ClassItemVO*> TestSampleServer::allPlans(Screen& screen)
{
    QList<ClassItemVO*> all;
    for (int page = 1; page < 10; ++page) {
        const auto r = screen.ask(ServiceResultEvent::AllCourseListStatus, [&] {
            screen.service->getAllCourseList(QStringLiteral("sampleuser01"), page);
        });
        const QList<ClassItemVO*> got = items(r);
        if (got.isEmpty())
            break;
        all += got;
    }
    return all;
}

void TestSampleServer::allPlansPageByPage()
{
    Screen screen(m_server->baseUrl());
    QList<int> sizes;
    for (int page = 1; page <= 4; ++page) {
        const auto r = screen.ask(ServiceResultEvent::AllCourseListStatus, [&] {
            screen.service->getAllCourseList(QStringLiteral("sampleuser01"), page);
        });
        QCOMPARE(r.type, ServiceResultEvent::AllCourseListStatus);
        sizes << int(items(r).size());
    }
    // Sixteen plans, six to a page, and an empty page past the end.
    QCOMPARE(sizes, (QList<int>{6, 6, 4, 0}));

    const QList<ClassItemVO*> all = allPlans(screen);
    const QStringList allIds = ids(all);
    // A plan sent on two pages, or one left out in favour of another, would make the set smaller
    // than 16 even where the page sizes are right.
    QCOMPARE(QSet<QString>(allIds.begin(), allIds.end()).size(), 16);
    // Newest first: the plan that starts in three days leads, and only it has not started.
    QCOMPARE(all.first()->id(), NotStarted);
    for (const ClassItemVO* item : all) {
        // Comparing two truth values checks both directions: the plan that has not started must
        // carry the ending, and the other plans must not.
        QCOMPARE(item->releaseDate().endsWith(QStringLiteral("开始")), item->id() == NotStarted);
        QCOMPARE(item->imgSource(), m_server->baseUrl() + QStringLiteral("resource/") + item->id() +
                                        QStringLiteral("/cover.png"));
        QVERIFY(!item->title().isEmpty());
        QVERIFY(item->size().isNull());
    }
    // The covers are there for the cards.
    int status = 0;
    // The hex escape stops at P, which is no hex digit, so the literal is the byte 0x89 followed
    // by "PNG", the start of the PNG signature.
    QVERIFY(get(all.first()->imgSource(), &status).startsWith("\x89PNG"));
    QCOMPARE(status, 200);
}

void TestSampleServer::oneSubjectsPlans_data()
{
    QTest::addColumn<QStringList>("codes"); // stage, volume, subject, edition
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("sample combination, two pages")
        << QStringList{"C0001", "GO004", "10002", "20038"} << QList<int>{6, 1, 0};
    QTest::newRow("senior maths") << QStringList{"C0003", "GO013", "10017", "20003"} << QList<int>{1, 0};
    QTest::newRow("edition without plans")
        << QStringList{"C0001", "GO004", "10002", "20039"} << QList<int>{0};
}

void TestSampleServer::oneSubjectsPlans()
{
    QFETCH(QStringList, codes);
    QFETCH(QList<int>, sizes);
    Screen screen(m_server->baseUrl());
    QList<int> got;
    // The expected sizes also set how many pages are asked for: {6, 1, 0} fetches pages 1 to 3.
    // The closing 0 checks that the page after the last plan is empty.
    for (int page = 1; page <= sizes.size(); ++page) {
        const auto r = screen.ask(ServiceResultEvent::CourseListStatus, [&] {
            screen.service->getCourseList(QStringLiteral("sampleuser01"), codes[0], codes[1], codes[2],
                                          codes[3], page);
        });
        QCOMPARE(r.type, ServiceResultEvent::CourseListStatus);
        got << int(items(r).size());
    }
    QCOMPARE(got, sizes);
}

void TestSampleServer::detailOfEveryKindOfPeriod()
{
    Screen screen(m_server->baseUrl());
    const auto r =
        screen.ask(ServiceResultEvent::CourseDataStatus, [&] { screen.service->getCourseData(Showcase); });
    auto* course = qobject_cast<CourseVO*>(r.data.value<QObject*>());
    QVERIFY(course);
    QCOMPARE(course->id(), Showcase);
    QCOMPARE(course->title(), QStringLiteral("函数的概念与表示"));
    QCOMPARE(course->channel(), QStringLiteral("高中"));
    QVERIFY(course->downloadUrl().contains(Showcase));

    const QString resource = m_server->baseUrl() + QStringLiteral("resource/") + Showcase;
    QSet<QString> classes;
    QSet<int> optionCounts;
    for (const PeriodVO* p : course->periods()->itemsAs<PeriodVO>()) {
        // Takes the name of the object's actual class, so the set below shows which class the
        // application chose for the period, not the PeriodVO type it is listed under.
        classes << QString::fromLatin1(p->metaObject()->className());
        if (qobject_cast<const WeblinkVO*>(p)) {
            // Complete links to the server itself, with the port it listens on.
            QVERIFY2(p->periodUrl().startsWith(m_server->baseUrl() + QStringLiteral("web/")),
                     qPrintable(p->periodUrl()));
            continue;
        }
        QVERIFY(p->periodUrl().startsWith(resource));
        // Compares the exact class. A qobject_cast to PeriodVO would match every subclass too and
        // skip all the fetches below.
        if (p->metaObject() == &PeriodVO::staticMetaObject)
            continue;
        int status = 0;
        QVERIFY(!get(p->periodUrl(), &status).isEmpty());
        QVERIFY2(status == 200, qPrintable(p->periodUrl()));
        if (const auto* q = qobject_cast<const QuestionVO*>(p)) {
            // A question without a resource ID has its answer in a page of its own, which must be
            // reachable. For the others the number of options is collected instead.
            if (q->resourceID().isEmpty()) {
                get(q->answerUrl(), &status);
                QVERIFY2(status == 200, qPrintable(q->answerUrl()));
            } else {
                optionCounts << q->selectNum();
            }
        }
    }
    // Equality of the sets fails for a missing class and for an unexpected one, so a new kind of
    // period in the showcase plan has to be added here.
    QCOMPARE(classes, (QSet<QString>{"VideoVO", "MediaVO", "PictureVO", "DocumentVO", "PaperVO", "WeblinkVO",
                                     "PeriodVO", "QuestionVO", "RadioQVO", "CheckboxQVO", "JudgeQVO",
                                     "SubjectiveQVO"}));
    QVERIFY(optionCounts.contains(4) && optionCounts.contains(5));
}

void TestSampleServer::detailRefusedAndNotStarted()
{
    Screen screen(m_server->baseUrl());
    const auto refused =
        screen.ask(ServiceResultEvent::NewVersion, [&] { screen.service->getCourseData(NewerFormat); });
    // An empty status list would also read as 0 here, so the version text in the next check is
    // what proves that the refusal arrived.
    QCOMPARE(refused.eventStatus.value(0).toInt(), 0);
    QCOMPARE(refused.eventStatus.value(1).toString(), QStringLiteral("2.1"));
    QVERIFY(
        refused.eventStatus.value(2).toString().endsWith(QStringLiteral("支持三维分子模型课时与课堂投票。")));

    // A plan that has not started is not refused: its detail comes through the ordinary event, and
    // the start shows in the release date.
    const auto later =
        screen.ask(ServiceResultEvent::CourseDataStatus, [&] { screen.service->getCourseData(NotStarted); });
    auto* course = qobject_cast<CourseVO*>(later.data.value<QObject*>());
    QVERIFY(course);
    QVERIFY2(course->releaseDate().endsWith(QStringLiteral("开始")), qPrintable(course->releaseDate()));
}

void TestSampleServer::everyPackageHoldsWhatItsDocumentNames()
{
    Screen screen(m_server->baseUrl());
    const QStringList plans = ids(allPlans(screen));
    QCOMPARE(plans.size(), 16);
    for (const QString& id : plans) {
        const auto r =
            screen.ask(ServiceResultEvent::DownloadDataStatus, [&] { screen.service->getDownloadData(id); });
        QCOMPARE(r.data.toBool(), true);
    }
    // The packages must be fully unpacked before the library below reads them from the folders.
    QVERIFY(settled());

    DownloadDataObtain library(screen.view.get());
    QCOMPARE(library.getDownPlanClassItemList()->count(), 16);
    for (const QString& id : plans) {
        // Held by the screen, as the application's screens hold it.
        const CourseVO* course = library.getDownloadCourseData(id);
        QVERIFY2(course, qPrintable(id));
        QVERIFY(QFileInfo(localFile(course->imgSource())).isFile());
        for (const PeriodVO* p : course->periods()->itemsAs<PeriodVO>()) {
            if (qobject_cast<const WeblinkVO*>(p) || p->metaObject() == &PeriodVO::staticMetaObject)
                continue;
            const auto* q = qobject_cast<const QuestionVO*>(p);
            // Only the plan made to show faults lacks files: one page, one picture, one answer page.
            const bool flawed = id == Flawed;
            // The page of PS-02 may be missing in the flawed plan, while any other page must
            // exist. The next check is strict in both directions: the picture must be a local
            // file, except for PS-02 of that plan, where it must not be.
            QCOMPARE(QFileInfo(localFile(p->periodUrl())).isFile() || (flawed && p->id() == u"PS-02"), true);
            QCOMPARE(p->imgSource().startsWith(QLatin1String("file:")), !(flawed && p->id() == u"PS-02"));
            // The answer page has to be absent for PS-03 of the flawed plan and present for every
            // other question of this sort.
            if (q && q->resourceID().isEmpty())
                QCOMPARE(q->answerUrl().isEmpty(), flawed && p->id() == u"PS-03");
        }
    }
}

void TestSampleServer::baseDataThroughNativeData()
{
    Screen screen(m_server->baseUrl());
    // This has to come first: the list getters below return their lists directly, without an
    // event, from the base data that this call brings in.
    const auto r = screen.ask(ServiceResultEvent::BaseDataStatus, [&] { screen.service->getBaseData(); });
    QCOMPARE(r.type, ServiceResultEvent::BaseDataStatus);

    QObject owner;
    QStringList stages;
    for (const ChannelVO* c : screen.service->getChannelList(&owner)->itemsAs<ChannelVO>())
        stages << c->channelCode() + u' ' + c->channelName();
    // The lists are compared as sequences, so the order counts as well as the codes and names.
    QCOMPARE(stages, (QStringList{QStringLiteral("C0001 小学"), QStringLiteral("C0002 初中"),
                                  QStringLiteral("C0003 高中")}));
    QStringList subjects;
    for (const SubjectVO* s :
         screen.service->getSubjectList(QStringLiteral("C0001"), &owner)->itemsAs<SubjectVO>())
        subjects << s->subjectID() + u' ' + s->subjectName();
    // Subject IDs arrive as JSON numbers and are read as their decimal texts.
    QCOMPARE(subjects, (QStringList{QStringLiteral("10001 语文"), QStringLiteral("10002 数学"),
                                    QStringLiteral("10003 英语")}));
    QStringList editions;
    for (const TextBookVO* t :
         screen.service->getTextBookList(QStringLiteral("C0001"), QStringLiteral("10002"), &owner)
             ->itemsAs<TextBookVO>())
        editions << t->textBookName();
    // 喆 is a GBK character outside GB2312.
    QCOMPARE(editions, (QStringList{QStringLiteral("新知版"), QStringLiteral("明喆版")}));
    QCOMPARE(
        screen.service
            ->getGradeList(QStringLiteral("C0003"), QStringLiteral("10017"), QStringLiteral("20003"), &owner)
            ->count(),
        2);
}

void TestSampleServer::uploadsAreLoggedAndAnswered()
{
    // Leaves only this test's lines to be counted. The server is already running, so it must open
    // the log anew for its uploads; a handle kept open would go on writing to the removed file.
    QFile::remove(m_log);
    Screen screen(m_server->baseUrl());
    UploadAnswerContent answer;
    answer.setUserName(QStringLiteral("stu001"));
    answer.setLearnPlanId(Showcase);
    answer.setResourceID(QStringLiteral("FN-16"));
    answer.setFlag(QStringLiteral("radio"));
    answer.setSubInteractionID(QString(""));
    // The space, the plus and the bare percent sign are characters that a form or percent decoder
    // can alter. The log must hold the escaped text unchanged in "record" and the original text in
    // "decoded".
    answer.setAnswerContent(EscapeCodec::escape(QStringLiteral("选B + 100%")));
    UploadAnswerContent note;
    note.setUserName(QStringLiteral("stu001"));
    note.setLearnPlanId(Showcase);
    note.setResourceID(QStringLiteral("FN-01"));
    note.setContent(EscapeCodec::escape(QStringLiteral("函数就是对应关系")));
    // Copies the user, plan and resource of the answer, then drops the fields a mark does not
    // carry. The answer is uploaded after this and its text compared with the log, so changes to
    // the copy must not reach it.
    UploadAnswerContent mark = answer;
    mark.unset(UploadAnswerContent::AnswerContent);
    mark.unset(UploadAnswerContent::Flag);
    mark.setMark(QStringLiteral("1"));

    // ask() waits for one upload to be answered before the next begins, which fixes the order of
    // the log lines that the checks below address by index.
    QCOMPARE(screen.ask(ServiceResultEvent::AnswerUploadStatus, [&] { screen.service->uploadAnswer(answer); })
                 .data,
             QVariant(QStringLiteral("0")));
    QCOMPARE(screen.ask(ServiceResultEvent::MarkUploadStatus, [&] { screen.service->uploadMark(mark); }).data,
             QVariant(QStringLiteral("0")));
    QCOMPARE(screen.ask(ServiceResultEvent::NoteUploadStatus, [&] { screen.service->uploadNote(note); }).data,
             QVariant(QStringLiteral("0")));
    // Sends the same record as the note, so the kind "question" in the log must come from the
    // request's address and not from the fields.
    QCOMPARE(screen.ask(ServiceResultEvent::AskUpdateStatus, [&] { screen.service->uploadAsk(note); }).data,
             QVariant(QStringLiteral("0")));

    // Nothing waits between the last answer and this read, so the server has to write its log line
    // before it answers.
    QFile log(m_log);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QList<QJsonObject> lines;
    while (!log.atEnd())
        lines << QJsonDocument::fromJson(log.readLine()).object();
    QCOMPARE(lines.size(), 4);
    QStringList kinds;
    for (const QJsonObject& l : lines)
        kinds << l.value(u"kind").toString();
    QCOMPARE(kinds, (QStringList{"answer", "mark", "note", "question"}));
    const QJsonObject record = lines[0].value(u"record").toObject();
    QCOMPARE(record.value(u"answerContent").toString(), answer.answerContent());
    // A field that was not set is sent as JSON null and not left out: a missing key would give an
    // undefined value, for which isNull() is false. The record therefore keeps its full eight
    // keys.
    QVERIFY(record.value(u"content").isNull());
    QCOMPARE(record.size(), 8);
    QCOMPARE(lines[0].value(u"decoded").toObject().value(u"answerContent").toString(),
             QStringLiteral("选B + 100%"));
    QCOMPARE(lines[1].value(u"record").toObject().value(u"mark").toString(), QStringLiteral("1"));
    QCOMPARE(lines[2].value(u"decoded").toObject().value(u"content").toString(),
             QStringLiteral("函数就是对应关系"));
    QCOMPARE(lines[3].value(u"target").toString(),
             QStringLiteral("/ShopGoods/ajax/learnPlan_saveNoteAndAsk.do?type=0&flag=1"));
    QCOMPARE(lines[0].value(u"answered").toString(), QStringLiteral("0"));
}

void TestSampleServer::failingUploadsAndVersionFile()
{
    {
        Screen screen(m_server->baseUrl());
        const auto r = screen.ask(ServiceResultEvent::CheckUpdate, [&] { screen.service->checkUpdate(); });
        // The default publishes 1.0.0, the version of this build: no update panel.
        QCOMPARE(r.data.toList().value(0).toInt(), 1);
        QCOMPARE(r.data.toList().value(2).toString(),
                 m_server->baseUrl() + QStringLiteral("download/tvr/APP_Mobile.html"));
        int status = 0;
        QVERIFY(get(r.data.toList().value(2).toString(), &status).contains("Tavoro"));
        QCOMPARE(status, 200);
    }
    // Runs beside the shared server on a port of its own. It is declared before the screen, so the
    // screen settles and goes while this server is still up.
    ServerProcess failing;
    QVERIFY(failing.start(
        {QStringLiteral("--fail-uploads"), QStringLiteral("--app-latest"), QStringLiteral("1.2.0")}));
    Screen screen(failing.baseUrl());
    UploadAnswerContent record;
    record.setUserName(QStringLiteral("stu001"));
    // A refused upload arrives by the same event as an accepted one; the text "1" instead of "0"
    // is the difference.
    QCOMPARE(screen.ask(ServiceResultEvent::AnswerUploadStatus, [&] { screen.service->uploadAnswer(record); })
                 .data,
             QVariant(QStringLiteral("1")));
    const auto r = screen.ask(ServiceResultEvent::CheckUpdate, [&] { screen.service->checkUpdate(); });
    // With 1.2.0 published, the first value turns from 1 to 0.
    QCOMPARE(r.data.toList().value(0).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestSampleServer)
#include "tst_sampleserver.moc"
