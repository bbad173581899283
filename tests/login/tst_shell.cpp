#include "BaseDataFixture.h"
#include "Dao/HttpConnect.h"
#include "FixedNetworkInterfaces.h"
#include "RecordingServer.h"
#include "ShellHarness.h"
#include "TestFolders.h"
#include "TestStores.h"
#include "platform/LocalStore.h"
#include "platform/NetworkInterfaces.h"
#include "prosody/ProsodyEnv.h"
#include "service/TavoroService.h"
#include "views/LoginView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtTest>

namespace {

// Every accessible object that a client can reach from the window, as a screen reader walks it.
void reachable(QAccessibleInterface* iface, QList<QAccessibleInterface*>& out, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 64 || out.contains(iface))
        return;
    out << iface;
    for (int i = 0; i < iface->childCount(); ++i)
        reachable(iface->child(i), out, depth + 1);
}

// All that a client can read of an accessible object.
QString readable(QAccessibleInterface* iface)
{
    QString all = iface->text(QAccessible::Name) + u'|' + iface->text(QAccessible::Value) + u'|' +
                  iface->text(QAccessible::Description);
    if (QAccessibleTextInterface* text = iface->textInterface())
        all += u'|' + text->text(0, text->characterCount());
    return all;
}

// The command lines of this process's children.
QStringList childCommands()
{
    QStringList out;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (comm) state ppid ...": the command name may hold spaces and parentheses.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1) != self.toLatin1())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly))
            out << QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' '));
    }
    return out;
}

} // namespace

// The real shell with the real Main.qml and pages, started as the application starts: the login
// screen first, then a real sign-in through its page against the private prosody.
class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsOnLoginScreenAwakeAndScaled();
    void loginScreenStartsNoWebEngineProcess();
    void loginControlsAreNamedForScreenReaders();
    void loginAccentsAreTheApplicationsOwn();
    void updateNoticeShowsAndToggles();
    void signInThroughPage();
    void inputStaysInViewWhenRoomShrinks();
    void backKeyEndsApplication_data();
    void backKeyEndsApplication();

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<RecordingServer> m_server;
    FixedNetworkInterfaces m_network{{{QStringLiteral("wifi"), QStringLiteral("wlan0"), true}}};
};

void TestShell::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_server = std::make_unique<RecordingServer>();
    Settings s = Platform::settings();
    s.baseUrl = m_server->baseUrl();
    Platform::setSettings(s);
    Platform::setNetworkInterfaces(&m_network);
    TestStores::resetAll();
    LoginView::STATIC_CONSENT_EXPS = 1;
}

void TestShell::cleanup()
{
    ShellHarness::waitUntil([] { return HttpConnect::requestsInFlight() == 0; });
    TestStores::resetAll();
    Platform::setNetworkInterfaces(nullptr);
    m_server.reset();
    m_folders.reset();
}

void TestShell::startsOnLoginScreenAwakeAndScaled()
{
    ShellHarness app(320);
    QVERIFY(!app.device().keepAwake());
    QVERIFY(app.start());
    QVERIFY(app.device().keepAwake());
    QCOMPARE(app.shell().scaleFactor(), 320.0 / 240.0);
    QCOMPARE(app.window()->width(), 640);
    QVERIFY(qAbs(app.window()->height() - 800 * 320.0 / 240.0) < 1);
    QVERIFY(app.waitForScreen(QStringLiteral("LoginView")));
    QCOMPARE(app.navigator()->kinds(), QStringList{"LoginView"});
    for (const char* name : {"userID", "userPW", "submit", "updateImage"})
        QVERIFY2(app.findItem(name), name);
    QVERIFY(!app.findItem(QStringLiteral("updatePlace")));
    QCOMPARE(app.findItem("userPW")->property("echoMode").toInt(), 2); // TextInput.Password
}

// The web engine's helper processes belong to the first web page, not to the start: the login
// screen, drawn and settled, runs none of them, and (as this test program links no web engine,
// like the application) has not loaded the web view's plugin and with it the web engine.
void TestShell::loginScreenStartsNoWebEngineProcess()
{
    ShellHarness app;
    QVERIFY(app.start());
    QVERIFY(app.waitForScreen(QStringLiteral("LoginView")));
    QSignalSpy frames(app.window(), &QQuickWindow::frameSwapped);
    app.window()->update();
    QVERIFY(frames.wait());
    QTest::qWait(500);
    const QStringList children = childCommands();
    for (const QString& command : children)
        QVERIFY2(!command.contains(QStringLiteral("QtWebEngineProcess")), qPrintable(command));
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(!mapped.contains("libtavoro_web"), "the web view's plugin is loaded");
    QVERIFY2(!mapped.contains("libQt6WebEngine"), "the web engine is mapped");
}

void TestShell::loginControlsAreNamedForScreenReaders()
{
    ShellHarness app;
    QVERIFY(app.start());
    QVERIFY(app.waitForScreen(QStringLiteral("LoginView")));
    // Walked as a screen reader walks the screen: every input and button has a name, every button
    // answers the press action.
    QList<QAccessibleInterface*> all;
    reachable(QAccessible::queryAccessibleInterface(app.window()), all);
    QStringList names;
    for (QAccessibleInterface* iface : all) {
        if (iface->state().invisible ||
            (iface->role() != QAccessible::Button && iface->role() != QAccessible::EditableText))
            continue;
        const QString name = iface->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(iface->object()->objectName()));
        names << name;
        if (iface->role() == QAccessible::Button) {
            QVERIFY(iface->actionInterface());
            QVERIFY(
                iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
    }
    QCOMPARE(names.size(), 4);
    QVERIFY(names.contains("用户名") && names.contains("密码") && names.contains("登录"));

    QVERIFY(app.saveShot("login"));
}

// The style's stock pink (#e91e63 and its shades) must not show: the focus line, the cursor and the
// busy indicator take the application's own colours.
void TestShell::loginAccentsAreTheApplicationsOwn()
{
    ShellHarness app;
    QVERIFY(app.start());
    QVERIFY(app.waitForScreen(QStringLiteral("LoginView")));
    QQuickItem* userID = app.findItem(QStringLiteral("userID"));
    QVERIFY(userID);
    app.tap(userID);
    userID->forceActiveFocus();
    QVERIFY(ShellHarness::waitUntil([userID] { return userID->hasActiveFocus(); }));
    QTest::qWait(300); // the focus line grows in
    const auto pinkPixels = [](const QImage& image) {
        int pink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 110 && c.blue() > 60 && c.blue() < 170 &&
                    c.red() - c.blue() > 60)
                    ++pink;
            }
        }
        return pink;
    };
    // Every control a finger taps is at least 40 design pixels in both directions.
    QVERIFY2(QmlTestWindow::smallTouchTargets(app.page(), 40, 1).isEmpty(),
             qPrintable(QmlTestWindow::smallTouchTargets(app.page(), 40, 1).join(", ")));
    const QImage focused = app.grab();
    QVERIFY(!focused.isNull());
    QCOMPARE(pinkPixels(focused), 0);
    // The busy indicator, as it shows while a sign-in is checked.
    QQuickItem* busy = app.findItem(QStringLiteral("signingInIndicator"), nullptr, false);
    QVERIFY(busy);
    busy->setProperty("running", true);
    busy->setProperty("visible", true);
    QTest::qWait(300);
    QCOMPARE(pinkPixels(app.grab()), 0);
}

void TestShell::updateNoticeShowsAndToggles()
{
    const QString url = QStringLiteral("http://downloads.example.test/tavoro/APP_Mobile.html");
    m_server->setAnswer(
        TavoroService::CheckUpdatePath,
        RecordingServer::Answer::text(
            QStringLiteral(
                R"({"verNum":"1.2.0","updateContent":"新增离线课程和学习记录。","updateUrl":"%1"})")
                .arg(url)));
    LoginView::STATIC_CONSENT_EXPS = 0;
    ShellHarness app;
    QVERIFY(app.start());
    QVERIFY(app.waitForScreen(QStringLiteral("LoginView")));
    QVERIFY(app.waitUntil([&] { return app.findItem(QStringLiteral("updatePlace")); }));
    QCOMPARE(app.findItem("updateContentLabel")->property("text").toString(),
             QStringLiteral("新增离线课程和学习记录。"));
    QCOMPARE(app.findItem("updateUrlLabel")->property("text").toString(), url);
    QCOMPARE(ShellHarness::accessibleName(app.findItem("updateUrlLabel")), url);
    QCOMPARE(app.device().clipboard, url);
    QVERIFY(app.saveShot("login-update"));

    // The bell hides and shows it, tapped or through the press action as a screen reader does.
    app.tap(app.findItem("updateImage"));
    QVERIFY(!app.findItem(QStringLiteral("updatePlace")));
    QVERIFY(ShellHarness::accessiblePress(app.findItem("updateImage")));
    QVERIFY(app.findItem(QStringLiteral("updatePlace")));
}

void TestShell::signInThroughPage()
{
    const std::optional<ProsodyEnv> env = ProsodyEnv::fromEnvironment();
    if (!env || env->accounts.isEmpty())
        QSKIP("no prosody fixture (TAVORO_PROSODY_ENV)");
    Settings s = Platform::settings();
    s.xmppHost = env->host;
    s.xmppPort = env->port;
    s.xmppDomain = env->domain;
    s.xmppCaFile = env->caFile;
    Platform::setSettings(s);
    m_server->setAnswer(TavoroService::BaseDataPath,
                        RecordingServer::Answer::bytes(BaseDataFixture::package(), "application/zip"));
    const ProsodyEnv::Account account = env->accounts.first();

    ShellHarness app;
    QVERIFY(app.start());
    QVERIFY(app.waitForScreen(QStringLiteral("LoginView")));
    QQuickItem* userID = app.findItem("userID");
    QQuickItem* userPW = app.findItem("userPW");
    app.type(userID, account.user);
    app.type(userPW, account.password);
    QCOMPARE(userID->property("text").toString(), account.user);
    // What an accessibility client can read of the screen holds the password field, named, with
    // a dot for each character, but never the password.
    QList<QAccessibleInterface*> all;
    reachable(QAccessible::queryAccessibleInterface(app.window()), all);
    bool passwordField = false;
    for (QAccessibleInterface* iface : all) {
        QVERIFY2(!readable(iface).contains(account.password), qPrintable(readable(iface)));
        if (iface->role() == QAccessible::EditableText &&
            iface->text(QAccessible::Name) == QStringLiteral("密码")) {
            passwordField = true;
            QCOMPARE(iface->text(QAccessible::Value).size(), account.password.size());
        }
    }
    QVERIFY(passwordField);

    app.tap(app.findItem("submit"));
    QVERIFY(app.waitForScreen(QStringLiteral("PreferencesView"), 10000));
    QCOMPARE(app.navigator()->kinds(), (QStringList{"LoginView", "PreferencesView"}));
    // The success toast stands over the screen the user now sees.
    QVERIFY(app.waitUntil([&] {
        for (QQuickItem* label : app.findItems("compToastStr")) {
            if (label->property("text").toString() == LoginView::SignedInToast)
                return true;
        }
        return false;
    }));
    // The preferences page fills from the package the server sent.
    QVERIFY(app.waitUntil([&] { return app.findItem("C0001", app.findItem("ChannelGroup")); }, 10000));
    QVERIFY(app.findItem("10001", app.findItem("SubjectGroup")));
}

void TestShell::inputStaysInViewWhenRoomShrinks()
{
    ShellHarness app;
    QVERIFY(app.start());
    QVERIFY(app.waitForScreen(QStringLiteral("LoginView")));
    QQuickItem* userPW = app.findItem("userPW");
    app.tap(userPW);
    QVERIFY(userPW->hasActiveFocus());
    // As when the on-screen keyboard takes the lower part of the screen away from the content.
    app.window()->resize(480, 330);
    QVERIFY(app.waitUntil([&] {
        const QRectF rect = QmlTestWindow::sceneRect(userPW);
        return rect.top() >= 56 && rect.bottom() <= app.window()->height();
    }));
}

void TestShell::backKeyEndsApplication_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Back") << int(Qt::Key_Back);
}

void TestShell::backKeyEndsApplication()
{
    QFETCH(int, key);
    ShellHarness app;
    QVERIFY(app.start());
    QVERIFY(app.waitForScreen(QStringLiteral("LoginView")));
    app.key(Qt::Key(key));
    QCOMPARE(app.device().exitCodes, QList<int>{0});
    QCOMPARE(app.navigator()->kinds(), QStringList{"LoginView"});
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
