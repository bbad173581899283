#include "CatalogFixture.h"
#include "QmlTestWindow.h"

#include "components/ClassesItemComponent.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>

using Answer = RecordingServer::Answer;

// The real course list page in a real window, driven by taps on its controls by objectName.
class TestTavoroViewPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsTabsCardsAndNames();
    void tapsReachTheScreen();
    void noticesShowTheirTexts();
    void slowAnswersShowWaiting_data();
    void slowAnswersShowWaiting();
    void wholeRowReachesScreenReaders();
    void touchTargetsAreLargeEnough();
    void captionsTakeTheApplicationFont();

private:
    bool load()
    {
        view = f->courseList();
        if (!view ||
            !window.loadComponent("TavoroView", {{"controller", QVariant::fromValue<QObject*>(view)}})) {
            qWarning() << window.errors();
            return false;
        }
        // The rows lay out their tabs and cards once the page has its size.
        return QTest::qWaitFor(
            [this] {
                return window.findItems("navItem").size() == 3 && window.findItems("classItem").size() == 2;
            },
            2000);
    }
    // The items of a row as a person reads it: from left to right (delegates need not be made in
    // that order).
    QList<QQuickItem*> inRow(const QString& objectName) const
    {
        QList<QQuickItem*> items = window.findItems(objectName);
        std::stable_sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) {
            return QmlTestWindow::sceneRect(a).x() < QmlTestWindow::sceneRect(b).x();
        });
        return items;
    }
    QStringList texts(const QString& objectName) const
    {
        QStringList out;
        for (QQuickItem* item : inRow(objectName))
            out << item->property("text").toString();
        return out;
    }

    std::unique_ptr<CatalogFixture> f;
    QmlTestWindow window;
    TavoroView* view = nullptr;
};

void TestTavoroViewPage::init()
{
    f = std::make_unique<CatalogFixture>();
    UserVO* user = f->storeUser();
    CatalogFixture::addCombination(user, "C0001", "10002", "数学");
    CatalogFixture::addCombination(user, "C0001", "10005", "英语");
    f->servePages();
    // The covers come from the server too.
    QVERIFY(f->servePictures());
    f->nav.reset("TavoroView");
    QVERIFY(
        f->waitUntil([this] { return f->courseList() && f->courseList()->classItemGroup()->count() == 3; }));
    QVERIFY(load());
}

void TestTavoroViewPage::cleanup()
{
    window.loadScene("import QtQuick\nItem {}");
    f.reset();
}

void TestTavoroViewPage::showsTabsCardsAndNames()
{
    QCOMPARE(texts("navItem"), (QStringList{"全部", "数学", "英语"}));
    QVERIFY(QTest::qWaitFor([this] { return window.findItems("classItem").size() == 2; }, 2000));
    // The remote covers have loaded.
    QVERIFY(QTest::qWaitFor(
        [this] {
            const QList<QQuickItem*> covers = window.findItems("classItemCover");
            return covers.size() == 2 && std::all_of(covers.cbegin(), covers.cend(), [](QQuickItem* c) {
                       return c->property("status").toInt() == 1 &&
                              c->property("source").toUrl().scheme() == "http";
                   });
        },
        3000));
    QCOMPARE(texts("classItemTitle"), (QStringList{"计划一", "计划二"}));
    QVERIFY(window.findItem("moreItem"));
    QCOMPARE(window.findItem("preferencesLabel")->property("text").toString(),
             QStringLiteral("全部 · 全部 · 全部 · 全部"));
    QVERIFY(window.findItem("preferencesModify"));
    QVERIFY(!window.findItem("updatePlace"));
    QVERIFY(!window.findItem("notOpenPlace"));

    // What a screen reader reads and presses.
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("ownerCenterBtn")), QStringLiteral("个人中心"));
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("downloadListBtn")), QStringLiteral("离线课程"));
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("moreItem")), QStringLiteral("加载更多"));
    QCOMPARE(QmlTestWindow::accessibleName(inRow("classItem").first()), QStringLiteral("计划一"));
    QCOMPARE(QmlTestWindow::accessibleName(inRow("navItem").at(1)), QStringLiteral("数学"));
    window.saveShot(QStringLiteral("course-list"));
}

void TestTavoroViewPage::tapsReachTheScreen()
{
    // The load-more control, at the end of the row, asks for page 2 and the row grows.
    QQuickItem* row = window.findItem("classItemGroup");
    QVERIFY(QMetaObject::invokeMethod(row, "positionViewAtEnd"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return window.window()->contentItem()->contains(
                window.window()->contentItem()->mapFromItem(window.findItem("moreItem"), QPointF(1, 1)));
        },
        1000));
    window.tap(window.findItem("moreItem"));
    QVERIFY(f->waitUntil([this] { return window.findItems("classItem").size() == 4; }));
    QCOMPARE(f->pagesAsked(TavoroService::AllCourseListPath), (QList<int>{1, 2}));

    // A subject tab, pressed as a screen reader does.
    QVERIFY(QmlTestWindow::accessiblePress(inRow("navItem").at(2)));
    QVERIFY(f->waitUntil([this] { return texts("classItemTitle").size() == 2; }));
    QCOMPARE(view->userSubjectName(), QStringLiteral("英语"));
    QCOMPARE(window.findItem("preferencesLabel")->property("text").toString(),
             QStringLiteral("初中 · 英语 · 英语版 · 七年级上"));
    QCOMPARE(f->server.requestsTo(TavoroService::CourseListPath).size(), 1);

    // A card opens its plan: the detail screen follows the server's answer.
    f->server.setAnswer(TavoroService::CourseDataPath,
                        Answer::text(f->detailAnswer(CatalogFixture::planXml("s1-1"))));
    QVERIFY(f->waitUntil([this] { return !window.findItems("classItem").isEmpty(); }));
    window.tap(inRow("classItem").first());
    QVERIFY(f->waitUntil([this] { return f->nav.currentKind() == QLatin1String("PrepareClassView"); }));
    QCOMPARE(f->detail()->course()->id(), QStringLiteral("s1-1"));
}

void TestTavoroViewPage::noticesShowTheirTexts()
{
    // A plan that has not started: its notice, closed by its control.
    f->server.setAnswer(TavoroService::AllCourseListPath,
                        Answer::text(f->listAnswer({{"later", "将来的课", "2099-01-02 03:04:05.0"}})));
    window.tap(inRow("navItem").first());
    QVERIFY(f->waitUntil([this] { return texts("classItemTitle") == QStringList{"将来的课"}; }));
    window.tap(window.findItem("classItem"));
    QQuickItem* notOpen = window.findItem("notOpenPlace");
    QVERIFY(notOpen);
    QVERIFY(window.findItem("notOpenContentLabel")
                ->property("text")
                .toString()
                .endsWith(view->notOpenContentText()));
    QVERIFY(view->notOpenContentText().endsWith("开始"));
    window.tap(window.findItem("notOpenClose"));
    QVERIFY(!window.findItem("notOpenPlace"));

    // The update notice shows both texts.
    f->server.setAnswer(TavoroService::CourseDataPath,
                        Answer::text(f->detailAnswer(CatalogFixture::planXml("a", "versionName=\"9.9.9\""))));
    f->server.setAnswer(TavoroService::AllCourseListPath, Answer::text(f->listAnswer({{"a", "可以开的课"}})));
    window.tap(inRow("navItem").first());
    QVERIFY(f->waitUntil([this] { return texts("classItemTitle") == QStringList{"可以开的课"}; }));
    window.tap(window.findItem("classItem"));
    QVERIFY(f->waitUntil([this] { return window.findItem("updatePlace") != nullptr; }));
    QCOMPARE(window.findItem("updateUrlLabel")->property("text").toString(),
             f->server.baseUrl() + "download/tvr/APP_Mobile.html");
    QCOMPARE(window.findItem("updateContentLabel")->property("text").toString(), view->updateContentText());
    QCOMPARE(f->device.clipboard, window.findItem("updateUrlLabel")->property("text").toString());
    window.saveShot(QStringLiteral("update-notice"));
    window.tap(window.findItem("updateClose"));
    QVERIFY(!window.findItem("updatePlace"));
}

void TestTavoroViewPage::slowAnswersShowWaiting_data()
{
    QTest::addColumn<bool>("detail"); // a plan's detail, or else a page of the row
    QTest::addColumn<bool>("cut");    // the transfer breaks off: a failure
    QTest::addColumn<bool>("readable");
    QTest::newRow("detail arrives") << true << false << true;
    QTest::newRow("detail fails") << true << true << true;
    QTest::newRow("detail unreadable") << true << false << false;
    QTest::newRow("page arrives") << false << false << true;
    QTest::newRow("page fails") << false << true << true;
    QTest::newRow("page unreadable") << false << false << false;
}

// An answer held back by the server: after a moment the page shows that it waits, until the
// answer, its failure or an answer that cannot be used arrives.
void TestTavoroViewPage::slowAnswersShowWaiting()
{
    QFETCH(bool, detail);
    QFETCH(bool, cut);
    QFETCH(bool, readable);
    const QString path = detail ? TavoroService::CourseDataPath : TavoroService::AllCourseListPath;
    const QString body = !readable ? QStringLiteral("<html>busy</html>")
                         : detail  ? f->detailAnswer(CatalogFixture::planXml("s1-1"))
                                   : f->listAnswer({{"n1", "新的课"}});
    const Answer answer = Answer::text(body).heldUntil("slow");
    f->server.setAnswer(path, cut ? answer.cutAfterBytes(5) : answer);
    QVERIFY(!window.findItem("waitingIndicator"));
    if (detail)
        window.tap(inRow("classItem").first());
    else
        window.tap(inRow("navItem").first());
    QTest::qWait(120);
    QVERIFY(!window.findItem("waitingIndicator")); // a quick answer makes nothing flicker
    QTRY_VERIFY_WITH_TIMEOUT(window.findItem("waitingIndicator"), 1000);
    QVERIFY(QmlTestWindow::isInFront(window.findItem("waitingIndicator"), window.findItem("classItemGroup")));
    if (QByteArray(QTest::currentDataTag()) == "detail arrives")
        window.saveShot(QStringLiteral("course-list-waiting"));
    f->server.openGate("slow");
    QTRY_VERIFY_WITH_TIMEOUT(!window.findItem("waitingIndicator"), 3000);
    QTest::qWait(50);
    QCOMPARE(f->nav.currentKind(),
             detail && !cut && readable ? QStringLiteral("PrepareClassView") : QStringLiteral("TavoroView"));
}

// Every card of the row and the load-more control are in the accessibility tree, also those
// beyond the visible part of the row, so that a screen reader can reach and press them.
void TestTavoroViewPage::wholeRowReachesScreenReaders()
{
    QList<CatalogFixture::Plan> plans;
    for (int i = 1; i <= 8; ++i)
        plans.append({QStringLiteral("w%1").arg(i), QStringLiteral("第%1课").arg(i)});
    f->server.setAnswer(TavoroService::AllCourseListPath, Answer::text(f->listAnswer(plans)));
    window.tap(inRow("navItem").first());
    QVERIFY(f->waitUntil([this] { return view->classItemGroup()->count() == 9; }));
    QTest::qWait(100);

    QStringList names;
    QAccessibleInterface* more = nullptr;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface, int depth) {
        if (!iface || !iface->isValid() || depth > 64)
            return;
        if (!iface->state().invisible) {
            names << iface->text(QAccessible::Name);
            if (iface->text(QAccessible::Name) == QStringLiteral("加载更多"))
                more = iface;
        }
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window.window()), 0);
    for (const CatalogFixture::Plan& plan : plans)
        QVERIFY2(names.contains(plan.title), qPrintable(plan.title));
    QVERIFY2(more, qPrintable(names.join(u'|')));
    // Pressed from the tree, it asks for the next page.
    QVERIFY(more->actionInterface());
    more->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(f->waitUntil([this] { return f->pagesAsked(TavoroService::AllCourseListPath).size() >= 3; }));
}

// Every control a finger taps is at least 40 design pixels in both directions, the notices' too.
void TestTavoroViewPage::touchTargetsAreLargeEnough()
{
    QVERIFY2(window.smallTouchTargets(40).isEmpty(), qPrintable(window.smallTouchTargets(40).join(", ")));
    f->server.setAnswer(TavoroService::CourseDataPath,
                        Answer::text(f->detailAnswer(CatalogFixture::planXml("a", "versionName=\"9.9.9\""))));
    window.tap(inRow("classItem").first());
    QVERIFY(f->waitUntil([this] { return window.findItem("updatePlace") != nullptr; }));
    QVERIFY2(window.smallTouchTargets(40).isEmpty(), qPrintable(window.smallTouchTargets(40).join(", ")));
}

// The font is set once, on the window (and on this test's stage, as on the application's window);
// every caption of the page inherits it.
void TestTavoroViewPage::captionsTakeTheApplicationFont()
{
    for (const char* name : {"titleLabel", "classItemTitle", "preferencesLabel", "navItem"}) {
        QQuickItem* item = window.findItem(name);
        QVERIFY2(item, name);
        QCOMPARE(item->property("font").value<QFont>().family(), QStringLiteral("Noto Sans CJK SC"));
    }
}

QTEST_MAIN(TestTavoroViewPage)
#include "tst_tavoroviewpage.moc"
