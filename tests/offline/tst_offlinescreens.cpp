/*
 * Drives the offline list and the offline deletion screen on a navigation stack, over library
 * folders made for each test, and checks what they show, open and delete. Plans and the user
 * record go in before the screen is shown, because the screen scans the library as it opens. The
 * test then calls the view's handlers directly, as a tap would. Outcomes are read from the items,
 * the toasts, the plan folders on disk, the stack of screen kinds, the user's history and the
 * server's request count. The list passed to show names the screens already below the one under
 * test.
 */
#include "Dao/DownloadDataObtain.h"
#include "ScreenFixture.h"
#include "components/DeleteClassesItemComponent.h"
#include "components/DownloadClassesItemComponent.h"
#include "components/OfflineTabComponent.h"
#include "components/play/AlertComponent.h"

#include <QUrl>
#include <QtTest>

namespace {

// Ids in display order. The cast is used unchecked, so every element must be a
// DownloadClassesItemComponent. The deletion screen's items pass through here too, so they have to
// be castable to that type.
QStringList itemIds(const OfflineLibraryView* view)
{
    QStringList ids;
    for (QObject* e : view->classItemGroup()->elements())
        ids << qobject_cast<DownloadClassesItemComponent*>(e)->id();
    return ids;
}

// Returns the first item with this id, or nullptr when there is none. An element that is not a T
// is skipped rather than ending the search, so asking for the wrong T looks the same as a missing
// id.
template <typename T> T* itemWithId(const OfflineLibraryView* view, const QString& id)
{
    for (QObject* e : view->classItemGroup()->elements()) {
        auto* item = qobject_cast<T*>(e);
        if (item && item->id() == id)
            return item;
    }
    return nullptr;
}

// The picture of each item stands for its mark, so one comparison checks the state of the whole
// list, including items that should not have changed.
QStringList marks(const DeleteDownloadCourseView* view)
{
    QStringList out;
    for (QObject* e : view->classItemGroup()->elements())
        out << qobject_cast<DeleteClassesItemComponent*>(e)->operateImg();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. The class has no fields: a test that needs a screen builds its own
// fixture.
class TestOfflineScreens : public QObject
{
    Q_OBJECT
private slots:
    void opening_data();
    void opening();
    void itemShowsItsEntry();
    void titleCut_data();
    void titleCut();
    void openingAPlanMovesItToTheFront_data();
    void openingAPlanMovesItToTheFront();
    void openingWithoutRecord();
    void planGoneSinceTheScan();
    void listNavigation();
    void marksToggle();
    void nothingSelected_data();
    void nothingSelected();
    void cancelKeepsMarksAndOnlyTheLastGatheringCounts();
    void confirmDeletesAndShowsTheLibraryAnew();
    void deletingTheLastPlan();
    void pressingAgainReplacesTheQuestion();
    void deletionScreenGoesBack();
};

void TestOfflineScreens::opening_data()
{
    // The kind is the name handed to show and reset. Both screens are then handled through
    // OfflineLibraryView, so one body serves both rows.
    QTest::addColumn<QString>("kind");
    QTest::newRow("offline list") << "DownloadView";
    QTest::newRow("offline deletion") << "DeleteDownloadCourseView";
}

// Both screens: the toast, the single "全部" tab and one item per listed plan, in library order;
// an empty library gives the tab alone.
void TestOfflineScreens::opening()
{
    QFETCH(QString, kind);
    ScreenFixture f;
    {
        // First round, with nothing in the library. The pointer stays inside this block because
        // the reset further down puts up another view.
        auto* empty = f.show<OfflineLibraryView>(kind);
        QVERIFY(empty);
        QCOMPARE(empty->title(), QStringLiteral("离线观看"));
        QCOMPARE(ScreenFixture::toasts(empty), QStringList{"加载离线课程！"});
        QCOMPARE(empty->navItemGroup()->count(), 1);
        QCOMPARE(empty->classItemGroup()->count(), 0);
        // The scan made the library folder.
        QVERIFY(QFileInfo(f.libraryFolder()).isDir());
    }
    // Put out of name order on purpose; the expected order is asked of the library below and not
    // assumed from the order of these calls.
    f.putPlan("LP2", "第二");
    f.putPlan("LP1", "第一");
    f.putPlan("LP3", "第三");
    // Not a plan folder: the scan deletes it and it gets no item.
    LibraryFixture::write(f.libraryFolder() + "/junk/readme.txt", "x");
    // The first view scanned before these plans existed. Resetting makes a new one, whose own scan
    // finds them and whose toast list starts again with a single entry.
    f.nav.reset(kind);
    auto* view = qobject_cast<OfflineLibraryView*>(f.nav.currentView());
    QVERIFY(view);
    QCOMPARE(ScreenFixture::toasts(view), QStringList{"加载离线课程！"});

    QCOMPARE(view->navItemGroup()->count(), 1);
    auto* tab = view->navItemGroup()->atAs<OfflineTabComponent>(0);
    QCOMPARE(tab->text(), QStringLiteral("全部"));
    QCOMPARE(tab->key(), QStringLiteral("00000"));
    QCOMPARE(tab->styleName(), QStringLiteral("selected"));
    // Called by name through the meta-object, since the view is only known as its base type here.
    // Tapping the tab that is already selected must leave it selected, not toggle it.
    view->metaObject()->invokeMethod(view, "navItemHandler", Q_ARG(QObject*, tab));
    QCOMPARE(tab->styleName(), QStringLiteral("selected"));

    // The expected ids come from the view's own library, which ties the items to the library's
    // order without fixing what that order is.
    const QStringList listed = [&] {
        QStringList ids;
        for (const ClassItemVO* e : view->library()->getDownPlanClassItemList()->itemsAs<ClassItemVO>())
            ids << e->id();
        return ids;
    }();
    // Checked before the comparison below, because two empty lists would also be equal.
    QCOMPARE(listed.size(), 3);
    QCOMPARE(itemIds(view), listed);
    QVERIFY(!QFileInfo::exists(f.libraryFolder() + "/junk"));
}

void TestOfflineScreens::itemShowsItsEntry()
{
    ScreenFixture f;
    f.putPlan("LP1", "分数的加法");
    // The third argument leaves the cover out, so this plan has to fall back to the default
    // picture checked at the end.
    f.putPlan("LP2", "没有封面", false);
    auto* view = f.show<DownloadView>("DownloadView");
    auto* withCover = itemWithId<DownloadClassesItemComponent>(view, "LP1");
    QVERIFY(withCover);
    QCOMPARE(withCover->title(), QStringLiteral("分数的加法"));
    QCOMPARE(withCover->size(), QStringLiteral("12.5M"));
    QCOMPARE(withCover->imgSource(),
             QUrl::fromLocalFile(f.libraryFolder() + "/LP1/img/cover.png").toString());
    QVERIFY(withCover->course());
    QCOMPARE(withCover->course()->id(), QStringLiteral("LP1"));
    // The item has to refer to an entry of the view's own library list, as that is what a tap
    // later opens.
    QVERIFY(view->library()->getDownPlanClassItemList()->contains(withCover->course()));
    auto* without = itemWithId<DownloadClassesItemComponent>(view, "LP2");
    QCOMPARE(without->imgSource(), QStringLiteral("assets/class1.jpg"));
}

void TestOfflineScreens::titleCut_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // 25 units is the longest title shown whole. A title of 26 keeps its first 25 and gains three
    // dots, so the shown text is 28 units, longer than the title itself.
    const QString x25 = QString(25, u'学');
    QTest::newRow("25 shown whole") << x25 << x25;
    QTest::newRow("26 cut to 25") << x25 + u'案' << x25 + "...";
    QTest::newRow("short") << "分数"
                           << "分数";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("none") << QString() << "";
    // Counted in 16-bit code units: 12 characters outside the BMP are 24 units, one more is 26.
    const QString astral = QString::fromUcs4(U"\U0001D4D0");
    // 12 pairs make 24 units and the letter brings them to 25, exactly the limit, so nothing is
    // cut.
    QTest::newRow("surrogates 24 units") << astral.repeated(12) + u'a' << astral.repeated(12) + u'a';
    // The cut never splits a pair: it falls one unit earlier, after 24.
    QTest::newRow("surrogates 26 units") << astral.repeated(13) << astral.repeated(12) + "...";
}

void TestOfflineScreens::titleCut()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // Declared before the items that are given its address, so it is destroyed after them.
    ClassItemVO entry;
    entry.setTitle(title);
    DownloadClassesItemComponent item(&entry);
    QCOMPARE(item.title(), shown);
    // QCOMPARE takes a null and an empty QString as equal, so the row without a title would pass
    // above even if null came back. This line tells them apart.
    QVERIFY(!item.title().isNull());
    // The deletion item must cut by the same rule, so every row is run through both types.
    DeleteClassesItemComponent deleteItem(&entry);
    QCOMPARE(deleteItem.title(), shown);
}

void TestOfflineScreens::openingAPlanMovesItToTheFront_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("after");
    // The opened plan is moved, not copied: four entries stay four, and A, B and C keep their
    // order among themselves.
    QTest::newRow("further down") << QStringList{"A", "B", "LP1", "C"} << QStringList{"LP1", "A", "B", "C"};
    QTest::newRow("already first") << QStringList{"LP1", "A"} << QStringList{"LP1", "A"};
    // A plan the history does not know is inserted at the front, so two entries become three.
    QTest::newRow("not in history") << QStringList{"A", "B"} << QStringList{"LP1", "A", "B"};
    QTest::newRow("empty history") << QStringList{} << QStringList{"LP1"};
}

// The tapped plan becomes the plan in use, also in the stored file, and its offline copy opens on
// the course detail screen without any request.
void TestOfflineScreens::openingAPlanMovesItToTheFront()
{
    QFETCH(QStringList, history);
    QFETCH(QStringList, after);
    ScreenFixture f;
    // A second plan in the library, so that opening has to pick the tapped one rather than the
    // only one.
    f.putPlan("LP0", "其他");
    f.putPlan("LP1", "分数的加法");
    // Stored before the screen is shown so that the view finds it. The pointer comparison below
    // makes sure the view works on this very record, whose history is examined after the tap.
    UserVO* user = f.storeUser(history);
    auto* view = f.show<DownloadView>("DownloadView", {"TavoroView"});
    QCOMPARE(view->user(), user);
    view->itemClickHandler(itemWithId<DownloadClassesItemComponent>(view, "LP1"));

    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "DownloadView", "PrepareClassView"}));
    CourseVO* course = f.lastCourse();
    QVERIFY(course);
    QCOMPARE(course->id(), QStringLiteral("LP1"));
    QVERIFY(course->isDownload());
    QCOMPARE(ScreenFixture::historyIds(user), after);
    // The entry keeps the fields of the list it was opened from, size included.
    const ClassItemVO* front = user->historyClass()->atAs<ClassItemVO>(0);
    QCOMPARE(front->title(), QStringLiteral("分数的加法"));
    QCOMPARE(front->size(), QStringLiteral("12.5M"));
    QVERIFY(front->imgSource().startsWith("file://"));
    // The server has received nothing and the client has nothing pending; the count alone would
    // miss a request still on its way.
    QCOMPARE(f.server.requestCount(), 0);
    QCOMPARE(HttpConnect::requestsInFlight(), 0);
    // Looked up apart from the record in memory, because a move that was never saved would pass
    // the check above.
    QCOMPARE(ScreenFixture::storedHistoryIds(), after);
}

// The user record is optional for opening a plan: with none stored the offline copy still opens,
// and opening must not create a record as a side effect.
void TestOfflineScreens::openingWithoutRecord()
{
    ScreenFixture f;
    f.putPlan("LP1", "分数的加法");
    auto* view = f.show<DownloadView>("DownloadView");
    QVERIFY(!view->user());
    view->itemClickHandler(itemWithId<DownloadClassesItemComponent>(view, "LP1"));
    QCOMPARE(f.lastKind(), QStringLiteral("PrepareClassView"));
    QVERIFY(f.lastCourse());
    QVERIFY(!ScreenFixture::store()->read("user"));
}

// A plan whose folder went after the list was shown does not open and does not become the plan in
// use; the screen shows the library as it now is.
void TestOfflineScreens::planGoneSinceTheScan()
{
    ScreenFixture f;
    f.putPlan("LP1", "一");
    f.putPlan("LP2", "二");
    UserVO* user = f.storeUser({"A"});
    auto* view = f.show<DownloadView>("DownloadView", {"TavoroView"});
    // Deleted after the scan, so the view still holds an item for LP1 whose folder no longer
    // exists when it is tapped.
    QVERIFY(QDir(f.libraryFolder() + "/LP1").removeRecursively());
    view->itemClickHandler(itemWithId<DownloadClassesItemComponent>(view, "LP1"));
    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "DownloadView"}));
    auto* anew = qobject_cast<DownloadView*>(f.nav.currentView());
    // The stack shows the same two kinds as before the tap, so only the pointer tells that the
    // screen was replaced by a new one.
    QVERIFY(anew && anew != view);
    QCOMPARE(itemIds(anew), QStringList{"LP2"});
    QCOMPARE(ScreenFixture::historyIds(user), QStringList{"A"});
    QCOMPARE(f.server.requestCount(), 0);
}

void TestOfflineScreens::listNavigation()
{
    ScreenFixture f;
    auto* view = f.show<DownloadView>("DownloadView", {"TavoroView"});
    view->backBtnHandler();
    // A new course list above the offline list, which stays below it.
    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "DownloadView", "TavoroView"}));
    f.nav.pop();
    // Taken from the stack again after the pop instead of reusing the first pointer, since an
    // uncovered screen may be a new object.
    auto* again = qobject_cast<DownloadView*>(f.nav.currentView());
    QVERIFY(again);
    again->deleteBtnHandler();
    QCOMPARE(f.nav.kinds(), (QStringList{"TavoroView", "DownloadView", "DeleteDownloadCourseView"}));
    // The device back key pops the offline list.
    f.nav.pop();
    f.nav.backKey();
    QCOMPARE(f.nav.kinds(), QStringList{"TavoroView"});
}

void TestOfflineScreens::marksToggle()
{
    ScreenFixture f;
    f.putPlan("LP1", "一");
    f.putPlan("LP2", "二");
    auto* view = f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView");
    const QString off = "assets/unselectedDel.png";
    const QString on = "assets/selectedDel.png";
    QCOMPARE(marks(view), (QStringList{off, off}));
    auto* first = view->classItemGroup()->atAs<DeleteClassesItemComponent>(0);
    view->itemClickHandler(first);
    // Only the tapped item changes; the second one keeps its picture.
    QCOMPARE(marks(view), (QStringList{on, off}));
    QVERIFY(first->isMarked());
    view->itemClickHandler(first);
    QCOMPARE(marks(view), (QStringList{off, off}));
    // A mark that shows neither picture counts as marked, so the next tap unmarks it.
    first->setOperateImg(QString());
    view->itemClickHandler(first);
    QCOMPARE(first->operateImg(), off);
}

void TestOfflineScreens::nothingSelected_data()
{
    QTest::addColumn<int>("plans");
    QTest::newRow("empty library") << 0;
    QTest::newRow("two plans, none marked") << 2;
}

void TestOfflineScreens::nothingSelected()
{
    QFETCH(int, plans);
    ScreenFixture f;
    // With no plans both loops do nothing, and the empty row checks the screen alone.
    for (int i = 0; i < plans; ++i)
        f.putPlan(QStringLiteral("LP%1").arg(i), "计划");
    auto* view = f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView");
    view->deleteBtnHandler();
    // The notice is added after the loading toast, and no question is asked: the panel stays
    // hidden and the alert group empty.
    QCOMPARE(ScreenFixture::toasts(view), (QStringList{"加载离线课程！", "您没选中任何导学案。"}));
    QVERIFY(!view->isConfirmPanelVisible());
    QCOMPARE(view->deleteAlert()->count(), 0);
    QCOMPARE(view->deleteNum(), 0);
    QCOMPARE(f.nav.kinds(), QStringList{"DeleteDownloadCourseView"});
    for (int i = 0; i < plans; ++i)
        QVERIFY(f.hasPlanFolder(QStringLiteral("LP%1").arg(i)));
}

// Mark one, press, cancel, unmark it and mark another: only the other is counted and deleted.
void TestOfflineScreens::cancelKeepsMarksAndOnlyTheLastGatheringCounts()
{
    ScreenFixture f;
    f.putPlan("LP1", "一");
    f.putPlan("LP2", "二");
    f.putPlan("LP3", "三");
    auto* view = f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView", {"DownloadView"});
    auto* one = itemWithId<DeleteClassesItemComponent>(view, "LP1");
    auto* two = itemWithId<DeleteClassesItemComponent>(view, "LP2");
    view->itemClickHandler(one);
    view->deleteBtnHandler();
    QCOMPARE(view->deleteNum(), 1);
    QVERIFY(view->isConfirmPanelVisible());
    // Kept so that its OK can be pressed later, when another panel has taken its place.
    AlertComponent* first = view->confirmPanel();
    QVERIFY(first);
    QVERIFY(first->alertContent().contains("1"));
    first->alertCancelHandler();
    QVERIFY(!view->isConfirmPanelVisible());
    // Cancelling leaves the mark as it was, which is why LP1 needs a second tap below to drop out.
    QVERIFY(one->isMarked());
    QCOMPARE(f.nav.kinds(), (QStringList{"DownloadView", "DeleteDownloadCourseView"}));

    view->itemClickHandler(one);
    view->itemClickHandler(two);
    view->deleteBtnHandler();
    // The count is 1 again, the same as before the cancel, so the id has to be checked as well. A
    // list that added to the first gathering would hold two entries.
    QCOMPARE(view->deleteNum(), 1);
    QCOMPARE(view->deleteList().size(), 1);
    QCOMPARE(view->deleteList().first()->id(), QStringLiteral("LP2"));
    // The cancelled panel answers no more.
    first->alertOKHandler();
    // LP2 is what the view has gathered by now, so a cancelled panel that still answered would
    // have deleted it here.
    QVERIFY(f.hasPlanFolder("LP2"));
    view->confirmPanel()->alertOKHandler();
    QVERIFY(!f.hasPlanFolder("LP2"));
    QVERIFY(f.hasPlanFolder("LP1"));
    QVERIFY(f.hasPlanFolder("LP3"));
}

// Confirming deletes the gathered plans and pushes a new offline list, whose own scan no longer
// lists them; the other plans keep their order.
void TestOfflineScreens::confirmDeletesAndShowsTheLibraryAnew()
{
    ScreenFixture f;
    for (const char* id : {"LP1", "LP2", "LP3", "LP4"})
        f.putPlan(id, "计划");
    auto* view = f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView", {"TavoroView", "DownloadView"});
    // Taken before the deletion, as the reference both for the gathering order and for the plans
    // that remain.
    const QStringList before = itemIds(view);
    // LP3 is tapped before LP1, so where the library lists LP1 first, a gathering kept in tap
    // order would fail the order check below.
    view->itemClickHandler(itemWithId<DeleteClassesItemComponent>(view, "LP3"));
    view->itemClickHandler(itemWithId<DeleteClassesItemComponent>(view, "LP1"));
    view->deleteBtnHandler();
    QCOMPARE(view->deleteNum(), 2);
    QCOMPARE(view->confirmPanel()->alertContent(), DeleteDownloadCourseView::confirmText(2));
    QVERIFY(view->confirmPanel()->alertContent().contains("2"));
    // Gathered in item order.
    QStringList gathered;
    for (const ClassItemVO* e : view->deleteList())
        gathered << e->id();
    QStringList expectedOrder = before;
    // Cuts the full list down to the two marked plans without changing their order: LP1, LP2, LP3,
    // LP4 would become LP1, LP3.
    expectedOrder.removeIf([](const QString& id) { return id != "LP1" && id != "LP3"; });
    QCOMPARE(gathered, expectedOrder);

    // The folders are checked straight after the call, so the deletion has to be finished when the
    // handler returns.
    view->confirmPanel()->alertOKHandler();
    QVERIFY(!f.hasPlanFolder("LP1"));
    QVERIFY(!f.hasPlanFolder("LP3"));
    // The new list is pushed on top; the deletion screen and the older list stay below it.
    QCOMPARE(f.nav.kinds(),
             (QStringList{"TavoroView", "DownloadView", "DeleteDownloadCourseView", "DownloadView"}));
    auto* list = qobject_cast<DownloadView*>(f.nav.currentView());
    QVERIFY(list);
    QStringList remaining = before;
    remaining.removeAll("LP1");
    remaining.removeAll("LP3");
    QCOMPARE(itemIds(list), remaining);
    QCOMPARE(ScreenFixture::toasts(list), QStringList{"加载离线课程！"});
}

void TestOfflineScreens::deletingTheLastPlan()
{
    ScreenFixture f;
    f.putPlan("LP1", "一");
    UserVO* user = f.storeUser({"LP1"});
    auto* view = f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView", {"DownloadView"});
    view->itemClickHandler(view->classItemGroup()->at(0));
    view->deleteBtnHandler();
    view->confirmPanel()->alertOKHandler();
    QVERIFY(!f.hasPlanFolder("LP1"));
    // Only the plan's folder goes. The library folder must exist afterwards even with nothing left
    // in it.
    QVERIFY(QFileInfo(f.libraryFolder()).isDir());
    auto* list = qobject_cast<DownloadView*>(f.nav.currentView());
    QVERIFY(list);
    QCOMPARE(list->classItemGroup()->count(), 0);
    QCOMPARE(list->navItemGroup()->count(), 1);
    // The history list is the user's record, not the library: it keeps the plan.
    QCOMPARE(ScreenFixture::historyIds(user), QStringList{"LP1"});
}

// A second press while the question stands asks anew with the new count; the old panel is gone.
void TestOfflineScreens::pressingAgainReplacesTheQuestion()
{
    ScreenFixture f;
    f.putPlan("LP1", "一");
    f.putPlan("LP2", "二");
    auto* view = f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView");
    view->itemClickHandler(view->classItemGroup()->at(0));
    view->deleteBtnHandler();
    // A QPointer, because the second press may destroy this panel; it then reads as null, and the
    // check below accepts either a destroyed or a hidden panel.
    QPointer<AlertComponent> first = view->confirmPanel();
    view->itemClickHandler(view->classItemGroup()->at(1));
    view->deleteBtnHandler();
    QCOMPARE(view->deleteNum(), 2);
    QVERIFY(view->confirmPanel() != first);
    QVERIFY(!first || !first->isVisible());
    // The new panel takes the place of the old one in the alert group instead of being stacked on
    // it.
    QCOMPARE(view->deleteAlert()->count(), 1);
    view->confirmPanel()->alertCancelHandler();
    QVERIFY(!view->isConfirmPanelVisible());
    QVERIFY(f.hasPlanFolder("LP1"));
    QVERIFY(f.hasPlanFolder("LP2"));
}

void TestOfflineScreens::deletionScreenGoesBack()
{
    ScreenFixture f;
    f.putPlan("LP1", "一");
    auto* view = f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView", {"DownloadView"});
    // Marked but never confirmed: leaving the screen must not delete the plan.
    view->itemClickHandler(view->classItemGroup()->at(0));
    view->backBtnHandler();
    QCOMPARE(f.nav.kinds(), QStringList{"DownloadView"});
    // The screen below is made anew: it scans again and says so.
    auto* list = qobject_cast<DownloadView*>(f.nav.currentView());
    QCOMPARE(ScreenFixture::toasts(list), QStringList{"加载离线课程！"});
    QVERIFY(f.hasPlanFolder("LP1"));
}

// Starts with a QCoreApplication only, so nothing tested here may need a window. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOfflineScreens)
#include "tst_offlinescreens.moc"
