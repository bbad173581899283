/*
 * Tests the logic of the course list screen, TavoroView, with no page drawn: handlers are called
 * directly, and the results are read from the view, the user record, the screen stack and the
 * requests the server recorded. Each run gets a new CatalogFixture with a stored user and default
 * paged answers; a test changes answers or the record, usually before start() opens the screen.
 * Answers arrive through the event loop, so expectations follow waitUntil() on a visible change,
 * or settle() when nothing should change. Tests that depend on the order of answers hold some of
 * them at named gates and open these in a chosen sequence.
 */
#include "CatalogFixture.h"
#include "PlanAnswerUpload.h"
#include "ScreenProbe.h"

#include "base/ObservableList.h"
#include "components/ClassesItemComponent.h"
#include "httpresult/GetCourseDataHttpResult.h"
#include "model/vo/CourseVO.h"
#include "views/ScreenCatalog.h"

#include <QtTest>

#include <atomic>

using Answer = RecordingServer::Answer;
// Answer is a test data column below, and addColumn and QFETCH carry values through Qt's meta-type
// system, which must know the type. The macro has to stand outside any namespace and ahead of the
// first addColumn<Answer>.
Q_DECLARE_METATYPE(RecordingServer::Answer)

namespace {

// Codes in the order the tabs stand on the screen. Expects navItemGroup to hold SubjectTab
// elements and nothing else.
QStringList tabCodes(const TavoroView* view)
{
    QStringList out;
    for (QObject* e : view->navItemGroup()->elements())
        out << qobject_cast<SubjectTab*>(e)->code();
    return out;
}

QStringList tabTexts(const TavoroView* view)
{
    QStringList out;
    for (QObject* e : view->navItemGroup()->elements())
        out << qobject_cast<SubjectTab*>(e)->text();
    return out;
}

// Same order as tabCodes(), so a position in both lists means the same tab: "selected" at index 2
// belongs to the code at index 2.
QStringList tabStyles(const TavoroView* view)
{
    QStringList out;
    for (QObject* e : view->navItemGroup()->elements())
        out << qobject_cast<SubjectTab*>(e)->styleName();
    return out;
}

// The card row as plan IDs, the load-more control as "+".
QStringList row(const TavoroView* view)
{
    // An element of an unexpected type becomes "?" instead of being skipped, so a comparison with
    // the expected row fails visibly. A first page with two plans and the control reads "a1-1",
    // "a1-2", "+".
    QStringList out;
    for (QObject* e : view->classItemGroup()->elements()) {
        if (auto* card = qobject_cast<ClassesItemComponent*>(e))
            out << card->id();
        else if (qobject_cast<LoadMoreItem*>(e))
            out << QStringLiteral("+");
        else
            out << QStringLiteral("?");
    }
    return out;
}

// The row also holds the load-more control, for which the cast gives null, hence the check on c.
// Returns nullptr when no card has this ID.
ClassesItemComponent* card(const TavoroView* view, const QString& id)
{
    for (QObject* e : view->classItemGroup()->elements()) {
        auto* c = qobject_cast<ClassesItemComponent*>(e);
        if (c && c->id() == id)
            return c;
    }
    return nullptr;
}

// IDs from the front of the history to its end; the plan opened last is expected first.
QStringList historyIds(const UserVO* user)
{
    QStringList out;
    for (ClassItemVO* item : user->historyClass()->itemsAs<ClassItemVO>())
        out << item->id();
    return out;
}

} // namespace

// Qt Test runs init() and cleanup() around every test, and around every data row of a test that
// has a matching _data slot. No state of the fixture therefore passes from one row to the next.
class TestTavoroView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tabsFromTheRecord();
    void stageWithoutCombinationsShowsHint();
    void loadMoreAsksTheNextPages();
    void emptyPagesKeepTheRow();
    void lostPageIsAskedAgain_data();
    void lostPageIsAskedAgain();
    void lostFirstPageStaysOnPageOne();
    void subjectTabShowsItsOwnPages();
    void latePageOfAReplacedRowIsDropped_data();
    void latePageOfAReplacedRowIsDropped();
    void cardShowsItsEntry_data();
    void cardShowsItsEntry();
    void notStartedPlanDoesNotOpen();
    void openingMovesToFrontAndShowsDetail();
    void offlinePlanOpensWithoutRequest();
    void detailThatDoesNotArriveOpensNothing();
    void planThatOpensIsTheHistoryFront_data();
    void planThatOpensIsTheHistoryFront();
    void newerPlanVersionShowsUpdateNotice();
    void versionCheckRunsOncePerRun();
    void versionCheckWaitsForTheScreenOnShow();
    void newerApplicationShowsUpdateNotice();
    void panelsCloseAndOpen();
    void navigationStoresTheRecord_data();
    void navigationStoresTheRecord();
    void backKeyEndsTheApplication();
    void catalogKnowsTheScreens();

private:
    // Starts the course list and waits for its first page.
    TavoroView* start()
    {
        // The screen is created by reset() and asks for its first page by itself. An empty first
        // page also ends the wait, since the load-more control alone makes the count 1. A first
        // page that is lost leaves the row empty, so a test of that case opens the screen without
        // this helper. Returns nullptr if another screen is on show.
        f->nav.reset(QStringLiteral("TavoroView"));
        TavoroView* view = f->courseList();
        if (view)
            f->waitUntil([view] { return view->classItemGroup()->count() > 0; });
        return view;
    }

    std::unique_ptr<CatalogFixture> f;
    // The very object that lies in the store under "user", so changes a test makes through this
    // pointer before start() are seen by the screen without storing it again.
    UserVO* user = nullptr;
};

// Two of the three combinations belong to the user's stage C0001, so the tabs are the all tab,
// 10002 and 10005. The servePages() answers are defaults: a test that sets its own answer for the
// same path replaces them.
void TestTavoroView::init()
{
    f = std::make_unique<CatalogFixture>();
    user = f->storeUser();
    CatalogFixture::addCombination(user, "C0001", "10002", "数学");
    CatalogFixture::addCombination(user, "C0002", "10003", "语文"); // another stage: no tab
    CatalogFixture::addCombination(user, "C0001", "10005", "英语");
    f->servePages();
}

void TestTavoroView::cleanup()
{
    // Destroying the fixture waits for running requests to end, then clears the stores and takes
    // the device and network doubles out of Platform, so a late answer cannot reach the next test.
    f.reset();
}

void TestTavoroView::tabsFromTheRecord()
{
    TavoroView* view = start();
    QVERIFY(view);
    // "00000" is the all tab, which stands first and is not part of the record. 10003 is absent
    // because its combination has stage C0002.
    QCOMPARE(tabCodes(view), (QStringList{"00000", "10002", "10005"}));
    QCOMPARE(tabTexts(view), (QStringList{"全部", "数学", "英语"}));
    QCOMPARE(tabStyles(view), (QStringList{"selected", "unselected", "unselected"}));
    QCOMPARE(view->userSubjectName(), QStringLiteral("全部"));
    QCOMPARE(view->userChannelName(), QStringLiteral("全部"));
    QVERIFY(view->preferencesModifyVisible());
    QCOMPARE(view->preferencesText(), QStringLiteral("全部 · 全部 · 全部 · 全部"));

    // The first page of the all tab, for this user.
    const auto asked = f->server.requestsTo(TavoroService::AllCourseListPath);
    // Exactly one request: opening the screen must not ask for the first page twice.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(CatalogFixture::queryValue(asked.at(0), "userID"), QStringLiteral("stu042"));
    QCOMPARE(CatalogFixture::pageOf(asked.at(0)), 1);
    QCOMPARE(row(view), (QStringList{"a1-1", "a1-2", "+"}));
    QCOMPARE(view->pageNum(), 1);
}

void TestTavoroView::stageWithoutCombinationsShowsHint()
{
    // None of the three stored combinations has stage C0009, so only the all tab is left and the
    // hint, which names the stage, replaces the line of chosen preferences. The plans of the all
    // tab still load.
    user->channel()->setChannelCode("C0009");
    user->channel()->setChannelName("小学");
    TavoroView* view = start();
    QVERIFY(view);
    QCOMPARE(tabCodes(view), QStringList{"00000"});
    QVERIFY(!view->preferencesModifyVisible());
    QCOMPARE(view->preferencesText(), QStringLiteral("请在学段 “小学” 下添加学科"));
    QCOMPARE(row(view), (QStringList{"a1-1", "a1-2", "+"}));
}

void TestTavoroView::loadMoreAsksTheNextPages()
{
    TavoroView* view = start();
    QVERIFY(view);
    view->moreItem_clickHandler();
    // Each page brings two cards and the load-more control moves to the end: 2 * 2 + 1 = 5 after
    // page 2, 3 * 2 + 1 = 7 after page 3. Waiting for each count keeps the second tap from
    // overtaking the first answer.
    QVERIFY(f->waitUntil([view] { return view->classItemGroup()->count() == 5; }));
    view->moreItem_clickHandler();
    QVERIFY(f->waitUntil([view] { return view->classItemGroup()->count() == 7; }));
    QCOMPARE(f->pagesAsked(TavoroService::AllCourseListPath), (QList<int>{1, 2, 3}));
    QCOMPARE(row(view), (QStringList{"a1-1", "a1-2", "a2-1", "a2-2", "a3-1", "a3-2", "+"}));
    QCOMPARE(view->pageNum(), 3);
}

void TestTavoroView::emptyPagesKeepTheRow()
{
    f->servePages(1);
    TavoroView* view = start();
    QVERIFY(view);
    // An empty page leaves the row unchanged, so there is no count to wait for. The probe counts
    // the list results that reach the view instead, one more after each tap.
    ScreenProbe probe(view, {ServiceResultEvent::AllCourseListStatus});
    for (int tap = 0; tap < 2; ++tap) {
        view->moreItem_clickHandler();
        QVERIFY(f->waitUntil([&probe, tap] { return probe.count() == tap + 1; }));
        QCOMPARE(row(view), (QStringList{"a1-1", "a1-2", "+"}));
        // A tap raises the page number at once and an empty answer takes it back: 1, 2, then 1
        // again. Without that step the second tap would ask for page 3.
        QCOMPARE(view->pageNum(), 1);
    }
    // The same page is asked again, never skipped.
    QCOMPARE(f->pagesAsked(TavoroService::AllCourseListPath), (QList<int>{1, 2, 2}));

    // An empty first page shows only the load-more control and stays page 1.
    f->server.setAnswer(TavoroService::AllCourseListPath, Answer::text(f->listAnswer({})));
    // A tap on the tab that is already selected loads its first page anew, so the row goes from
    // three elements to the control alone.
    view->navItem_clickHandler("00000");
    QVERIFY(f->waitUntil([view] { return view->classItemGroup()->count() == 1; }));
    QCOMPARE(row(view), QStringList{"+"});
    QCOMPARE(view->pageNum(), 1);
}

void TestTavoroView::lostPageIsAskedAgain_data()
{
    // Three ways to lose a page. A broken connection is reported with HttpConnect's failure toast,
    // while an error status or an answer that cannot be decoded takes the page number back without
    // that toast. The 200 characters make sure that a cut after 20 bytes falls inside the answer.
    QTest::addColumn<Answer>("lost");
    QTest::addColumn<bool>("toast");
    QTest::newRow("connection cut mid-answer") << Answer::text(QString(200, u'x')).cutAfterBytes(20) << true;
    QTest::newRow("server error page") << Answer::text("<html>busy</html>", 503) << false;
    QTest::newRow("answer that does not decode") << Answer::text("(not json)") << false;
}

void TestTavoroView::lostPageIsAskedAgain()
{
    QFETCH(Answer, lost);
    QFETCH(bool, toast);
    // Counts requests for page 2 only, because the && below skips the increment for other pages.
    // The first one gets the lost answer, the second a real page. The counter is shared so that it
    // lives as long as the responder that the server keeps.
    auto tries = std::make_shared<std::atomic<int>>(0);
    CatalogFixture* fx = f.get();
    f->server.setResponder(TavoroService::AllCourseListPath,
                           [fx, lost, tries](const RecordingServer::Request& r) {
                               const int page = CatalogFixture::pageOf(r);
                               if (page == 2 && (*tries)++ == 0)
                                   return lost;
                               return Answer::text(fx->pageAnswer("a", page));
                           });
    TavoroView* view = start();
    QVERIFY(view);

    view->moreItem_clickHandler();
    // The number is already 2 while the request is still running; only the failure brings it back
    // to 1, as checked after settle().
    QCOMPARE(view->pageNum(), 2);
    QVERIFY(f->settle());
    // Page 2 never arrived: the row is as it was and the next tap asks for page 2 again.
    QCOMPARE(row(view), (QStringList{"a1-1", "a1-2", "+"}));
    QCOMPARE(view->pageNum(), 1);
    QCOMPARE(ScreenProbe::toasts(view).contains(HttpConnect::FailureToast), toast);

    view->moreItem_clickHandler();
    QVERIFY(f->waitUntil([view] { return view->classItemGroup()->count() == 5; }));
    QCOMPARE(f->pagesAsked(TavoroService::AllCourseListPath), (QList<int>{1, 2, 2}));
    QCOMPARE(row(view), (QStringList{"a1-1", "a1-2", "a2-1", "a2-2", "+"}));
    QCOMPARE(view->pageNum(), 2);
}

void TestTavoroView::lostFirstPageStaysOnPageOne()
{
    // No server at all: the first page is lost; there is nothing to take back.
    Settings s = Platform::settings();
    // The fixture's constructor pointed the base address at the recording server. It has to be
    // changed before reset(), because the new screen sends its first request straight away.
    s.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(RecordingServer::closedPort());
    Platform::setSettings(s);
    f->nav.reset(QStringLiteral("TavoroView"));
    TavoroView* view = f->courseList();
    QVERIFY(view);
    QVERIFY(f->settle());
    // A failed page normally lowers the page number by one, but page 1 is the lower limit and must
    // not become 0. The row stays without even the load-more control.
    QCOMPARE(view->pageNum(), 1);
    QVERIFY(row(view).isEmpty());
    QCOMPARE(ScreenProbe::toasts(view), QStringList{HttpConnect::FailureToast});
}

void TestTavoroView::subjectTabShowsItsOwnPages()
{
    TavoroView* view = start();
    QVERIFY(view);
    // Bringing the all tab to page 3 first makes the reset visible: the subject tab must start
    // from its own page 1, not go on with page 4.
    view->moreItem_clickHandler();
    QVERIFY(f->waitUntil([view] { return view->classItemGroup()->count() == 5; }));
    view->moreItem_clickHandler();
    QVERIFY(f->waitUntil([view] { return view->classItemGroup()->count() == 7; }));

    view->navItem_clickHandler("10005");
    // The checks down to the wait need no answer: style, names, page number and the record's
    // subject change during the tap itself.
    QCOMPARE(tabStyles(view), (QStringList{"unselected", "unselected", "selected"}));
    QCOMPARE(view->pageNum(), 1);
    QCOMPARE(view->userChannelName(), QStringLiteral("初中"));
    QCOMPARE(view->userSubjectName(), QStringLiteral("英语"));
    QCOMPARE(view->userTextBookName(), QStringLiteral("英语版"));
    QCOMPARE(view->userGradeName(), QStringLiteral("七年级上"));
    QCOMPARE(user->subject()->subjectID(), QStringLiteral("10005"));
    QCOMPARE(user->userSubject(), QStringLiteral("10005"));
    QVERIFY(f->waitUntil([view] { return row(view) == QStringList{"s1-1", "s1-2", "+"}; }));

    const auto asked = f->server.requestsTo(TavoroService::CourseListPath);
    QCOMPARE(asked.size(), 1);
    const RecordingServer::Request& r = asked.at(0);
    QCOMPARE(CatalogFixture::queryValue(r, "userID"), QStringLiteral("stu042"));
    QCOMPARE(CatalogFixture::queryValue(r, "channelCode"), QStringLiteral("C0001"));
    // addCombination() derives these values from the subject ID: "GO00" plus its last digit gives
    // GO005, and "T" plus the whole ID gives T10005.
    QCOMPARE(CatalogFixture::queryValue(r, "gradeLevelCode"), QStringLiteral("GO005"));
    QCOMPARE(CatalogFixture::queryValue(r, "subjectId"), QStringLiteral("10005"));
    QCOMPARE(CatalogFixture::queryValue(r, "textBookId"), QStringLiteral("T10005"));
    QCOMPARE(CatalogFixture::pageOf(r), 1);

    view->moreItem_clickHandler();
    QVERIFY(f->waitUntil([view] { return view->classItemGroup()->count() == 5; }));
    QCOMPARE(f->pagesAsked(TavoroService::CourseListPath), (QList<int>{1, 2}));
    // The all tab asked for nothing more after the switch.
    QCOMPARE(f->pagesAsked(TavoroService::AllCourseListPath), (QList<int>{1, 2, 3}));

    // Back to the all tab: its first page again, with the names of all subjects.
    view->navItem_clickHandler("00000");
    QCOMPARE(view->userSubjectName(), QStringLiteral("全部"));
    QCOMPARE(user->userSubject(), QStringLiteral("00000"));
    QVERIFY(f->waitUntil([view] { return row(view) == QStringList{"a1-1", "a1-2", "+"}; }));
}

void TestTavoroView::latePageOfAReplacedRowIsDropped_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("prefix");
    // With two pages shown, a late page that was wrongly counted shows up in the page number: a
    // lost one would lower 2 to 1, and the next tap would ask for page 2 again instead of page 3.
    // The same-tab row covers requests that have the same path and differ only in the row they
    // were sent for.
    QTest::addColumn<int>("shownPages"); // pages of the new row shown when the late page arrives
    QTest::addColumn<bool>("lost");      // the late page is one that does not arrive
    QTest::newRow("another tab") << "10002"
                                 << "s" << 1 << false;
    QTest::newRow("the same tab again") << "00000"
                                        << "a" << 1 << false;
    QTest::newRow("another tab, at its second page") << "10002"
                                                     << "s" << 2 << false;
    QTest::newRow("another tab, at its second page, lost page") << "10002"
                                                                << "s" << 2 << true;
}

void TestTavoroView::latePageOfAReplacedRowIsDropped()
{
    QFETCH(QString, tab);
    QFETCH(QString, prefix);
    QFETCH(int, shownPages);
    QFETCH(bool, lost);
    // Page 2 of the all tab's first row arrives only after the student has tapped a tab.
    CatalogFixture* fx = f.get();
    // exchange(false) returns true a single time, so just the first request for page 2 is held at
    // the gate. When the same tab is tapped again, its own page 2 is answered at once.
    auto held = std::make_shared<std::atomic<bool>>(true);
    f->server.setResponder(TavoroService::AllCourseListPath,
                           [fx, held, lost](const RecordingServer::Request& r) {
                               const int page = CatalogFixture::pageOf(r);
                               if (page == 2 && held->exchange(false))
                                   return (lost ? Answer::text(QString(200, u'x')).cutAfterBytes(20)
                                                : Answer::text(fx->pageAnswer("a", 2)))
                                       .heldUntil("page2");
                               return Answer::text(fx->pageAnswer("a", page));
                           });
    TavoroView* view = start();
    QVERIFY(view);
    view->moreItem_clickHandler();
    // The request must have reached the server before the tab is tapped; otherwise there would be
    // no page under way when the row is replaced.
    QVERIFY(f->waitUntil([this] { return f->pagesAsked(TavoroService::AllCourseListPath).contains(2); }));
    view->navItem_clickHandler(tab);
    QStringList shown;
    for (int page = 1; page <= shownPages; ++page) {
        if (page > 1)
            view->moreItem_clickHandler();
        // shown grows with the pages: for prefix "s" and two pages it is s1-1, s1-2, s2-1, s2-2.
        // Waiting for the whole row lets each page arrive before the next tap.
        shown << prefix + QString::number(page) + "-1" << prefix + QString::number(page) + "-2";
        QVERIFY(f->waitUntil([view, shown] { return row(view) == shown + QStringList{"+"}; }));
    }

    f->server.openGate("page2");
    // The row is expected not to change, so only the end of all requests tells that the late
    // answer has been dealt with.
    QVERIFY(f->settle());
    // The late page belonged to the row that was replaced: the row shown now stays as it is.
    QCOMPARE(row(view), shown + QStringList{"+"});
    QCOMPARE(view->pageNum(), shownPages);

    // It goes on with its own pages, none skipped.
    view->moreItem_clickHandler();
    const int next = shownPages + 1;
    shown << prefix + QString::number(next) + "-1" << prefix + QString::number(next) + "-2";
    QVERIFY(f->waitUntil([view, shown] { return row(view) == shown + QStringList{"+"}; }));
    QCOMPARE(view->pageNum(), next);
}

void TestTavoroView::cardShowsItsEntry_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // 10 + 10 + 5 characters, the longest title shown whole. One more character cuts the shown
    // title to these 25 and adds "...", so 26 characters give a text of 28.
    const QString t25 = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五");
    QTest::newRow("25 characters") << t25 << t25;
    QTest::newRow("26 characters") << t25 + "六" << t25 + "...";
    QTest::newRow("30 characters") << t25 + "六七八九十" << t25 + "...";
    QTest::newRow("empty") << QString() << QString();
}

void TestTavoroView::cardShowsItsEntry()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    f->server.setAnswer(TavoroService::AllCourseListPath,
                        Answer::text(f->listAnswer({{"p-1", title, "2013-05-06 10:20:30.0", "img/c.jpg"}})));
    TavoroView* view = start();
    QVERIFY(view);
    ClassesItemComponent* c = card(view, "p-1");
    QVERIFY(c);
    // The card keeps the full title; only the shown one is shortened. The picture address is the
    // answer's "resource" value, the base address plus "res/", followed by the entry's imgSource.
    QCOMPARE(c->title(), title);
    QCOMPARE(c->shownTitle(), shown);
    QCOMPARE(c->imgSource(), f->server.baseUrl() + "res/img/c.jpg");
    QVERIFY(!c->date().isEmpty());
    QCOMPARE(c->date(), c->course()->releaseDate());
    QCOMPARE(c->course()->id(), QStringLiteral("p-1"));
}

void TestTavoroView::notStartedPlanDoesNotOpen()
{
    // A start date far in the future makes the card's date text end in "开始", and a tap then opens
    // the notice with that text instead of the plan. The entry "old" shows that the history is
    // left alone.
    f->server.setAnswer(TavoroService::AllCourseListPath,
                        Answer::text(f->listAnswer({{"later", "将来的课", "2099-01-02 03:04:05.0"}})));
    user->historyClass()->append(CatalogFixture::historyEntry("old", "旧课"));
    TavoroView* view = start();
    QVERIFY(view);
    ClassesItemComponent* c = card(view, "later");
    QVERIFY(c && c->date().endsWith("开始"));
    view->classItem_clickHandler(c);
    QVERIFY(view->notOpenPlaceVisible());
    QCOMPARE(view->notOpenContentText(), c->date());
    QCOMPARE(historyIds(user), QStringList{"old"});
    // Letting all requests end first makes sure that a detail request sent by mistake would be in
    // the server's record by now.
    QVERIFY(f->settle());
    QVERIFY(f->server.requestsTo(TavoroService::CourseDataPath).isEmpty());
    QCOMPARE(f->nav.currentKind(), QStringLiteral("TavoroView"));
}

void TestTavoroView::openingMovesToFrontAndShowsDetail()
{
    f->server.setAnswer(TavoroService::CourseDataPath,
                        Answer::text(f->detailAnswer(CatalogFixture::planXml("a1-2"))));
    user->historyClass()->append(CatalogFixture::historyEntry("h0", "第一"));
    // The plan is already in the middle of the history under another title. The tap has to move
    // it, not add a second entry: h0, a1-2, h2 becomes a1-2, h0, h2, and the title becomes "计划二"
    // from the list.
    user->historyClass()->append(CatalogFixture::historyEntry("a1-2", "第二"));
    user->historyClass()->append(CatalogFixture::historyEntry("h2", "第三"));
    TavoroView* view = start();
    QVERIFY(view);
    view->classItem_clickHandler(card(view, "a1-2"));
    // The plan comes first, once, with the fields of the list it was opened from.
    QCOMPARE(historyIds(user), (QStringList{"a1-2", "h0", "h2"}));
    QCOMPARE(user->currentClass()->title(), QStringLiteral("计划二"));
    // Compares addresses: the store must hold this same record, not a copy. The history is checked
    // before any wait, so it is updated by the tap and not by the detail answer.
    QVERIFY(LocalStore::open("userData")->read("user") == user);

    QVERIFY(f->waitUntil([this] { return f->nav.currentKind() == QLatin1String("PrepareClassView"); }));
    const auto asked = f->server.requestsTo(TavoroService::CourseDataPath);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(CatalogFixture::queryValue(asked.at(0), "learnPlanId"), QStringLiteral("a1-2"));
    PrepareClassView* detail = f->detail();
    QVERIFY(detail && detail->course());
    QCOMPARE(detail->course()->id(), QStringLiteral("a1-2"));
    QVERIFY(!detail->course()->isDownload());
    QCOMPARE(f->nav.kinds(), (QStringList{"TavoroView", "PrepareClassView"}));
}

void TestTavoroView::offlinePlanOpensWithoutRequest()
{
    f->putInLibrary("a1-1");
    TavoroView* view = start();
    QVERIFY(view);
    // The first page and the version check must be over before the record of requests is cleared,
    // so that the count of 0 below speaks for the tap alone.
    QVERIFY(f->settle());
    f->server.clearRequests();
    view->classItem_clickHandler(card(view, "a1-1"));
    // No wait here: a plan from the library opens within the tap itself.
    QCOMPARE(f->nav.currentKind(), QStringLiteral("PrepareClassView"));
    PrepareClassView* detail = f->detail();
    QVERIFY(detail && detail->course());
    QCOMPARE(detail->course()->id(), QStringLiteral("a1-1"));
    QVERIFY(detail->course()->isDownload());
    QCOMPARE(detail->downloadCourseBtnText(), QStringLiteral("已下载"));
    QVERIFY(f->settle());
    QCOMPARE(f->server.requestCount(), 0);
    QCOMPARE(historyIds(user), QStringList{"a1-1"});
}

void TestTavoroView::detailThatDoesNotArriveOpensNothing()
{
    // The answer is cut before its first byte, so the detail request fails although the status is
    // 200.
    f->server.setAnswer(TavoroService::CourseDataPath, Answer::text("x").cutAfterBytes(0).withStatus(200));
    TavoroView* view = start();
    QVERIFY(view);
    view->classItem_clickHandler(card(view, "a1-1"));
    QVERIFY(f->waitUntil([this] { return f->server.requestsTo(TavoroService::CourseDataPath).size() == 1; }));
    QVERIFY(f->settle());
    QCOMPARE(f->nav.currentKind(), QStringLiteral("TavoroView"));
    QVERIFY(ScreenProbe::toasts(view).contains(HttpConnect::FailureToast));
}

void TestTavoroView::planThatOpensIsTheHistoryFront_data()
{
    // Both orders must end the same way: the plan tapped last opens, whichever answer comes first.
    QTest::addColumn<bool>("earlierAnswersFirst");
    QTest::newRow("the earlier tap's answer first") << true;
    QTest::newRow("the later tap's answer first") << false;
}

void TestTavoroView::planThatOpensIsTheHistoryFront()
{
    QFETCH(bool, earlierAnswersFirst);
    // Each plan's detail is held until the test lets it go.
    CatalogFixture* fx = f.get();
    // Each answer waits at a gate named after its plan ID, so the test can release the two details
    // one by one.
    f->server.setResponder(TavoroService::CourseDataPath, [fx](const RecordingServer::Request& r) {
        const QString id = CatalogFixture::queryValue(r, "learnPlanId");
        return Answer::text(fx->detailAnswer(PlanAnswerUpload::planDocument(id))).heldUntil(id);
    });
    PlanAnswerUpload::preparePlayer(f->nav, f->server);
    TavoroView* view = start();
    QVERIFY(view);
    // Nothing may be in flight before the taps, because the count of running requests is used
    // below to tell when the first released answer is finished.
    QVERIFY(f->settle());

    // Two quick taps: the second plan is the front of the history.
    view->classItem_clickHandler(card(view, "a1-1"));
    view->classItem_clickHandler(card(view, "a1-2"));
    QCOMPARE(historyIds(user), (QStringList{"a1-2", "a1-1"}));
    QVERIFY(f->waitUntil([this] { return f->server.requestsTo(TavoroService::CourseDataPath).size() == 2; }));

    const QStringList order = earlierAnswersFirst ? QStringList{"a1-1", "a1-2"} : QStringList{"a1-2", "a1-1"};
    f->server.openGate(order.at(0));
    // Two requests were held; a count of 1 means the first has ended while the second is still at
    // its gate. Opening both gates together would leave the order to chance.
    QVERIFY(f->waitUntil([] { return HttpConnect::requestsInFlight() == 1; }));
    f->server.openGate(order.at(1));
    QVERIFY(f->settle());

    // One detail screen, on the plan at the front of the history, and the uploads name that plan.
    QCOMPARE(f->nav.kinds(), (QStringList{"TavoroView", "PrepareClassView"}));
    PrepareClassView* detail = f->detail();
    QVERIFY(detail && detail->course());
    QCOMPARE(detail->course()->id(), QStringLiteral("a1-2"));
    QCOMPARE(user->currentClass()->id(), QStringLiteral("a1-2"));
    QCOMPARE(PlanAnswerUpload::uploadedPlanId(f->nav, f->server, detail->course()), QStringLiteral("a1-2"));
}

void TestTavoroView::newerPlanVersionShowsUpdateNotice()
{
    // The extra attributes go into the plan's root element. A plan that asks for a newer
    // application version is refused: the notice shows the message built from versionDiscribe, and
    // the download address is shown and also put on the clipboard.
    f->server.setAnswer(
        TavoroService::CourseDataPath,
        Answer::text(f->detailAnswer(CatalogFixture::planXml(
            "a1-1", "versionName=\"9.9.9\" version=\"9.9\" versionDiscribe=\"能播放动画\""))));
    TavoroView* view = start();
    QVERIFY(view);
    QVERIFY(f->settle());
    view->classItem_clickHandler(card(view, "a1-1"));
    QVERIFY(f->waitUntil([view] { return view->updatePlaceVisible(); }));
    QCOMPARE(view->updateContentText(), GetCourseDataHttpResult::refusalMessage("能播放动画"));
    const QString address = f->server.baseUrl() + "download/tvr/APP_Mobile.html";
    QCOMPARE(view->updateUrlText(), address);
    QCOMPARE(f->device.clipboard, address);
    QVERIFY(f->settle());
    QCOMPARE(f->nav.currentKind(), QStringLiteral("TavoroView"));
}

void TestTavoroView::versionCheckRunsOncePerRun()
{
    TavoroView* view = start();
    QVERIFY(view);
    QVERIFY(
        f->waitUntil([this] { return f->server.requestsTo(TavoroService::CheckUpdatePath).size() == 1; }));
    // This counter is static, so it outlives a single screen; the fixture sets it to 0 before each
    // test. Once it is 1, further pages, tab changes and new course list screens start no other
    // check.
    QCOMPARE(TavoroView::STATIC_CONSENT_EXP, 1);
    view->moreItem_clickHandler();
    QVERIFY(f->waitUntil([view] { return view->classItemGroup()->count() == 5; }));
    view->navItem_clickHandler("10002");
    QVERIFY(f->waitUntil([view] { return row(view) == QStringList{"s1-1", "s1-2", "+"}; }));

    // A new course list screen of the same run does not check again.
    f->nav.push("PreferencesView");
    f->nav.pop();
    // The screen has to be fetched again, since the earlier pointer belonged to the screen that
    // was left.
    view = f->courseList();
    QVERIFY(view);
    QVERIFY(f->waitUntil([view] { return view->classItemGroup()->count() == 3; }));
    QVERIFY(f->settle());
    QCOMPARE(f->server.requestsTo(TavoroService::CheckUpdatePath).size(), 1);
    QVERIFY(!view->updatePlaceVisible());
    QVERIFY(f->device.clipboard.isEmpty());
}

void TestTavoroView::versionCheckWaitsForTheScreenOnShow()
{
    // 1.0.10 is newer than 1.0.9 only if the parts are compared as numbers; compared as text,
    // "1.0.10" would come first and no notice would appear.
    f->device.version = "1.0.9";
    f->server.setAnswer(TavoroService::CheckUpdatePath, Answer::text(CatalogFixture::versionFile(
                                                            "1.0.10", "http://u.test/tavoro-1.0.10.apk")));
    // The first page of the first course list screen arrives after the student has left it.
    auto first = std::make_shared<std::atomic<bool>>(true);
    CatalogFixture* fx = f.get();
    // Only the very first page request is held. The course list opened after the return gets its
    // page at once.
    f->server.setResponder(TavoroService::AllCourseListPath, [fx, first](const RecordingServer::Request& r) {
        const Answer answer = Answer::text(fx->pageAnswer("a", CatalogFixture::pageOf(r)));
        return first->exchange(false) ? answer.heldUntil("late") : answer;
    });
    f->nav.reset(QStringLiteral("TavoroView"));
    QPointer<TavoroView> left = f->courseList();
    QVERIFY(left);
    QVERIFY(
        f->waitUntil([this] { return f->server.requestsTo(TavoroService::AllCourseListPath).size() == 1; }));
    left->preferencesHandler();
    QCOMPARE(f->nav.currentKind(), QStringLiteral("PreferencesView"));
    f->server.openGate("late");
    // The late page has now arrived for a screen that is no longer on show. It must neither start
    // the check nor raise the counter, or the notice would be used up where the student cannot see
    // it.
    QVERIFY(f->settle());
    QCOMPARE(f->server.requestsTo(TavoroService::CheckUpdatePath).size(), 0);
    QCOMPARE(TavoroView::STATIC_CONSENT_EXP, 0);

    // The course list shown next starts the check with its first page, and the notice appears.
    f->nav.pop();
    TavoroView* view = f->courseList();
    QVERIFY(view);
    QVERIFY(f->waitUntil([view] { return view->updatePlaceVisible(); }));
    QCOMPARE(view->updateUrlText(), QStringLiteral("http://u.test/tavoro-1.0.10.apk"));
    QCOMPARE(f->server.requestsTo(TavoroService::CheckUpdatePath).size(), 1);
    QCOMPARE(TavoroView::STATIC_CONSENT_EXP, 1);
}

void TestTavoroView::newerApplicationShowsUpdateNotice()
{
    f->device.version = "1.0.9";
    f->server.setAnswer(TavoroService::CheckUpdatePath, Answer::text(CatalogFixture::versionFile(
                                                            "1.0.10", "http://u.test/tavoro-1.0.10.apk")));
    TavoroView* view = start();
    QVERIFY(view);
    // The version file comes with a request of its own, after the first page that start() waits
    // for, so the notice needs a separate wait.
    QVERIFY(f->waitUntil([view] { return view->updatePlaceVisible(); }));
    QCOMPARE(view->updateContentText(), QStringLiteral("修复了问题"));
    QCOMPARE(view->updateUrlText(), QStringLiteral("http://u.test/tavoro-1.0.10.apk"));
    QCOMPARE(f->device.clipboard, QStringLiteral("http://u.test/tavoro-1.0.10.apk"));
}

void TestTavoroView::panelsCloseAndOpen()
{
    TavoroView* view = start();
    QVERIFY(view);
    // Despite their names, both close handlers switch their panel: the first call opens a hidden
    // panel, the second closes it.
    view->updateCloseHandler();
    QVERIFY(view->updatePlaceVisible());
    view->updateCloseHandler();
    QVERIFY(!view->updatePlaceVisible());
    view->notOpenCloseHandler();
    QVERIFY(view->notOpenPlaceVisible());
    view->notOpenCloseHandler();
    QVERIFY(!view->notOpenPlaceVisible());
}

void TestTavoroView::navigationStoresTheRecord_data()
{
    // The control column is the handler's name without "Handler"; the test joins the two and calls
    // the method by name. A name the view does not offer makes invokeMethod() return false and the
    // test fail.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("kind");
    QTest::newRow("personal centre") << "ownerCenter"
                                     << "OwnerCenterView";
    QTest::newRow("offline list") << "downloadList"
                                  << "DownloadView";
    QTest::newRow("preferences") << "preferences"
                                 << "PreferencesView";
}

void TestTavoroView::navigationStoresTheRecord()
{
    QFETCH(QString, control);
    QFETCH(QString, kind);
    // A record that was not in the store yet (read elsewhere, or made anew) is stored on leaving.
    LocalStore::open("userData")->remove("user");
    TavoroView* view = start();
    QVERIFY(view);
    UserVO* record = view->user();
    // With the store emptied, the screen works with a record of its own, different from the one
    // init() made. After leaving, the store must hold exactly that object.
    QVERIFY(record && record != user);
    QVERIFY(QMetaObject::invokeMethod(view, (control + "Handler").toLatin1().constData()));
    QCOMPARE(f->nav.currentKind(), kind);
    QVERIFY(!f->standInData.isValid());
    QVERIFY(LocalStore::open("userData")->read("user") == record);
}

void TestTavoroView::backKeyEndsTheApplication()
{
    TavoroView* view = start();
    QVERIFY(view);
    f->nav.backKey();
    // The device double only notes the exit code, so the test goes on and can check that the last
    // screen stays on the stack.
    QCOMPARE(f->device.exitCodes, QList<int>{0});
    QCOMPARE(f->nav.currentKind(), QStringLiteral("TavoroView"));
}

void TestTavoroView::catalogKnowsTheScreens()
{
    // A navigator of its own is needed, because the fixture's one already has both screens
    // registered by the fixture and would know them without registerAll().
    Navigator nav;
    ScreenCatalog::registerAll(nav);
    QVERIFY(nav.knows("TavoroView"));
    QVERIFY(nav.knows("PrepareClassView"));
}

// The guiless main gives the tests an event loop for network and waits without needing a display.
// The moc include after it is required because the test class with Q_OBJECT is defined in this
// source file.
QTEST_GUILESS_MAIN(TestTavoroView)
#include "tst_tavoroview.moc"
