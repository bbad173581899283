#include "PlayerFixture.h"
#include "ScreenProbe.h"

#include "components/AnswerQuestionType.h"
#include "components/PeriodListComponent.h"
#include "components/play/PictureElement.h"
#include "components/play/WebViewElement.h"
#include "model/vo/DocumentVO.h"
#include "model/vo/PaperVO.h"
#include "model/vo/PictureVO.h"

#include <QtTest>

#include <memory>

namespace {
const QString kHint = QStringLiteral("（如需展开课程列表，请点上方绿色区域）");
} // namespace

// The document, paper and picture periods in the player, driven without a page: what they put into
// the player's content area, and the geometry of their web views.
class TestPagePeriods : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void documentAndPaper_data();
    void documentAndPaper();
    void webViewGeometry_data();
    void webViewGeometry();
    void stageChangeWithoutWebViewIsIgnored();
    void newPlayLoadsAgain();
    void pictureFillsTheArea();

private:
    QStringList kinds(ElementList* list) const
    {
        QStringList out;
        for (QObject* element : list->elements())
            out << element->property("kind").toString();
        return out;
    }

    std::unique_ptr<PlayerFixture> f;
};

void TestPagePeriods::init()
{
    f = std::make_unique<PlayerFixture>();
}

void TestPagePeriods::cleanup()
{
    f.reset();
}

void TestPagePeriods::documentAndPaper_data()
{
    QTest::addColumn<bool>("paper");
    QTest::newRow("document") << false;
    QTest::newRow("paper") << true;
}

void TestPagePeriods::documentAndPaper()
{
    QFETCH(bool, paper);
    f->network.list = {}; // no network check: shown even without a network
    PeriodVO* period = paper ? static_cast<PeriodVO*>(new PaperVO) : new DocumentVO;
    period->setId(QStringLiteral("d"));
    period->setPeriodUrl(QStringLiteral("file:///docs/LP1/doc/page.html"));
    f->course->addPeriod(period);
    PeriodPlayView* player = f->open(period);

    ElementList* group = player->periodPlayGroup();
    QCOMPARE(kinds(group), (QStringList{QStringLiteral("answerQuestionType"), QStringLiteral("webView")}));
    QCOMPARE(group->atAs<AnswerQuestionType>(0)->qTypeText(), QStringLiteral("资源浏览") + kHint);
    auto* web = group->atAs<WebViewElement>(1);
    QCOMPARE(web->url(), QStringLiteral("file:///docs/LP1/doc/page.html"));
    QVERIFY(web->onScreen());
    QVERIFY(player->controllerAreaVisible());

    QPointer<WebViewElement> shown = web;
    period->removePeriod();
    QVERIFY(shown->isReleased());
    QCOMPARE(group->count(), 0);
    QTRY_VERIFY(shown.isNull());
}

void TestPagePeriods::webViewGeometry_data()
{
    QTest::addColumn<int>("density");
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<QRectF>("full");
    QTest::addColumn<QRectF>("narrowed");

    QTest::newRow("design density") << 240 << QSizeF(480, 800) << QRectF(0, 60, 480, 740)
                                    << QRectF(0, 60, 280, 740);
    QTest::newRow("density 360") << 360 << QSizeF(480, 800) << QRectF(0, 90, 720, 1110)
                                 << QRectF(0, 90, 420, 1110);
    QTest::newRow("density 160, wide")
        << 160 << QSizeF(600, 960) << QRectF(0, 40, 400, 600) << QRectF(0, 40, 266.6667, 600);
}

void TestPagePeriods::webViewGeometry()
{
    QFETCH(int, density);
    QFETCH(QSizeF, screen);
    QFETCH(QRectF, full);
    QFETCH(QRectF, narrowed);

    f->device.density = density;
    auto* document = new DocumentVO;
    document->setId(QStringLiteral("d"));
    document->setPeriodUrl(QStringLiteral("http://127.0.0.1:1/doc.html"));
    f->course->addPeriod(document);
    // The page tells the screen its size before the period plays.
    f->nav.push(QStringLiteral("PeriodPlayView"), QVariantList{QVariant::fromValue<QObject*>(f->course),
                                                               QVariant::fromValue<QObject*>(document)});
    PeriodPlayView* player = f->player();
    QCOMPARE(player->scaleFactor(), density / 240.0);
    player->setScreenWidth(screen.width());
    player->setScreenHeight(screen.height());
    document->removePeriod();
    document->periodPlay();

    auto near = [](const QRectF& a, const QRectF& b) {
        return qAbs(a.x() - b.x()) < 0.01 && qAbs(a.y() - b.y()) < 0.01 &&
               qAbs(a.width() - b.width()) < 0.01 && qAbs(a.height() - b.height()) < 0.01;
    };
    WebViewElement* web = document->webView();
    QVERIFY2(near(web->viewPort(), full),
             qPrintable(QStringLiteral("%1 %2").arg(web->width()).arg(web->y())));
    player->getNextPeriodHandler();
    QVERIFY(near(web->viewPort(), narrowed));
    QVERIFY(web->onScreen());
    player->controllerAreaTapHandler();
    QVERIFY(near(web->viewPort(), full));
}

void TestPagePeriods::stageChangeWithoutWebViewIsIgnored()
{
    auto* document = new DocumentVO;
    document->setPeriodUrl(QStringLiteral("http://127.0.0.1:1/doc.html"));
    f->course->addPeriod(document);
    // Not played yet: nothing on the screen.
    document->stageChange();
    QVERIFY(!document->webView()->onScreen());
    QCOMPARE(document->webView()->viewPort(), QRectF());

    // Taken off the screen (as a question's keyboard does with its own): the call does nothing.
    PeriodPlayView* player = f->open(document);
    WebViewElement* web = document->webView();
    web->takeOffScreen();
    player->getNextPeriodHandler();
    QVERIFY(!web->onScreen());
    QCOMPARE(web->width(), 480.0);
}

void TestPagePeriods::newPlayLoadsAgain()
{
    auto* document = new DocumentVO;
    document->setId(QStringLiteral("d"));
    document->setPeriodUrl(QStringLiteral("http://127.0.0.1:1/doc.html"));
    f->course->addPeriod(document);
    PeriodPlayView* player = f->open(document);
    QPointer<WebViewElement> first = document->webView();

    // Narrowed, then switched away and back: a new web view, at full width.
    player->getNextPeriodHandler();
    player->listP()->atAs<PeriodListComponent>(0)->clickHandler();
    WebViewElement* second = document->webView();
    QVERIFY(second != first.data());
    QVERIFY(first.isNull() || first->isReleased());
    QCOMPARE(second->url(), QStringLiteral("http://127.0.0.1:1/doc.html"));
    QCOMPARE(second->loadRequests(), 1);
    QCOMPARE(second->width(), 480.0);
    QVERIFY(!player->periodListVisible());
    QVERIFY(player->periodPlayGroup()->contains(second));
}

void TestPagePeriods::pictureFillsTheArea()
{
    auto* picture = new PictureVO;
    picture->setId(QStringLiteral("p"));
    picture->setTitle(QStringLiteral("地图"));
    picture->setPeriodUrl(QStringLiteral("http://media.example/map.jpg"));
    f->course->addPeriod(picture);
    f->network.list = {};
    PeriodPlayView* player = f->open(picture);

    // No type label, no hint, no network check.
    QCOMPARE(kinds(player->periodPlayGroup()), QStringList{QStringLiteral("picture")});
    PictureElement* shown = picture->picture();
    QCOMPARE(shown->source(), QStringLiteral("http://media.example/map.jpg"));
    QCOMPARE(shown->description(), QStringLiteral("地图"));
    QCOMPARE(
        QList<qreal>({shown->leftMargin(), shown->topMargin(), shown->rightMargin(), shown->bottomMargin()}),
        QList<qreal>({0, 0, 0, 0}));
    QVERIFY(player->controllerAreaVisible());
    QVERIFY(qobject_cast<IWebViewExtension*>(picture) == nullptr);

    picture->removePeriod();
    QCOMPARE(player->periodPlayGroup()->count(), 0);
    QVERIFY(!picture->picture());
}

QTEST_GUILESS_MAIN(TestPagePeriods)
#include "tst_pageperiods.moc"
