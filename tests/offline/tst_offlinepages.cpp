/*
 * Opens the offline list and the deletion page in a real window, works their controls by tap or
 * screen reader, and checks the outcome on the page, on the screen stack and in the library
 * folder. Each test first writes its plans through ScreenFixture, then pushes the screen, and only
 * then loads the page with loadTop, which hands the current view to the page as its controller and
 * waits for a drawn frame. The fixture is declared before the window in each test, so the page is
 * destroyed before the stack and the controllers it uses.
 */
#include "QmlTestWindow.h"
#include "ScreenFixture.h"
#include "components/play/AlertComponent.h"

#include <QAccessibleActionInterface>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

// A missing item yields an empty text, so a comparison with the expected words fails with a
// readable message instead of crashing on null.
QString text(const QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

// Keeps the order of the items; tests that cannot rely on the order of the plans sort the result.
QStringList texts(const QList<QQuickItem*>& items)
{
    QStringList out;
    for (const QQuickItem* i : items)
        out << text(i);
    return out;
}

} // namespace

// The offline pages in a real window, driven by their real controllers on a screen stack.
class TestOfflinePages : public QObject
{
    Q_OBJECT
private slots:
    void listPageShowsTheLibrary();
    void listPageControls_data();
    void listPageControls();
    void deletionPageMarksAndConfirms();
    void deletionPageNothingSelected();
    void emptyLibrarySaysSo_data();
    void emptyLibrarySaysSo();
    void touchTargetsAreLargeEnough_data();
    void touchTargetsAreLargeEnough();

private:
    // Taps reach a page only once it has been laid out and drawn.
    static bool settled(QmlTestWindow& window)
    {
        // The spy is set up before the redraw is requested, so that the frame cannot slip by
        // unnoticed. Without a frame within two seconds the result is false, and the test stops at
        // its QVERIFY(loadTop(...)).
        QSignalSpy swapped(window.window(), &QQuickWindow::frameSwapped);
        window.window()->update();
        return swapped.wait(2000);
    }
    // Loads the page of the screen on top of the stack, with that screen as its controller.
    static bool loadTop(QmlTestWindow& window, ScreenFixture& f)
    {
        // The screen's kind doubles as the name of the QML component, so a page has to be named
        // like the kind its screen is registered under.
        const QString kind = f.nav.currentKind();
        if (!window.loadComponent(kind,
                                  {{"controller", QVariant::fromValue<QObject*>(f.nav.currentView())}})) {
            qWarning() << window.errors();
            return false;
        }
        return settled(window);
    }
};

void TestOfflinePages::listPageShowsTheLibrary()
{
    ScreenFixture f;
    f.putPlan("LP1", "分数的加法");
    // Thirty characters, longer than the list shows: the title is cut after 25 and gets three
    // dots, as the expected list below spells out.
    f.putPlan("LP2", QString(30, u'学'));
    f.show<DownloadView>("DownloadView");
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));

    QCOMPARE(text(window.findItem("titleLabel")), QStringLiteral("离线观看"));
    const QList<QQuickItem*> tabs = window.findItems("navItem");
    QCOMPARE(texts(tabs), QStringList{"全部"});
    QCOMPARE(QmlTestWindow::accessibleName(tabs.first()), QStringLiteral("全部"));
    // Retried, since the rows may appear after the first frame; the titles, sizes and names below
    // are read only once both are there.
    QTRY_COMPARE(window.findItems("downloadClassesItem").size(), 2);
    QStringList titles = texts(window.findItems("title"));
    titles.sort();
    QStringList expected{QString(25, u'学') + "...", "分数的加法"};
    expected.sort();
    QCOMPARE(titles, expected);
    QCOMPARE(texts(window.findItems("size")), (QStringList{"12.5M", "12.5M"}));
    // The marks belong to the deletion screen only.
    QVERIFY(window.findItems("operateImg").isEmpty());
    // Screen readers hear each plan by its title.
    QStringList names;
    for (QQuickItem* item : window.findItems("downloadClassesItem"))
        names << QmlTestWindow::accessibleName(item);
    names.sort();
    // Compared with the titles as shown, so the long one is also announced in its shortened form.
    QCOMPARE(names, titles);
    // The opening toast stands in front of the list.
    QQuickItem* toast = window.findItem("toastLabel");
    QVERIFY(toast);
    QVERIFY(QmlTestWindow::isInFront(toast, window.findItems("downloadClassesItem").last()));
    window.saveShot(QStringLiteral("offline-list"));
}

void TestOfflinePages::listPageControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("byScreenReader");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QStringList>("stack");
    // Navigation adds to the stack and takes nothing off: going back pushes a second "TavoroView"
    // rather than removing "DownloadView", which is why each expected stack has three entries.
    const QStringList toList{"TavoroView", "DownloadView", "TavoroView"};
    const QStringList toDeletion{"TavoroView", "DownloadView", "DeleteDownloadCourseView"};
    const QStringList toDetail{"TavoroView", "DownloadView", "PrepareClassView"};
    // Each control comes twice, by tap and by screen reader press, with the same expected stack,
    // so the two ways cannot drift apart.
    QTest::newRow("back tapped") << "backBtn" << false << "返回课程列表" << toList;
    QTest::newRow("back pressed") << "backBtn" << true << "返回课程列表" << toList;
    QTest::newRow("delete tapped") << "deleteBtn" << false << "删除离线课程" << toDeletion;
    QTest::newRow("delete pressed") << "deleteBtn" << true << "删除离线课程" << toDeletion;
    QTest::newRow("plan tapped") << "downloadClassesItem" << false << "分数的加法" << toDetail;
    QTest::newRow("plan pressed") << "downloadClassesItem" << true << "分数的加法" << toDetail;
}

void TestOfflinePages::listPageControls()
{
    QFETCH(QString, control);
    QFETCH(bool, byScreenReader);
    QFETCH(QString, accessibleName);
    QFETCH(QStringList, stack);
    ScreenFixture f;
    f.putPlan("LP1", "分数的加法");
    // One entry is already in the history, so that the order can be checked: opening LP1 has to
    // give LP1, A and not A, LP1.
    UserVO* user = f.storeUser({"A"});
    f.show<DownloadView>("DownloadView", {"TavoroView"});
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    QQuickItem* item = nullptr;
    // The assignment runs on every try, so item holds the pointer from the one that succeeded.
    QTRY_VERIFY((item = window.findItem(control)));
    QCOMPARE(QmlTestWindow::accessibleName(item), accessibleName);
    if (byScreenReader)
        QVERIFY(QmlTestWindow::accessiblePress(item));
    else
        window.tap(item);
    // Not retried: the new screen has to be on the stack by the time the tap or press returns. A
    // mismatch ends the test here, before lastCourse() is used, which is null when the last
    // arrival carried no course.
    QCOMPARE(f.nav.kinds(), stack);
    if (stack.last() == "PrepareClassView") {
        QCOMPARE(f.lastCourse()->id(), QStringLiteral("LP1"));
        QCOMPARE(ScreenFixture::historyIds(user), (QStringList{"LP1", "A"}));
    }
}

void TestOfflinePages::deletionPageMarksAndConfirms()
{
    ScreenFixture f;
    f.putPlan("LP1", "分数的加法");
    f.putPlan("LP2", "小数");
    f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView", {"DownloadView"});
    // Kept to compare the controller's own count with what the page shows.
    auto* view = qobject_cast<DeleteDownloadCourseView*>(f.nav.currentView());
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    QCOMPARE(text(window.findItem("titleLabel")), QStringLiteral("离线观看"));
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("backBtn")), QStringLiteral("返回"));
    QCOMPARE(text(window.findItem("deleteBtn")), QStringLiteral("删除"));

    QTRY_COMPARE(window.findItems("deleteClassesItem").size(), 2);
    const QList<QQuickItem*> marks = window.findItems("operateImg");
    QCOMPARE(marks.size(), 2);
    for (QQuickItem* mark : marks) {
        QVERIFY(mark->property("source").toUrl().toString().endsWith("assets/unselectedDel.png"));
        // A right address alone would not prove that the picture exists; the status does.
        QTRY_COMPARE(mark->property("status").toInt(), 1); // Image.Ready: the picture is there
    }

    // Tap the row of "小数"; it shows the marked picture and is a checked check box.
    QQuickItem* row = nullptr;
    // Searched by accessible name because the order of the rows is not assumed. The row found
    // belongs to LP2, the plan that has to be gone at the end.
    for (QQuickItem* r : window.findItems("deleteClassesItem")) {
        if (QmlTestWindow::accessibleName(r) == "小数")
            row = r;
    }
    QVERIFY(row);
    window.tap(row);
    QQuickItem* mark = row->findChild<QQuickItem*>("operateImg");
    // The folder is part of the comparison on purpose: "unselectedDel.png" also ends in
    // "selectedDel.png", and only "assets/" in front tells the two apart.
    QTRY_VERIFY(mark->property("source").toUrl().toString().endsWith("assets/selectedDel.png"));
    QTRY_COMPARE(mark->property("status").toInt(), 1);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row);
    // The same interface serves for the checks below, since state() is asked anew each time.
    QVERIFY(iface && iface->state().checked);
    // A screen reader toggles the check box: off and on again.
    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Two toggles, so the row ends up marked again; the question and the count of 1 further down
    // depend on that.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(!iface->state().checked);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(iface->state().checked);
    window.saveShot(QStringLiteral("offline-delete"));

    window.tap(window.findItem("deleteBtn"));
    QQuickItem* panel = nullptr;
    QTRY_VERIFY((panel = window.findItem("alertPanel")));
    QCOMPARE(text(window.findItem("alertContent")), DeleteDownloadCourseView::confirmText(1));
    QVERIFY(window.findItem("confirmScrim"));
    QCOMPARE(view->deleteNum(), 1);
    // The list beneath takes no taps while the question stands.
    QQuickItem* other = nullptr;
    for (QQuickItem* r : window.findItems("deleteClassesItem")) {
        if (r != row)
            other = r;
    }
    // LP1 is the only other row. Had the tap gone through, its mark would change and the plan
    // would be deleted along with LP2, which the folder check after the confirmation would show as
    // well.
    window.tap(other);
    QVERIFY(other->findChild<QQuickItem*>("operateImg")
                ->property("source")
                .toUrl()
                .toString()
                .endsWith("assets/unselectedDel.png"));

    // Confirming removes the marked plan's folder and opens the list, both before the tap returns,
    // as nothing here is retried. The list is pushed as a third entry above the deletion screen.
    window.tap(window.findItem("alertOK"));
    QVERIFY(!f.hasPlanFolder("LP2"));
    QVERIFY(f.hasPlanFolder("LP1"));
    QCOMPARE(f.nav.kinds(), (QStringList{"DownloadView", "DeleteDownloadCourseView", "DownloadView"}));
}

void TestOfflinePages::deletionPageNothingSelected()
{
    ScreenFixture f;
    f.putPlan("LP1", "分数的加法");
    f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView", {"DownloadView"});
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    // With no row marked, the button brings a toast instead of the question. The toast is awaited
    // first, so the two checks for a missing panel and scrim run after the press has been handled.
    QVERIFY(QmlTestWindow::accessiblePress(window.findItem("deleteBtn")));
    // Looks for the message among all toasts on the page, so another one showing at the same time
    // does not matter.
    QTRY_VERIFY(texts(window.findItems("compToastStr")).contains("您没选中任何导学案。"));
    QVERIFY(!window.findItem("alertPanel"));
    QVERIFY(!window.findItem("confirmScrim"));
    // Cancel hides the question; the mark stays.
    window.tap(window.findItem("deleteClassesItem"));
    window.tap(window.findItem("deleteBtn"));
    QTRY_VERIFY(window.findItem("alertPanel"));
    window.tap(window.findItem("alertCancel"));
    QTRY_VERIFY(!window.findItem("alertPanel"));
    QVERIFY(!window.findItem("confirmScrim"));
    QVERIFY(window.findItem("operateImg")->property("source").toUrl().toString().endsWith("selectedDel.png"));
    // Cancelling must not touch the disk.
    QVERIFY(f.hasPlanFolder("LP1"));
}

void TestOfflinePages::emptyLibrarySaysSo_data()
{
    // Each page runs with and without a plan: the rows with one prove that the note goes away,
    // which the empty ones could not.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withPlan");
    QTest::newRow("list, empty") << "DownloadView" << false;
    QTest::newRow("list, one plan") << "DownloadView" << true;
    QTest::newRow("deletion, empty") << "DeleteDownloadCourseView" << false;
    QTest::newRow("deletion, one plan") << "DeleteDownloadCourseView" << true;
}

// An empty offline library says so in words, where the plans would stand.
void TestOfflinePages::emptyLibrarySaysSo()
{
    QFETCH(QString, kind);
    QFETCH(bool, withPlan);
    ScreenFixture f;
    if (withPlan)
        f.putPlan("LP1", "分数的加法");
    // The type given to show() has to fit the kind: the kind picks the screen to open, while the
    // type is only what the result is cast to.
    if (kind == QLatin1String("DownloadView"))
        f.show<DownloadView>("DownloadView");
    else
        f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView", {"DownloadView"});
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    if (withPlan) {
        // Waits for the row before looking for the note, since a note missing from a page that is
        // still filling would prove little.
        QTRY_VERIFY(window
                        .findItems(kind == QLatin1String("DownloadView") ? "downloadClassesItem"
                                                                         : "deleteClassesItem")
                        .size() == 1);
        QVERIFY(!window.findItem("libraryEmpty"));
        return;
    }
    // Not retried: the note has to be there with the first drawn frame.
    QQuickItem* empty = window.findItem("libraryEmpty");
    QVERIFY(empty);
    QCOMPARE(empty->property("text").toString(), QStringLiteral("还没有离线课程"));
    QCOMPARE(QmlTestWindow::accessibleName(empty), QStringLiteral("还没有离线课程"));
    // Both are measured in scene coordinates, so the comparison holds although the two items may
    // have different parents.
    QVERIFY(QmlTestWindow::sceneRect(window.findItem("classItemGroup"))
                .contains(QmlTestWindow::sceneCenter(empty)));
}

void TestOfflinePages::touchTargetsAreLargeEnough_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("list") << "DownloadView";
    QTest::newRow("deletion") << "DeleteDownloadCourseView";
}

// Every control a finger taps is at least 40 design pixels in both directions.
void TestOfflinePages::touchTargetsAreLargeEnough()
{
    QFETCH(QString, kind);
    ScreenFixture f;
    // A plan is needed even though only sizes are measured: without one there would be no row to
    // measure.
    f.putPlan("LP1", "分数的加法");
    if (kind == QLatin1String("DownloadView"))
        f.show<DownloadView>("DownloadView");
    else
        f.show<DeleteDownloadCourseView>("DeleteDownloadCourseView", {"DownloadView"});
    QmlTestWindow window;
    QVERIFY(loadTop(window, f));
    // The rows may come after the first frame, and measuring too early would leave them out.
    QTRY_VERIFY(
        window.findItem(kind == QLatin1String("DownloadView") ? "downloadClassesItem" : "deleteClassesItem"));
    // The list holds the controls that are too small, so a failure names them in its message.
    QVERIFY2(window.smallTouchTargets(40).isEmpty(), qPrintable(window.smallTouchTargets(40).join(", ")));
}

QTEST_MAIN(TestOfflinePages)
#include "tst_offlinepages.moc"
