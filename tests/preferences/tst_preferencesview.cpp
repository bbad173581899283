/*
 * Drives the preferences controller without a page and compares its state as short strings. A test
 * builds a fixture, puts a record in the store, makes the base data package present or lets the
 * server answer for it, then opens the screen and calls its tap, save or back handlers. What the
 * screen chose is read back from the user record in the store, and what it offers is read from its
 * label groups. Package and record have to be set up before the screen opens, because opening
 * already picks a stage, subject and edition.
 */
#include "BaseDataFixture.h"
#include "Dao/HttpConnect.h"
#include "RecordingServer.h"
#include "ScreenProbe.h"
#include "TestFolders.h"
#include "TestStores.h"
#include "WaitUntil.h"
#include "base/Navigator.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"
#include "service/TavoroService.h"
#include "views/PreferencesView.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <functional>

namespace {

// The restart test opens the store a second time under this same name, which is how it finds the
// record written before.
const QString kStore = QStringLiteral("userData");
// Kinds as the navigator reports them. The fixture registers plain View objects for the sign-in
// and course list kinds, so a test sees where the screen led by comparing nav.kinds().
const QString kLogin = QStringLiteral("LoginView");
const QString kPreferences = QStringLiteral("PreferencesView");
const QString kCourseList = QStringLiteral("TavoroView");

// The current selection as "stage name|subject name|edition name|volume name", "-" for no code.
QString selection(const UserVO* user)
{
    // The code decides whether a part counts as chosen: a name left behind under an empty code
    // still shows as "-". A fresh choice without a volume reads "C0001 小学|10001 语文|E101 人教版|-".
    return QStringList{
        user->channel()->channelCode().isEmpty()
            ? "-"
            : user->channel()->channelCode() + u' ' + user->channel()->channelName(),
        user->subject()->subjectID().isEmpty()
            ? "-"
            : user->subject()->subjectID() + u' ' + user->subject()->subjectName(),
        user->textBook()->textBookID().isEmpty()
            ? "-"
            : user->textBook()->textBookID() + u' ' + user->textBook()->textBookName(),
        user->grade()->gradeCode().isEmpty() ? "-"
                                             : user->grade()->gradeCode() + u' ' + user->grade()->gradeName(),
    }
        .join(u'|');
}

// The saved combinations in list order, "stage/subject/edition/volume" each.
QString saved(const UserVO* user)
{
    // An empty list gives an empty string, which compares equal to QString(). List order is kept
    // because the tests check where a combination saved again ends up.
    QStringList out;
    for (const UserSubjectVO* c : user->userSubjectArray()->itemsAs<UserSubjectVO>())
        out << QStringList{c->channelCode(), c->subjectID(), c->textBookID(), c->gradeCode()}.join(u'/');
    return out.join(u',');
}

// A group as "code=style" for each label, with the text where it differs from the name.
QString group(const ElementList* list)
{
    // A subject that is saved and also selected comes out as "10001=settledselectedItem(语文✔)", one
    // that is merely on offer as "10003=unselectedItem".
    QStringList out;
    for (QObject* element : list->elements()) {
        const auto* label = qobject_cast<const ChoiceLabel*>(element);
        QString entry = label->code() + u'=' + label->styleName();
        // The mark is part of the text and not of the name, so the bracket appears for subjects
        // with a saved combination and shows exactly what the user would read.
        if (label->text() != label->name())
            entry += u'(' + label->text() + u')';
        out << entry;
    }
    return out.join(u' ');
}

// Builds a saved combination whose subject, edition and volume names differ from those in the
// package: "10002" becomes "名10002" here but is 数学 in the package. An expected string therefore
// shows whether a name was taken from the record or from the package. The stage name is the
// exception and matches the package.
UserSubjectVO* combination(const QString& stage, const QString& subject, const QString& book,
                           const QString& grade)
{
    auto* c = new UserSubjectVO;
    c->setChannelCode(stage);
    c->setChannelName(stage == "C0001" ? "小学" : "初中");
    c->setSubjectID(subject);
    c->setSubjectName("名" + subject);
    c->setTextBookID(book);
    c->setTextBookName("版" + book);
    c->setGradeCode(grade);
    c->setGradeName("册" + grade);
    return c;
}

} // namespace

// A preferences screen on a stack of its own (below it a stand-in screen, above it the course list
// stand-in), in folders of its own, with the record in the store and the base data package either
// present or served by a recording server.
struct PreferencesFixture
{
    // The stores are reset before the store is opened, so that the pointer kept here belongs to
    // the store the screen will use and no record from an earlier test is found in it.
    PreferencesFixture()
    {
        Settings s = Platform::settings();
        // The recording server is a member and so already exists here; its address has to be in
        // the settings before a screen sends its first request.
        s.baseUrl = server.baseUrl();
        Platform::setSettings(s);
        TestStores::resetAll();
        store = LocalStore::open(kStore);
        // Tags are registered on the store object, so a store opened again needs them registered
        // again, as the restart test does.
        UserVO::registerTypeTags(store);
        // Screens open as bare controllers, so the qrc addresses below just fill the parameter.
        nav.setOpensWithoutPage(true);
        nav.registerScreen(kPreferences, "qrc:/P.qml", [](const QVariant&) { return new PreferencesView; });
        // The lambda copies kind. A reference would dangle, because the list it iterates over is
        // gone long before the navigator calls the factory.
        for (const QString& kind : {kLogin, kCourseList, QStringLiteral("Below")})
            nav.registerScreen(kind, "qrc:/S.qml", [kind](const QVariant&) { return new View(kind); });
    }
    // Teardown runs from the outside in: leave the screen, let running requests end, then delete
    // what was scheduled for deletion, and reset the stores last. The members are destroyed after
    // this body, so server and folders are still there while requests finish.
    ~PreferencesFixture()
    {
        nav.reset("Below");
        waitUntil([] { return HttpConnect::requestsInFlight() == 0; }, 10000);
        // No event loop runs at this point, so deferred deletions have to be sent by hand to
        // happen before the members go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestStores::resetAll();
    }

    // A record as the login screen creates it; `stage` chosen when given.
    UserVO* makeUser(const QString& stage = QString())
    {
        // The store keeps this very object, so a test may go on filling the returned record until
        // it opens the screen. Without a stage the channel code stays empty and the screen picks
        // the first stage itself.
        auto* user = new UserVO;
        user->setUserID("alice");
        user->setUserName("alice");
        if (!stage.isEmpty()) {
            user->channel()->setChannelCode(stage);
            user->channel()->setChannelName(stage == "C0001" ? "小学" : "初中");
        }
        store->set("user", user);
        return user;
    }

    // Has to run before open(): the screen looks for the package when it opens, and asks the
    // server if it is not there.
    bool present() { return BaseDataFixture::writeFiles(folders.privateFolder()); }

    // Returns null when another screen is on top afterwards, as when a missing or damaged record
    // leads to sign-in. The tests for those cases ignore the result and look at nav.kinds().
    PreferencesView* open()
    {
        nav.reset("Below");
        nav.push(kPreferences);
        return qobject_cast<PreferencesView*>(nav.currentView());
    }

    // Reads through the store pointer on every call, so after a restart it yields the record
    // loaded from disk and not the old object.
    UserVO* user() const { return store->readAs<UserVO>("user"); }

    // Taps "group:code" labels in turn, each on the label as the group holds it now.
    static bool tap(PreferencesView* view, const QStringList& taps)
    {
        // Labels are looked up step by step because a tap can change what the other groups offer:
        // in "channel:C0002", "grade:GJ001" the volume GJ001 is not listed until the stage has
        // changed.
        for (const QString& step : taps) {
            // "grade:GO002" splits into the group "grade" and the code "GO002". A group name other
            // than the first three falls through to the volumes, both here and in the dispatch
            // below.
            const QString kind = step.section(u':', 0, 0);
            const QString code = step.section(u':', 1);
            const ElementList* list = kind == "channel"    ? view->channelGroup()
                                      : kind == "subject"  ? view->subjectGroup()
                                      : kind == "textBook" ? view->textBookGroup()
                                                           : view->gradeGroup();
            ChoiceLabel* label = PreferencesView::labelOf(list, code);
            // A code that is not on offer fails the run and names the step, so a wrong row is not
            // mistaken for a tap that had no effect.
            if (!label) {
                qWarning() << "no label" << step;
                return false;
            }
            if (kind == "channel")
                view->ChannelSelected(label);
            else if (kind == "subject")
                view->SubjectSelected(label);
            else if (kind == "textBook")
                view->TextBookSelected(label);
            else
                view->GradeSelected(label);
        }
        return true;
    }

    // Members are destroyed in reverse order: the navigator goes first, then the server, and the
    // folders last.
    TestFolders folders;
    RecordingServer server;
    // Not deleted here. It has to be assigned again after TestStores::resetAll(), since user() and
    // makeUser() go through it.
    LocalStore* store = nullptr;
    Navigator nav;
};

// Qt Test calls each private slot as a test and feeds it from the slot of the same name ending in
// _data, once per row. The tests share no state, as each builds its own fixture.
class TestPreferencesView : public QObject
{
    Q_OBJECT
private slots:
    void firstUseFetchesPackage();
    void presentPackageAnswersAtOnce();
    void openingStartsFromFirstSubject_data();
    void openingStartsFromFirstSubject();
    void taps_data();
    void taps();
    void tapsIgnoredOutsideChoosing();
    void save_data();
    void save();
    void backKeepsChangesAcrossRuns();
    void packageUnobtainable();
    void damagedRecordIsCleared();
    void noRecordLeadsToSignIn();
};

// Covers the way through the server: the screen opens empty with a toast and fills its groups when
// the package has arrived.
void TestPreferencesView::firstUseFetchesPackage()
{
    PreferencesFixture f;
    // The delay leaves time to look at the waiting state before the answer comes in.
    f.server.setAnswer(
        TavoroService::BaseDataPath,
        RecordingServer::Answer::bytes(BaseDataFixture::package(), "application/zip").afterDelay(50));
    f.makeUser();
    PreferencesView* view = f.open();
    QCOMPARE(ScreenProbe::toasts(view), QStringList{TavoroService::BaseDataToast});
    QVERIFY(!view->ready());
    // The groups stay empty while the package is missing, so there is no label a user could tap
    // too early.
    QCOMPARE(view->channelGroup()->count(), 0);
    QVERIFY(waitUntil([view] { return view->ready(); }, 10000));
    QCOMPARE(f.server.requestsTo(TavoroService::BaseDataPath).size(), 1);

    // The first stage, its first subject and that subject's first edition; no volume, no mark.
    const UserVO* user = f.user();
    QCOMPARE(selection(user), QStringLiteral("C0001 小学|10001 语文|E101 人教版|-"));
    QCOMPARE(group(view->channelGroup()), QStringLiteral("C0001=selectedItem C0002=unselectedItem"));
    QCOMPARE(group(view->subjectGroup()),
             QStringLiteral("10001=selectedItem 10002=unselectedItem 10003=unselectedItem"));
    QCOMPARE(group(view->textBookGroup()), QStringLiteral("E101=selectedItem E102=unselectedItem"));
    // A volume of another stage is not offered.
    QCOMPARE(group(view->gradeGroup()), QStringLiteral("GO001=unselectedItem GO002=unselectedItem"));
    QCOMPARE(saved(user), QString());
    // Volume labels are larger than stage labels: 45 high against 30.
    const auto* label = PreferencesView::labelOf(view->gradeGroup(), "GO001");
    QCOMPARE(label->designWidth(), 150);
    QCOMPARE(label->designHeight(), 45);
    QCOMPARE(PreferencesView::labelOf(view->channelGroup(), "C0001")->designHeight(), 30);
}

void TestPreferencesView::presentPackageAnswersAtOnce()
{
    PreferencesFixture f;
    QVERIFY(f.present());
    f.makeUser();
    PreferencesView* view = f.open();
    // Checked without waiting: with the package on disk the screen is ready by the time open()
    // returns, with no request and no toast.
    QVERIFY(view->ready());
    QCOMPARE(f.server.requestCount(), 0);
    QVERIFY(ScreenProbe::toasts(view).isEmpty());
    QCOMPARE(selection(f.user()), QStringLiteral("C0001 小学|10001 语文|E101 人教版|-"));
}

void TestPreferencesView::openingStartsFromFirstSubject_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("combinations");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("subjects");

    // The saved list starts with 10002, yet 10001 is chosen, because the order of the package
    // counts and not that of the record. Edition and volume come with the names of the saved
    // combination, the subject with its package name 语文.
    QTest::newRow("first subject saved: its edition and volume")
        << "C0001" << QStringList{"C0001/10002/E202/GO013", "C0001/10001/E102/GO003"}
        << "C0001 小学|10001 语文|E102 版E102|GO003 册GO003"
        << "10001=settledselectedItem(语文✔) 10002=settledItem(数学✔) 10003=unselectedItem";
    // 10002 has a combination and carries its mark, but being saved does not make it the
    // selection. 10001 has none and so starts with its first edition E101.
    QTest::newRow("first subject not saved: first edition, no volume")
        << "C0001" << QStringList{"C0001/10002/E202/GO013"} << "C0001 小学|10001 语文|E101 人教版|-"
        << "10001=selectedItem 10002=settledItem(数学✔) 10003=unselectedItem";
    // The saved combination belongs to the other stage, so no subject of C0002 gets a mark.
    QTest::newRow("second stage") << "C0002" << QStringList{"C0001/10001/E102/GO003"}
                                  << "C0002 初中|20001 物理|E401 沪科版|-"
                                  << "20001=selectedItem 20002=unselectedItem";
}

// Fills the record with leftovers that fit no expected result, then checks that opening replaces
// them and that leaving does not bring them back.
void TestPreferencesView::openingStartsFromFirstSubject()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, combinations);
    QFETCH(QString, selection);
    QFETCH(QString, subjects);

    PreferencesFixture f;
    QVERIFY(f.present());
    UserVO* user = f.makeUser(stage);
    for (const QString& c : combinations) {
        // "C0001/10002/E202/GO013" gives stage, subject, edition and volume in that order; a row
        // needs all four parts.
        const QStringList p = c.split(u'/');
        user->userSubjectArray()->append(combination(p[0], p[1], p[2], p[3]));
    }
    // Whatever the record held before.
    user->subject()->setSubjectID("10003");
    user->subject()->setSubjectName("英语");
    user->grade()->setGradeCode("GO021");
    PreferencesView* view = f.open();
    // The leading colons reach the helper function, because the fetched column of the same name
    // hides it in this scope.
    QCOMPARE(::selection(f.user()), selection);
    QCOMPARE(group(view->subjectGroup()), subjects);
    // Leaving at once keeps what the opening chose.
    view->backHandler();
    QCOMPARE(f.nav.kinds(), QStringList{"Below"});
    QCOMPARE(::selection(f.user()), selection);
}

void TestPreferencesView::taps_data()
{
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("subjects");
    QTest::addColumn<QString>("grades");

    // No save step is needed: the tap on GO002 adds the entry and turns the subject into a settled
    // one.
    QTest::newRow("a volume saves the combination at once")
        << QStringList{"grade:GO002"} << "C0001 小学|10001 语文|E101 人教版|GO002 一年级下册"
        << "C0001/10001/E101/GO002"
        << "10001=settledselectedItem(语文✔) 10002=unselectedItem 10003=unselectedItem"
        << "GO001=unselectedItem GO002=selectedItem";
    // E102 offers GO003 alone, so GO002 cannot stay selected. The saved entry still names E101,
    // and the subject keeps its mark on account of it.
    QTest::newRow("another edition clears the volume, keeps the saved one")
        << QStringList{"grade:GO002", "textBook:E102"} << "C0001 小学|10001 语文|E102 北师大版|-"
        << "C0001/10001/E101/GO002"
        << "10001=settledselectedItem(语文✔) 10002=unselectedItem 10003=unselectedItem"
        << "GO003=unselectedItem";
    // GO001 saves 10001 with E101, then GO011 saves 10002. Back on 10001, E102 clears the volume
    // and GO003 saves again: the old 10001 entry is dropped and the new one goes behind 10002.
    QTest::newRow("the subject saved again: one entry, at the end")
        << QStringList{"grade:GO001",   "subject:10002", "grade:GO011",
                       "subject:10001", "textBook:E102", "grade:GO003"}
        << "C0001 小学|10001 语文|E102 北师大版|GO003 二年级上册"
        << "C0001/10002/E201/GO011,C0001/10001/E102/GO003"
        << "10001=settledselectedItem(语文✔) 10002=settledItem(数学✔) 10003=unselectedItem"
        << "GO003=selectedItem";
    // 10002 is visited without choosing a volume, so it saves nothing and gets no mark. Returning
    // to 10001 restores E102 and GO003 from its entry instead of starting at the first edition
    // E101.
    QTest::newRow("a subject with a mark brings back its edition and volume")
        << QStringList{"textBook:E102", "grade:GO003", "subject:10002", "subject:10001"}
        << "C0001 小学|10001 语文|E102 北师大版|GO003 二年级上册"
        << "C0001/10001/E102/GO003"
        << "10001=settledselectedItem(语文✔) 10002=unselectedItem 10003=unselectedItem"
        << "GO003=selectedItem";
    // Selection and mark are independent: 10001 keeps its mark while 10002 is selected without
    // one.
    QTest::newRow("a subject without one: first edition, no volume")
        << QStringList{"grade:GO001", "subject:10002"} << "C0001 小学|10002 数学|E201 人教版|-"
        << "C0001/10001/E101/GO001"
        << "10001=settledItem(语文✔) 10002=selectedItem 10003=unselectedItem"
        << "GO011=unselectedItem GO012=unselectedItem";
    // Changing the stage saves nothing by itself, and the entry of the stage just left stays in
    // the list.
    QTest::newRow("another stage: its first subject")
        << QStringList{"grade:GO001", "channel:C0002"} << "C0002 初中|20001 物理|E401 沪科版|-"
        << "C0001/10001/E101/GO001"
        << "20001=selectedItem 20002=unselectedItem"
        << "GJ001=unselectedItem";
    // Entries of different stages live side by side. C0001 comes back with GO002 because its first
    // subject, 10001, is the one that was saved.
    QTest::newRow("back to a stage: its first subject with its combination")
        << QStringList{"grade:GO002", "channel:C0002", "grade:GJ001", "channel:C0001"}
        << "C0001 小学|10001 语文|E101 人教版|GO002 一年级下册"
        << "C0001/10001/E101/GO002,C0002/20001/E401/GJ001"
        << "10001=settledselectedItem(语文✔) 10002=unselectedItem 10003=unselectedItem"
        << "GO001=unselectedItem GO002=selectedItem";
    // 10003 was chosen but had no volume and hence no entry, so the tap on C0001 returns to 10001
    // and the choice of 10003 is lost.
    QTest::newRow("tapping the stage in use starts it afresh")
        << QStringList{"subject:10003", "channel:C0001"} << "C0001 小学|10001 语文|E101 人教版|-"
        << ""
        << "10001=selectedItem 10002=unselectedItem 10003=unselectedItem"
        << "GO001=unselectedItem GO002=unselectedItem";
}

// Compares the state after the whole sequence of a row; the steps in between are not checked on
// their own.
void TestPreferencesView::taps()
{
    QFETCH(QStringList, taps);
    QFETCH(QString, selection);
    QFETCH(QString, saved);
    QFETCH(QString, subjects);
    QFETCH(QString, grades);

    PreferencesFixture f;
    QVERIFY(f.present());
    f.makeUser();
    PreferencesView* view = f.open();
    QVERIFY(PreferencesFixture::tap(view, taps));
    const UserVO* user = f.user();
    QCOMPARE(::selection(user), selection);
    QCOMPARE(::saved(user), saved);
    QCOMPARE(group(view->subjectGroup()), subjects);
    QCOMPARE(group(view->gradeGroup()), grades);
    // Names of a saved combination are the names as listed, without the mark.
    for (const UserSubjectVO* c : user->userSubjectArray()->itemsAs<UserSubjectVO>()) {
        QVERIFY(!c->subjectName().contains(ChoiceLabel::Mark));
        QVERIFY(!c->channelName().isEmpty() && !c->textBookName().isEmpty() && !c->gradeName().isEmpty());
    }
    QVERIFY(!user->subject()->subjectName().contains(ChoiceLabel::Mark));
    // A volume tap saves but stays on the screen; opening the course list is left to
    // submitHandler().
    QCOMPARE(f.nav.kinds(), (QStringList{"Below", kPreferences}));
}

void TestPreferencesView::tapsIgnoredOutsideChoosing()
{
    PreferencesFixture f;
    // The answer is held until the test opens the gate, so the waiting state lasts as long as the
    // checks need it and does not depend on timing.
    f.server.setAnswer(
        TavoroService::BaseDataPath,
        RecordingServer::Answer::bytes(BaseDataFixture::package(), "application/zip").heldUntil("go"));
    f.makeUser();
    PreferencesView* view = f.open();
    // Waiting: nothing to tap, and a label from elsewhere does nothing.
    ChoiceLabel stray(ChoiceLabel::Grade, "GO001", "一年级上册", PreferencesView::UnselectedItem);
    view->GradeSelected(&stray);
    QCOMPARE(f.user()->userSubjectArray()->count(), 0);
    f.server.openGate("go");
    QVERIFY(waitUntil([view] { return view->ready(); }, 10000));
    // A label of one group tapped as another, or a label of no group, changes nothing.
    view->GradeSelected(PreferencesView::labelOf(view->subjectGroup(), "10002"));
    // GO001 is on offer by now, so the code alone would match. The tap is still ignored, because
    // this label object is not the one in the group.
    view->GradeSelected(&stray);
    view->ChannelSelected(nullptr);
    QCOMPARE(f.user()->userSubjectArray()->count(), 0);
    QCOMPARE(selection(f.user()), QStringLiteral("C0001 小学|10001 语文|E101 人教版|-"));
}

void TestPreferencesView::save_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("combinations");
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<bool>("opensCourseList");
    QTest::addColumn<QString>("selection");

    // Opening chose an edition but no volume and the record has no combination, so there is
    // nothing to take over and save answers with the toast.
    QTest::newRow("nothing saved: toast, stays")
        << "C0001" << QStringList{} << QStringList{} << false << "C0001 小学|10001 语文|E101 人教版|-";
    // One saved combination of whichever stage is enough to open the course list, but it is not
    // taken over into the stage in use, whose selection stays without a volume.
    QTest::newRow("only another stage saved: selection unchanged")
        << "C0002" << QStringList{"C0001/10001/E102/GO003"} << QStringList{} << true
        << "C0002 初中|20001 物理|E401 沪科版|-";
    // The C0002 entry is last in the list but belongs to another stage, so the last C0001 entry,
    // 10002, wins. It also replaces 10003, which was tapped but not saved.
    QTest::newRow("two stages: the last of the stage in use")
        << "C0001"
        << QStringList{"C0001/10001/E101/GO001", "C0001/10002/E202/GO013", "C0002/20001/E401/GJ001"}
        << QStringList{"subject:10003"} << true << "C0001 小学|10002 名10002|E202 版E202|GO013 册GO013";
    // This combination was saved from the labels, so its names are those of the package and not
    // the made-up ones of combination().
    QTest::newRow("just saved by a tap")
        << "C0001" << QStringList{} << QStringList{"subject:10002", "grade:GO012"} << true
        << "C0001 小学|10002 数学|E201 人教版|GO012 三年级下册";
}

// Opens, taps and saves once per row. A row either stays with the toast or ends on the course
// list.
void TestPreferencesView::save()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, combinations);
    QFETCH(QStringList, taps);
    QFETCH(bool, opensCourseList);
    QFETCH(QString, selection);

    PreferencesFixture f;
    QVERIFY(f.present());
    UserVO* user = f.makeUser(stage);
    for (const QString& c : combinations) {
        const QStringList p = c.split(u'/');
        user->userSubjectArray()->append(combination(p[0], p[1], p[2], p[3]));
    }
    PreferencesView* view = f.open();
    QVERIFY(PreferencesFixture::tap(view, taps));
    view->submitHandler();
    QCOMPARE(::selection(f.user()), selection);
    if (!opensCourseList) {
        QCOMPARE(ScreenProbe::toasts(view), QStringList{PreferencesView::IncompleteToast});
        QCOMPARE(f.nav.kinds(), (QStringList{"Below", kPreferences}));
        return;
    }
    QCOMPARE(f.nav.kinds(), (QStringList{"Below", kPreferences, kCourseList}));
    // Compares pointers: save changes the record in place and does not put a new one in the store.
    QCOMPARE(f.store->read("user"), user);
    // The selection that save takes is complete: every code the course list asks with.
    if (!taps.isEmpty() || combinations.size() > 1) {
        // The condition leaves out the row with one combination and no taps, where save takes
        // nothing over and the volume stays empty. In the other rows each level has to carry the
        // codes of the levels above it.
        QCOMPARE(user->subject()->channelCode(), stage);
        QCOMPARE(user->textBook()->subjectID(), user->subject()->subjectID());
        QCOMPARE(user->textBook()->channelCode(), stage);
        QCOMPARE(user->grade()->channelCode(), stage);
        QCOMPARE(user->grade()->subjectID(), user->subject()->subjectID());
        QCOMPARE(user->grade()->textBookID(), user->textBook()->textBookID());
    }
}

void TestPreferencesView::backKeepsChangesAcrossRuns()
{
    PreferencesFixture f;
    QVERIFY(f.present());
    f.makeUser();
    // Puts a record without choices on disk first, so a combination found after the restart must
    // have been written later.
    QVERIFY(f.store->write());
    PreferencesView* view = f.open();
    QVERIFY(PreferencesFixture::tap(view, {"subject:10002", "grade:GO011"}));
    // Goes through the navigator as the device's back key does, not straight to the view's
    // handler.
    f.nav.backKey();
    QCOMPARE(f.nav.kinds(), QStringList{"Below"});
    QCOMPARE(saved(f.user()), QStringLiteral("C0001/10002/E201/GO011"));

    // The application closes and starts again.
    TestStores::resetAll();
    // The fixture's pointer has to follow the reopened store, and the tags come before the first
    // read so that the record is rebuilt as a UserVO.
    f.store = LocalStore::open(kStore);
    UserVO::registerTypeTags(f.store);
    QCOMPARE(saved(f.user()), QStringLiteral("C0001/10002/E201/GO011"));
    QCOMPARE(selection(f.user()), QStringLiteral("C0001 小学|10002 数学|E201 人教版|GO011 三年级上册"));
}

// Even without a package the record can lead on to the course list, because a saved combination
// carries its own codes and names.
void TestPreferencesView::packageUnobtainable()
{
    PreferencesFixture f;
    // The transfer breaks off after a few bytes.
    f.server.setAnswer(TavoroService::BaseDataPath,
                       RecordingServer::Answer::bytes(BaseDataFixture::package()).cutAfterBytes(10));
    UserVO* user = f.makeUser("C0001");
    user->userSubjectArray()->append(combination("C0001", "10002", "E201", "GO011"));
    PreferencesView* view = f.open();
    // Waits for the request to end and not for ready(), which stays false in this case.
    QVERIFY(waitUntil([] { return HttpConnect::requestsInFlight() == 0; }, 10000));
    // Looks for the failure toast among others, since fetching the package shows a toast of its
    // own.
    QVERIFY(ScreenProbe::toasts(view).contains(HttpConnect::FailureToast));
    QVERIFY(!view->ready());
    QCOMPARE(view->channelGroup()->count() + view->subjectGroup()->count(), 0);
    // Save still works on what the record holds.
    view->submitHandler();
    QCOMPARE(f.nav.kinds(), (QStringList{"Below", kPreferences, kCourseList}));
    QCOMPARE(selection(user), QStringLiteral("C0001 小学|10002 名10002|E201 版E201|GO011 册GO011"));
}

void TestPreferencesView::damagedRecordIsCleared()
{
    PreferencesFixture f;
    QVERIFY(f.present());
    UserVO* user = f.makeUser();
    // Removes a part that the selection needs; reading the channel code of this record would go
    // through a null pointer.
    user->setChannel(nullptr);
    QVERIFY(f.store->write());
    // Makes sure there is a file at this point, otherwise the check at the end that it is gone
    // would prove nothing.
    QVERIFY(QFile::exists(f.store->filePath()));
    f.open();
    // The whole stack is replaced: "Below" is gone too, so there is no way back from sign-in to a
    // screen that needs the record.
    QCOMPARE(f.nav.kinds(), QStringList{kLogin});
    QVERIFY(!f.store->read("user"));
    QVERIFY(!QFile::exists(f.store->filePath()));
}

// The record is left out on purpose while the package is present; the screen goes to sign-in
// without asking the server for anything.
void TestPreferencesView::noRecordLeadsToSignIn()
{
    PreferencesFixture f;
    QVERIFY(f.present());
    f.open();
    QCOMPARE(f.nav.kinds(), QStringList{kLogin});
    QCOMPARE(f.server.requestCount(), 0);
}

// A core application is enough, as no page or window is opened. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPreferencesView)
#include "tst_preferencesview.moc"
