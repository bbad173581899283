#include "PlayerFixture.h"
#include "QmlTestWindow.h"
#include "RecordingServer.h"

#include "components/play/ActionbarItem.h"
#include "components/play/AlertComponent.h"
#include "components/play/AnswerPlaceBg.h"
#include "components/play/AnswerQuestionType.h"
#include "components/play/AnswerTextArea.h"
#include "components/play/MediaPlayerComponent.h"
#include "components/play/NoteComponent.h"
#include "components/play/PictureElement.h"
#include "components/play/SelectImg.h"
#include "components/play/VideoElement.h"
#include "components/play/WebViewElement.h"
#include "model/vo/DocumentVO.h"
#include "model/vo/PeriodListComponent.h"
#include "model/vo/PictureVO.h"
#include "model/vo/WeblinkVO.h"
#include "platform/WebEngineSandbox.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// The player's page in a real window: the named areas, a document's real web view loading its page
// from a local server, the period list in front of it with the narrowed web view, a row tapped,
// a picture period, taps and swipes on the controller area.
class TestPlayerPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void documentInARealWebView();
    void swipeAndTapOnTheControllerArea();
    void webLinkAsksOnMobileData();
    void noWebViewWhereTheEngineCannotStart();
    void everyKindIsDrawnInItsArea();

private:
    PeriodPlayView* openPage()
    {
        player = new PeriodPlayView(QVariantList{QVariant::fromValue<QObject*>(f->course),
                                                 QVariant::fromValue<QObject*>(f->period(0))});
        const QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue<QObject*>(player)},
                                     {QStringLiteral("width"), QmlTestWindow::DesignWidth},
                                     {QStringLiteral("height"), QmlTestWindow::DesignHeight}};
        if (!win->loadComponent(QStringLiteral("PeriodPlayView"), properties))
            return nullptr;
        // The opening steps run once the page exists, as the stack runs them.
        player->open();
        return player;
    }

    std::unique_ptr<PlayerFixture> f;
    std::unique_ptr<QmlTestWindow> win;
    std::unique_ptr<RecordingServer> server;
    QPointer<PeriodPlayView> player;
};

void TestPlayerPage::init()
{
    f = std::make_unique<PlayerFixture>();
    server = std::make_unique<RecordingServer>();
    server->setAnswer(QStringLiteral("/res/doc/page.html"),
                      RecordingServer::Answer::text(QStringLiteral("<html><head><title>课文</title></head>"
                                                                   "<body><h1>第一课</h1></body></html>"))
                          .withContentType("text/html; charset=utf-8"));
    win = std::make_unique<QmlTestWindow>();
    auto* document = new DocumentVO;
    document->setId(QStringLiteral("doc"));
    document->setTitle(QStringLiteral("课文阅读材料"));
    document->setPeriodUrl(server->url(QStringLiteral("res/doc/page.html")).toString());
    f->course->addPeriod(document);
    auto* picture = new PictureVO;
    picture->setId(QStringLiteral("pic"));
    picture->setTitle(QStringLiteral("地图"));
    picture->setPeriodUrl(QStringLiteral("qrc:/qt/qml/Tavoro/assets/picImg.jpg"));
    f->course->addPeriod(picture);
    f->addLogging(1);
}

void TestPlayerPage::cleanup()
{
    win.reset();
    delete player.data();
    server.reset();
    f.reset();
}

void TestPlayerPage::documentInARealWebView()
{
    QVERIFY2(openPage(), qPrintable(win->errors()));
    for (const char* name : {"periodPlayGroup", "actionBar", "controllerArea", "contentActionBar", "backImg",
                             "getNextPeriod", "QType"})
        QVERIFY2(win->findItem(QLatin1String(name)), name);
    QVERIFY(!win->findItem(QStringLiteral("periodList")));
    QCOMPARE(QmlTestWindow::accessibleName(win->findItem(QStringLiteral("backImg"))), QStringLiteral("返回"));
    QCOMPARE(QmlTestWindow::accessibleName(win->findItem(QStringLiteral("getNextPeriod"))),
             QStringLiteral("课程列表"));
    QCOMPARE(QmlTestWindow::accessibleName(win->findItem(QStringLiteral("QType"))),
             QStringLiteral("资源浏览（如需展开课程列表，请点上方绿色区域）"));
    QVERIFY2(win->smallTouchTargets(40).isEmpty(), qPrintable(win->smallTouchTargets(40).join(", ")));
    QStringList barTexts;
    for (QQuickItem* label : win->findItems(QStringLiteral("barLabel")))
        barTexts << label->property("text").toString();
    QCOMPARE(barTexts,
             (QStringList{QStringLiteral("上课"), QStringLiteral("课文阅读材料"), QStringLiteral("1/3")}));

    // The document's page, in a real web view below the action bar, loaded from the server.
    QQuickItem* webView = win->findItem(QStringLiteral("webView"));
    QVERIFY(webView);
    QCOMPARE(QmlTestWindow::sceneRect(webView), QRectF(0, 60, 480, 740));
    auto* document = qobject_cast<DocumentVO*>(f->period(0));
    QTRY_COMPARE_WITH_TIMEOUT(int(document->webView()->loadStatus()), int(WebViewElement::Loaded), 30000);
    QVERIFY(!server->requestsTo(QStringLiteral("/res/doc/page.html")).isEmpty());
    QCOMPARE(server->requestsTo(QStringLiteral("/res/doc/page.html")).first().method, QStringLiteral("GET"));
    win->saveShot(QStringLiteral("document-period"));

    // The list control: the list in front, the web view narrowed to leave it its strip.
    win->tap(win->findItem(QStringLiteral("getNextPeriod")));
    QQuickItem* list = win->findItem(QStringLiteral("periodList"));
    QVERIFY(list);
    QVERIFY(!win->findItem(QStringLiteral("actionBar")));
    QTRY_COMPARE(QmlTestWindow::sceneRect(webView), QRectF(0, 60, 280, 740));
    QVERIFY(QmlTestWindow::isInFront(list, webView));
    QCOMPARE(QmlTestWindow::sceneRect(list).left(), 280.0);
    win->saveShot(QStringLiteral("period-list"));

    // The rows: mini image and label, the playing one in its style, readable by a screen reader.
    QList<QQuickItem*> rows = win->findItems(QStringLiteral("periodListItem"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(QmlTestWindow::accessibleName(rows[0]), QStringLiteral("课文阅读材料（正在播放）"));
    QCOMPARE(QmlTestWindow::accessibleName(rows[1]), QStringLiteral("地图"));
    QList<QQuickItem*> labels = win->findItems(QStringLiteral("compLab"));
    QCOMPARE(labels[0]->property("text").toString(), QStringLiteral("课文阅读材料"));
    QVERIFY(labels[0]->property("font").value<QFont>().bold());
    QVERIFY(!labels[1]->property("font").value<QFont>().bold());
    QCOMPARE(rows[0]->height(), 45.0);
    QList<QQuickItem*> minis = win->findItems(QStringLiteral("compMiniImg"));
    QCOMPARE(minis.size(), 3);
    QTRY_COMPARE(minis[0]->property("status").toInt(), 1); // Image.Ready: the picture is in the application

    // A tap on the picture's row: the web view goes, the picture fills the screen, the list hides.
    win->tap(rows[1]);
    QCOMPARE(player->period(), f->period(1));
    QVERIFY(!win->findItem(QStringLiteral("periodList")));
    QTRY_VERIFY(!win->findItem(QStringLiteral("webView"), false));
    QQuickItem* picture = win->findItem(QStringLiteral("periodPicture"));
    QVERIFY(picture);
    QCOMPARE(QmlTestWindow::sceneRect(picture), QRectF(0, 0, 480, 800));
    QTRY_COMPARE(picture->property("status").toInt(), 1);
    QCOMPARE(QmlTestWindow::accessibleName(picture), QStringLiteral("地图"));
    win->saveShot(QStringLiteral("picture-period"));

    // Back through the screen reader's press action, once a tap has shown the bar again.
    win->tapAt(QPointF(100, 400));
    QVERIFY(QmlTestWindow::accessiblePress(win->findItem(QStringLiteral("backImg"))));
    QVERIFY(f->log.isEmpty()); // the picture period was the one ended, not the logging one
    QCOMPARE(player->periodPlayGroup()->count(), 0);
}

void TestPlayerPage::swipeAndTapOnTheControllerArea()
{
    QVERIFY2(openPage(), qPrintable(win->errors()));
    player->controllerAreaSwipeHandler(-1); // to the picture, which takes no touches of its own
    QCOMPARE(player->period(), f->period(1));
    QTRY_VERIFY_WITH_TIMEOUT(!player->actionBarVisible(), 4000);

    // A tap on the picture reaches the controller area below it.
    win->tapAt(QPointF(240, 400));
    QVERIFY(player->actionBarVisible());
    QVERIFY(win->findItem(QStringLiteral("actionBar")));

    // A swipe to the left goes on, one to the right goes back.
    auto swipe = [this](QPoint from, QPoint to) {
        QTest::mousePress(win->window(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(win->window(), from + (to - from) * i / 5, 10);
        QTest::mouseRelease(win->window(), Qt::LeftButton, Qt::NoModifier, to);
    };
    swipe(QPoint(400, 400), QPoint(100, 420));
    QCOMPARE(player->period(), f->period(2));
    QCOMPARE(f->log, QStringList{QStringLiteral("p2 play")});
    swipe(QPoint(100, 400), QPoint(400, 380));
    QCOMPARE(player->period(), f->period(1));
    // A vertical swipe goes on as well.
    swipe(QPoint(240, 600), QPoint(250, 200));
    QCOMPARE(player->period(), f->period(2));

    // While a period asks something, the area takes no touches.
    player->setControllerAreaVisible(false);
    QVERIFY(!win->findItem(QStringLiteral("controllerArea")));
    swipe(QPoint(100, 400), QPoint(400, 400));
    QCOMPARE(player->period(), f->period(2));
}

void TestPlayerPage::webLinkAsksOnMobileData()
{
    f->network.list = {{QStringLiteral("mobile"), QStringLiteral("rmnet0"), true}};
    auto* link = new WeblinkVO;
    link->setId(QStringLiteral("w"));
    link->setPeriodUrl(server->url(QStringLiteral("res/doc/page.html")).toString());
    f->course->periods()->insert(0, link);
    QVERIFY2(openPage(), qPrintable(win->errors()));

    // The alert stands centred in the content area; the controller area takes no touches meanwhile.
    QQuickItem* alert = win->findItem(QStringLiteral("alertPanel"));
    QVERIFY(alert);
    QCOMPARE(QmlTestWindow::sceneRect(alert).center(), QPointF(240, 400));
    QVERIFY(!win->findItem(QStringLiteral("controllerArea")));
    QVERIFY(!win->findItem(QStringLiteral("webView"), false));
    QCOMPARE(QmlTestWindow::accessibleName(alert),
             QStringLiteral("您手机没有接入wifi，是否继续播放外链资源？"));

    // Continue: the page in a web view, the area back.
    win->tap(win->findItem(QStringLiteral("alertOK")));
    QVERIFY(!win->findItem(QStringLiteral("alertPanel")));
    QVERIFY(win->findItem(QStringLiteral("controllerArea")));
    QQuickItem* webView = win->findItem(QStringLiteral("webView"));
    QVERIFY(webView);
    QCOMPARE(QmlTestWindow::sceneRect(webView), QRectF(0, 60, 480, 740));
    QTRY_COMPARE_WITH_TIMEOUT(int(link->webView()->loadStatus()), int(WebViewElement::Loaded), 30000);
}

// Run as root without the engine's switch, the check at start allows no web view: the document's
// page is not made (it would end the application) and the student hears why.
void TestPlayerPage::noWebViewWhereTheEngineCannotStart()
{
    WebEngineSandbox::setWebViewsAllowed(false);
    const auto restore = qScopeGuard([] { WebEngineSandbox::setWebViewsAllowed(true); });
    QVERIFY2(openPage(), qPrintable(win->errors()));
    QQuickItem* toast = nullptr;
    QTRY_VERIFY(toast = win->findItem(QStringLiteral("compToastStr")));
    QCOMPARE(toast->property("text").toString(), WebEngineSandbox::RefusedToast);
    QTest::qWait(200);
    QVERIFY(!win->findItem(QStringLiteral("webView"), false));
    QVERIFY(server->requestsTo(QStringLiteral("/res/doc/page.html")).isEmpty());
    QVERIFY(win->findItem(QStringLiteral("backImg")));
}

QTEST_MAIN(TestPlayerPage)
namespace {

// The delegates that the repeater inside `area` made, one per element (null where none was).
QList<QQuickItem*> delegatesOf(QQuickItem* area)
{
    QList<QQuickItem*> made;
    for (QObject* child : area->findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
        if (qstrcmp(child->metaObject()->className(), "QQuickRepeater") != 0)
            continue;
        for (int i = 0; i < child->property("count").toInt(); ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(child, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            made.append(item);
        }
    }
    return made;
}

} // namespace

// Each area chooses a delegate by the element's kind: every kind that a period puts into an area
// is drawn there (a kind the area's chooser does not name would silently show nothing).
void TestPlayerPage::everyKindIsDrawnInItsArea()
{
    QVERIFY2(openPage(), qPrintable(win->errors()));
    QTRY_VERIFY(win->findItem(QStringLiteral("webView")));
    ElementList* content = player->periodPlayGroup();
    auto* answers = new AnswerPlaceBg;
    answers->answerPlaceHGroup()->append(new SelectImg(1));
    answers->answerPlaceHGroup()->append(new AnswerTextArea);
    const QList<QObject*> shown{new AlertComponent,
                                answers,
                                new AnswerQuestionType(QStringLiteral("文档")),
                                new MediaPlayerComponent(QString()),
                                new NoteComponent,
                                new PictureElement(QStringLiteral("assets/picImg.jpg")),
                                new VideoElement(QString()),
                                new WebViewElement};
    for (QObject* element : shown)
        content->append(element);
    player->contentActionBar()->append(new ActionbarItem(QStringLiteral("笔记")));

    const auto allDrawn = [](QQuickItem* area, int expected) {
        const QList<QQuickItem*> made = delegatesOf(area);
        return made.size() == expected && !made.contains(nullptr);
    };
    QTRY_VERIFY(allDrawn(win->findItem(QStringLiteral("periodPlayGroup")), content->count()));
    QTRY_VERIFY(
        allDrawn(win->findItem(QStringLiteral("contentActionBar")), player->contentActionBar()->count()));
    QTRY_VERIFY(allDrawn(win->findItem(QStringLiteral("answerPlaceHGroup")), 2));
}

#include "tst_playerpage.moc"
