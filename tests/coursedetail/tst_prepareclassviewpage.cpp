/*
 * Loads the course detail page into a window with a real controller behind it, then taps its items
 * and checks what the page shows and what the navigator and the server receive. For each test,
 * init builds the fixture, pushes the detail screen for a course and calls load(), which hands the
 * controller to the page and waits for its cards. Items are looked up by objectName at the moment
 * they are needed, because alerts, panels and the progress bar exist only while they are shown.
 * Cleanup takes the page away before the controller behind it.
 */
#include "../courselist/CatalogFixture.h"
#include "../library/ZipFixture.h"
#include "QmlTestWindow.h"

#include "Dao/CourseDocumentReader.h"
#include "model/vo/CourseVO.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using Answer = RecordingServer::Answer;

// The real course detail page in a real window, driven by taps on its controls by objectName.
class TestPrepareClassViewPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsTheCourse();
    void downloadOnMobileData();
    void panelAndCards();
    void failureAlertLeadsWithRetry();
    void modalsCoverTheActionBar_data();
    void modalsCoverTheActionBar();
    void touchTargetsAreLargeEnough();

private:
    // Returns false when there is no detail screen, when the page does not load, or when the two
    // cards of the plan are not there within two seconds.
    bool load()
    {
        view = f->detail();
        if (!view || !window.loadComponent("PrepareClassView",
                                           {{"controller", QVariant::fromValue<QObject*>(view)}})) {
            qWarning() << window.errors();
            return false;
        }
        // The rows lay out their cards once the page has its size.
        return QTest::qWaitFor([this] { return window.findItems("periodItem").size() == 2; }, 2000);
    }
    QString text(const QString& objectName) const
    {
        QQuickItem* item = window.findItem(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    std::unique_ptr<CatalogFixture> f;
    QmlTestWindow window;
    // Not owned: it comes from the fixture and is valid only from load() until cleanup.
    PrepareClassView* view = nullptr;
    QPointer<CourseVO> course;
};

void TestPrepareClassViewPage::init()
{
    f = std::make_unique<CatalogFixture>();
    // The pictures must be on offer before the page loads, since the page asks for the cover as
    // soon as it is shown.
    QVERIFY(f->servePictures());
    OnlineCoursePolicy policy(f->server.baseUrl() + QStringLiteral("res"));
    // Released to the screens, as the member only watches the course.
    course = CourseDocumentReader::read(CatalogFixture::planXml("LP1"), policy).course.release();
    f->nav.reset("PreferencesView");
    f->nav.push("PrepareClassView", QVariant::fromValue<QObject*>(course));
    // When this fails, Qt Test skips the body of the test, so the tests can rely on a loaded page.
    QVERIFY(load());
}

void TestPrepareClassViewPage::cleanup()
{
    // The page's bindings read the controller, so an empty scene replaces the page before the
    // fixture is destroyed.
    window.loadScene("import QtQuick\nItem {}");
    f.reset();
}

void TestPrepareClassViewPage::showsTheCourse()
{
    QCOMPARE(text("courseText"), QStringLiteral("分数的加法"));
    QCOMPARE(text("courseType"), QStringLiteral("新授课"));
    QCOMPARE(text("courseChannel"), QStringLiteral("初中"));
    QCOMPARE(text("courseSubject"), QStringLiteral("数学"));
    QCOMPARE(text("courseTextbook"), QStringLiteral("人教版"));
    QCOMPARE(text("courseGrade"), QStringLiteral("七年级上"));
    QCOMPARE(text("courseTeacher"), QStringLiteral("王老师"));
    QCOMPARE(text("courseDate"), course->releaseDate());
    QCOMPARE(text("downloadCourseBtn"), QStringLiteral("下载"));
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("downloadCourseBtn")), QStringLiteral("下载"));
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("backBtn")), QStringLiteral("返回"));
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("startBtn")), QStringLiteral("开始学习"));
    // Neither the progress display nor the panel may exist yet; a lookup gives null for them.
    QVERIFY(!window.findItem("downloadProgress"));
    QVERIFY(!window.findItem("introPlace"));
    QCOMPARE(window.findItems("periodItem").size(), 2);
    QQuickItem* cover = window.findItem("courseImg");
    // The picture loads in the background. A status of 1 is Image.Ready in Qt Quick.
    QVERIFY(QTest::qWaitFor([cover] { return cover->property("status").toInt() == 1; }, 3000));
    QCOMPARE(cover->property("source").toUrl().toString(), f->server.baseUrl() + "res/cover.jpg");
}

void TestPrepareClassViewPage::downloadOnMobileData()
{
    f->setNetwork("mobile");
    const QByteArray zip =
        ZipFixture().file("LP1.xml", CatalogFixture::planXml("LP1").toUtf8()).file("cover.jpg", "c").bytes();
    // Held back so that the progress display stays up while it is examined.
    f->server.setAnswer(TavoroService::DownloadDataPath, Answer::bytes(zip).heldUntil("go"));

    window.tap(window.findItem("downloadCourseBtn"));
    QQuickItem* alert = window.findItem("alertPanel");
    QVERIFY(alert);
    // Being there is not enough: the alert must also lie above the page's content.
    QVERIFY(QmlTestWindow::isInFront(alert, window.findItem("courseText")));
    QCOMPARE(text("alertContent"), QStringLiteral("您手机没有接入wifi，是否继续下载导学案？"));
    window.tap(window.findItem("alertOK"));
    QVERIFY(!window.findItem("alertPanel"));

    // While the package comes, the bar under the cover shows it and a second tap is told to wait.
    QVERIFY(f->server.waitForRequests(1));
    QVERIFY(window.findItem("downloadProgress"));
    QVERIFY(window.findItem("downloadProgressBar"));
    QQuickItem* cover = window.findItem("courseImg");
    // Waits for the cover so that the saved picture shows the finished page.
    QVERIFY(QTest::qWaitFor([cover] { return cover->property("status").toInt() == 1; }, 3000));
    window.saveShot(QStringLiteral("course-detail-download"));
    // The second press goes through the accessibility action, so that way is covered as well as
    // the tap.
    QVERIFY(QmlTestWindow::accessiblePress(window.findItem("downloadCourseBtn")));
    QVERIFY(QTest::qWaitFor([this] { return text("compToastStr") == QStringLiteral("正在下载，请稍后！"); },
                            1000));
    f->server.openGate("go");
    QVERIFY(f->waitUntil([this] { return text("downloadCourseBtn") == QStringLiteral("已下载"); }));
    // The display must go away once the package is complete.
    QVERIFY(!window.findItem("downloadProgress"));
    QCOMPARE(QmlTestWindow::accessibleName(window.findItem("downloadCourseBtn")), QStringLiteral("已下载"));
}

void TestPrepareClassViewPage::panelAndCards()
{
    window.tap(window.findItem("introBtn"));
    QVERIFY(window.findItem("introPlace"));
    QCOMPARE(text("courseIntroduction"), QStringLiteral("认识分数。"));
    window.tap(window.findItem("introClose"));
    QVERIFY(!window.findItem("introPlace"));
    // Opened once more, because the close button has just put the panel away.
    window.tap(window.findItem("introBtn"));
    window.tap(window.findItem("introPlace")); // a tap on the panel itself puts it away too
    QVERIFY(!window.findItem("introPlace"));

    QStringList titles;
    for (QQuickItem* title : window.findItems("periodItemTitle"))
        titles << title->property("text").toString();
    // The order in which items are found is not promised, so the titles are sorted; 图 comes before
    // 视 by character code.
    titles.sort();
    QCOMPARE(titles, (QStringList{"看图片", "看视频"}));
    QQuickItem* second = nullptr;
    for (QQuickItem* card : window.findItems("periodItem")) {
        // For the same reason the second card is picked by the ID of its element and not by its
        // position.
        if (card->property("element").value<QObject*>()->property("id").toString() == QLatin1String("p2"))
            second = card;
    }
    QVERIFY(second);
    window.tap(second);
    QCOMPARE(f->nav.currentKind(), QStringLiteral("PeriodPlayView"));
    const QVariantList data = f->standInData.toList();
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.at(0).value<QObject*>(), course.data());
    QCOMPARE(qobject_cast<PeriodVO*>(data.at(1).value<QObject*>())->id(), QStringLiteral("p2"));
}

// The caption that the student most likely wants, "重试", carries the emphasis; each caption keeps
// its behaviour.
void TestPrepareClassViewPage::failureAlertLeadsWithRetry()
{
    f->setNetwork("failure");
    window.tap(window.findItem("downloadCourseBtn"));
    // In this alert the control named alertCancel carries the retry caption, and alertOK the one
    // that closes.
    QQuickItem* retry = window.findItem("alertCancel");
    QQuickItem* cancel = window.findItem("alertOK");
    QVERIFY(retry && cancel);
    QCOMPARE(text("alertContent"), QStringLiteral("网络连接失败，请检查网络连接..."));
    QCOMPARE(retry->property("text").toString(), QStringLiteral("重试"));
    QCOMPARE(cancel->property("text").toString(), QStringLiteral("取消"));
    QVERIFY(retry->property("font").value<QFont>().bold());
    QVERIFY(!cancel->property("font").value<QFont>().bold());
    QCOMPARE(retry->property("color").value<QColor>(), QColor("#2e8b7a"));
    QVERIFY(cancel->property("color").value<QColor>() != QColor("#2e8b7a"));

    // "重试" checks again: still no network, so the question stands anew.
    window.tap(retry);
    // The old alert item may be gone after the tap, so the items are looked up again instead of
    // using retry.
    QVERIFY(window.findItem("alertPanel"));
    QCOMPARE(window.findItem("alertCancel")->property("text").toString(), QStringLiteral("重试"));
    // "取消" closes.
    window.tap(window.findItem("alertOK"));
    QVERIFY(!window.findItem("alertPanel"));
    // Neither the failed checks nor closing the alert may have sent a download request.
    QVERIFY(f->server.requestsTo(TavoroService::DownloadDataPath).isEmpty());
}

void TestPrepareClassViewPage::modalsCoverTheActionBar_data()
{
    QTest::addColumn<bool>("alert"); // the network alert, or else the introduction panel
    QTest::addColumn<QString>("control");
    QTest::newRow("panel, back") << false << "backBtn";
    QTest::newRow("panel, download") << false << "downloadCourseBtn";
    QTest::newRow("alert, back") << true << "backBtn";
    QTest::newRow("alert, download") << true << "downloadCourseBtn";
}

// While a panel or an alert stands, a tap on the action bar's controls does nothing.
void TestPrepareClassViewPage::modalsCoverTheActionBar()
{
    QFETCH(bool, alert);
    QFETCH(QString, control);
    if (alert) {
        f->setNetwork("failure");
        window.tap(window.findItem("downloadCourseBtn"));
        QVERIFY(window.findItem("alertPanel"));
    } else {
        window.tap(window.findItem("introBtn"));
        QVERIFY(window.findItem("introPlace"));
    }
    // With the network back, a tap that got through to the download button would start a transfer
    // at once and show up below. Left at "failure", it would only raise another alert.
    f->setNetwork("wifi");
    // Remembered before the tap, so that a back button reached through the cover would show as a
    // change in the stack.
    const QStringList kinds = f->nav.kinds();
    window.tap(window.findItem(control));
    // Gives a wrongly accepted tap a moment to take effect before the checks.
    QTest::qWait(50);
    QCOMPARE(f->nav.kinds(), kinds);
    QCOMPARE(f->nav.currentKind(), QStringLiteral("PrepareClassView"));
    QVERIFY(!view->property("downloading").toBool());
    QVERIFY(f->server.requestsTo(TavoroService::DownloadDataPath).isEmpty());
    if (alert)
        QCOMPARE(window.findItems("alertPanel").size(), 1);
}

// Every control a finger taps is at least 40 design pixels in both directions; the alert's captions
// too, within its fixed panel.
void TestPrepareClassViewPage::touchTargetsAreLargeEnough()
{
    // The first call decides and the second names the controls that are too small in the failure
    // message.
    QVERIFY2(window.smallTouchTargets(40).isEmpty(), qPrintable(window.smallTouchTargets(40).join(", ")));
    window.tap(window.findItem("introBtn"));
    QVERIFY(window.findItem("introPlace"));
    QStringList small = window.smallTouchTargets(40);
    // The panel itself takes taps to close, so it can be listed too. Its exact entry, with the
    // current height filled in, is removed and the controls remain.
    small.removeAll(
        QStringLiteral("课程简介 [introPlace] (432 × %1)").arg(window.findItem("introPlace")->height()));
    QVERIFY2(small.isEmpty(), qPrintable(small.join(", ")));
    // The panel has to go first, because it covers the download button that is tapped next.
    window.tap(window.findItem("introClose"));
    f->setNetwork("mobile");
    window.tap(window.findItem("downloadCourseBtn"));
    QVERIFY(window.findItem("alertPanel"));
    QVERIFY2(window.smallTouchTargets(40).isEmpty(), qPrintable(window.smallTouchTargets(40).join(", ")));
}

// A window needs a GUI application, which QTEST_MAIN sets up.
QTEST_MAIN(TestPrepareClassViewPage)
#include "tst_prepareclassviewpage.moc"
