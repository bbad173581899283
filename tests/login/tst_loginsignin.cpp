#include "LoginFixture.h"
#include "SilentXmppServer.h"
#include "UiStallProbe.h"
#include "prosody/ProsodyEnv.h"

#include <QElapsedTimer>
#include <QtTest>

Q_DECLARE_METATYPE(SilentXmppServer::SilentFrom)

// The sign-in of the login screen against a real prosody (the fixture of the XMPP tests), through
// the real connection: verified TLS with the fixture's CA file, the user name at its domain.
class TestLoginSignIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInCreatesRecordAndForwards();
    void wrongPasswordReportedByCheck();
    void untrustedCertificateIsNoSignIn();
    void silentServerCheckOnTime_data();
    void silentServerCheckOnTime();

private:
    // Points the settings of the run at the server; without `trust` the fixture's CA is not known.
    void useServer(bool trust = true);

    ProsodyEnv m_env;
    Settings m_previous;
    std::unique_ptr<LoginFixture> f;
};

void TestLoginSignIn::initTestCase()
{
    const std::optional<ProsodyEnv> env = ProsodyEnv::fromEnvironment();
    if (!env || env->accounts.isEmpty())
        QSKIP("no prosody fixture (TAVORO_PROSODY_ENV)");
    m_env = *env;
    m_previous = Platform::settings();
}

void TestLoginSignIn::init()
{
    f = std::make_unique<LoginFixture>();
}

void TestLoginSignIn::cleanup()
{
    f.reset();
    Platform::setSettings(m_previous);
}

void TestLoginSignIn::useServer(bool trust)
{
    Settings s = Platform::settings();
    s.xmppHost = m_env.host;
    s.xmppPort = m_env.port;
    s.xmppDomain = m_env.domain;
    s.xmppCaFile = trust ? m_env.caFile : QString();
    Platform::setSettings(s);
}

void TestLoginSignIn::signInCreatesRecordAndForwards()
{
    useServer();
    const ProsodyEnv::Account account = m_env.accounts.first();
    LoginView* login = f->openLogin();
    login->submitHandler(account.user, account.password);
    QVERIFY(f->waitUntil([&] { return f->nav.currentKind() == QLatin1String("PreferencesView"); }, 10000));
    QCOMPARE(f->nav.kinds(), (QStringList{"LoginView", "PreferencesView"}));
    QCOMPARE(f->toasts(), QStringList{LoginView::SignedInToast});
    const QByteArray stored = f->storeFileContent();
    QVERIFY(stored.contains(account.user.toUtf8()));
    QVERIFY(!stored.contains(account.password.toUtf8()));
    const UserVO* user = f->storedUser();
    QVERIFY(user);
    QCOMPARE(user->userID(), account.user);
    QCOMPARE(user->userName(), account.user);
}

void TestLoginSignIn::wrongPasswordReportedByCheck()
{
    useServer();
    LoginView* login = f->openLogin();
    QCOMPARE(login->signInCheck()->interval(), 3000);
    QElapsedTimer clock;
    clock.start();
    login->submitHandler(m_env.accounts.first().user, QStringLiteral("not-the-password"));
    QVERIFY(f->waitUntil([&] { return !f->toasts().isEmpty(); }, 6000));
    QVERIFY2(clock.elapsed() >= 2900, "the check decides, 3000 ms after the press");
    QCOMPARE(f->toasts(), QStringList{LoginView::CredentialsToast});
    QCOMPARE(f->nav.kinds(), QStringList{"LoginView"});
    QVERIFY(!f->storedUser());
}

void TestLoginSignIn::untrustedCertificateIsNoSignIn()
{
    // The fixture's certificate is self-signed: without its CA file it does not verify.
    useServer(false);
    const ProsodyEnv::Account account = m_env.accounts.first();
    LoginView* login = f->openLogin();
    login->signInCheck()->setInterval(1500);
    login->submitHandler(account.user, account.password);
    QVERIFY(f->waitUntil([&] { return !f->toasts().isEmpty(); }, 5000));
    QCOMPARE(f->toasts(), QStringList{LoginView::CredentialsToast});
    QCOMPARE(f->nav.kinds(), QStringList{"LoginView"});
    QVERIFY(!f->storedUser());
}

void TestLoginSignIn::silentServerCheckOnTime_data()
{
    QTest::addColumn<SilentXmppServer::SilentFrom>("from");
    QTest::newRow("silent from the accept") << SilentXmppServer::SilentFrom::Accept;
    QTest::newRow("silent after proceed") << SilentXmppServer::SilentFrom::Proceed;
}

// A server that accepts and then says nothing, before TLS or once it has agreed to it: the screen
// stays responsive throughout (a 1 ms timer on its thread never waits more than 100 ms), and the
// check judges the attempt 3000 ms after the press, with the network up: wrong credentials.
void TestLoginSignIn::silentServerCheckOnTime()
{
    QFETCH(SilentXmppServer::SilentFrom, from);
    SilentXmppServer server(from, m_env.domain);
    useServer();
    Settings s = Platform::settings();
    s.xmppPort = server.port();
    Platform::setSettings(s);
    LoginView* login = f->openLogin();
    UiStallProbe probe;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    login->submitHandler(m_env.accounts.first().user, m_env.accounts.first().password);
    QVERIFY(f->waitUntil([&] { return !f->toasts().isEmpty(); }, 8000));
    const qint64 elapsed = clock.elapsed();
    probe.stop();
    QCOMPARE(server.accepted(), 1);
    if (from == SilentXmppServer::SilentFrom::Proceed)
        QCOMPARE(server.proceeded(), 1);
    QCOMPARE(f->toasts(), QStringList{LoginView::CredentialsToast});
    QVERIFY2(elapsed >= 2990 && elapsed < 3150,
             qPrintable(QStringLiteral("the check reported after %1 ms").arg(elapsed)));
    QVERIFY2(probe.longestMs() < 100,
             qPrintable(QStringLiteral("the screen stood still for %1 ms").arg(probe.longestMs())));
    QCOMPARE(f->nav.kinds(), QStringList{"LoginView"});
    QVERIFY(!f->storedUser());
}

QTEST_GUILESS_MAIN(TestLoginSignIn)
#include "tst_loginsignin.moc"
