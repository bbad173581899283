/*
 * Drives the personal centre screen with a stored user record, an offline library and a recording
 * HTTP server, and checks its cards, its notices and where it leads. The record is stored before
 * the screen is shown, because the screen reads it once at entry and goes to the login screen
 * without it. A tap on a history card first moves that plan to the front of the history, then
 * opens it from the library at once or from the server's detail answer later. Tests of the second
 * path therefore wait for the outcome, and hold answers behind named gates where the order of
 * events matters.
 */
#include "OwnerCenterFixture.h"
#include "PlanAnswerUpload.h"
#include "TestStores.h"
#include "components/ClassesItemComponent.h"

#include <QUrlQuery>
#include <QtTest>

namespace {

// Ids of the cards as displayed. They are compared separately from the user's history, because a
// tap reorders the history but not the cards.
QStringList cardIds(const OwnerCenterView* view)
{
    QStringList ids;
    for (QObject* e : view->historyArr()->elements())
        ids << qobject_cast<ClassesItemComponent*>(e)->id();
    return ids;
}

// Returns nullptr when no card has this id. The tests hand the result straight to the click
// handler, so they ask only for ids they put in the history.
ClassesItemComponent* card(const OwnerCenterView* view, const QString& id)
{
    for (QObject* e : view->historyArr()->elements()) {
        auto* c = qobject_cast<ClassesItemComponent*>(e);
        if (c && c->id() == id)
            return c;
    }
    return nullptr;
}

// Goes into the root tag of the plan document through serveDetail. The version makes the plan
// newer than the app can open, and the last value reappears in the text of the update notice.
const QString kNewer = QStringLiteral("versionName=\"9.0.0\" version=\"9.0\" versionDiscribe=\"动画\"");

} // namespace

// Holds no state of its own; each test builds a fixture, so records, folders and server answers
// are set up anew every time.
class TestOwnerCenter : public QObject
{
    Q_OBJECT
private slots:
    void userNameCut_data();
    void userNameCut();
    void showsTheRecord();
    void historyCards();
    void coverOfADeletedDownload();
    void emptyHistory();
    void withoutRecordGoesToLogin();
    void reopenFromTheLibrary_data();
    void reopenFromTheLibrary();
    void reopenFromTheServer();
    void newerPlanShowsTheUpdateNotice();
    void noServerOpensNothing();
    void lateAnswerAfterLeavingMovesNothing();
    void planThatOpensIsTheHistoryFront_data();
    void planThatOpensIsTheHistoryFront();
    void navigation();
    void signOut();
    void signOutWithoutRecordDoesNothing();
};

void TestOwnerCenter::userNameCut_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("shown");
    // Ten units are the longest name shown whole.
    QTest::newRow("10 whole") << "abcdefghij"
                              << "abcdefghij";
    // One unit over the limit: the first ten stay and three dots follow, so 11 units are shown as
    // 13.
    QTest::newRow("11 cut") << "abcdefghijk"
                            << "abcdefghij...";
    QTest::newRow("12 cut") << "abcdefghijkl"
                            << "abcdefghij...";
    // The limit counts UTF-16 units and not bytes: these 12 characters are 12 units and are cut to
    // ten, just like the Latin row above.
    QTest::newRow("12 chinese") << "一二三四五六七八九十甲乙"
                                << "一二三四五六七八九十...";
    QTest::newRow("empty") << ""
                           << "";
    // 16-bit code units: five characters outside the BMP are ten units and stay whole.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("10 units") << astral.repeated(5) << astral.repeated(5);
    // Six characters are 12 units. The cut at ten falls between two pairs, so five whole
    // characters remain.
    QTest::newRow("12 units") << astral.repeated(6) << astral.repeated(5) + "...";
}

void TestOwnerCenter::userNameCut()
{
    QFETCH(QString, userName);
    QFETCH(QString, shown);
    OwnerCenterFixture f;
    // The first argument is the history, left empty here because only the name matters.
    f.storeUser({}, userName);
    f.show<OwnerCenterView>("OwnerCenterView");
    QCOMPARE(f.ownerCenter()->userName(), shown);
    // The static function is checked beside the view, so the rule and what the screen shows cannot
    // drift apart.
    QCOMPARE(OwnerCenterView::shownUserName(userName), shown);
}

void TestOwnerCenter::showsTheRecord()
{
    OwnerCenterFixture f;
    UserVO* user = f.storeUser();
    // Set before the screen is shown, as the picture is read at entry along with the names.
    user->setUserImg("assets/noUserImg.jpg");
    f.show<OwnerCenterView>("OwnerCenterView", {"TavoroView"});
    OwnerCenterView* view = f.ownerCenter();
    QVERIFY(view);
    QCOMPARE(view->title(), QStringLiteral("个人中心"));
    // The view holds the stored record itself, not an equal one, which is what makes the later
    // change to the channel a real test.
    QCOMPARE(view->user(), user);
    QCOMPARE(view->userImg(), QStringLiteral("assets/noUserImg.jpg"));
    QCOMPARE(view->userChannelName(), QStringLiteral("初中"));
    QCOMPARE(view->userSubjectName(), QStringLiteral("数学"));
    QCOMPARE(view->userTextBookName(), QStringLiteral("人教版"));
    QCOMPARE(view->userGradeName(), QStringLiteral("七年级上"));
    QVERIFY(!view->updatePlaceVisible());
    // Read once at entry: later changes to the record do not change what is shown.
    user->channel()->setChannelName("高中");
    QCOMPARE(view->userChannelName(), QStringLiteral("初中"));
    QCOMPARE(f.server.requestCount(), 0);
}

void TestOwnerCenter::historyCards()
{
    OwnerCenterFixture f;
    UserVO* user = f.storeUser({"A", "B", "C"});
    // The entries are changed before the screen is shown, since the cards are made from them at
    // entry. 30 characters exceed the 25 a card shows, so B ends up as 25 and three dots.
    user->historyClass()->atAs<ClassItemVO>(1)->setTitle(QString(30, u'学'));
    user->historyClass()->atAs<ClassItemVO>(2)->setReleaseDate("3天后开始");
    f.show<OwnerCenterView>("OwnerCenterView");
    OwnerCenterView* view = f.ownerCenter();
    QCOMPARE(cardIds(view), (QStringList{"A", "B", "C"}));
    ClassesItemComponent* a = card(view, "A");
    QCOMPARE(a->imgSource(), QStringLiteral("http://127.0.0.1:1/A.jpg"));
    QCOMPARE(a->date(), QStringLiteral("3天前"));
    QCOMPARE(a->shownTitle(), QStringLiteral("计划 A"));
    QCOMPARE(a->course()->id(), QStringLiteral("A"));
    QCOMPARE(card(view, "B")->shownTitle(), QString(25, u'学') + "...");
    QCOMPARE(card(view, "C")->date(), QStringLiteral("3天后开始"));
}

// A history entry listed from the library keeps the file URL of its cover; once the download is
// deleted the file is gone, and the card shows the default picture instead of a broken image.
void TestOwnerCenter::coverOfADeletedDownload()
{
    OwnerCenterFixture f;
    // Three cases side by side: A points to a file that does not exist, B to one that does, and C
    // keeps a web address, which is not looked up on disk.
    QVERIFY(QDir().mkpath(f.libraryFolder() + "/B"));
    QFile cover(f.libraryFolder() + "/B/cover.jpg");
    QVERIFY(cover.open(QIODevice::WriteOnly));
    // Nothing is written, so the cover is an empty file. B still keeps its picture, so it is the
    // file's existence that counts and not its content.
    cover.close();
    UserVO* user = f.storeUser({"A", "B", "C"});
    user->historyClass()->atAs<ClassItemVO>(0)->setImgSource(
        QUrl::fromLocalFile(f.libraryFolder() + "/A/cover.jpg").toString());
    user->historyClass()->atAs<ClassItemVO>(1)->setImgSource(
        QUrl::fromLocalFile(f.libraryFolder() + "/B/cover.jpg").toString());
    f.show<OwnerCenterView>("OwnerCenterView");
    OwnerCenterView* view = f.ownerCenter();
    QCOMPARE(card(view, "A")->imgSource(), QStringLiteral("assets/class1.jpg"));
    QCOMPARE(card(view, "B")->imgSource(),
             QUrl::fromLocalFile(f.libraryFolder() + "/B/cover.jpg").toString());
    QCOMPARE(card(view, "C")->imgSource(), QStringLiteral("http://127.0.0.1:1/C.jpg"));
    // The entry itself is left as it is.
    QCOMPARE(card(view, "A")->course()->imgSource(),
             QUrl::fromLocalFile(f.libraryFolder() + "/A/cover.jpg").toString());
}

// An empty history is not a missing record: the personal centre stays up, only without cards.
void TestOwnerCenter::emptyHistory()
{
    OwnerCenterFixture f;
    f.storeUser();
    f.show<OwnerCenterView>("OwnerCenterView");
    QCOMPARE(f.ownerCenter()->historyArr()->count(), 0);
}

void TestOwnerCenter::withoutRecordGoesToLogin()
{
    OwnerCenterFixture f;
    f.show<OwnerCenterView>("OwnerCenterView", {"TavoroView"});
    // The login screen is pushed over the personal centre and does not replace it.
    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "OwnerCenterView", "LoginView"}));
    QCOMPARE(f.server.requestCount(), 0);
}

void TestOwnerCenter::reopenFromTheLibrary_data()
{
    QTest::addColumn<QString>("releaseDate");
    QTest::newRow("released") << "3天前";
    // Unlike the course list, a plan that has not started opens here too.
    QTest::newRow("not started") << "3天后开始";
}

// The third entry of the history is in the offline library: it becomes the first entry (also in
// the stored file, without a duplicate), and its offline copy opens without any request.
void TestOwnerCenter::reopenFromTheLibrary()
{
    QFETCH(QString, releaseDate);
    OwnerCenterFixture f;
    // This title differs from the one the history entry carries, so the title check further down
    // proves that the course was read from the library copy.
    f.putPlan("C", "离线的计划");
    UserVO* user = f.storeUser({"A", "B", "C", "D"});
    user->historyClass()->atAs<ClassItemVO>(2)->setReleaseDate(releaseDate);
    f.show<OwnerCenterView>("OwnerCenterView", {"TavoroView"});
    OwnerCenterView* view = f.ownerCenter();
    view->historyItem_clickHandler(card(view, "C"));

    // Checked right after the tap with no waiting: both the move in the history and the opening
    // from the library are finished when the handler returns.
    QCOMPARE(ScreenFixture::historyIds(user), (QStringList{"C", "A", "B", "D"}));
    // The entry keeps the fields it had in the history.
    QCOMPARE(user->historyClass()->atAs<ClassItemVO>(0)->releaseDate(), releaseDate);
    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "OwnerCenterView", "PrepareClassView"}));
    CourseVO* course = f.lastCourse();
    QVERIFY(course);
    QCOMPARE(course->id(), QStringLiteral("C"));
    QVERIFY(course->isDownload());
    QCOMPARE(course->title(), QStringLiteral("离线的计划"));
    QCOMPARE(f.server.requestCount(), 0);
    QCOMPARE(ScreenFixture::storedHistoryIds(), (QStringList{"C", "A", "B", "D"}));
}

// Not in the library: the detail comes from the server, and "courseData" opens it.
void TestOwnerCenter::reopenFromTheServer()
{
    OwnerCenterFixture f;
    // The answer is in place before the tap, because the tap sends the request.
    f.serveDetail("B");
    UserVO* user = f.storeUser({"A", "B"});
    f.show<OwnerCenterView>("OwnerCenterView", {"TavoroView"});
    OwnerCenterView* view = f.ownerCenter();
    view->historyItem_clickHandler(card(view, "B"));
    // The row on this screen is not redrawn.
    QCOMPARE(cardIds(view), (QStringList{"A", "B"}));
    // The move happens at the tap and does not wait for the answer, which has not been waited for
    // yet at this point.
    QCOMPARE(ScreenFixture::historyIds(user), (QStringList{"B", "A"}));
    // The detail arrives through the event loop, so the screen change has to be waited for.
    QVERIFY(ScreenFixture::waitUntil([&] { return f.lastKind() == "PrepareClassView"; }));
    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "OwnerCenterView", "PrepareClassView"}));
    QCOMPARE(f.lastCourse()->id(), QStringLiteral("B"));
    QVERIFY(!f.lastCourse()->isDownload());
    const QList<RecordingServer::Request> asked = f.server.requestsTo(TavoroService::CourseDataPath);
    // One request to the detail path, and below one request in all, so nothing else is asked of
    // the server along the way.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(QUrlQuery(QString::fromLatin1(asked.first().query)).queryItemValue("learnPlanId"),
             QStringLiteral("B"));
    QCOMPARE(f.server.requestCount(), 1);
}

void TestOwnerCenter::newerPlanShowsTheUpdateNotice()
{
    OwnerCenterFixture f;
    f.serveDetail("B", kNewer);
    f.storeUser({"A", "B"});
    f.show<OwnerCenterView>("OwnerCenterView");
    OwnerCenterView* view = f.ownerCenter();
    view->historyItem_clickHandler(card(view, "B"));
    // The notice appears only once the answer has been read, as the version is part of the plan
    // document.
    QVERIFY(ScreenFixture::waitUntil([&] { return view->updatePlaceVisible(); }));
    QCOMPARE(view->updateContentText(),
             QStringLiteral("您当前的学案版本比我能识别的版本高，请您升级系统。\n新版本增加的功能：动画"));
    const QString url = f.server.baseUrl() + "download/tvr/APP_Mobile.html";
    QCOMPARE(view->updateUrlText(), url);
    // The download address is also put on the device clipboard, without a further tap.
    QCOMPARE(f.device.clipboard, url);
    // A plan that is too new is not opened; the user stays on the personal centre.
    QCOMPARE(f.nav.kinds(), QStringList{"OwnerCenterView"});
    // The close control toggles the notice.
    view->updateCloseHandler();
    QVERIFY(!view->updatePlaceVisible());
    view->updateCloseHandler();
    QVERIFY(view->updatePlaceVisible());
}

void TestOwnerCenter::noServerOpensNothing()
{
    OwnerCenterFixture f;
    Settings s = Platform::settings();
    // Points the app at a port where nothing listens, so the request fails by itself. This is done
    // before the tap, which is when the address is needed.
    s.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(RecordingServer::closedPort());
    Platform::setSettings(s);
    f.storeUser({"A"});
    f.show<OwnerCenterView>("OwnerCenterView");
    OwnerCenterView* view = f.ownerCenter();
    view->historyItem_clickHandler(card(view, "A"));
    QVERIFY(ScreenFixture::settle());
    // The failure toast is the only one: the personal centre announces nothing on entry, unlike
    // the offline screens.
    QCOMPARE(ScreenFixture::toasts(view), QStringList{HttpConnect::FailureToast});
    QCOMPARE(f.nav.kinds(), QStringList{"OwnerCenterView"});
    QVERIFY(!view->updatePlaceVisible());
}

// The user has gone on before the detail arrived: the late answer does not push the plan over the
// screen the user is on now.
void TestOwnerCenter::lateAnswerAfterLeavingMovesNothing()
{
    OwnerCenterFixture f;
    // The answer is held until its gate opens, which lets the test leave the screen while the
    // request is still open.
    f.server.setAnswer(TavoroService::CourseDataPath,
                       RecordingServer::Answer::text(f.detailAnswer(OwnerCenterFixture::planDocument("A")))
                           .heldUntil("detail"));
    f.storeUser({"A"});
    f.show<OwnerCenterView>("OwnerCenterView");
    // A QPointer, since the view may be destroyed once another screen covers it.
    QPointer<OwnerCenterView> view = f.ownerCenter();
    view->historyItem_clickHandler(card(view, "A"));
    // Waits until the request has reached the server; leaving earlier would not test an answer
    // that comes late.
    QVERIFY(f.server.waitForRequests(1));
    view->preferencesHandler();
    QCOMPARE(f.nav.kinds(), (QStringList{"OwnerCenterView", "PreferencesView"}));
    f.server.openGate("detail");
    // The released answer must have been handled before the stack is checked, otherwise an
    // unchanged stack would prove nothing.
    QVERIFY(ScreenFixture::settle());
    QCOMPARE(f.nav.kinds(), (QStringList{"OwnerCenterView", "PreferencesView"}));
}

void TestOwnerCenter::planThatOpensIsTheHistoryFront_data()
{
    QTest::addColumn<bool>("earlierAnswersFirst");
    QTest::newRow("the earlier tap's answer first") << true;
    QTest::newRow("the later tap's answer first") << false;
}

// Two quick taps on two history cards: whichever answer comes first, the plan that opens is the
// one the second tap put at the front of the history, and its uploads name it.
void TestOwnerCenter::planThatOpensIsTheHistoryFront()
{
    QFETCH(bool, earlierAnswersFirst);
    OwnerCenterFixture f;
    // The responder needs the fixture, because detailAnswer puts the server's own address into the
    // answer. The fixture must therefore live as long as the responder.
    OwnerCenterFixture* fx = &f;
    f.server.setResponder(TavoroService::CourseDataPath, [fx](const RecordingServer::Request& r) {
        // Each request is answered with the plan it asks for and held behind a gate named after
        // that plan, so the test can release either one first.
        const QString id = QUrlQuery(QString::fromLatin1(r.query)).queryItemValue("learnPlanId");
        return RecordingServer::Answer::text(fx->detailAnswer(PlanAnswerUpload::planDocument(id)))
            .heldUntil(id);
    });
    PlanAnswerUpload::preparePlayer(f.nav, f.server);
    UserVO* user = f.storeUser({"A", "B", "C"});
    f.show<OwnerCenterView>("OwnerCenterView");
    OwnerCenterView* view = f.ownerCenter();
    view->historyItem_clickHandler(card(view, "B"));
    view->historyItem_clickHandler(card(view, "C"));
    // Traced from A, B, C: the tap on B gives B, A, C, and the tap on C then gives C, B, A.
    QCOMPARE(ScreenFixture::historyIds(user), (QStringList{"C", "B", "A"}));
    // Both requests must be at the server before a gate opens, so that the second tap surely comes
    // before the first answer.
    QVERIFY(ScreenFixture::waitUntil(
        [&] { return f.server.requestsTo(TavoroService::CourseDataPath).size() == 2; }));

    const QStringList order = earlierAnswersFirst ? QStringList{"B", "C"} : QStringList{"C", "B"};
    f.server.openGate(order.at(0));
    // Waits until the first answer is finished with. Opening both gates at once would leave the
    // order of arrival to chance and blur the two rows.
    QVERIFY(ScreenFixture::waitUntil([] { return HttpConnect::requestsInFlight() == 1; }));
    f.server.openGate(order.at(1));
    QVERIFY(ScreenFixture::settle());

    QCOMPARE(f.nav.kinds(), (QStringList{"OwnerCenterView", "PrepareClassView"}));
    // One arrival in both rows: the answer for B opens nothing, whether it comes before or after
    // the one for C.
    QCOMPARE(f.arrivals.size(), 1);
    CourseVO* course = f.lastCourse();
    QVERIFY(course);
    QCOMPARE(course->id(), QStringLiteral("C"));
    // The record's plan in use and the plan on the screen have to agree, since the upload check
    // below depends on the same id.
    QCOMPARE(user->currentClass()->id(), QStringLiteral("C"));
    QCOMPARE(PlanAnswerUpload::uploadedPlanId(f.nav, f.server, course), QStringLiteral("C"));
}

void TestOwnerCenter::navigation()
{
    OwnerCenterFixture f;
    f.storeUser();
    f.show<OwnerCenterView>("OwnerCenterView", {"TavoroView"});
    f.ownerCenter()->courseListHandler();
    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "OwnerCenterView", "TavoroView"}));
    // ownerCenter() reads the current view on each call, so after a pop it yields the uncovered
    // screen and no old pointer is reused.
    f.nav.pop();
    f.ownerCenter()->preferencesHandler();
    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "OwnerCenterView", "PreferencesView"}));
    f.nav.pop();
    f.nav.backKey();
    QCOMPARE(f.nav.kinds(), QStringList{"TavoroView"});
}

// Sign-out removes the record and the store's file and leaves the login screen alone on the stack;
// the base data and the offline library stay. The personal centre then leads to the login screen.
void TestOwnerCenter::signOut()
{
    OwnerCenterFixture f;
    f.putPlan("LP1", "离线");
    QDir().mkpath(f.folders.privateFolder() + "/BaseData");
    UserVO* user = f.storeUser({"A", "B"});
    auto* combination = new UserSubjectVO;
    combination->setSubjectID("10002");
    user->userSubjectArray()->append(combination);
    LocalStore* store = ScreenFixture::store();
    // Written out explicitly and checked on disk, so that the file's absence after signing out
    // means it was removed and not that it never existed.
    QVERIFY(store->write());
    QVERIFY(QFileInfo::exists(store->filePath()));

    f.show<OwnerCenterView>("OwnerCenterView", {"TavoroView"});
    f.ownerCenter()->logoutHandler();
    // The whole stack is replaced, so going back cannot lead to the signed-out user's screens.
    QCOMPARE(f.nav.kinds(), QStringList{"LoginView"});
    QVERIFY(!store->read("user"));
    QVERIFY(!QFileInfo::exists(store->filePath()));
    QVERIFY(f.hasPlanFolder("LP1"));
    QVERIFY(QFileInfo(f.folders.privateFolder() + "/BaseData").isDir());

    // Nothing comes back in the next run.
    TestStores::resetAll();
    QVERIFY(!ScreenFixture::store()->read("user"));
    f.nav.push("OwnerCenterView");
    // Without a record the personal centre again pushes the login screen over itself, as on a
    // first start.
    QCOMPARE(f.nav.kinds(), (QStringList{"LoginView", "OwnerCenterView", "LoginView"}));
}

void TestOwnerCenter::signOutWithoutRecordDoesNothing()
{
    OwnerCenterFixture f;
    // The record has to exist while the screen opens, or the screen would go to the login at once.
    f.storeUser();
    f.show<OwnerCenterView>("OwnerCenterView", {"TavoroView"});
    LocalStore* store = ScreenFixture::store();
    // Removed behind the screen's back, so that logging out finds no record and must leave the
    // stack alone.
    store->remove("user");
    f.ownerCenter()->logoutHandler();
    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "OwnerCenterView"}));
}

// A QCoreApplication is enough here: its event loop serves the network waits, and no window is
// created.
QTEST_GUILESS_MAIN(TestOwnerCenter)
#include "tst_ownercenter.moc"
