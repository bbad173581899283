/*
 * Opens web link periods in a test player and checks which elements land in its play group, which
 * alerts come up and what is left after leaving. A test sets the network list in the fixture, adds
 * a link to the course and opens it; the link then raises an alert or presents itself by its
 * extension. The network list has to be set before the open, because the check runs during it.
 * Alerts are answered by calling their tap handlers directly, so the outcome can be read on the
 * next line. Clean-up is checked in two steps: sources and lists at once, deletion of elements
 * through the event loop.
 */
#include "PlayerFixture.h"
#include "ScreenProbe.h"

#include "components/play/AlertComponent.h"
#include "components/play/AnswerQuestionType.h"
#include "components/play/MediaPlayback.h"
#include "components/play/MediaPlayerComponent.h"
#include "components/play/PictureElement.h"
#include "components/play/VideoElement.h"
#include "components/play/WebViewElement.h"
#include "dataOperation/PopmanagerTip.h"
#include "model/vo/PeriodListComponent.h"
#include "model/vo/PictureVO.h"
#include "model/vo/WeblinkVO.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
const QString kHint = QStringLiteral("（如需展开课程列表，请点上方绿色区域）");

// The last field tells whether the interface is up: noNetworkRetryAndCancel lists the same wifi
// entry with false and gets the connection alert.
NetworkInterfaceInfo wifi()
{
    return {QStringLiteral("wifi"), QStringLiteral("wlan0"), true};
}
NetworkInterfaceInfo mobile()
{
    return {QStringLiteral("mobile"), QStringLiteral("rmnet0"), true};
}
NetworkInterfaceInfo usb()
{
    return {QStringLiteral("eth0"), QStringLiteral("eth0"), true};
}
} // namespace

// The web link period in the player, driven without a page: the network check with its alerts, the
// presentation by the extension of the address, and the clean-up by what was presented.
class TestWeblinkPeriod : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void linkPresentation_data();
    void linkPresentation();
    void linkWithoutMobileDataPresentsAtOnce_data();
    void linkWithoutMobileDataPresentsAtOnce();
    void mobileNetworkContinue();
    void mobileNetworkCancel();
    void noNetworkRetryAndCancel();
    void downloadedLinkStillChecks();
    void swfShowsOnlyTheLabel();
    void linkCleanUp_data();
    void linkCleanUp();
    void leavingAudioStopsAtOnce();
    void linkVideoFollowsFullScreen();
    void linkWebViewStageChange();
    void backDuringAnAlertCleansUp();
    void miniImages();

private:
    // The id comes from the course length before the period is added: in an empty course the first
    // link is w0, the next w1. The link is not presented here; that takes f->open or a move to it
    // within the player.
    WeblinkVO* link(const QString& url, bool downloaded = false)
    {
        auto* period = new WeblinkVO;
        period->setId(QStringLiteral("w%1").arg(f->course->getPeriodsLength()));
        period->setTitle(QStringLiteral("外链"));
        period->setPeriodUrl(url);
        period->setIsDownload(downloaded);
        f->course->addPeriod(period);
        return period;
    }
    // Reads the kinds in list order, so comparisons also fix which element comes first. A closed
    // alert that is still in the list is reported too.
    QStringList kinds(ElementList* list) const
    {
        QStringList out;
        for (QObject* element : list->elements())
            out << element->property("kind").toString();
        return out;
    }

    std::unique_ptr<PlayerFixture> f;
};

// Qt Test calls this before each test function and again for each data row, so a network list or
// course changed by one case does not reach the next.
void TestWeblinkPeriod::init()
{
    f = std::make_unique<PlayerFixture>();
}

void TestWeblinkPeriod::cleanup()
{
    f.reset();
}

// The source types are written as plain numbers, so a renumbered enum value fails here. 100 goes
// with the web view, which takes the addresses whose extension matches none of the media ones.
void TestWeblinkPeriod::linkPresentation_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("sourceType");
    QTest::addColumn<QString>("kind");

    QTest::newRow("mp4") << "http://media.example/lesson/intro.mp4" << 1 << "video";
    QTest::newRow("flv") << "http://media.example/lesson/intro.flv" << 1 << "video";
    // The extension is compared exactly and runs to the end of the address.
    QTest::newRow("MP4 in capitals") << "http://media.example/lesson/intro.MP4" << 100 << "webView";
    // The text after the last dot is "mp4?start=10", which is not equal to "mp4", so the address
    // goes to the web view instead of the video element.
    QTest::newRow("mp4 with a query") << "http://media.example/play.mp4?start=10" << 100 << "webView";
    QTest::newRow("mp3") << "http://media.example/song.mp3" << 3 << "mediaPlayer";
    QTest::newRow("jpg") << "http://media.example/map.jpg" << 4 << "picture";
    QTest::newRow("png") << "http://media.example/map.png" << 4 << "picture";
    QTest::newRow("JPG in capitals") << "http://media.example/map.JPG" << 100 << "webView";
    QTest::newRow("page") << "http://www.example.org/index.html" << 100 << "webView";
    // Without a dot extensionOf returns its whole input, which equals no known extension, so the
    // web view is the result.
    QTest::newRow("no dot at all") << "http://localhost/lesson" << 100 << "webView";
    // A web link is an outside address, also in a downloaded plan: a file link is refused
    // (planLinksStayInsideThePlan in tst_pageperiods reads such plans).
}

void TestWeblinkPeriod::linkPresentation()
{
    QFETCH(QString, url);
    QFETCH(int, sourceType);
    QFETCH(QString, kind);

    WeblinkVO* period = link(url);
    PeriodPlayView* player = f->open(period);
    ElementList* group = player->periodPlayGroup();

    QCOMPARE(period->sourceType(), sourceType);
    QCOMPARE(kinds(group), (QStringList{QStringLiteral("answerQuestionType"), kind}));
    auto* label = group->atAs<AnswerQuestionType>(0);
    QCOMPARE(label->qTypeText(), QStringLiteral("外链资源浏览") + kHint);
    QCOMPARE(label->x(), 20.0);
    QCOMPARE(label->y(), 20.0);
    // An accepted link raises no toast, which sets it apart from the refused one in
    // swfShowsOnlyTheLabel.
    QVERIFY(ScreenProbe::toasts(player).isEmpty());

    if (kind == QLatin1String("video")) {
        auto* video = group->atAs<VideoElement>(1);
        QCOMPARE(video->source(), url);
        // The group must hold the very object the period hands out, because other tests reach the
        // video through period->video() alone.
        QCOMPARE(video, period->video());
        // Only the player's own items: a linked video has no note or question items.
        QCOMPARE(player->contentActionBar()->count(), PeriodPlayView::OwnItems);
    } else if (kind == QLatin1String("mediaPlayer")) {
        QCOMPARE(group->atAs<MediaPlayerComponent>(1)->source(), url);
    } else if (kind == QLatin1String("picture")) {
        auto* picture = group->atAs<PictureElement>(1);
        QCOMPARE(picture->source(), url);
        QCOMPARE(QList<qreal>({picture->leftMargin(), picture->topMargin(), picture->rightMargin(),
                               picture->bottomMargin()}),
                 QList<qreal>({0, 0, 0, 0}));
    } else {
        auto* web = group->atAs<WebViewElement>(1);
        QCOMPARE(web, period->webView());
        QCOMPARE(web->url(), url);
        QVERIFY(web->onScreen());
        // The page starts 60 below the top and is 740 high, so it ends at 800, over the full width
        // of 480.
        QCOMPARE(web->viewPort(), QRectF(0, 60, 480, 740));
    }
}

void TestWeblinkPeriod::linkWithoutMobileDataPresentsAtOnce_data()
{
    QTest::addColumn<bool>("isUsb");
    QTest::newRow("wifi") << false;
    QTest::newRow("usb counts as wifi") << true;
}

void TestWeblinkPeriod::linkWithoutMobileDataPresentsAtOnce()
{
    QFETCH(bool, isUsb);
    f->network.list = {isUsb ? usb() : wifi()};
    WeblinkVO* period = link(QStringLiteral("http://www.example.org/a.html"));
    PeriodPlayView* player = f->open(period);
    QVERIFY(!period->alert());
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(period->sourceType(), int(WeblinkVO::WebPage));
}

void TestWeblinkPeriod::mobileNetworkContinue()
{
    // Mobile stands before wifi and both are up. The question still has to come, so an active wifi
    // entry further down the list does not suppress it.
    f->network.list = {mobile(), wifi()};
    WeblinkVO* period = link(QStringLiteral("http://www.example.org/a.html"));
    PeriodPlayView* player = f->open(period);

    AlertComponent* alert = period->alert();
    QVERIFY(alert);
    QCOMPARE(alert->alertContent(), QStringLiteral("您手机没有接入wifi，是否继续播放外链资源？"));
    QCOMPARE(alert->alertOK(), AlertComponent::defaultOKCaption());
    QCOMPARE(alert->alertCancel(), AlertComponent::defaultCancelCaption());
    QVERIFY(player->periodPlayGroup()->contains(alert));
    QVERIFY(!player->controllerAreaVisible());
    QCOMPARE(period->sourceType(), int(WeblinkVO::NoSource));
    // The period has a web view before anything is presented, so the test is whether it is on the
    // screen, not whether it exists.
    QVERIFY(!period->webView()->onScreen());

    // The handler closes the alert, clears the period's pointer to it and presents the link before
    // it returns. The local pointer stays usable because the closed alert remains in the group.
    alert->alertOKHandler();
    QVERIFY(!alert->isVisible());
    QVERIFY(!period->alert());
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(period->sourceType(), int(WeblinkVO::WebPage));
    QVERIFY(period->webView()->onScreen());
    // A closed alert takes no more taps.
    alert->alertOKHandler();
    // The closed alert keeps its place between label and page, and the second tap has added no
    // second web view.
    QCOMPARE(kinds(player->periodPlayGroup()),
             (QStringList{QStringLiteral("answerQuestionType"), QStringLiteral("alert"),
                          QStringLiteral("webView")}));
}

void TestWeblinkPeriod::mobileNetworkCancel()
{
    f->network.list = {mobile()};
    WeblinkVO* period = link(QStringLiteral("http://media.example/a.mp4"));
    PeriodPlayView* player = f->open(period);
    AlertComponent* alert = period->alert();
    QVERIFY(alert);

    alert->alertCancelHandler();
    QVERIFY(!alert->isVisible());
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(period->sourceType(), int(WeblinkVO::NoSource));
    // Unlike the web view, the video element does not exist until the link is presented, so a
    // cancelled question leaves a null pointer.
    QVERIFY(!period->video());
    QCOMPARE(kinds(player->periodPlayGroup()),
             (QStringList{QStringLiteral("answerQuestionType"), QStringLiteral("alert")}));

    // Every play asks again.
    period->removePeriod();
    QCOMPARE(player->periodPlayGroup()->count(), 0);
    period->periodPlay();
    QVERIFY(period->alert());
    // Compares addresses without touching the old alert, which must not be used after removePeriod
    // has emptied the group.
    QVERIFY(period->alert() != alert);
}

void TestWeblinkPeriod::noNetworkRetryAndCancel()
{
    f->network.list = {{QStringLiteral("wifi"), QStringLiteral("wlan0"), false}};
    WeblinkVO* period = link(QStringLiteral("http://www.example.org/a.html"));
    PeriodPlayView* player = f->open(period);

    AlertComponent* first = period->alert();
    QVERIFY(first);
    QCOMPARE(first->alertContent(), QStringLiteral("网络连接失败，请检查网络连接..."));
    // The captions are swapped against the mobile data question: retry sits on the cancel side and
    // cancel on the OK side. So alertCancelHandler checks the network again here, and
    // alertOKHandler gives up.
    QCOMPARE(first->alertCancel(), QStringLiteral("重试"));
    QCOMPARE(first->alertOK(), QStringLiteral("取消"));
    QVERIFY(!player->controllerAreaVisible());

    // Retry with still no network: a new alert.
    first->alertCancelHandler();
    QVERIFY(!first->isVisible());
    AlertComponent* second = period->alert();
    QVERIFY(second && second != first);
    QVERIFY(!player->controllerAreaVisible());

    // Retry once the network is back: presented.
    f->network.list = {wifi()};
    second->alertCancelHandler();
    QVERIFY(!period->alert());
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(period->sourceType(), int(WeblinkVO::WebPage));

    // Cancel ("取消" on alertOK): nothing presented.
    period->removePeriod();
    // An empty list counts as no network, just like a list whose one entry is down.
    f->network.list = {};
    period->periodPlay();
    AlertComponent* third = period->alert();
    QVERIFY(third);
    third->alertOKHandler();
    QVERIFY(!period->alert());
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(period->sourceType(), int(WeblinkVO::NoSource));
    QVERIFY(!period->webView()->onScreen());
}

void TestWeblinkPeriod::downloadedLinkStillChecks()
{
    f->network.list = {};
    // Course and link are both marked as downloaded, yet the empty network list still raises the
    // alert: neither flag skips the check.
    f->course->setIsDownload(true);
    WeblinkVO* period = link(QStringLiteral("file:///docs/LP1/a.html"), true);
    f->open(period);
    QVERIFY(period->alert());
}

void TestWeblinkPeriod::swfShowsOnlyTheLabel()
{
    WeblinkVO* period = link(QStringLiteral("http://media.example/flash/game.swf"));
    PeriodPlayView* player = f->open(period);
    QCOMPARE(period->sourceType(), int(WeblinkVO::RefusedMovie));
    QCOMPARE(ScreenProbe::toasts(player), QStringList{QStringLiteral("系统无法播放当前资源！")});
    QCOMPARE(kinds(player->periodPlayGroup()), QStringList{QStringLiteral("answerQuestionType")});
    // Pins the number itself, since toastShownOnceKeepsItsTime in the popup tests compares a timer
    // with the constant and would follow a changed value.
    QCOMPARE(PopmanagerTip::DefaultToastMs, 1500);

    // Leaving it needs no more than emptying the area.
    period->removePeriod();
    QCOMPARE(player->periodPlayGroup()->count(), 0);
}

void TestWeblinkPeriod::linkCleanUp_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("video") << "http://media.example/a.mp4";
    QTest::newRow("audio") << "http://media.example/a.mp3";
    QTest::newRow("picture") << "http://media.example/a.png";
    QTest::newRow("page") << "http://media.example/a.html";
}

void TestWeblinkPeriod::linkCleanUp()
{
    QFETCH(QString, url);
    WeblinkVO* period = link(url);
    auto* other = new PictureVO;
    other->setId(QStringLiteral("pic"));
    f->course->addPeriod(other);
    PeriodPlayView* player = f->open(period);

    // These pointers turn null when their element is destroyed, so they serve both the immediate
    // checks and the wait at the end. Kinds that were not presented are null from the start and
    // skip their checks.
    QPointer<VideoElement> video = period->video();
    QPointer<MediaPlayerComponent> audio = period->mediaPlayer();
    QPointer<PictureElement> picture = period->picture();
    QPointer<WebViewElement> web = period->webView();
    // Has to be read before the swipe, because leaving takes the view off the screen and the later
    // checks depend on whether it was shown.
    const bool webShown = web->onScreen();

    // A swipe of -1 moves on to the following period, here the picture added after the link.
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(player->period(), other);

    if (video)
        QVERIFY(video->source().isEmpty());
    if (audio)
        QVERIFY(audio->mediaPlayer()->source().isEmpty());
    if (picture)
        QVERIFY(picture->source().isEmpty());
    if (webShown) {
        QVERIFY(web->isReleased());
        QVERIFY(!web->onScreen());
    }
    // A fresh web view waits for the next play; the area holds only the new period's picture.
    QVERIFY(period->webView() && !period->webView()->isReleased());
    if (webShown)
        QVERIFY(period->webView() != web.data());
    QCOMPARE(kinds(player->periodPlayGroup()), QStringList{QStringLiteral("picture")});
    // Deletion may wait for the event loop, which this macro runs while it polls. A plain check
    // right after the swipe could still find the elements alive.
    QTRY_VERIFY(video.isNull() && audio.isNull() && picture.isNull());
    if (webShown)
        QTRY_VERIFY(web.isNull());
}

void TestWeblinkPeriod::leavingAudioStopsAtOnce()
{
    WeblinkVO* period = link(QStringLiteral("http://media.example/lesson.mp3"));
    PeriodPlayView* player = f->open(period);
    MediaPlayerComponent* control = period->mediaPlayer();
    QVERIFY(control);
    QCOMPARE(control->mediaPlayer()->source(), QStringLiteral("http://media.example/lesson.mp3"));
    // The spy is attached after the link was opened, so setting the address is not counted; the
    // one change expected is the clearing of the source.
    QSignalSpy stopped(control->mediaPlayer(), &MediaPlayback::sourceChanged);
    player->backImgHandler();
    // At once, not when the element goes.
    QCOMPARE(stopped.count(), 1);
}

void TestWeblinkPeriod::linkVideoFollowsFullScreen()
{
    WeblinkVO* period = link(QStringLiteral("http://media.example/a.flv"));
    PeriodPlayView* player = f->open(period);
    QPointer<VideoElement> video = period->video();
    QVERIFY(!video->fullScreen());
    player->setFullScreen(true);
    QVERIFY(video->fullScreen());
    player->setFullScreen(false);
    QVERIFY(!video->fullScreen());

    // From here on the video may be deleted at any turn of the event loop, so the last check
    // accepts either a null pointer or an element that ignored the change.
    period->removePeriod();
    // No longer followed once cleaned up (the element is deleted later).
    player->setFullScreen(true);
    QVERIFY(!video || !video->fullScreen());
}

void TestWeblinkPeriod::linkWebViewStageChange()
{
    WeblinkVO* period = link(QStringLiteral("http://www.example.org/"));
    PeriodPlayView* player = f->open(period);
    // The call narrows the page from 480 to 280, which is 200 less, and the tap on the controller
    // area gives the full width back.
    player->getNextPeriodHandler();
    QCOMPARE(period->webView()->width(), 280.0);
    player->controllerAreaTapHandler();
    QCOMPARE(period->webView()->width(), 480.0);

    // A link shown as a picture has no web view on the screen: the call does nothing.
    WeblinkVO* picture = link(QStringLiteral("http://www.example.org/a.png"));
    f->course->findNext(period);
    QCOMPARE(player->period(), picture);
    player->getNextPeriodHandler();
    QVERIFY(!picture->webView()->onScreen());
    // The unused web view was not sized at presentation either, so its width is still 0 after the
    // call.
    QCOMPARE(picture->webView()->width(), 0.0);
}

void TestWeblinkPeriod::backDuringAnAlertCleansUp()
{
    f->network.list = {mobile()};
    // The local variable hides the helper of the same name, so the helper has to be called through
    // this.
    WeblinkVO* link = this->link(QStringLiteral("http://example.invalid/page"));
    PeriodPlayView* player = f->open(link);
    QVERIFY(link->alert());
    QVERIFY(!player->controllerAreaVisible());
    // Going back may destroy the player together with its group, so the later check accepts a
    // group that is gone as well as an empty one.
    QPointer<ElementList> group = player->periodPlayGroup();
    QPointer<QObject> alert = link->alert();

    player->backKeyHandler();

    QCOMPARE(f->nav.currentKind(), QStringLiteral("Before"));
    QVERIFY(!link->alert());
    QVERIFY(!group || group->count() == 0);
    QTRY_VERIFY(alert.isNull());
    QCOMPARE(link->sourceType(), int(WeblinkVO::NoSource));
}

void TestWeblinkPeriod::miniImages()
{
    WeblinkVO period;
    QCOMPARE(period.showTypePic(true), QStringLiteral("assets/mini_link1.png"));
    QCOMPARE(period.showTypePic(false), QStringLiteral("assets/mini_link.png"));
    // The text after the last dot counts: "a.b.mp4" gives "mp4", a name without a dot comes back
    // whole, and a dot at the end gives an empty string.
    QCOMPARE(WeblinkVO::extensionOf(QStringLiteral("a.b.mp4")), QStringLiteral("mp4"));
    QCOMPARE(WeblinkVO::extensionOf(QStringLiteral("noDot")), QStringLiteral("noDot"));
    QCOMPARE(WeblinkVO::extensionOf(QStringLiteral("x.")), QString());
}

// Runs with a QCoreApplication, which supplies the event loop for timers and deferred deletion but
// no GUI. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestWeblinkPeriod)
#include "tst_weblinkperiod.moc"
