#include "BaseDataFixture.h"
#include "Dao/HttpConnect.h"
#include "RecordingServer.h"
#include "ShellHarness.h"
#include "TestFolders.h"
#include "TestStores.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"
#include "views/LoginView.h"
#include "views/PreferencesView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtTest>

// The preferences page in the real shell: a signed-in user without a stage starts on it, chooses
// by tapping labels (and by the press action, as a screen reader does) and saves.
class TestPreferencesPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void choosesAndSaves();

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<RecordingServer> m_server;
};

void TestPreferencesPage::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_server = std::make_unique<RecordingServer>();
    Settings s = Platform::settings();
    s.baseUrl = m_server->baseUrl();
    Platform::setSettings(s);
    TestStores::resetAll();
    LoginView::STATIC_CONSENT_EXPS = 1;
    QVERIFY(BaseDataFixture::writeFiles(m_folders->privateFolder()));
    // A record as the first sign-in leaves it, from an earlier run.
    LocalStore* store = LocalStore::open(QStringLiteral("userData"));
    UserVO::registerTypeTags(store);
    auto* user = new UserVO;
    user->setUserID(QStringLiteral("alice"));
    user->setUserName(QStringLiteral("alice"));
    store->set(QStringLiteral("user"), user);
    QVERIFY(store->write());
    TestStores::resetAll();
}

void TestPreferencesPage::cleanup()
{
    ShellHarness::waitUntil([] { return HttpConnect::requestsInFlight() == 0; });
    TestStores::resetAll();
    m_server.reset();
    m_folders.reset();
}

void TestPreferencesPage::choosesAndSaves()
{
    ShellHarness app;
    QVERIFY(app.start());
    QVERIFY(app.waitForScreen(QStringLiteral("PreferencesView")));
    auto* view = app.currentAs<PreferencesView>();
    QVERIFY(view && view->ready());
    QCOMPARE(app.findItem("titleLabel")->property("text").toString(), QStringLiteral("偏好设置"));
    for (const char* name : {"ChannelGroup", "subjectScroller", "SubjectGroup", "TextBookGroup", "GradeGroup",
                             "backBtn", "submit"})
        QVERIFY2(app.findItem(name), name);
    QVERIFY(!app.findItem("waitingPlace"));

    QQuickItem* subjects = app.findItem("SubjectGroup");
    QQuickItem* grades = app.findItem("GradeGroup");
    QVERIFY(app.findItem("C0001", app.findItem("ChannelGroup")));
    QCOMPARE(app.findItem("10001", subjects)->property("text").toString(), QStringLiteral("语文"));
    QVERIFY(!app.findItem("10009", subjects));
    QVERIFY(app.findItem("GO001", grades) && app.findItem("GO002", grades));
    // Labels are 150 design pixels wide (scale 1 here).
    QCOMPARE(app.findItem("GO001", grades)->width(), 150.0);
    QVERIFY(app.saveShot("preferences-first-use"));

    // A tap on a volume saves the subject: it shows the mark.
    app.tap(app.findItem("GO002", grades));
    QVERIFY(app.waitUntil([&] {
        QQuickItem* label = app.findItem("10001", app.findItem("SubjectGroup"));
        return label && label->property("text").toString() == QStringLiteral("语文✔");
    }));
    QCOMPARE(view->user()->userSubjectArray()->count(), 1);

    // Another subject, chosen through the press action, as a screen reader does it.
    QVERIFY(ShellHarness::accessiblePress(app.findItem("10002", app.findItem("SubjectGroup"))));
    QCOMPARE(view->user()->subject()->subjectID(), QStringLiteral("10002"));
    QVERIFY(app.waitUntil([&] { return app.findItem("GO011", app.findItem("GradeGroup")); }));
    QQuickItem* settled = app.findItem("10001", app.findItem("SubjectGroup"));
    QCOMPARE(ShellHarness::accessibleName(settled), QStringLiteral("语文，已保存"));
    QQuickItem* inUse = app.findItem("10002", app.findItem("SubjectGroup"));
    QVERIFY(QAccessible::queryAccessibleInterface(inUse)->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(settled)->state().checked);
    QVERIFY(app.saveShot("preferences-saved-subject"));

    // Every control can be found and worked by a screen reader.
    const QList<QQuickItem*> buttons = app.allItems([](QQuickItem* item) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        return item->isVisible() && iface && iface->role() == QAccessible::Button;
    });
    QVERIFY(buttons.size() >= 2 + 2 + 3 + 2 + 2);
    for (QQuickItem* item : buttons) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(item->objectName()));
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    // Save: the course list comes on top (once that screen is known to the stack).
    app.tap(app.findItem("submit"));
    if (app.navigator()->knows(QStringLiteral("TavoroView"))) {
        QVERIFY(app.waitUntil([&] { return app.navigator()->currentKind() == QLatin1String("TavoroView"); }));
        QCOMPARE(app.navigator()->kinds(), (QStringList{"LoginView", "PreferencesView", "TavoroView"}));
    } else {
        QCOMPARE(app.navigator()->kinds(), (QStringList{"LoginView", "PreferencesView"}));
    }
    LocalStore* store = LocalStore::open(QStringLiteral("userData"));
    const auto* user = store->readAs<UserVO>(QStringLiteral("user"));
    QCOMPARE(user->subject()->subjectID(), QStringLiteral("10001"));
    QCOMPARE(user->grade()->gradeCode(), QStringLiteral("GO002"));
}

QTEST_MAIN(TestPreferencesPage)
#include "tst_preferencespage.moc"
