/*
 * Runs the libstrophe connection against a real prosody, against scripted servers and against
 * servers that fall silent, and checks which of login and failed is reported, how often and how
 * soon. A typical test takes a preset connection from connection(), attaches an Outcome before
 * connectToServer(), and turns the event loop until something is counted. The library works on a
 * thread of the attempt's own, so log lines arrive there while reports arrive through the event
 * loop. initTestCase() has to load the server's settings before the other tests can use them.
 */
#include "SilentXmppServer.h"
#include "UiStallProbe.h"
#include "platform/Platform.h"
#include "platform/StropheXmppConnection.h"
#include "prosody/ProsodyEnv.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/socket.h>

// Lets the enum travel in a QVariant, which is how the spies keep signal arguments and how the
// data tables keep their columns.
Q_DECLARE_METATYPE(XmppConnection::Error)
Q_DECLARE_METATYPE(SilentXmppServer::SilentFrom)

namespace {
// Everything Qt's own log received while a test ran, from whichever thread.
QMutex g_qtMessagesMutex;
// Read, cleared and appended to with g_qtMessagesMutex held, since messages may come from an
// attempt's thread while the test reads the list.
QStringList g_qtMessages;
QtMessageHandler g_previousHandler = nullptr;

void captureQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        // The inner block releases the lock before the previous handler is called, so that
        // handler's output is never written with the list locked.
        QMutexLocker locker(&g_qtMessagesMutex);
        g_qtMessages.append(message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// A port on 127.0.0.1 that nobody listens on.
quint16 closedPort()
{
    // Without a port argument the system picks a free one. The server goes out of scope on return
    // and closes it, so a connect to the returned number is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// What a connection reported, in order.
struct Outcome
{
    // The spies record from their construction on, so an Outcome has to be made before
    // connectToServer() is called. The counts stay readable after the connection is deleted, which
    // the tests that delete it midway depend on.
    explicit Outcome(XmppConnection* connection)
        : login(connection, &XmppConnection::login), failed(connection, &XmppConnection::failed)
    {
    }
    int count() const { return int(login.count() + failed.count()); }
    // Looks at the first failure only. at(0) must not be called on an empty list, so callers check
    // the counts first.
    XmppConnection::Error error() const { return failed.at(0).at(0).value<XmppConnection::Error>(); }
    QSignalSpy login;
    QSignalSpy failed;
};

// Runs the action on the test's thread, from its event loop, as soon as the library has logged a
// line with the stage in it; the library (on the attempt's thread) waits until the action is done.
void actAt(StropheXmppConnection* connection, const QString& stage, std::function<void()> action)
{
    // The observer may be copied, so the flag is shared between the copies. It is set before the
    // action runs: an action that starts a new attempt makes the library log the same stage again,
    // and that line must not run the action a second time.
    auto done = std::make_shared<bool>(false);
    connection->setLogObserver([=](const QString& line) {
        if (*done || !line.contains(stage))
            return;
        *done = true;
        // The blocking connection holds the library at exactly this stage. It works only from a
        // thread other than the application's, which would otherwise wait for itself, and only
        // while the test turns its event loop. What the action captures by reference has to live
        // until then.
        QMetaObject::invokeMethod(QCoreApplication::instance(), action, Qt::BlockingQueuedConnection);
    });
}

// The lines an observer received on the attempts' threads.
struct LogLines
{
    // The returned function keeps a pointer to this object, so the object has to outlive the
    // attempts that may still log through it.
    StropheXmppConnection::LogObserver observer()
    {
        return [this](const QString& line) {
            QMutexLocker locker(&mutex);
            lines.append(line);
        };
    }
    QStringList taken()
    {
        QMutexLocker locker(&mutex);
        return lines;
    }
    QMutex mutex;
    QStringList lines;
};

// A stand-in server on 127.0.0.1 for what prosody will not do: it answers the client's stream
// header with the given features and hands everything later to the script.
class ScriptedServer : public QObject
{
public:
    using Script = std::function<void(QTcpSocket* peer, const QByteArray& received)>;

    // All peers append to the same received buffer, so the stream header is answered for the first
    // connection only. A test therefore makes its own server and lets one attempt connect to it.
    ScriptedServer(const QString& domain, const QByteArray& features, Script script)
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this, domain, features, script] {
            QTcpSocket* peer = server.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, this, [this, peer, domain, features, script] {
                // Looking before and after the append finds the one read that completes the
                // header. If it arrives as "<stream:str" and then "eam", the first read matches
                // neither time, and the second goes from false to true and is answered.
                const bool opened = received.contains("<stream:stream");
                received += peer->readAll();
                if (!opened && received.contains("<stream:stream")) {
                    peer->write("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                "xmlns:stream='http://etherx.jabber.org/streams' version='1.0' from='" +
                                domain.toUtf8() + "' id='s1'><stream:features>" + features +
                                "</stream:features>");
                } else if (script) {
                    // The script gets the whole text received so far, not just the new bytes. A
                    // marker it looks for therefore still matches on later reads, and a script
                    // that must answer once needs a flag or has to end the connection.
                    script(peer, received);
                }
            });
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QByteArray received;
};

// Runs the event loop, never sleeping, until `done` or the time is up.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    // done() is asked before the deadline is looked at, so a condition that already holds gives
    // true even with a timeout of 0.
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void runFor(int ms)
{
    // The condition never holds, so the loop turns for the full time; the false that comes back is
    // expected and dropped.
    runUntil([] { return false; }, ms);
}

// Lets queued reports (which leave from the event loop) arrive.
void settleEvents()
{
    // Delivering one event can post another, so a single pass might stop halfway through such a
    // chain. Nothing here waits for news from the network or another thread.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
} // namespace

// Qt Test runs the slots in the order they are declared, all in one process. The message handler,
// the platform settings and library threads that are still ending therefore carry over from one
// test to the next.
class TestXmppConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void settingsComeFromThePlatform();
    void userNameRule_data();
    void userNameRule();
    void signsIn();
    void signsInThroughAHostName();
    void failures_data();
    void failures();
    void refusedUserNameNeverConnects_data();
    void refusedUserNameNeverConnects();
    void silentServerTimesOut();
    void serverSilentInTlsTimesOut();
    void silentServerLeavesTheLoopFree_data();
    void silentServerLeavesTheLoopFree();
    void droppingAStuckAttempt_data();
    void droppingAStuckAttempt();
    void exitWithAStuckAttempt_data();
    void exitWithAStuckAttempt();
    void newAttemptReplacesOld_data();
    void newAttemptReplacesOld();
    void losingTheSessionReportsDisconnected();
    void serverResettingDuringTls();
    void serverWithoutTlsNeverSeesThePassword();
    void passwordNeverReachesALog();
    void deletedFromItsOwnSignal_data();
    void deletedFromItsOwnSignal();
    void endedMidway_data();
    void endedMidway();

private:
    std::unique_ptr<StropheXmppConnection> connection(const QString& user, const QString& password) const;
    // Relies on initTestCase() having checked that there are at least two accounts.
    const ProsodyEnv::Account& alice() const { return m_env.accounts.at(0); }

    ProsodyEnv m_env;
};

void TestXmppConnection::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip all the other test functions, so none of them
    // has to check for a missing server itself.
    const std::optional<ProsodyEnv> env = ProsodyEnv::fromEnvironment();
    if (!env)
        QFAIL("no prosody: run through ctest (fixture prosody), or set TAVORO_PROSODY_ENV to the env file "
              "of tests/support/prosody/prosody-fixture start");
    m_env = *env;
    QVERIFY2(m_env.accounts.size() >= 2, "the fixture registers two users");
    QVERIFY2(!m_env.misnamedHost.isEmpty(), "the fixture serves a misnamed host");
    // The handler found here is kept and called by captureQtMessage(), so messages still reach the
    // place they went to before.
    g_previousHandler = qInstallMessageHandler(captureQtMessage);
}

// Presets the shared prosody's address, domain and CA file; callers change single settings on the
// result before connectToServer(). They write this->connection() because their own local variable
// of that name hides the method.
std::unique_ptr<StropheXmppConnection> TestXmppConnection::connection(const QString& user,
                                                                      const QString& password) const
{
    auto connection = std::make_unique<StropheXmppConnection>();
    connection->setUserName(user);
    connection->setPassword(password);
    connection->setHost(m_env.host);
    connection->setPort(m_env.port);
    connection->setDomain(m_env.domain);
    connection->setCaFile(m_env.caFile);
    connection->setTimeoutMs(5000);
    return connection;
}

void TestXmppConnection::settingsComeFromThePlatform()
{
    // The settings belong to the whole process, so they are kept here and put back at the end;
    // connections made by later tests start from them.
    const Settings previous = Platform::settings();
    Settings settings;
    settings.xmppHost = QStringLiteral("xmpp.example.org");
    settings.xmppCaFile = QStringLiteral("/etc/tavoro/ca.pem");
    Platform::setSettings(settings);
    {
        StropheXmppConnection connection;
        QCOMPARE(connection.host(), QStringLiteral("xmpp.example.org"));
        QCOMPARE(connection.port(), 5222);
        QCOMPARE(connection.domain(), QStringLiteral("xmpp.example.org"));
        QCOMPARE(connection.caFile(), QStringLiteral("/etc/tavoro/ca.pem"));
        QCOMPARE(connection.timeoutMs(), XmppConnection::DefaultTimeoutMs);
        connection.setUserName(QStringLiteral("张三"));
        QCOMPARE(connection.jid(), QStringLiteral("张三@xmpp.example.org"));
    }
    // An explicit domain and port now take the place of the fallbacks while the host stays as it
    // was, so the domain no longer follows the host.
    settings.xmppDomain = QStringLiteral("school.example.org");
    settings.xmppPort = 5223;
    Platform::setSettings(settings);
    {
        StropheXmppConnection connection;
        QCOMPARE(connection.port(), 5223);
        QCOMPARE(connection.domain(), QStringLiteral("school.example.org"));
    }
    Platform::setSettings(previous);
}

void TestXmppConnection::userNameRule_data()
{
    // Letters of any script, digits and marks such as . - _ + pass. Refused are the separators of
    // a JID (@ and /), characters with a meaning in XML, blanks, control characters and symbols.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "alice" << true;
    QTest::newRow("digits and punctuation") << "s2024.class-3_b+x" << true;
    QTest::newRow("chinese") << "张三" << true;
    QTest::newRow("accented") << "Zoë" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("at") << "alice@tavoro.test" << false;
    QTest::newRow("slash") << "alice/phone" << false;
    QTest::newRow("space") << "alice smith" << false;
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("angle") << "<alice>" << false;
    QTest::newRow("ampersand") << "a&b" << false;
    QTest::newRow("quote") << "a'b" << false;
    QTest::newRow("double quote") << "a\"b" << false;
    QTest::newRow("control") << "a\tb" << false;
    // U+3000 is a blank outside ASCII, so a rule that looked just for the ordinary space would let
    // this name through.
    QTest::newRow("ideographic space") << "张\u3000三" << false;
    QTest::newRow("symbol") << "alice\u2603" << false;
    // The limit lies between these two rows: 1023 characters are accepted, 1024 are not.
    QTest::newRow("too long") << QString(1024, QLatin1Char('a')) << false;
    QTest::newRow("longest") << QString(1023, QLatin1Char('a')) << true;
}

void TestXmppConnection::userNameRule()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(XmppConnection::isValidUserName(name), valid);
}

void TestXmppConnection::signsIn()
{
    auto connection = this->connection(alice().user, alice().password);
    Outcome outcome(connection.get());
    QElapsedTimer clock;
    clock.start();
    connection->connectToServer();
    // Holds even against a fast server, because the result can reach the object only once the
    // event loop turns.
    QVERIFY(!connection->isSignedIn());
    QVERIFY(outcome.login.wait(5000));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("sign-in took %1 ms").arg(elapsed)));
    qInfo("sign-in took %lld ms", elapsed);
    QVERIFY(connection->isSignedIn());
    // Gives a second report the chance to arrive, so that the count of 1 means "once" and not
    // "once so far".
    settleEvents();
    QCOMPARE(outcome.count(), 1);

    // The same object signs in again: the live session is replaced by the new one.
    connection->connectToServer();
    // Starting again gives up the live session at once, before the new attempt has any result.
    QVERIFY(!connection->isSignedIn());
    QVERIFY(outcome.login.wait(5000));
    QVERIFY(connection->isSignedIn());

    connection->disconnectFromServer();
    QVERIFY(!connection->isSignedIn());
    settleEvents();
    // One login for each of the two attempts. Neither replacing the session nor ending it on
    // purpose counts as a failure, so failed stays at 0.
    QCOMPARE(outcome.login.count(), 2);
    QCOMPARE(outcome.failed.count(), 0);
}

void TestXmppConnection::signsInThroughAHostName()
{
    // A bare system (a fresh chroot without /etc/hosts) may not know "localhost" at all.
    const auto addresses = QHostInfo::fromName(QStringLiteral("localhost")).addresses();
    if (!addresses.contains(QHostAddress(QHostAddress::LocalHost)))
        QSKIP("this machine does not resolve localhost to 127.0.0.1");
    auto connection = this->connection(m_env.accounts.at(1).user, m_env.accounts.at(1).password);
    // Only the address to dial changes. The domain stays the fixture's, so the server is still
    // asked for the name it serves.
    connection->setHost(QStringLiteral("localhost"));
    Outcome outcome(connection.get());
    connection->connectToServer();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.count() > 0, 5000);
    QCOMPARE(outcome.login.count(), 1);
    QVERIFY(connection->isSignedIn());
}

void TestXmppConnection::failures_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("withCaFile");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<XmppConnection::Error>("error");
    // Empty user, password or domain: the fixture's.
    QTest::newRow("wrong password") << ""
                                    << "not-the-password"
                                    << "" << true << false << XmppConnection::WrongCredentials;
    // The empty password means alice's, which is a real one. An unknown name is reported just like
    // a wrong password.
    QTest::newRow("unknown user") << "nobody"
                                  << ""
                                  << "" << true << false << XmppConnection::WrongCredentials;
    QTest::newRow("certificate not trusted") << ""
                                             << ""
                                             << "" << false << false << XmppConnection::TlsFailure;
    // "misnamed" is a marker, not a domain: failures() puts the host name from the fixture's
    // settings in its place.
    QTest::newRow("certificate for another name")
        << ""
        << ""
        << "misnamed" << true << false << XmppConnection::TlsFailure;
    QTest::newRow("domain not served") << ""
                                       << ""
                                       << "unserved.test" << true << false << XmppConnection::Unreachable;
    QTest::newRow("closed port") << ""
                                 << ""
                                 << "" << true << true << XmppConnection::Unreachable;
}

void TestXmppConnection::failures()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, domain);
    QFETCH(bool, withCaFile);
    QFETCH(bool, closed);
    QFETCH(XmppConnection::Error, error);

    auto connection = this->connection(user.isEmpty() ? alice().user : user,
                                       password.isEmpty() ? alice().password : password);
    if (domain == QLatin1String("misnamed"))
        connection->setDomain(m_env.misnamedHost);
    else if (!domain.isEmpty())
        connection->setDomain(domain);
    // An empty path takes away the CA file that connection() preset, and the server's certificate
    // then has nothing to be trusted by.
    if (!withCaFile)
        connection->setCaFile({});
    if (closed)
        connection->setPort(closedPort());
    Outcome outcome(connection.get());
    connection->connectToServer();
    // Waits for either signal, so an unwanted login fails the count below at once instead of using
    // up the 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(outcome.count() > 0, 5000);
    settleEvents();
    QCOMPARE(outcome.login.count(), 0);
    QCOMPARE(outcome.failed.count(), 1);
    QCOMPARE(outcome.error(), error);
    QVERIFY(!connection->isSignedIn());
}

void TestXmppConnection::refusedUserNameNeverConnects_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("full jid") << "alice@tavoro.test";
    QTest::newRow("with resource") << "alice/phone";
    QTest::newRow("empty") << "";
}

void TestXmppConnection::refusedUserNameNeverConnects()
{
    QFETCH(QString, name);
    auto connection = this->connection(name, alice().password);
    LogLines lines;
    // The observer is the evidence here: an attempt that got as far as the library would leave
    // lines in it, while a name refused beforehand leaves none.
    connection->setLogObserver(lines.observer());
    Outcome outcome(connection.get());
    connection->connectToServer();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.count() > 0, 5000);
    QCOMPARE(outcome.failed.count(), 1);
    QCOMPARE(outcome.error(), XmppConnection::InvalidUserName);
    QVERIFY(!connection->isSignedIn());
    // The library never ran.
    const QStringList log = lines.taken();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
}

void TestXmppConnection::silentServerTimesOut()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // The connection is accepted at TCP level but nothing is read or written, so the client gets
    // as far as waiting for an answer to its stream header.
    QSignalSpy accepted(&silent, &QTcpServer::newConnection);
    auto connection = this->connection(alice().user, alice().password);
    connection->setPort(silent.serverPort());
    connection->setTimeoutMs(300);
    Outcome outcome(connection.get());
    QElapsedTimer clock;
    clock.start();
    connection->connectToServer();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.count() > 0, 5000);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(outcome.failed.count(), 1);
    QCOMPARE(outcome.error(), XmppConnection::Timeout);
    // The lower bound shows that the attempt really used its limit of 300 ms. A refusal after 5
    // ms, say, would fail here even if it were reported as a timeout.
    QVERIFY2(elapsed >= 290 && elapsed < 2000, qPrintable(QString::number(elapsed)));
    QVERIFY(!connection->isSignedIn());
}

// A server that agrees to start TLS and then says nothing: the handshake must not hold the
// application, and the attempt ends by the limit.
void TestXmppConnection::serverSilentInTlsTimesOut()
{
    ScriptedServer server(m_env.domain,
                          "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>",
                          [proceeded = false](QTcpSocket* peer, const QByteArray& received) mutable {
                              // Once: what follows is the client's handshake, left unanswered.
                              if (received.contains("<starttls") && !proceeded) {
                                  peer->write("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
                                  // The script is handed all text since the start, so "<starttls"
                                  // matches again when the handshake bytes come in. Without the
                                  // flag a second proceed would be written into the handshake, and
                                  // the server would not be silent.
                                  proceeded = true;
                              }
                          });
    auto connection = this->connection(alice().user, alice().password);
    connection->setPort(server.port());
    connection->setTimeoutMs(300);
    Outcome outcome(connection.get());
    QElapsedTimer clock;
    clock.start();
    connection->connectToServer();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.count() > 0, 5000);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(outcome.failed.count(), 1);
    QCOMPARE(outcome.error(), XmppConnection::Timeout);
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
}

void TestXmppConnection::silentServerLeavesTheLoopFree_data()
{
    QTest::addColumn<SilentXmppServer::SilentFrom>("from");
    QTest::newRow("silent from the accept") << SilentXmppServer::SilentFrom::Accept;
    QTest::newRow("silent after proceed") << SilentXmppServer::SilentFrom::Proceed;
}

// A server that goes quiet, before TLS or in the middle of its handshake, holds neither the event
// loop of the connection's thread nor the attempt's limit: the attempt ends by the limit, on time,
// and the loop kept turning meanwhile (a 1 ms timer never waited more than 100 ms).
void TestXmppConnection::silentServerLeavesTheLoopFree()
{
    QFETCH(SilentXmppServer::SilentFrom, from);
    SilentXmppServer server(from, m_env.domain);
    auto connection = this->connection(alice().user, alice().password);
    connection->setPort(server.port());
    connection->setTimeoutMs(1500);
    Outcome outcome(connection.get());
    // The probe measures the gaps between turns of this thread's event loop. runUntil() keeps that
    // loop turning closely, so a long gap points to the connection and not to the way of waiting.
    UiStallProbe probe;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    connection->connectToServer();
    QVERIFY(runUntil([&] { return outcome.count() > 0; }, 5000));
    const qint64 elapsed = clock.elapsed();
    probe.stop();
    QCOMPARE(server.accepted(), 1);
    // In the other row the server goes quiet before it could send a proceed, so there is nothing
    // to count.
    if (from == SilentXmppServer::SilentFrom::Proceed)
        QCOMPARE(server.proceeded(), 1);
    QCOMPARE(outcome.failed.count(), 1);
    QCOMPARE(outcome.error(), XmppConnection::Timeout);
    // The limit of 1500 ms covers the whole attempt, handshake included. If it began anew when TLS
    // starts, or if the handshake held it up, the end would come after the 1700 ms allowed here.
    QVERIFY2(elapsed >= 1490 && elapsed < 1700, qPrintable(QStringLiteral("ended after %1 ms").arg(elapsed)));
    QVERIFY2(probe.longestMs() < 100,
             qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(probe.longestMs())));
    QVERIFY(!connection->isSignedIn());
}

void TestXmppConnection::droppingAStuckAttempt_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("disconnect") << "disconnect";
    QTest::newRow("delete") << "delete";
    QTest::newRow("new attempts") << "new attempts";
}

// An attempt whose TLS handshake waits on a silent server is dropped at once, whichever way, and
// its thread ends soon after on its own: attempts never pile up threads.
void TestXmppConnection::droppingAStuckAttempt()
{
    QFETCH(QString, how);
    // Attempts of earlier tests end on their own threads, a little after their objects went.
    QElapsedTimer before;
    before.start();
    // The thread count is for the whole process. It has to be 0 before this test begins, or a
    // leftover thread could satisfy the check for a running one below.
    QVERIFY(runUntil([] { return StropheXmppConnection::runningLibraryThreads() == 0; }, 2000));
    qInfo("earlier threads ended within %lld ms", before.elapsed());
    SilentXmppServer server(SilentXmppServer::SilentFrom::Proceed, m_env.domain);
    auto connection = this->connection(alice().user, alice().password);
    connection->setPort(server.port());
    // Far longer than any wait in this test, so the threads seen to end must have ended through
    // the drop and not through the limit.
    connection->setTimeoutMs(20000);
    Outcome outcome(connection.get());
    UiStallProbe probe;
    probe.start();
    const int attempts = how == QLatin1String("new attempts") ? 5 : 1;
    qint64 longestDrop = 0;
    for (int i = 1; i <= attempts; ++i) {
        QElapsedTimer clock;
        clock.start();
        // From the second round on this call also drops the attempt before it, which still waits
        // in its handshake; that is why it is timed as a drop.
        connection->connectToServer();
        longestDrop = std::max(longestDrop, clock.elapsed());
        // proceeded() adds up over the rounds, so round 3 waits for 3: the new attempt itself has
        // reached TLS, not just an earlier one.
        QVERIFY(runUntil([&] { return server.proceeded() == i; }, 5000));
        // The handshake has begun by now, and waits.
        runFor(100);
        // At least one, not exactly one, because the thread of an attempt just replaced may still
        // be on its way out.
        QVERIFY(StropheXmppConnection::runningLibraryThreads() >= 1);
    }
    QElapsedTimer clock;
    clock.start();
    // The "new attempts" row ends by disconnecting as well, since its last attempt is still stuck
    // after the loop.
    if (how == QLatin1String("delete"))
        connection.reset();
    else
        connection->disconnectFromServer();
    longestDrop = std::max(longestDrop, clock.elapsed());
    QVERIFY(runUntil([] { return StropheXmppConnection::runningLibraryThreads() == 0; }, 2000));
    probe.stop();
    QVERIFY2(longestDrop < 50, qPrintable(QStringLiteral("dropping took %1 ms").arg(longestDrop)));
    QVERIFY2(probe.longestMs() < 100,
             qPrintable(QStringLiteral("the event loop stood still for %1 ms").arg(probe.longestMs())));
    runFor(50);
    // A dropped attempt reports neither login nor failed. In the "delete" row the connection is
    // gone by now, but the spies can still be read.
    QCOMPARE(outcome.count(), 0);
}

void TestXmppConnection::exitWithAStuckAttempt_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("connection deleted first") << "delete";
    QTest::newRow("connection still there") << "keep";
}

// The application ends while an attempt's handshake waits on a silent server: it ends at once and
// cleanly (the helper program signs in against the server and returns from main()).
void TestXmppConnection::exitWithAStuckAttempt()
{
    QFETCH(QString, how);
    SilentXmppServer server(SilentXmppServer::SilentFrom::Proceed, m_env.domain);
    QProcess helper;
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    helper.start(QStringLiteral(XMPP_EXIT_HELPER), {QString::number(server.port()), how});
    QVERIFY(helper.waitForStarted(5000));
    // Keeps this process's event loop turning while the helper runs, which a blocking
    // waitForFinished() would not do.
    QVERIFY(runUntil([&] { return helper.state() == QProcess::NotRunning; }, 10000));
    const QByteArray errors = helper.readAllStandardError();
    // Checked before the exit code, which means something only after a normal exit; a crash would
    // be caught here.
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QVERIFY2(helper.exitCode() == 0, errors.constData());
    // Qt prints a message beginning with "QThread" when a thread object is destroyed while its
    // thread still runs. The helper could print it and still exit with 0.
    QVERIFY2(!errors.contains("QThread"), errors.constData());
    QCOMPARE(server.proceeded(), 1);
    // The helper waits 300 ms in the handshake; the end itself takes no time worth the name.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

void TestXmppConnection::newAttemptReplacesOld_data()
{
    QTest::addColumn<bool>("firstRight");
    QTest::addColumn<bool>("secondRight");
    QTest::newRow("wrong, then right") << false << true;
    QTest::newRow("right, then wrong") << true << false;
}

void TestXmppConnection::newAttemptReplacesOld()
{
    QFETCH(bool, firstRight);
    QFETCH(bool, secondRight);
    const QString wrong = alice().password + QStringLiteral("x");
    auto connection = this->connection(alice().user, firstRight ? alice().password : wrong);
    Outcome outcome(connection.get());
    // The first attempt is well under way when the second replaces it.
    bool replaced = false;
    StropheXmppConnection* raw = connection.get();
    // The swap happens on the test's thread while the first attempt is held in its log call. The
    // second attempt logs the same stage, but actAt() acts once, so it runs on undisturbed.
    actAt(raw, QStringLiteral("proceeding with TLS"), [&, raw] {
        raw->setPassword(secondRight ? alice().password : wrong);
        raw->connectToServer();
        replaced = true;
    });
    connection->connectToServer();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.count() > 0, 5000);
    QVERIFY(replaced);
    settleEvents();
    // Just one report for two attempts. In the row "wrong, then right" a login is counted and the
    // first attempt's refusal never shows up.
    QCOMPARE(outcome.count(), 1);
    QCOMPARE(outcome.login.count(), secondRight ? 1 : 0);
    QCOMPARE(connection->isSignedIn(), secondRight);
    if (!secondRight)
        QCOMPARE(outcome.error(), XmppConnection::WrongCredentials);
}

// A prosody of the test's own, which it can end while signed in.
void TestXmppConnection::losingTheSessionReportsDisconnected()
{
    const QString script = ProsodyEnv::fixtureScript();
    if (script.isEmpty())
        QSKIP("TAVORO_PROSODY_FIXTURE is not set");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A failed check returns from the test function at once, so stopping the server is left to a
    // destructor. The object is declared after dir and so goes before it: the directory still
    // exists when the script is told to stop what runs there.
    struct Stop
    {
        ~Stop() { QProcess::execute(script, {QStringLiteral("stop"), path}); }
        QString script;
        QString path;
    } stop{script, dir.path()};
    QCOMPARE(QProcess::execute(script, {QStringLiteral("start"), dir.path(), QStringLiteral("--user"),
                                        QStringLiteral("carol")}),
             0);
    const std::optional<ProsodyEnv> own = ProsodyEnv::load(dir.filePath(QStringLiteral("prosody.env")));
    QVERIFY(own && own->pid > 0 && own->accounts.size() == 1);

    // Host and domain still come from the shared fixture's settings. This server differs from it
    // in its account, its port and its CA file, so those are what is replaced.
    auto connection = this->connection(own->accounts.at(0).user, own->accounts.at(0).password);
    connection->setPort(own->port);
    connection->setCaFile(own->caFile);
    Outcome outcome(connection.get());
    connection->connectToServer();
    QVERIFY(outcome.login.wait(5000));
    QVERIFY(connection->isSignedIn());

    // SIGKILL leaves the server no chance to close the stream properly, so the client has only the
    // broken socket to go by.
    QCOMPARE(::kill(pid_t(own->pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.failed.count() > 0, 5000);
    QCOMPARE(outcome.error(), XmppConnection::Disconnected);
    QVERIFY(!connection->isSignedIn());
    // The earlier login stays counted next to the failure. An attempt that signed in can thus
    // report twice: login first, and Disconnected when the session is lost.
    QCOMPARE(outcome.login.count(), 1);
}

// A server that lets the client start TLS and then resets the connection, so that the library's
// handshake writes into a dead socket: one failure, and the process lives on.
void TestXmppConnection::serverResettingDuringTls()
{
    ScriptedServer server(
        m_env.domain, "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>",
        [](QTcpSocket* peer, const QByteArray& received) {
            if (!received.contains("<starttls"))
                return;
            peer->write("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
            // abort() throws away what is still in Qt's write buffer, so the proceed has to be
            // handed to the socket first, or the client would never start its handshake.
            peer->flush();
            // Lingering switched on with a time of 0 makes the close send a reset instead of an
            // orderly end. It must be set before abort(), which closes the socket.
            const linger reset{1, 0};
            setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            peer->abort();
        });
    auto connection = this->connection(alice().user, alice().password);
    connection->setPort(server.port());
    Outcome outcome(connection.get());
    connection->connectToServer();
    // Writing into a reset socket raises SIGPIPE, which by default ends the process, so merely
    // getting past this wait is part of the result.
    QTRY_VERIFY_WITH_TIMEOUT(outcome.count() > 0, 5000);
    settleEvents();
    QCOMPARE(outcome.login.count(), 0);
    QCOMPARE(outcome.failed.count(), 1);
    QCOMPARE(outcome.error(), XmppConnection::TlsFailure);
    QVERIFY(!connection->isSignedIn());
}

// A server that offers to take the password without TLS never gets it.
void TestXmppConnection::serverWithoutTlsNeverSeesThePassword()
{
    ScriptedServer server(m_env.domain,
                          "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
                          "</mechanisms>",
                          [](QTcpSocket* peer, const QByteArray& received) {
                              // Accepts whatever it is sent, so a client that did authenticate
                              // here would take it for success and the wrong outcome would show up
                              // below.
                              if (received.contains("<auth"))
                                  peer->write("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
                          });
    auto connection = this->connection(alice().user, alice().password);
    connection->setPort(server.port());
    Outcome outcome(connection.get());
    connection->connectToServer();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.count() > 0, 5000);
    settleEvents();
    QCOMPARE(outcome.failed.count(), 1);
    QCOMPARE(outcome.error(), XmppConnection::TlsFailure);
    // Shows that the client did reach the server and speak to it. Without this, the checks for
    // missing text would also pass if nothing had been sent at all.
    QVERIFY(server.received.contains("<stream:stream"));
    QVERIFY2(!server.received.contains("<auth"), server.received.constData());
    // SASL PLAIN sends a zero byte, the user name, another zero byte and the password, all in
    // base64. The password would not be recognisable in that form, so the encoded whole is
    // searched for as well as the bare text.
    const QByteArray plain =
        QByteArray(1, '\0') + alice().user.toUtf8() + QByteArray(1, '\0') + alice().password.toUtf8();
    QVERIFY(!server.received.contains(plain.toBase64()));
    QVERIFY(!server.received.contains(alice().password.toUtf8()));
}

void TestXmppConnection::passwordNeverReachesALog()
{
    const QString right = alice().password;
    // The process id makes this text unlikely to turn up in a log by chance, so finding it means
    // that the password was written there.
    const QString wrong = QStringLiteral("Geheim-%1-Wort").arg(QCoreApplication::applicationPid());
    LogLines lines;
    {
        // Drops what earlier tests left behind, so that the search below covers the messages of
        // these two attempts.
        QMutexLocker locker(&g_qtMessagesMutex);
        g_qtMessages.clear();
    }
    for (const QString& password : {right, wrong}) {
        auto connection = this->connection(alice().user, password);
        connection->setLogObserver(lines.observer());
        Outcome outcome(connection.get());
        connection->connectToServer();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.count() > 0, 5000);
        QCOMPARE(outcome.login.count(), password == right ? 1 : 0);
    }
    // The attempts' threads have logged their last lines.
    QTRY_COMPARE_WITH_TIMEOUT(StropheXmppConnection::runningLibraryThreads(), 0, 5000);
    // Copied under the lock, so the search further down works on a list that no handler is
    // appending to.
    QStringList qtMessages;
    {
        QMutexLocker locker(&g_qtMessagesMutex);
        qtMessages = g_qtMessages;
    }
    const QString all =
        lines.taken().join(QLatin1Char('\n')) + QLatin1Char('\n') + qtMessages.join(QLatin1Char('\n'));
    // The exchange did go through the log handler, and was withheld there.
    QVERIFY(all.contains(QLatin1String("SENT: [stanza withheld]")));
    // One line from the accepted attempt and one from the refused one prove that both were logged.
    // On an empty log the search for passwords would succeed without showing anything.
    QVERIFY(all.contains(QLatin1String("auth successful")));
    QVERIFY(all.contains(QLatin1String("auth failed")));
    for (const QString& password : {right, wrong}) {
        const QByteArray utf8 = password.toUtf8();
        const QByteArray plain = QByteArray(1, '\0') + alice().user.toUtf8() + QByteArray(1, '\0') + utf8;
        // Three forms are looked for: the password as it is, its base64, and the base64 of the
        // whole PLAIN message. The last differs from the second because the bytes in front shift
        // the encoding.
        for (const QByteArray& form : {utf8, utf8.toBase64(), plain.toBase64()})
            QVERIFY2(!all.contains(QString::fromLatin1(form)), form.constData());
    }
}

void TestXmppConnection::deletedFromItsOwnSignal_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("login") << true;
    QTest::newRow("failed") << false;
}

void TestXmppConnection::deletedFromItsOwnSignal()
{
    QFETCH(bool, right);
    // release() gives up ownership, because the handlers below delete the object; a unique_ptr
    // would delete it a second time.
    auto* connection =
        this->connection(alice().user, right ? alice().password : QStringLiteral("nope")).release();
    QPointer<StropheXmppConnection> alive(connection);
    // Deletes the sender while its signal is still being delivered, so the code that emits must
    // not touch the object once the signal returns.
    connect(connection, &XmppConnection::login, this, [connection] { delete connection; });
    connect(connection, &XmppConnection::failed, this, [connection] { delete connection; });
    connection->connectToServer();
    // The QPointer turns null when the object is destroyed, and that is how the test learns that
    // one of the handlers has run.
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
    // Anything still queued for the deleted object would be delivered in these passes, and a use
    // of it could show here.
    settleEvents();
}

void TestXmppConnection::endedMidway_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("destroy");
    // Each text is part of a line the library logs, from early to late in the sign-in. Three
    // stages and two ways to end make six rows.
    for (const char* stage : {"connection successful", "proceeding with TLS", "auth successful"}) {
        QTest::addRow("disconnect at %s", stage) << QString::fromLatin1(stage) << false;
        QTest::addRow("delete at %s", stage) << QString::fromLatin1(stage) << true;
    }
}

void TestXmppConnection::endedMidway()
{
    QFETCH(QString, stage);
    QFETCH(bool, destroy);
    auto connection = this->connection(alice().user, alice().password);
    Outcome outcome(connection.get());
    bool ended = false;
    bool signedInThen = false;
    actAt(connection.get(), stage, [&] {
        // Read before the attempt is ended, because afterwards the object is either signed out or
        // gone.
        signedInThen = connection->isSignedIn();
        if (destroy) {
            // Destroys the connection while the attempt's thread is still blocked inside its log
            // observer; that thread carries on only after this action returns.
            connection.reset();
        } else {
            connection->disconnectFromServer();
            // A failed check here leaves just the lambda, not the test function. ended then stays
            // false, and the test stops at the check after the wait.
            QVERIFY(!connection->isSignedIn());
        }
        ended = true;
    });
    connection->connectToServer();
    // Also stops on a report, so an attempt that finishes without ever logging the stage fails on
    // the next line instead of running into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(ended || outcome.count() > 0, 5000);
    QVERIFY(ended);
    // Accepted credentials count as signed in before the session is complete.
    QCOMPARE(signedInThen, stage == QLatin1String("auth successful"));
    // Nothing of the ended attempt arrives any more, whatever was on its way.
    QTest::qWait(50);
    QCOMPARE(outcome.count(), 0);
}

QTEST_GUILESS_MAIN(TestXmppConnection)
#include "tst_xmppconnection.moc"
