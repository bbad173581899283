/*
 * Drives HttpConnect over real local sockets and checks the three places where a request leaves a
 * mark: the request recorded by RecordingServer, the HandlerLog filled by the handler, and the
 * events and toasts that ScreenProbe sees on a View. A test prepares an answer, sends through the
 * fixture's channel, then lets the event loop run in a QTRY macro until the log shows a result or
 * a failure. Handlers are handed over to the channel, so the tests read the shared log and not the
 * handler. The cases cover form encoding, HTTP error statuses, broken and stalled transfers,
 * refused addresses, redirects, lifetimes and answers written to a file.
 */
#include "Dao/HttpConnect.h"
#include "RecordingServer.h"
#include "ScreenProbe.h"
#include "platform/Platform.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using Answer = RecordingServer::Answer;

namespace {

// The one event name that RecordingHandler dispatches and the probes listen for, so a probe's
// count says how many results reached the screen.
const QString kEvent = ServiceResultEvent::CourseDataStatus;

// What the handlers of a test saw. Shared, because the channel owns and deletes the handlers.
struct HandlerLog
{
    QList<HttpAnswer> results;
    QStringList order; // handler names, in the order their results arrived
    int failures = 0;
    // Pairs of received and total bytes, in the order they were reported.
    QList<QPair<qint64, qint64>> progress;
    // Raised by the handler's destructor, which lets a test see that the channel has let go of a
    // handler it can no longer reach.
    int destroyed = 0;
};

// A handler as the application's are: it reads the answer and dispatches on its own screen.
class RecordingHandler : public IHttpResult
{
public:
    RecordingHandler(View* screen, std::shared_ptr<HandlerLog> log, QString name = {})
        : IHttpResult(screen), m_log(std::move(log)), m_name(std::move(name))
    {
    }
    // Writing here is possible because the handler holds its own reference to the log, so the log
    // lives at least as long as the handler.
    ~RecordingHandler() override { ++m_log->destroyed; }

    void httpResult(const HttpAnswer& answer) override
    {
        // The log is filled before the dispatch, so a listener that runs inside dispatch() already
        // finds this answer recorded.
        m_log->results << answer;
        m_log->order << m_name;
        ServiceResultEvent event(kEvent);
        // The event carries a QString for a Text answer and the raw bytes for the other format, so
        // binary content is not pushed through a text decoding on its way to the screen.
        event.data = answer.format == AnswerFormat::Text ? QVariant(answer.text()) : QVariant(answer.bytes());
        dispatch(event);
    }
    void httpFailed() override { ++m_log->failures; }
    void httpProgress(qint64 received, qint64 total) override { m_log->progress.append({received, total}); }

private:
    std::shared_ptr<HandlerLog> m_log;
    QString m_name;
};

// A handler that asks for its answer in a file, and keeps the answer it got.
class FileHandler : public RecordingHandler
{
public:
    FileHandler(View* screen, std::shared_ptr<HandlerLog> log, QString folder)
        : RecordingHandler(screen, std::move(log)), m_folder(std::move(folder))
    {
    }
    std::shared_ptr<AnswerFile> answerFile() override
    {
        // The file must lie directly in the test's folder, because the tests list that folder at
        // the end and expect it to be empty.
        return AnswerFile::create(m_folder + "/answer-XXXXXX");
    }

private:
    QString m_folder;
};

// A file handler that notes how far the answer ran ahead of its file: what has arrived and is not
// in the file yet is held in memory.
class GapFileHandler : public FileHandler
{
public:
    // The handler does not own largestGap; it writes through the pointer at each progress report,
    // so the variable has to outlive the request.
    GapFileHandler(View* screen, std::shared_ptr<HandlerLog> log, QString folder, qint64* largestGap)
        : FileHandler(screen, std::move(log), std::move(folder)), m_largestGap(largestGap)
    {
    }
    std::shared_ptr<AnswerFile> answerFile() override
    {
        // Keeps a second reference, so that httpProgress() can look the file up by path. The file
        // therefore stays until this handler and the answer in the log have both let go of it.
        m_file = FileHandler::answerFile();
        return m_file;
    }
    void httpProgress(qint64 received, qint64 total) override
    {
        // A new QFileInfo is made on each call so that the size is read afresh. With 10 MiB
        // received and 8 MiB on disk the gap is 2 MiB; the largest one seen is kept. Before
        // answerFile() has been called there is no file to compare with.
        if (m_file)
            *m_largestGap = std::max(*m_largestGap, received - QFileInfo(m_file->path()).size());
        FileHandler::httpProgress(received, total);
    }

private:
    qint64* m_largestGap;
    std::shared_ptr<AnswerFile> m_file;
};

} // namespace

// Qt Test runs init() and cleanup() around each data row, so a row starts with its own server,
// screen, channel and log. A slot ending in _data fills the table for the slot of the same name
// and runs before init(), so it cannot use these members; rows that need a server address hold a
// keyword instead.
class TestHttpConnect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formBodyEncodesEverythingReserved_data();
    void formBodyEncodesEverythingReserved();
    void formFieldArrivesUnchanged_data();
    void formFieldArrivesUnchanged();
    void bytesAnswerArrivesUnchanged();
    void httpErrorAnswerStillReachesHandler_data();
    void httpErrorAnswerStillReachesHandler();
    void overlappingRequestsGetTheirOwnAnswers();
    void repeatedRegistrationGivesOneEventPerResult();
    void transferFailureShowsOneToast_data();
    void transferFailureShowsOneToast();
    void cutErrorAnswerIsAlwaysAFailure();
    void stallFailsAfterTheLimit();
    void slowSteadyAnswerIsNoStall();
    void failureToStartIsSilent_data();
    void failureToStartIsSilent();
    void requestOutlivesScreenAndChannel_data();
    void requestOutlivesScreenAndChannel();
    void redirectIsFollowed();
    void answerFileHoldsExactlyTheAnswer_data();
    void answerFileHoldsExactlyTheAnswer();
    void answerForAFileStaysBoundedInMemory();
    void redirectWithinTheOriginIsFollowed_data();
    void redirectWithinTheOriginIsFollowed();
    void redirectLeavingTheOriginFails_data();
    void redirectLeavingTheOriginFails();

private:
    std::unique_ptr<RecordingServer> m_server;
    std::unique_ptr<View> m_screen;
    std::unique_ptr<HttpConnect> m_channel;
    std::shared_ptr<HandlerLog> m_log;
    // The settings found before the test. Stall tests shorten the limit for the whole process, and
    // cleanup() puts this copy back.
    Settings m_settings;

    // A null screen stands for the fixture's own screen. A test with a different screen has to
    // pass it, or the events would go to the wrong place.
    std::unique_ptr<IHttpResult> handler(const QString& name = {}, View* screen = nullptr)
    {
        return std::make_unique<RecordingHandler>(screen ? screen : m_screen.get(), m_log, name);
    }
    // A missing body and an empty text are different things: nullopt sends an empty request body,
    // while an empty QString sends "answer=".
    void send(const QUrl& url, const std::optional<QString>& body = std::nullopt,
              AnswerFormat format = AnswerFormat::Text, const QString& name = {})
    {
        // The handler moves into the channel here; from now on a test can follow it only through
        // m_log.
        m_channel->connectHttp(url, body, handler(name), format);
    }
};

void TestHttpConnect::init()
{
    // Read first, before a test can change them, so that cleanup() restores the true starting
    // values.
    m_settings = Platform::settings();
    m_server = std::make_unique<RecordingServer>();
    m_screen = std::make_unique<View>(QStringLiteral("screen"));
    m_channel = std::make_unique<HttpConnect>(m_screen.get());
    // A new log per row: a handler left from an earlier row would still write to its own old log
    // and could not disturb the counts of this one.
    m_log = std::make_shared<HandlerLog>();
}

void TestHttpConnect::cleanup()
{
    // Every request of a test has ended, whatever the test did.
    QTRY_COMPARE(HttpConnect::requestsInFlight(), 0);
    // The channel was built on the screen, so it goes before it. The server goes after both, once
    // the wait above has seen the requests end.
    m_channel.reset();
    m_screen.reset();
    m_server.reset();
    Platform::setSettings(m_settings);
}

void TestHttpConnect::formBodyEncodesEverythingReserved_data()
{
    QTest::addColumn<std::optional<QString>>("body");
    QTest::addColumn<QByteArray>("form");
    QTest::newRow("none") << std::optional<QString>() << QByteArray();
    QTest::newRow("empty text") << std::optional<QString>(QString()) << QByteArray("answer=");
    // The percent sign must itself be escaped: "%41" becomes "%2541" and decodes back to "%41",
    // where an unescaped one would turn into "A". The plus becomes %2B, since a bare plus in a
    // form means a space, and the space becomes %20.
    QTest::newRow("plus, percent, ampersand")
        << std::optional<QString>(QStringLiteral(R"({"a":"1+1=2 %41&b"})"))
        << QByteArray("answer=%7B%22a%22%3A%221%2B1%3D2%20%2541%26b%22%7D");
    // Each of the two characters takes three bytes in UTF-8, hence six escapes.
    QTest::newRow("chinese as utf-8")
        << std::optional<QString>(QStringLiteral("学段")) << QByteArray("answer=%E5%AD%A6%E6%AE%B5");
}

void TestHttpConnect::formBodyEncodesEverythingReserved()
{
    QFETCH(std::optional<QString>, body);
    QFETCH(QByteArray, form);
    // Calls the encoder directly, without a request, so a mismatch here points at the encoding and
    // not at the transport.
    QCOMPARE(HttpConnect::formBody(body), form);
}

void TestHttpConnect::formFieldArrivesUnchanged_data()
{
    QTest::addColumn<std::optional<QString>>("body");
    QTest::newRow("json") << std::optional<QString>(QStringLiteral(R"({"userID":"u1","courseID":12})"));
    // "%zz" is not a valid escape, so a decoder or encoder that tries to be clever with existing
    // percent signs would damage it.
    QTest::newRow("plus and percent")
        << std::optional<QString>(QStringLiteral(R"({"answer":"1+1=2","raw":"%41%2B%zz%","sp":"a b"})"));
    QTest::newRow("chinese") << std::optional<QString>(QStringLiteral(R"({"note":"选A，学段/版本 册别"})"));
    // Left unescaped, the "&answer=" inside the text would start a second field; the field count
    // of 1 in the test rules that out.
    QTest::newRow("ampersand and equals")
        << std::optional<QString>(QStringLiteral(R"({"q":"a&answer=b&c=d","e":"x=y"})"));
    // The backslash escapes are doubled, so they travel as two characters each, as JSON writes
    // them. The emoji is a surrogate pair in QString and four bytes in UTF-8.
    QTest::newRow("control and emoji")
        << std::optional<QString>(QStringLiteral("{\"t\":\"tab\\t\\n\",\"e\":\"\U0001F600\"}"));
    QTest::newRow("empty text") << std::optional<QString>(QString());
    QTest::newRow("no body") << std::optional<QString>();
}

void TestHttpConnect::formFieldArrivesUnchanged()
{
    QFETCH(std::optional<QString>, body);
    m_server->setAnswer("api/upload", Answer::text(QStringLiteral("{\"code\":0}")));
    // The query is already encoded. "a%2Bb" has to reach the server in just this form, neither
    // decoded to "a+b" nor encoded again to "a%252Bb".
    send(m_server->url("api/upload?userID=7&x=a%2Bb&name=%E5%AD%A6"), body);

    QTRY_COMPARE(m_log->results.size(), 1);
    const RecordingServer::Request r = m_server->lastRequest();
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(r.method, QStringLiteral("POST"));
    QCOMPARE(r.path, QStringLiteral("/api/upload"));
    QCOMPARE(r.query, QByteArray("userID=7&x=a%2Bb&name=%E5%AD%A6"));
    QCOMPARE(r.contentType, QByteArray("application/x-www-form-urlencoded"));
    // Tests whether a body was given, not whether it has text: the "empty text" row takes this
    // branch and expects one field that is present and empty.
    if (body) {
        QVERIFY(r.answer.has_value());
        QCOMPARE(*r.answer, *body); // byte for byte, as the server decodes the form
        QCOMPARE(r.formFieldCount, 1);
    } else {
        QVERIFY(r.body.isEmpty());
        QVERIFY(!r.answer.has_value());
        QCOMPARE(r.formFieldCount, 0);
    }
    QCOMPARE(m_log->results.first().text(), QStringLiteral("{\"code\":0}"));
    QCOMPARE(m_log->results.first().httpStatus, 200);
    QCOMPARE(m_log->failures, 0);
    QVERIFY(ScreenProbe::toasts(m_screen.get()).isEmpty());
}

void TestHttpConnect::bytesAnswerArrivesUnchanged()
{
    // The length is given because the literal contains zero bytes; without it the array would end
    // after the first four. The bytes ff and fe cannot occur in UTF-8, so a detour through text
    // would change them.
    QByteArray zip("PK\x03\x04\x00\x00\xff\xfe", 8);
    // Since 31 is odd, 256 consecutive steps produce every byte value once. With the eight bytes
    // above the body is 70008 bytes long.
    for (int i = 0; i < 70000; ++i)
        zip.append(char(i * 31 % 256));
    m_server->setAnswer("appdata/BaseData.zip", Answer::bytes(zip, "application/zip"));
    ScreenProbe probe(m_screen.get(), {kEvent});
    send(m_server->url("appdata/BaseData.zip"), std::nullopt, AnswerFormat::Bytes);

    QTRY_COMPARE(m_log->results.size(), 1);
    const HttpAnswer& a = m_log->results.first();
    QCOMPARE(a.format, AnswerFormat::Bytes);
    QCOMPARE(a.bytes(), zip);
    QCOMPARE(a.url, m_server->url("appdata/BaseData.zip"));
    QCOMPARE(m_server->lastRequest().method, QStringLiteral("POST"));
    // The handler dispatched on its screen; the listener ran inside that.
    QCOMPARE(probe.count(kEvent), 1);
    QCOMPARE(probe.last(kEvent).data.toByteArray(), zip);
    QVERIFY(!m_log->progress.isEmpty());
    // The last report must name the full size twice, here 70008 of 70008, so a progress display
    // ends at its maximum.
    QCOMPARE(m_log->progress.last(), (QPair<qint64, qint64>(zip.size(), zip.size())));
}

void TestHttpConnect::httpErrorAnswerStillReachesHandler_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    // The body has non-ASCII characters, so the decoding of the text is checked for error answers
    // too.
    for (int status : {400, 401, 403, 404, 405, 409, 410, 418, 422, 500, 501, 502, 503})
        QTest::addRow("%d", status) << status << QStringLiteral("{\"error\":\"状态 %1\"}").arg(status);
    // Must match the server's own default answer, because the test sets none for this row.
    QTest::newRow("unknown path") << 404 << QStringLiteral("not found");
}

void TestHttpConnect::httpErrorAnswerStillReachesHandler()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    // For the "not found" row the path stays unknown to the server, which then replies with its
    // default 404.
    if (body != QLatin1String("not found"))
        m_server->setAnswer("api/x", Answer::text(body, status).withContentType("application/json"));
    ScreenProbe probe(m_screen.get(), {kEvent});
    send(m_server->url("api/x"), QStringLiteral("{}"));

    QTRY_COMPARE(m_log->results.size(), 1);
    QCOMPARE(m_log->results.first().httpStatus, status);
    QCOMPARE(m_log->results.first().text(), body);
    // An answer with an error status is a completed transfer: it goes to httpResult(), and neither
    // httpFailed() nor a toast may follow.
    QCOMPARE(m_log->failures, 0);
    QCOMPARE(probe.count(kEvent), 1);
    QVERIFY(ScreenProbe::toasts(m_screen.get()).isEmpty());
}

void TestHttpConnect::overlappingRequestsGetTheirOwnAnswers()
{
    // A held answer waits for openGate(), so the test decides the order of completion instead of
    // leaving it to timing.
    m_server->setAnswer("list", Answer::text(QStringLiteral("list answer")).heldUntil("list"));
    m_server->setAnswer("detail", Answer::text(QStringLiteral("detail answer")).heldUntil("detail"));
    send(m_server->url("list?page=1"), QStringLiteral("{\"p\":1}"), AnswerFormat::Text, "list");
    send(m_server->url("detail?id=9"), QStringLiteral("{\"id\":9}"), AnswerFormat::Text, "detail");
    // Both requests must have reached the server before a gate opens, or they might run one after
    // the other without overlapping.
    QVERIFY(m_server->waitForRequests(2));
    QCOMPARE(m_screen->pendingRequests(), 2);

    // The later request completes first.
    m_server->openGate("detail");
    QTRY_COMPARE(m_log->results.size(), 1);
    // Only "detail" may be here while "list" is still held; an answer given to the wrong handler
    // would show up as the wrong name.
    QCOMPARE(m_log->order, QStringList{"detail"});
    QCOMPARE(m_log->results.at(0).text(), QStringLiteral("detail answer"));

    m_server->openGate("list");
    QTRY_COMPARE(m_log->results.size(), 2);
    QCOMPARE(m_log->order, (QStringList{"detail", "list"}));
    QCOMPARE(m_log->results.at(1).text(), QStringLiteral("list answer"));
    QCOMPARE(m_log->results.at(1).url, m_server->url("list?page=1"));
    // Checked without waiting: by the time the second result is seen, both handlers must already
    // be gone.
    QCOMPARE(m_log->destroyed, 2);
    QTRY_COMPARE(m_screen->pendingRequests(), 0);
}

void TestHttpConnect::repeatedRegistrationGivesOneEventPerResult()
{
    View other(QStringLiteral("other"));
    // Starts without any event, so the registrations under test are the ones made in the loop.
    ScreenProbe probe(m_screen.get());
    ScreenProbe otherProbe(&other, {kEvent});
    m_server->setAnswer("api/mark", Answer::text(QStringLiteral("0")));
    for (int i = 0; i < 3; ++i) {
        probe.listen(kEvent); // as a screen does before every request
        send(m_server->url("api/mark"), QStringLiteral("{\"mark\":%1}").arg(i));
        QTRY_COMPARE(m_log->results.size(), i + 1);
    }
    // If repeated registrations added up, the three requests would give 1 + 2 + 3 = 6 events
    // instead of 3.
    QCOMPARE(probe.count(kEvent), 3);
    QCOMPARE(probe.count(), 3);
    // Events stay on the screen that asked.
    QCOMPARE(otherProbe.count(), 0);
}

void TestHttpConnect::transferFailureShowsOneToast_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("connection refused") << "refused";
    QTest::newRow("host not found") << "nohost";
    QTest::newRow("cut mid-answer") << "cut";
    QTest::newRow("cut right after the headers") << "cut0";
    QTest::newRow("500 cut mid-answer") << "cut500";
    QTest::newRow("tls against a plain server") << "tls";
}

void TestHttpConnect::transferFailureShowsOneToast()
{
    QFETCH(QString, kind);
    const QString body(100, QLatin1Char('x'));
    QUrl url = m_server->url("api/fail");
    // Each kind breaks the transfer at a different stage. Names under .invalid are reserved and do
    // not resolve; the cut answers announce 100 bytes and stop after 40 or after none; "tls" keeps
    // the port and changes the scheme, so a TLS handshake meets a server that speaks plain HTTP.
    if (kind == "refused")
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/api/fail").arg(RecordingServer::closedPort()));
    else if (kind == "nohost")
        url = QUrl(QStringLiteral("http://no-such-host.invalid/api/fail"));
    else if (kind == "cut")
        m_server->setAnswer("api/fail", Answer::text(body).cutAfterBytes(40));
    else if (kind == "cut0")
        m_server->setAnswer("api/fail", Answer::text(body).cutAfterBytes(0));
    else if (kind == "cut500")
        m_server->setAnswer("api/fail", Answer::text(body, 500).cutAfterBytes(40));
    else if (kind == "tls")
        url.setScheme(QStringLiteral("https"));

    // A second screen with a channel of its own, to show that the toast appears on the screen that
    // asked and not on others.
    View other(QStringLiteral("other"));
    HttpConnect otherChannel(&other);
    ScreenProbe probe(m_screen.get(), {kEvent});
    ScreenProbe otherProbe(&other, {kEvent});
    send(url, QStringLiteral("{\"a\":1}"));

    QTRY_COMPARE(m_log->failures, 1);
    QCOMPARE(ScreenProbe::toasts(m_screen.get()), QStringList{HttpConnect::FailureToast});
    // Pins the wording the user sees; the comparison above would still pass if the constant were
    // changed.
    QCOMPARE(HttpConnect::FailureToast, QStringLiteral("网络或服务器异常，请检查网络，稍后重试！"));
    QVERIFY(m_log->results.isEmpty());
    QCOMPARE(probe.count(), 0);
    QCOMPARE(m_log->destroyed, 1);
    QVERIFY(ScreenProbe::toasts(&other).isEmpty());
    QCOMPARE(otherProbe.count(), 0);
    QTRY_COMPARE(m_screen->pendingRequests(), 0);
    // Nothing more arrives later: one toast, one failure.
    QCoreApplication::processEvents();
    QCOMPARE(ScreenProbe::toasts(m_screen.get()).size(), 1);
    QCOMPARE(m_log->failures, 1);
    if (kind.startsWith("cut"))
        QCOMPARE(m_server->requestCount(), 1); // no silent retry either
}

void TestHttpConnect::cutErrorAnswerIsAlwaysAFailure()
{
    // Qt at times reports a 500 cut mid-body as a server error answer, as if it were whole; it
    // must still count as a broken transfer. Repeat, so that the race shows.
    m_server->setAnswer("api/fail", Answer::text(QString(100, QLatin1Char('e')), 500).cutAfterBytes(40));
    for (int i = 1; i <= 40; ++i) {
        send(m_server->url("api/fail"), QStringLiteral("{}"));
        // Waits for either outcome. If the seventh answer were taken as whole, the sum would reach
        // 7 with 6 failures, and the next line would stop the test at once instead of after a
        // timeout.
        QVERIFY(QTest::qWaitFor([&] { return m_log->failures + m_log->results.size() == i; }));
        QCOMPARE(m_log->failures, i);
    }
}

void TestHttpConnect::stallFailsAfterTheLimit()
{
    // Works on a copy, so m_settings keeps the values that cleanup() restores. The short limit is
    // set before the request is sent.
    Settings s = m_settings;
    s.requestStallTimeoutMs = 300;
    Platform::setSettings(s);
    m_server->setAnswer("api/slow", Answer::hang());
    ScreenProbe probe(m_screen.get(), {kEvent});

    QElapsedTimer clock;
    clock.start();
    send(m_server->url("api/slow"), QStringLiteral("{}"));
    QVERIFY(m_server->waitForRequests(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_log->failures, 1, 5000);
    const qint64 elapsed = clock.elapsed();
    // The lower bound shows that the limit caused the failure and not an early error. It lies 50
    // ms below the 300 ms limit, as room for timers that fire a little early.
    QVERIFY2(elapsed >= 250, qPrintable(QString::number(elapsed)));
    QCOMPARE(ScreenProbe::toasts(m_screen.get()), QStringList{HttpConnect::FailureToast});
    QVERIFY(m_log->results.isEmpty());
    QCOMPARE(probe.count(), 0);
}

void TestHttpConnect::slowSteadyAnswerIsNoStall()
{
    Settings s = m_settings;
    s.requestStallTimeoutMs = 300;
    Platform::setSettings(s);
    // The pattern repeats every 251 bytes, which does not divide a piece of 1000, so lost or
    // swapped pieces would not go unnoticed.
    QByteArray package(6000, '\0');
    for (int i = 0; i < package.size(); ++i)
        package[i] = char(i % 251);
    // Six pieces 150 ms apart: far longer than the limit in all, never a pause as long as it.
    m_server->setAnswer("download/pkg.zip", Answer::bytes(package, "application/zip").trickled(6, 150));

    QElapsedTimer clock;
    clock.start();
    send(m_server->url("download/pkg.zip"), std::nullopt, AnswerFormat::Bytes);
    // Counts failures as well, so a wrongly reported stall ends the wait at once and the check of
    // failures below names the cause.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->results.size() + m_log->failures, 1, 5000);
    // Six pieces have five pauses between them, 750 ms in all. More than 600 ms proves that the
    // answer really outlasted the 300 ms limit.
    QVERIFY2(clock.elapsed() > 600, "the answer was not spread out");
    QCOMPARE(m_log->failures, 0);
    QCOMPARE(m_log->results.first().bytes(), package);
    QVERIFY(ScreenProbe::toasts(m_screen.get()).isEmpty());
    // Progress came in steps, with the total known from the start.
    QVERIFY(m_log->progress.size() >= 3);
    // Equal neighbours are accepted; a count that goes backwards is not.
    for (qsizetype i = 1; i < m_log->progress.size(); ++i)
        QVERIFY(m_log->progress.at(i).first >= m_log->progress.at(i - 1).first);
    QCOMPARE(m_log->progress.last(), (QPair<qint64, qint64>(package.size(), package.size())));
}

void TestHttpConnect::failureToStartIsSilent_data()
{
    // Addresses for which no transfer may begin: no usable URL, no scheme, no host, or a scheme
    // other than http and https.
    QTest::addColumn<QUrl>("url");
    QTest::newRow("empty") << QUrl();
    QTest::newRow("invalid") << QUrl(QStringLiteral("http://[::1"));
    QTest::newRow("relative") << QUrl(QStringLiteral("api/getCourseList?x=1"));
    QTest::newRow("no host") << QUrl(QStringLiteral("http:///api/x"));
    QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://127.0.0.1/api/x"));
    QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/hostname"));
    QTest::newRow("unknown scheme") << QUrl(QStringLiteral("tavoro://course/1"));
}

void TestHttpConnect::failureToStartIsSilent()
{
    QFETCH(QUrl, url);
    ScreenProbe probe(m_screen.get(), {kEvent});
    send(url, QStringLiteral("{}"));
    // The handler is gone at once and nothing is left running.
    QCOMPARE(m_log->destroyed, 1);
    QCOMPARE(HttpConnect::requestsInFlight(), 0);
    QCOMPARE(m_screen->pendingRequests(), 0);
    QCoreApplication::processEvents();
    QVERIFY(m_log->results.isEmpty());
    QCOMPARE(m_log->failures, 0);
    QVERIFY(ScreenProbe::toasts(m_screen.get()).isEmpty());
    QCOMPARE(probe.count(), 0);
    QCOMPARE(m_server->requestCount(), 0);
}

void TestHttpConnect::requestOutlivesScreenAndChannel_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("answer") << false;
    QTest::newRow("broken transfer") << true;
}

void TestHttpConnect::requestOutlivesScreenAndChannel()
{
    QFETCH(bool, fails);
    Answer answer = Answer::text(QStringLiteral("late answer"));
    // The gate is put on either version of the answer. The cut one stops after 3 of its 11 bytes.
    m_server->setAnswer("api/course", (fails ? answer.cutAfterBytes(3) : answer).heldUntil("go"));

    // The QPointer turns null when the screen is deleted, which lets the test tell a screen kept
    // alive from one already gone without touching freed memory.
    QPointer<View> screen = new View(QStringLiteral("left"));
    auto* channel = new HttpConnect(screen);
    ScreenProbe probe(screen, {kEvent});
    // The screen is passed on purpose; the default would tie the handler to the fixture's screen,
    // which stays open.
    channel->connectHttp(m_server->url("api/course"), QStringLiteral("{}"), handler({}, screen),
                         AnswerFormat::Text);
    QVERIFY(m_server->waitForRequests(1));

    // The facade goes with its screen, and the screen is left.
    delete channel;
    screen->close();
    // Carries out any deletion already posted by close(). Without this step the check below could
    // pass just because the deletion had not run yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(screen);
    QCOMPARE(screen->pendingRequests(), 1);

    m_server->openGate("go");
    if (fails) {
        QTRY_COMPARE(m_log->failures, 1);
        QCOMPARE(probe.count(), 0);
    } else {
        QTRY_COMPARE(m_log->results.size(), 1);
        QCOMPARE(probe.count(kEvent), 1);
        QCOMPARE(probe.last(kEvent).data.toString(), QStringLiteral("late answer"));
    }
    // Once its results are out, the left screen goes.
    QTRY_VERIFY(screen.isNull());
}

void TestHttpConnect::redirectIsFollowed()
{
    // Status 307 requires the client to repeat the method and the body at the new address, which
    // is what the checks on the second request look for.
    m_server->setAnswer("old/version.json",
                        Answer::text(QString(), 307)
                            .withHeader("Location", m_server->baseUrl().toUtf8() + "new/version.json"));
    m_server->setAnswer("new/version.json", Answer::text(QStringLiteral("{\"version\":\"1.2.0\"}")));
    send(m_server->url("old/version.json"), QStringLiteral("{\"k\":\"a+b\"}"));

    QTRY_COMPARE(m_log->results.size(), 1);
    QCOMPARE(m_log->results.first().text(), QStringLiteral("{\"version\":\"1.2.0\"}"));
    // The answer reports the address it finally came from, not the one that was asked for.
    QCOMPARE(m_log->results.first().url, m_server->url("new/version.json"));
    const auto moved = m_server->requestsTo("new/version.json");
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.first().method, QStringLiteral("POST"));
    QCOMPARE(moved.first().answer, std::optional<QString>(QStringLiteral("{\"k\":\"a+b\"}")));
}

void TestHttpConnect::redirectWithinTheOriginIsFollowed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("absolute");
    QTest::newRow("307, absolute address") << 307 << true;
    QTest::newRow("307, path only") << 307 << false;
    QTest::newRow("308, absolute address") << 308 << true;
}

void TestHttpConnect::redirectWithinTheOriginIsFollowed()
{
    QFETCH(int, status);
    QFETCH(bool, absolute);
    // baseUrl() ends in a slash, so the absolute form adds none, while the path-only form has to
    // bring its own.
    const QByteArray location = absolute ? m_server->baseUrl().toUtf8() + "up/moved.do" : "/up/moved.do";
    m_server->setAnswer("up/save.do", Answer::text(QString(), status).withHeader("Location", location));
    m_server->setAnswer("up/moved.do", Answer::text(QStringLiteral("0")));
    send(m_server->url("up/save.do?type=0"), QStringLiteral("{\"answerContent\":\"A\"}"));

    QTRY_COMPARE(m_log->results.size(), 1);
    QCOMPARE(m_log->results.first().text(), QStringLiteral("0"));
    const auto moved = m_server->requestsTo("up/moved.do");
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.first().answer, std::optional<QString>(QStringLiteral("{\"answerContent\":\"A\"}")));
    QVERIFY(ScreenProbe::toasts(m_screen.get()).isEmpty());
}

void TestHttpConnect::redirectLeavingTheOriginFails_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("target");
    // "other" is a second server on another port of the same host; "closed" a port where nothing
    // listens; "https" the same host and port under another scheme.
    QTest::newRow("307 to another port") << 307 << "other";
    QTest::newRow("308 to another port") << 308 << "other";
    QTest::newRow("302 to another port") << 302 << "other";
    QTest::newRow("301 to a closed port") << 301 << "closed";
    QTest::newRow("307 to https on the same port") << 307 << "https";
}

void TestHttpConnect::redirectLeavingTheOriginFails()
{
    QFETCH(int, status);
    QFETCH(QString, target);
    RecordingServer other;
    // The second server would answer with success, so a redirect followed by mistake shows up as a
    // result and not as some other failure.
    other.setDefaultAnswer(Answer::text(QStringLiteral("0")));
    QUrl location = other.url("up/save.do");
    if (target == "closed")
        location.setPort(RecordingServer::closedPort());
    else if (target == "https")
        location = QUrl(QStringLiteral("https://127.0.0.1:%1/up/save.do").arg(m_server->port()));
    m_server->setAnswer("up/save.do",
                        Answer::text(QString(), status).withHeader("Location", location.toEncoded()));
    ScreenProbe probe(m_screen.get(), {kEvent});
    send(m_server->url("up/save.do?type=0"), QStringLiteral("{\"answerContent\":\"A\"}"));

    // A failed transfer: the one toast, no result, nothing sent anywhere else.
    QTRY_COMPARE(m_log->failures, 1);
    QCOMPARE(ScreenProbe::toasts(m_screen.get()), QStringList{HttpConnect::FailureToast});
    QVERIFY(m_log->results.isEmpty());
    QCOMPARE(probe.count(), 0);
    // The request must have wound up completely before the servers are asked for their counts;
    // otherwise a late request could be missed.
    QTRY_COMPARE(HttpConnect::requestsInFlight(), 0);
    QCOMPARE(other.requestCount(), 0);
    QCOMPARE(m_server->requestCount(), 1);
}

void TestHttpConnect::answerFileHoldsExactlyTheAnswer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("whole") << "whole";
    QTest::newRow("after a redirect with a body of its own") << "redirect";
    QTest::newRow("cut mid-answer") << "cut";
}

void TestHttpConnect::answerFileHoldsExactlyTheAnswer()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    // The odd 17 bytes keep the size off any round block size, so a last, partly filled block has
    // to be written as well.
    QByteArray package(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // Fills the whole uninitialised array. The product is formed in 64 bits because near the end
    // it reaches about 25 thousand million, well beyond an int.
    for (int i = 0; i < package.size(); ++i)
        package[i] = char((qint64(i) * 7919) >> 3);
    Answer answer = Answer::bytes(package, "application/zip");
    QString path = QStringLiteral("download/pkg.zip");
    if (kind == "cut") {
        answer = answer.cutAfterBytes(package.size() / 2);
    } else if (kind == "redirect") {
        // The redirect carries 500 bytes of its own. None of them may get into the file, which has
        // to hold the final answer alone.
        m_server->setAnswer(
            "download/old.zip",
            Answer::text(QString(500, QLatin1Char('r')), 307).withHeader("Location", "/download/pkg.zip"));
        path = QStringLiteral("download/old.zip");
    }
    m_server->setAnswer("download/pkg.zip", answer);
    m_channel->connectHttp(m_server->url(path), std::nullopt,
                           std::make_unique<FileHandler>(m_screen.get(), m_log, folder.path()),
                           AnswerFormat::Bytes);

    QTRY_COMPARE_WITH_TIMEOUT(m_log->results.size() + m_log->failures, 1, 10000);
    if (kind == "cut") {
        QCOMPARE(m_log->failures, 1);
        QCOMPARE(ScreenProbe::toasts(m_screen.get()), QStringList{HttpConnect::FailureToast});
    } else {
        QCOMPARE(m_log->failures, 0);
        const HttpAnswer& got = m_log->results.first();
        // With a file in use the content is in the file only, and the body in memory stays empty.
        QVERIFY(got.body.isEmpty());
        QVERIFY(got.file);
        QFile file(got.file->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == package);
        QVERIFY(ScreenProbe::toasts(m_screen.get()).isEmpty());
        // The file goes with the last one holding it.
        m_log->results.clear();
    }
    // Holds for the cut answer too, whose partial file must be removed. Hidden files are listed so
    // that a temporary name with a leading dot would also be found.
    QTRY_COMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestHttpConnect::answerForAFileStaysBoundedInMemory()
{
    // The local network outruns the file's writer; what has arrived and is not yet in the file
    // stays within the writer's queue and the reply's buffer, however large the answer.
    QTemporaryDir folder;
    const QByteArray package(256 * 1024 * 1024, 'p');
    m_server->setAnswer("download/big.zip", Answer::bytes(package, "application/zip"));
    // Written by the handler during the transfer and read after the wait below has seen the
    // request's outcome.
    qint64 largestGap = 0;
    m_channel->connectHttp(
        m_server->url("download/big.zip"), std::nullopt,
        std::make_unique<GapFileHandler>(m_screen.get(), m_log, folder.path(), &largestGap),
        AnswerFormat::Bytes);

    QTRY_COMPARE_WITH_TIMEOUT(m_log->results.size() + m_log->failures, 1, 30000);
    QCOMPARE(m_log->failures, 0);
    // 32 MiB is an eighth of the answer. Collecting it in memory first would bring the gap close
    // to 256 MiB.
    QVERIFY2(largestGap <= qint64(32) * 1024 * 1024,
             qPrintable(QStringLiteral("%1 bytes ahead of the file").arg(largestGap)));
    // The size has to be read before the log is cleared, since the answer there keeps the file
    // alive.
    QCOMPARE(QFileInfo(m_log->results.first().file->path()).size(), qint64(package.size()));
    m_log->results.clear();
    QTRY_COMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestHttpConnect)
#include "tst_httpconnect.moc"
