/*
 * Runs the personal centre's page in a real window and checks what a user sees and can do there. A
 * test first fills an OwnerCenterFixture with a stored user and, where needed, plans or server
 * answers, then shows the OwnerCenterView screen and hands that screen to the page through
 * loadTop(). After that it reads items by name, taps them, and checks the results in the page, the
 * screen stack, the stored user or the device's clipboard. The user and the screen have to be in
 * place before loadTop(), because it takes both the page and its controller from the top of the
 * stack.
 */
#include "OwnerCenterFixture.h"
#include "QmlTestWindow.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

QString text(const QQuickItem* item)
{
    // A missing item gives an empty string, so a lookup that finds nothing ends as a failed
    // comparison with both values printed instead of a crash.
    return item ? item->property("text").toString() : QString();
}

// Loads the page of the screen on top of the stack, with that screen as its controller (the window
// sizes it), and waits until it has been drawn.
bool loadTop(QmlTestWindow& window, ScreenFixture& f)
{
    // The kind of the current screen doubles as the name of the component to load, so the page
    // always matches the controller passed along with it.
    if (!window.loadComponent(f.nav.currentKind(),
                              {{"controller", QVariant::fromValue<QObject*>(f.nav.currentView())}})) {
        qWarning() << window.errors();
        return false;
    }
    // The spy is set up before update() asks for a new frame, so that frame cannot slip by
    // unnoticed. With no frame within 2000 ms the result is false and the calling test fails.
    QSignalSpy swapped(window.window(), &QQuickWindow::frameSwapped);
    window.window()->update();
    return swapped.wait(2000);
}

} // namespace

// The personal centre's page in a real window, driven by its real controller on a screen stack.
class TestOwnerCenterPage : public QObject
{
    Q_OBJECT
private slots:
    void showsTheUser();
    void emptyHistory();
    // Qt Test calls controls() once for each row that controls_data() adds, so every row starts
    // with a fresh fixture and window.
    void controls_data();
    void controls();
    void updateNotice();
    void slowDetailShowsWaiting_data();
    void slowDetailShowsWaiting();
    void touchTargetsAreLargeEnough();
};

void TestOwnerCenterPage::showsTheUser()
{
    OwnerCenterFixture f;
    // The name has twelve characters. The page is expected to keep the first ten and add three
    // dots, and to give a screen reader the same shortened text.
    f.storeUser({"A", "B"}, QStringLiteral("一二三四五六七八九十甲乙"));
    f.show<OwnerCenterView>("OwnerCenterView");
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));

    QCOMPARE(text(window.findItem("titleLabel")), QStringLiteral("个人中心"));
    QQuickItem* name = window.findItem("userName");
    QCOMPARE(text(name), QStringLiteral("一二三四五六七八九十..."));
    QCOMPARE(QmlTestWindow::accessibleName(name), QStringLiteral("一二三四五六七八九十..."));
    QQuickItem* picture = window.findItem("userImg");
    QVERIFY(picture->property("source").toUrl().toString().endsWith("assets/noUserImg.jpg"));
    QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready: the picture is there
    QCOMPARE(text(window.findItem("userChannelName")), QStringLiteral("初中"));
    QCOMPARE(text(window.findItem("userSubjectName")), QStringLiteral("数学"));
    QCOMPARE(text(window.findItem("userTextBookName")), QStringLiteral("人教版"));
    QCOMPARE(text(window.findItem("userGradeName")), QStringLiteral("七年级上"));
    // The accessible name puts the word 册别 before the grade, which the visible text of the same
    // item does not contain.
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("userGradeName")),
             QStringLiteral("册别 七年级上"));

    // The cards are polled for until both exist. Only then are the titles read, which must come in
    // the order of the stored ids: A, then B.
    QTRY_COMPARE(window.findItems("classItem").size(), 2);
    QStringList titles;
    for (QQuickItem* t : window.findItems("classItemTitle"))
        titles << text(t);
    QCOMPARE(titles, (QStringList{"计划 A", "计划 B"}));
    // findItem() gives null for an item that is not there, so these two lines check that neither
    // the empty-history hint nor the update notice is present.
    QVERIFY(!window.findItem("historyEmpty"));
    QVERIFY(!window.findItem("updatePlace"));
    window.saveShot(QStringLiteral("personal-centre"));
}

void TestOwnerCenterPage::emptyHistory()
{
    OwnerCenterFixture f;
    UserVO* user = f.storeUser();
    // The path is set before the screen is shown, so the page's first attempt to load a picture
    // already uses it.
    user->setUserImg("assets/missing.jpg");
    f.show<OwnerCenterView>("OwnerCenterView");
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    QVERIFY(window.findItems("classItem").isEmpty());
    QVERIFY(window.findItem("historyEmpty"));
    // A picture that cannot be shown gives way to the default one.
    QQuickItem* picture = window.findItem("userImg");
    // The switch to the default picture follows a failed load, so both the new source and its
    // Ready status (1) are waited for.
    QTRY_VERIFY(picture->property("source").toUrl().toString().endsWith("assets/noUserImg.jpg"));
    QTRY_COMPARE(picture->property("status").toInt(), 1);
}

// Each control appears twice, once tapped and once pressed through the accessibility interface,
// and both ways must lead to the same stack. The stacks are written from bottom to top.
void TestOwnerCenterPage::controls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("byScreenReader");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QStringList>("stack");
    const QStringList toDetail{"TavoroView", "OwnerCenterView", "PrepareClassView"};
    const QStringList toList{"TavoroView", "OwnerCenterView", "TavoroView"};
    const QStringList toPreferences{"TavoroView", "OwnerCenterView", "PreferencesView"};
    // Signing out leaves LoginView alone: the two screens that were on the stack before must both
    // be gone.
    const QStringList signedOut{"LoginView"};
    QTest::newRow("card tapped") << "classItem" << false << "计划 LP1" << toDetail;
    QTest::newRow("card pressed") << "classItem" << true << "计划 LP1" << toDetail;
    QTest::newRow("course list tapped") << "courseListBtn" << false << "返回课程列表" << toList;
    QTest::newRow("course list pressed") << "courseListBtn" << true << "返回课程列表" << toList;
    QTest::newRow("preferences tapped") << "preferences" << false << "修改学习偏好" << toPreferences;
    QTest::newRow("preferences pressed") << "preferences" << true << "修改学习偏好" << toPreferences;
    QTest::newRow("sign-out tapped") << "logoutBtn" << false << "退出登录" << signedOut;
    QTest::newRow("sign-out pressed") << "logoutBtn" << true << "退出登录" << signedOut;
}

void TestOwnerCenterPage::controls()
{
    QFETCH(QString, control);
    QFETCH(bool, byScreenReader);
    QFETCH(QString, accessibleName);
    QFETCH(QStringList, stack);
    OwnerCenterFixture f;
    // The card is expected to read 计划 LP1 and not the text given here, as the accessible names in
    // the rows show.
    f.putPlan("LP1", "离线的计划");
    f.storeUser({"LP1"});
    // The list puts TavoroView beneath the page, which is why the expected stacks, except the one
    // after signing out, begin with it.
    f.show<OwnerCenterView>("OwnerCenterView", {"TavoroView"});
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    QQuickItem* item = nullptr;
    // The assignment inside the macro keeps the item from the successful try, so it needs no
    // second lookup.
    QTRY_VERIFY((item = window.findItem(control)));
    QCOMPARE(QmlTestWindow::accessibleName(item), accessibleName);
    if (byScreenReader)
        QVERIFY(QmlTestWindow::accessiblePress(item));
    else
        window.tap(item);
    // The stack is compared once, without polling: the screen change has to be done by the time
    // the tap or press returns.
    QCOMPARE(f.nav.kinds(), stack);
    if (control == "classItem")
        QCOMPARE(f.lastCourse()->id(), QStringLiteral("LP1"));
    // Signing out must also remove the stored user, not just change the screen.
    if (control == "logoutBtn")
        QVERIFY(!ScreenFixture::store()->read("user"));
}

void TestOwnerCenterPage::updateNotice()
{
    OwnerCenterFixture f;
    // The served detail names version 9.0, so tapping the card must bring up the notice and leave
    // the stack as it was.
    f.serveDetail("B", QStringLiteral("versionName=\"9.0.0\" version=\"9.0\" versionDiscribe=\"动画\""));
    f.storeUser({"B"});
    f.show<OwnerCenterView>("OwnerCenterView");
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    window.tap(window.findItem("classItem"));
    QTRY_VERIFY(window.findItem("updatePlace"));
    QVERIFY(text(window.findItem("updateContentLabel")).endsWith("新版本增加的功能：动画"));
    const QString url = f.server.baseUrl() + "download/tvr/APP_Mobile.html";
    QCOMPARE(text(window.findItem("updateUrlLabel")), url);
    // Nothing in the test copies the address. It has to reach the clipboard through the notice
    // itself.
    QCOMPARE(f.device.clipboard, url);
    // The screen beneath takes no taps while the notice stands.
    window.tap(window.findItem("logoutBtn"));
    QCOMPARE(f.nav.kinds(), QStringList{"OwnerCenterView"});
    window.tap(window.findItem("updateClose"));
    QTRY_VERIFY(!window.findItem("updatePlace"));
    // The stored user is still there, so the tap on the sign-out button under the notice had no
    // effect, not even a delayed one after closing.
    QVERIFY(ScreenFixture::store()->read("user"));
}

void TestOwnerCenterPage::slowDetailShowsWaiting_data()
{
    QTest::addColumn<bool>("cut"); // the transfer breaks off: a failure
    QTest::newRow("answered") << false;
    QTest::newRow("failed") << true;
}

// A detail held back by the server: after a moment the page shows that it waits, until the
// answer (or the failure) arrives.
void TestOwnerCenterPage::slowDetailShowsWaiting()
{
    QFETCH(bool, cut);
    OwnerCenterFixture f;
    f.storeUser({"B"});
    f.show<OwnerCenterView>("OwnerCenterView");
    // The answer waits at the gate named "slow" until openGate() is called, so the test decides
    // how long the page has to wait. In the "failed" row it is also cut after 5 bytes.
    RecordingServer::Answer answer =
        RecordingServer::Answer::text(f.detailAnswer(f.planDocument("B", QString()))).heldUntil("slow");
    f.server.setAnswer(TavoroService::CourseDataPath, cut ? answer.cutAfterBytes(5) : answer);
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    QVERIFY(!window.findItem("waitingIndicator"));
    window.tap(window.findItem("classItem"));
    QTest::qWait(120);
    QVERIFY(!window.findItem("waitingIndicator")); // a quick answer makes nothing flicker
    // The indicator must stay hidden for the first 120 ms and then appear within another 1000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(window.findItem("waitingIndicator"), 1000);
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("waitingIndicator")), QStringLiteral("正在加载"));
    f.server.openGate("slow");
    QTRY_VERIFY_WITH_TIMEOUT(!window.findItem("waitingIndicator"), 3000);
    // A failed transfer leaves the user on the personal centre, while a complete one opens the
    // lesson's screen.
    QCOMPARE(f.nav.currentKind(),
             cut ? QStringLiteral("OwnerCenterView") : QStringLiteral("PrepareClassView"));
}

// Every control a finger taps is at least 40 design pixels in both directions.
void TestOwnerCenterPage::touchTargetsAreLargeEnough()
{
    OwnerCenterFixture f;
    f.storeUser({"A", "B"});
    f.show<OwnerCenterView>("OwnerCenterView");
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    // Both cards have to exist before measuring, or their touch areas would be left out of the
    // check.
    QTRY_COMPARE(window.findItems("classItem").size(), 2);
    QVERIFY2(window.smallTouchTargets(40).isEmpty(), qPrintable(window.smallTouchTargets(40).join(", ")));
}

QTEST_MAIN(TestOwnerCenterPage)
#include "tst_ownercenterpage.moc"
