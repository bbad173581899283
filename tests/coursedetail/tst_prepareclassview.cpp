/*
 * Drives the controller of the course detail screen without its page, through the navigator and
 * against the fixture's recording server. show() reads a plan into a course and pushes the screen;
 * the tests then call the handlers a tap would call and read back properties, alerts, toasts and
 * the requests that reached the server. Several download tests have the server hold its answer
 * behind a gate named "go", so that the state in between can be checked before the gate is opened.
 * The fixture is made anew for each test, while the course is only watched, so that a test can
 * also see when it is deleted.
 */
#include "../courselist/CatalogFixture.h"
#include "../library/ZipFixture.h"
#include "ScreenProbe.h"

#include "Dao/CourseDocumentReader.h"
#include "Dao/DownloadDataObtain.h"
#include "base/ObservableList.h"
#include "components/PeriodItemComponent.h"
#include "components/play/AlertComponent.h"
#include "model/vo/CourseVO.h"
#include "model/vo/PeriodVO.h"

#include <QtTest>

#include <algorithm>
#include <atomic>

using Answer = RecordingServer::Answer;

class TestPrepareClassView : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, and around each row of a
    // function with data.
    void init();
    void cleanup();

    void entryWithoutCourseGoesBack();
    void showsTheCourse();
    void periodTitleIsCut_data();
    void periodTitleIsCut();
    void startAndCardsOpenThePlayer();
    void courseWithoutPeriods();
    void introductionPanelToggles();
    void downloadWithoutMobileDataStartsAtOnce_data();
    void downloadWithoutMobileDataStartsAtOnce();
    void mobileDataAsksFirst();
    void noNetworkOffersRetry();
    void secondTapWhileDownloading();
    void completedDownload();
    void failedTransferCanBeRetried_data();
    void failedTransferCanBeRetried();
    void storedPlanAnswersAtOnce();
    void failedExtractionOffersTheDownloadAgain();

private:
    // A course as the server's detail answer gives it, shown on the detail screen above a stand-in.
    PrepareClassView* show(const QString& xml = CatalogFixture::planXml(QStringLiteral("LP1")))
    {
        // Media names in the plan come out below this address: cover.jpg becomes the server's
        // address plus res/cover.jpg.
        OnlineCoursePolicy policy(f->server.baseUrl() + QStringLiteral("res"));
        CourseDocumentReader::Result read = CourseDocumentReader::read(xml, policy);
        // release() ends the result's ownership. The member does not take it over; the course then
        // lives as long as a screen holds it, which startAndCardsOpenThePlayer checks.
        course = read.course.release();
        f->nav.reset(QStringLiteral("PreferencesView"));
        f->nav.push(QStringLiteral("PrepareClassView"), QVariant::fromValue<QObject*>(course));
        // Can be null when no detail screen is on top, so the tests check the result before using
        // it.
        return f->detail();
    }

    QList<RecordingServer::Request> downloads() const
    {
        // Only the download path is counted; other requests to the server do not disturb the
        // numbers.
        return f->server.requestsTo(TavoroService::DownloadDataPath);
    }

    // A plan package with content that does not compress, so that it arrives in several pieces.
    static QByteArray package()
    {
        // The bytes may start uninitialized because the loop below overwrites each of them.
        QByteArray noise(60000, Qt::Uninitialized);
        // The fixed start value gives the same bytes on each run. It must not be 0: shifts and
        // xors of 0 stay 0, and the content would then compress to almost nothing.
        quint32 x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        return ZipFixture()
            .folder("media/")
            .file("LP1.xml", CatalogFixture::planXml(QStringLiteral("LP1")).toUtf8())
            .file("cover.jpg", QByteArray(20000, 'c'))
            .file("media/v1.mp4", noise)
            .bytes();
    }

    // Owns the server, the navigator and the settings of one test; init makes it and cleanup
    // destroys it.
    std::unique_ptr<CatalogFixture> f;
    // Becomes null by itself when the course is deleted, so a test can check the course's lifetime
    // without touching freed memory.
    QPointer<CourseVO> course;
};

// Lets an Answer be a column of a test table. It has to stand before the first addColumn or QFETCH
// with that type, and outside the class.
Q_DECLARE_METATYPE(RecordingServer::Answer)

void TestPrepareClassView::init()
{
    f = std::make_unique<CatalogFixture>();
}

void TestPrepareClassView::cleanup()
{
    // The fixture goes first. Objects that its teardown hands to deleteLater would otherwise wait
    // for an event loop, so the next line deletes them before the following test begins.
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPrepareClassView::entryWithoutCourseGoesBack()
{
    f->nav.reset(QStringLiteral("PreferencesView"));
    f->nav.push(QStringLiteral("PrepareClassView"));
    QCOMPARE(f->nav.kinds(), QStringList{"PreferencesView"});
    // The test object is the parent, so this plain object is freed with it.
    f->nav.push(QStringLiteral("PrepareClassView"), QVariant::fromValue<QObject*>(new QObject(this)));
    QCOMPARE(f->nav.kinds(), QStringList{"PreferencesView"});
}

void TestPrepareClassView::showsTheCourse()
{
    PrepareClassView* view = show();
    QVERIFY(view);
    QCOMPARE(view->course(), course.data());
    QCOMPARE(view->courseText(), QStringLiteral("分数的加法"));
    QCOMPARE(view->courseType(), QStringLiteral("新授课"));
    QCOMPARE(view->courseChannel(), QStringLiteral("初中"));
    QCOMPARE(view->courseSubject(), QStringLiteral("数学"));
    QCOMPARE(view->courseTextbook(), QStringLiteral("人教版"));
    QCOMPARE(view->courseGrade(), QStringLiteral("七年级上"));
    QCOMPARE(view->courseTeacher(), QStringLiteral("王老师"));
    QCOMPARE(view->courseIntroduction(), QStringLiteral("认识分数。"));
    QCOMPARE(view->courseDate(), course->releaseDate());
    // The comparison above would also hold if both dates were empty, so the date itself is checked
    // too.
    QVERIFY(!view->courseDate().isEmpty());
    QCOMPARE(view->courseImg(), f->server.baseUrl() + "res/cover.jpg");
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("下载"));
    QVERIFY(!view->introPlaceVisible());

    ElementList* cards = view->periodItemGroup();
    QCOMPARE(cards->count(), 2);
    // Cards stand in the order of the course's periods, so one index serves both lists.
    const QList<PeriodVO*> periods = course->periods()->itemsAs<PeriodVO>();
    for (int i = 0; i < 2; ++i) {
        auto* card = cards->atAs<PeriodItemComponent>(i);
        QVERIFY(card);
        QCOMPARE(card->id(), periods.at(i)->id());
        QCOMPARE(card->title(), periods.at(i)->title());
        QCOMPARE(card->imgSource(), periods.at(i)->imgSource());
        QCOMPARE(card->periodUrl(), periods.at(i)->periodUrl());
        QCOMPARE(card->miniImgSource(), periods.at(i)->showTypePic(false));
        // A card carries the course and its own period, in this order. The player receives the
        // same pair when the card is tapped.
        const QVariantList data = card->data();
        QCOMPARE(data.size(), 2);
        QCOMPARE(data.at(0).value<QObject*>(), course.data());
        QCOMPARE(data.at(1).value<QObject*>(), periods.at(i));
    }
    // The loop compares cards with periods and would miss a plan that was read wrongly for both.
    // These fixed values tie the first card to the plan's text.
    QCOMPARE(cards->atAs<PeriodItemComponent>(0)->id(), QStringLiteral("v1"));
    QCOMPARE(cards->atAs<PeriodItemComponent>(0)->title(), QStringLiteral("看视频"));
    QCOMPARE(cards->atAs<PeriodItemComponent>(0)->periodUrl(), f->server.baseUrl() + "res/v1.mp4");
}

void TestPrepareClassView::periodTitleIsCut_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    // The letters a to y, which is exactly the longest title shown in full. With z added there are
    // 26, and the z gives way to three dots.
    const QString t25 = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    QTest::newRow("25") << t25 << t25;
    QTest::newRow("26") << t25 + "z" << t25 + "...";
}

void TestPrepareClassView::periodTitleIsCut()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // A plan with a single period is enough here; the title goes into its name attribute.
    PrepareClassView* view = show(QStringLiteral("<learnPlan ID=\"LP1\"><segment><activity>"
                                                 "<period ID=\"q\" type=\"picture\" name=\"%1\"/>"
                                                 "</activity></segment></learnPlan>")
                                      .arg(title));
    QVERIFY(view);
    auto* card = view->periodItemGroup()->atAs<PeriodItemComponent>(0);
    QVERIFY(card);
    // Only the shown title is cut; the card keeps the full one.
    QCOMPARE(card->title(), title);
    QCOMPARE(card->shownTitle(), shown);
}

void TestPrepareClassView::startAndCardsOpenThePlayer()
{
    PrepareClassView* view = show();
    QVERIFY(view);
    const QList<PeriodVO*> periods = course->periods()->itemsAs<PeriodVO>();

    // Start opens the first period.
    view->startHandler();
    QCOMPARE(f->nav.currentKind(), QStringLiteral("PeriodPlayView"));
    QVariantList data = f->standInData.toList();
    QCOMPARE(data.size(), 2);
    QCOMPARE(data.at(0).value<QObject*>(), course.data());
    QCOMPARE(data.at(1).value<QObject*>(), periods.at(0));

    // Back from the player: the screen is made anew for the same course, which lived on.
    f->nav.backKey();
    // Carries out the deletion of the old screens now, so that the check below really tells
    // whether the course outlived them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(course);
    // The earlier pointer belonged to the screen that is gone, so the new one is fetched.
    view = f->detail();
    QVERIFY(view);
    QCOMPARE(view->course(), course.data());
    QCOMPARE(view->periodItemGroup()->count(), 2);

    // The second card is used because the first would give the same result as Start and could not
    // show that the period comes from the tapped card.
    view->periodItem_clickHandler(view->periodItemGroup()->at(1));
    QCOMPARE(f->nav.currentKind(), QStringLiteral("PeriodPlayView"));
    data = f->standInData.toList();
    QCOMPARE(data.at(0).value<QObject*>(), course.data());
    QCOMPARE(data.at(1).value<QObject*>(), periods.at(1));

    // Back from the detail screen: the course goes with the last screen that held it.
    f->nav.backKey();
    // The player was left with the back key; the detail screen is left with its own back button
    // handler.
    f->detail()->backHandler();
    QCOMPARE(f->nav.currentKind(), QStringLiteral("PreferencesView"));
    QVERIFY(f->settle());
    // Deleting a screen can release the course and queue a further deletion. The second pass takes
    // care of what the first one left in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!course);
}

void TestPrepareClassView::courseWithoutPeriods()
{
    PrepareClassView* view =
        show(QStringLiteral("<learnPlan ID=\"LP0\"><learnPlanName>空</learnPlanName></learnPlan>"));
    QVERIFY(view);
    QCOMPARE(view->periodItemGroup()->count(), 0);
    // There is no first period to open, so Start must leave the student on this screen.
    view->startHandler();
    QCOMPARE(f->nav.currentKind(), QStringLiteral("PrepareClassView"));
}

void TestPrepareClassView::introductionPanelToggles()
{
    PrepareClassView* view = show();
    QVERIFY(view);
    view->introHandler();
    QVERIFY(view->introPlaceVisible());
    view->introHandler();
    QVERIFY(!view->introPlaceVisible());
}

void TestPrepareClassView::downloadWithoutMobileDataStartsAtOnce_data()
{
    QTest::addColumn<QString>("network");
    // Neither connection is mobile data, so the tap must lead straight to the download with no
    // question.
    QTest::newRow("wifi") << "wifi";
    QTest::newRow("usb") << "usb";
}

void TestPrepareClassView::downloadWithoutMobileDataStartsAtOnce()
{
    QFETCH(QString, network);
    f->setNetwork(network);
    // Without the gate the package could arrive before the checks on the running download.
    f->server.setAnswer(TavoroService::DownloadDataPath, Answer::bytes(package()).heldUntil("go"));
    PrepareClassView* view = show();
    QVERIFY(view);
    view->downloadCourseBtnHandler();
    QCOMPARE(view->netAlert()->count(), 0);
    // No event loop has run since the tap, so the handler itself must have marked the course as
    // downloading.
    QVERIFY(course->isDownloading());
    QVERIFY(view->downloading());
    QVERIFY(f->server.waitForRequests(1));
    QCOMPARE(downloads().size(), 1);
    // The request names the plan by the course's ID from the XML, LP1.
    QCOMPARE(CatalogFixture::queryValue(downloads().at(0), "learnPlanId"), QStringLiteral("LP1"));
    QCOMPARE(CatalogFixture::queryValue(downloads().at(0), "downloadType"), QStringLiteral("learnPlan_m"));
    f->server.openGate("go");
    QVERIFY(f->waitUntil([this] { return course->isDownload(); }));
}

void TestPrepareClassView::mobileDataAsksFirst()
{
    // The setting is read at the time of the tap, so it has to be made before the handler is
    // called.
    f->setNetwork("mobile");
    f->server.setAnswer(TavoroService::DownloadDataPath, Answer::bytes(package()).heldUntil("go"));
    PrepareClassView* view = show();
    QVERIFY(view);

    view->downloadCourseBtnHandler();
    AlertComponent* alert = view->currentAlert();
    QVERIFY(alert);
    QCOMPARE(view->netAlert()->count(), 1);
    QCOMPARE(alert->alertContent(), QStringLiteral("您手机没有接入wifi，是否继续下载导学案？"));
    QCOMPARE(alert->alertOK(), AlertComponent::defaultOKCaption());
    QCOMPARE(alert->alertCancel(), AlertComponent::defaultCancelCaption());
    // The question alone must not start anything; the course stays untouched until the student
    // answers.
    QVERIFY(!course->isDownloading());
    // A second tap while the question is open keeps the one alert.
    view->downloadCourseBtnHandler();
    QCOMPARE(view->currentAlert(), alert);
    QCOMPARE(view->netAlert()->count(), 1);

    // Cancel: nothing downloads, and the next tap asks again with a new alert.
    alert->alertCancelHandler();
    QCOMPARE(view->netAlert()->count(), 0);
    QVERIFY(!course->isDownloading());
    view->downloadCourseBtnHandler();
    QVERIFY(view->currentAlert() && view->currentAlert() != alert);
    // Gives a request sent by mistake the time to reach the server; without this wait a count of 0
    // would prove little.
    QVERIFY(f->settle());
    QCOMPARE(downloads().size(), 0);

    // Confirm: the alert goes and the download starts.
    view->currentAlert()->alertOKHandler();
    // Exactly one request in the end: neither the cancelled question nor the repeated tap left a
    // download waiting.
    QCOMPARE(view->netAlert()->count(), 0);
    QVERIFY(course->isDownloading());
    QVERIFY(f->server.waitForRequests(1));
    QCOMPARE(downloads().size(), 1);
    f->server.openGate("go");
    QVERIFY(f->waitUntil([this] { return course->isDownload(); }));
}

void TestPrepareClassView::noNetworkOffersRetry()
{
    f->setNetwork("failure");
    f->server.setAnswer(TavoroService::DownloadDataPath, Answer::bytes(package()).heldUntil("go"));
    PrepareClassView* view = show();
    QVERIFY(view);

    view->downloadCourseBtnHandler();
    AlertComponent* alert = view->currentAlert();
    QVERIFY(alert);
    QCOMPARE(alert->alertContent(), QStringLiteral("网络连接失败，请检查网络连接..."));
    // The captions are swapped compared with the mobile data question: here the cancel control
    // tries again and the confirm control closes.
    QCOMPARE(alert->alertCancel(), QStringLiteral("重试"));
    QCOMPARE(alert->alertOK(), QStringLiteral("取消"));

    // "取消" (the confirm control) closes it; nothing happens.
    alert->alertOKHandler();
    QCOMPARE(view->netAlert()->count(), 0);
    QVERIFY(!course->isDownloading());

    // "重试" while there is still no network: the check runs again and asks again.
    view->downloadCourseBtnHandler();
    alert = view->currentAlert();
    QVERIFY(alert);
    // The new check runs inside this call, so the next alert already stands when it returns.
    alert->alertCancelHandler();
    QVERIFY(view->currentAlert() && view->currentAlert() != alert);
    QCOMPARE(view->netAlert()->count(), 1);
    QCOMPARE(view->currentAlert()->alertCancel(), QStringLiteral("重试"));
    QVERIFY(f->settle());
    QCOMPARE(downloads().size(), 0);

    // "重试" with the network back: the download starts.
    f->setNetwork("wifi");
    view->currentAlert()->alertCancelHandler();
    QCOMPARE(view->netAlert()->count(), 0);
    QVERIFY(course->isDownloading());
    QVERIFY(f->server.waitForRequests(1));
    QCOMPARE(downloads().size(), 1);
    f->server.openGate("go");
    QVERIFY(f->waitUntil([this] { return course->isDownload(); }));
}

void TestPrepareClassView::secondTapWhileDownloading()
{
    // No network is set here: the fixture's own setting lets the download start without a
    // question.
    f->server.setAnswer(TavoroService::DownloadDataPath, Answer::bytes(package()).heldUntil("go"));
    PrepareClassView* view = show();
    QVERIFY(view);
    view->downloadCourseBtnHandler();
    // The first request must have arrived before the second tap, so that the tap falls into a
    // running transfer.
    QVERIFY(f->server.waitForRequests(1));
    view->downloadCourseBtnHandler();
    // The whole list is compared, so the toast must appear once and no other toast may stand
    // beside it.
    QCOMPARE(ScreenProbe::toasts(view), QStringList{"正在下载，请稍后！"});
    QCOMPARE(view->netAlert()->count(), 0);
    f->server.openGate("go");
    QVERIFY(f->waitUntil([this] { return course->isDownload(); }));
    // A second request would arrive by now, so the count of 1 below shows that the second tap sent
    // none.
    QVERIFY(f->settle());
    QCOMPARE(downloads().size(), 1);
}

void TestPrepareClassView::completedDownload()
{
    const QByteArray zip = package();
    // Qt reports progress at most every 100 ms: three pieces 120 ms apart give steps to see.
    f->server.setAnswer(TavoroService::DownloadDataPath, Answer::bytes(zip).trickled(3, 120));
    PrepareClassView* view = show();
    QVERIFY(view);
    // Collects the number of received bytes at each progress signal; the checks below look for a
    // value between nothing and the full size.
    QList<qint64> seen;
    connect(view, &PrepareClassView::downloadProgressChanged, this,
            [&seen, view] { seen << view->course()->downloadReceived(); });
    // Has to listen before the tap, or it could miss the event that ends the download.
    ScreenProbe probe(view, {ServiceResultEvent::DownloadDataStatus});

    view->downloadCourseBtnHandler();
    QVERIFY(f->waitUntil([&probe] { return probe.count() == 1; }));
    QVERIFY(course->isDownload());
    QVERIFY(!course->isDownloading());
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("已下载"));
    QVERIFY(ScreenProbe::toasts(view).contains("下载完毕！"));

    // The transfer was shown as it went: some bytes, then all of them.
    QVERIFY(!seen.isEmpty());
    QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [&zip](qint64 n) { return n > 0 && n < zip.size(); }));
    // Received and total must both end at the size of the package, which makes the progress 1.0,
    // as it runs from 0 to 1.
    QCOMPARE(course->downloadReceived(), qint64(zip.size()));
    QCOMPARE(course->downloadTotal(), qint64(zip.size()));
    QCOMPARE(view->downloadProgress(), 1.0);
    QCOMPARE(view->downloadProgressText(),
             PrepareClassView::byteText(zip.size()) + " / " + PrepareClassView::byteText(zip.size()));

    // The plan is in the offline library once written.
    QVERIFY(f->settle());
    // The plan's ID names both the folder and the file: LP1/LP1.xml.
    QVERIFY(QFileInfo::exists(f->folders.documentsFolder() + "/.learnPlanDocs/LP1/LP1.xml"));

    // A screen made again for the same course starts downloaded.
    f->nav.push("PeriodPlayView", QVariantList{});
    f->nav.pop();
    QCOMPARE(f->detail()->downloadCourseBtnText(), QStringLiteral("已下载"));
}

void TestPrepareClassView::failedTransferCanBeRetried_data()
{
    QTest::addColumn<Answer>("failing");
    // An empty toast means that the row does not check for a particular one.
    QTest::addColumn<QString>("toast");
    // The connection ends after 100 bytes of a package that holds 60000 bytes of noise alone.
    QTest::newRow("cut mid-package") << Answer::bytes(package()).cutAfterBytes(100)
                                     << HttpConnect::FailureToast;
    QTest::newRow("server error") << Answer::text("busy", 503) << QString();
    // The transfer itself succeeds here; only the content shows that it is not a package.
    QTest::newRow("not a package") << Answer::bytes("<html>login</html>", "text/html") << QString();
}

void TestPrepareClassView::failedTransferCanBeRetried()
{
    QFETCH(Answer, failing);
    QFETCH(QString, toast);
    // The server keeps the responder, which therefore holds its own share of the counter instead
    // of a reference to this function's stack. Being atomic, the counter is also right if requests
    // are answered on another thread.
    auto tries = std::make_shared<std::atomic<int>>(0);
    const QByteArray zip = package();
    f->server.setResponder(TavoroService::DownloadDataPath,
                           [failing, tries, zip](const RecordingServer::Request&) {
                               // The old value decides: the first request sees 0 and gets the
                               // failing answer, the second sees 1 and gets the package.
                               return (*tries)++ == 0 ? failing : Answer::bytes(zip);
                           });
    PrepareClassView* view = show();
    QVERIFY(view);

    view->downloadCourseBtnHandler();
    QVERIFY(course->isDownloading());
    QVERIFY(f->settle());
    // Both flags must be down after a failure. A downloading flag left standing would turn the
    // next tap into the "please wait" toast.
    QVERIFY(!course->isDownloading());
    QVERIFY(!course->isDownload());
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("下载"));
    const QStringList toasts = ScreenProbe::toasts(view);
    QVERIFY(!toasts.contains("下载完毕！"));
    QVERIFY(!toasts.contains("正在下载，请稍后！"));
    if (!toast.isEmpty())
        QVERIFY(toasts.contains(toast));

    // The student can try again, and this time it arrives.
    view->downloadCourseBtnHandler();
    QVERIFY(f->waitUntil([this] { return course->isDownload(); }));
    QVERIFY(f->settle());
    // One request for the failed try and one for the second; the failure must not cause a repeat
    // by itself.
    QCOMPARE(downloads().size(), 2);
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("已下载"));
}

void TestPrepareClassView::storedPlanAnswersAtOnce()
{
    // The plan must be in the library before the tap, because the tap is what finds it there.
    f->putInLibrary("LP1");
    PrepareClassView* view = show();
    QVERIFY(view);
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("下载")); // read from the server
    view->downloadCourseBtnHandler();
    // Checked right after the tap with no waiting: a stored plan is answered inside the handler,
    // without a transfer.
    QVERIFY(course->isDownload());
    QVERIFY(!course->isDownloading());
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("已下载"));
    QCOMPARE(ScreenProbe::toasts(view), QStringList{TavoroService::PlanPresentToast});

    // The offline copy starts downloaded; a tap says again that it is there.
    DownloadDataObtain library(view);
    // This is another course object than the one on the screen, read from the library and not from
    // the server's XML.
    CourseVO* offline = library.getDownloadCourseData("LP1");
    QVERIFY(offline);
    f->nav.push("PrepareClassView", QVariant::fromValue<QObject*>(offline));
    // A second detail screen now lies on top, so the view has to be fetched again; its toasts are
    // counted apart from those of the first.
    view = f->detail();
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("已下载"));
    view->downloadCourseBtnHandler();
    QCOMPARE(ScreenProbe::toasts(view), QStringList{TavoroService::PlanPresentToast});
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("已下载"));
    QVERIFY(f->settle());
    // Neither tap may have asked the server, since the plan was there both times.
    QCOMPARE(downloads().size(), 0);
}

void TestPrepareClassView::failedExtractionOffersTheDownloadAgain()
{
    PrepareClassView* view = show();
    QVERIFY(view);
    // Sets the state after a finished download directly, so that no transfer is needed to reach
    // the step under test.
    course->setIsDownload(true);
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("已下载"));
    // Another plan's failure changes nothing.
    emit GetDownloadDataHttpResult::notifier()->extractionEnded("LP2", false);
    QVERIFY(course->isDownload());
    emit GetDownloadDataHttpResult::notifier()->extractionEnded("LP1", true);
    QVERIFY(course->isDownload());
    emit GetDownloadDataHttpResult::notifier()->extractionEnded("LP1", false);
    QVERIFY(!course->isDownload());
    QCOMPARE(view->downloadCourseBtnText(), QStringLiteral("下载"));
}

// No window is opened here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPrepareClassView)
#include "tst_prepareclassview.moc"
