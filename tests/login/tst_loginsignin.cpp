#include "LoginFixture.h"
#include "prosody/ProsodyEnv.h"

#include <QElapsedTimer>
#include <QtTest>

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

QTEST_GUILESS_MAIN(TestLoginSignIn)
#include "tst_loginsignin.moc"
