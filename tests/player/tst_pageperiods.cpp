/*
 * Plays document, paper, picture, web link and question periods in a PeriodPlayView and checks
 * which elements land in its periodPlayGroup and how wide their web views are. A period has to be
 * in the fixture's course before the player is opened, since the course and the period travel
 * together as navigation data. From then on getNextPeriodHandler opens the period list and narrows
 * the web view, and a tap on the controller area hides the list and widens it again. The plan link
 * rows start earlier, with XML that goes through CourseDocumentReader under an online or offline
 * policy before the period is played.
 */
#include "PlayerFixture.h"
#include "ScreenProbe.h"

#include "Dao/CourseDocumentReader.h"
#include "Dao/DownloadDataObtain.h"
#include "ScreenProbe.h"
#include "components/play/AnswerQuestionType.h"
#include "components/play/PictureElement.h"
#include "components/play/WebViewElement.h"
#include "model/vo/DocumentVO.h"
#include "model/vo/PaperVO.h"
#include "model/vo/PeriodListComponent.h"
#include "model/vo/PictureVO.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/WeblinkVO.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtTest>

#include <memory>

namespace {
// Follows the type label directly in the expected text, so the full-width brackets and the missing
// space before them count in the comparison.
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
    void planLinksStayInsideThePlan_data();
    void planLinksStayInsideThePlan();
    void webViewWidthFollowsTheList_data();
    void webViewWidthFollowsTheList();

private:
    // Reads the property by name, so elements of unrelated classes can share one list. An element
    // without a "kind" gives an empty string, and the result keeps the order of the list.
    QStringList kinds(ElementList* list) const
    {
        QStringList out;
        for (QObject* element : list->elements())
            out << element->property("kind").toString();
        return out;
    }

    std::unique_ptr<PlayerFixture> f;
    // One folder for the whole run, unlike the fixture, which is made anew for each data row. It
    // is removed with the test object.
    QTemporaryDir dir;
};

void TestPagePeriods::init()
{
    f = std::make_unique<PlayerFixture>();
}

void TestPagePeriods::cleanup()
{
    // The old fixture has to go before init() builds the next one. An assignment alone would
    // construct the new fixture first and then destroy the old, whose destructor sets the
    // platform's device and network list back to null under the new one.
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
    // The cast gives both branches one type: PaperVO* and DocumentVO* do not convert to each
    // other.
    PeriodVO* period = paper ? static_cast<PeriodVO*>(new PaperVO) : new DocumentVO;
    period->setId(QStringLiteral("d"));
    period->setPeriodUrl(QStringLiteral("file:///docs/LP1/doc/page.html"));
    // The page URL above lies below this folder, which is what lets a file URL be shown at all.
    // The file itself does not exist; the test looks at the elements, not at loaded content.
    period->setContentPolicy(ContentUrlPolicy::planFolder(QStringLiteral("/docs/LP1")));
    f->course->addPeriod(period);
    PeriodPlayView* player = f->open(period);

    ElementList* group = player->periodPlayGroup();
    // The label comes first and the web view second; the two indexed reads below depend on this
    // order.
    QCOMPARE(kinds(group), (QStringList{QStringLiteral("answerQuestionType"), QStringLiteral("webView")}));
    QCOMPARE(group->atAs<AnswerQuestionType>(0)->qTypeText(), QStringLiteral("资源浏览") + kHint);
    auto* web = group->atAs<WebViewElement>(1);
    QCOMPARE(web->url(), QStringLiteral("file:///docs/LP1/doc/page.html"));
    QVERIFY(web->onScreen());
    QVERIFY(player->controllerAreaVisible());

    // Watches the element past its removal. removePeriod() must release it and empty the group at
    // once, while the deletion itself may wait for the event loop, so that part is polled.
    QPointer<WebViewElement> shown = web;
    period->removePeriod();
    QVERIFY(shown->isReleased());
    QCOMPARE(group->count(), 0);
    QTRY_VERIFY(shown.isNull());
}

// Expected rectangles are in device pixels: the design size times density / 240, below a 60 high
// action bar. For density 360 the factor is 1.5, so y is 60 * 1.5 = 90, the width 480 * 1.5 = 720
// and the height (800 - 60) * 1.5 = 1110. The open list takes 200 design units, which leaves (480
// - 200) * 1.5 = 420.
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
    // The factor is 2/3 here, so the narrowed width (600 - 200) * 2/3 has no exact decimal value;
    // the comparison allows for it.
    QTest::newRow("density 160, wide")
        << 160 << QSizeF(600, 960) << QRectF(0, 40, 400, 600) << QRectF(0, 40, 266.6667, 600);
}

void TestPagePeriods::webViewGeometry()
{
    QFETCH(int, density);
    QFETCH(QSizeF, screen);
    QFETCH(QRectF, full);
    QFETCH(QRectF, narrowed);

    // Has to be set before the screen is pushed, as the scale factor is checked straight after the
    // opening.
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
    // Opening the screen has already played the document with the earlier size. Ending and playing
    // it again makes it lay out its web view with the size just set.
    document->removePeriod();
    document->periodPlay();

    // Compares each number within 0.01, because QRectF's own comparison is far too strict for a
    // value written as 266.6667.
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
    // The web view object exists before the first play, but has no rectangle yet.
    QCOMPARE(document->webView()->viewPort(), QRectF());

    // Taken off the screen (as a question's keyboard does with its own): the call does nothing.
    PeriodPlayView* player = f->open(document);
    WebViewElement* web = document->webView();
    web->takeOffScreen();
    player->getNextPeriodHandler();
    QVERIFY(!web->onScreen());
    // Opening the list would have made an on-screen web view 280 wide; 480 shows that the width
    // was left alone as well.
    QCOMPARE(web->width(), 480.0);
}

void TestPagePeriods::newPlayLoadsAgain()
{
    auto* document = new DocumentVO;
    document->setId(QStringLiteral("d"));
    document->setPeriodUrl(QStringLiteral("http://127.0.0.1:1/doc.html"));
    f->course->addPeriod(document);
    PeriodPlayView* player = f->open(document);
    // A guarded pointer, since the first web view may be deleted at any time after the switch
    // below.
    QPointer<WebViewElement> first = document->webView();

    // Narrowed, then switched away and back: a new web view, at full width.
    player->getNextPeriodHandler();
    // Row 0 belongs to the period that is playing, so this click ends it and plays it again
    // instead of moving to another one.
    player->listP()->atAs<PeriodListComponent>(0)->clickHandler();
    WebViewElement* second = document->webView();
    QVERIFY(second != first.data());
    // The null test has to come first: once the element is deleted, isReleased() may not be called
    // on it.
    QVERIFY(first.isNull() || first->isReleased());
    QCOMPARE(second->url(), QStringLiteral("http://127.0.0.1:1/doc.html"));
    // A count of one shows that the new element loads the page a single time, not once for the URL
    // and again for the layout.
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
    // Without this interface the period has no stageChange() for the player to call, so opening
    // the list does not resize the picture.
    QVERIFY(qobject_cast<IWebViewExtension*>(picture) == nullptr);

    picture->removePeriod();
    QCOMPARE(player->periodPlayGroup()->count(), 0);
    QVERIFY(!picture->picture());
}

void TestPagePeriods::planLinksStayInsideThePlan_data()
{
    // A plan read as the application reads it, online (from the detail answer's `resource`) or
    // offline (from its plan folder), with one period; then played.
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("shown");

    const QString doc = QStringLiteral("<period ID=\"P1\" type=\"document\" links=\"%1\"/>");
    const QString paper = QStringLiteral("<period ID=\"P1\" type=\"paper\" links=\"%1\"/>");
    // For a question the link names a folder of pages, not a page; the test body writes
    // P1Show.html and P1Answer.html into such folders.
    const QString page =
        QStringLiteral("<period ID=\"P1\" type=\"question\" questionType=\"radio\" links=\"%1\"/>");
    const QString picture = QStringLiteral(
        "<period ID=\"P1\" type=\"interaction\" questionType=\"radio\" resourceID=\"R1\" links=\"%1\"/>");
    const QString link = QStringLiteral("<period ID=\"P1\" type=\"webpage\" links=\"%1\"/>");
    const QString server = QStringLiteral("http://127.0.0.1:1/res");

    QTest::newRow("server document") << false << server << doc.arg("/doc/a.html") << true;
    QTest::newRow("server https") << false << QStringLiteral("https://lesson.example/res")
                                  << doc.arg("/a.html") << true;
    // The base of an online plan comes from `resource`. In these rows http and https bases are
    // shown, while a file, ftp or empty base is refused whatever kind of period uses it.
    QTest::newRow("file resource: document")
        << false << QStringLiteral("file://") << doc.arg("/etc/passwd") << false;
    QTest::newRow("file resource: paper")
        << false << QStringLiteral("file://") << paper.arg("/etc/passwd") << false;
    QTest::newRow("file resource: question page")
        << false << QStringLiteral("file://") << page.arg("/etc") << false;
    QTest::newRow("file resource: question picture")
        << false << QStringLiteral("file://") << picture.arg("/etc/passwd") << false;
    QTest::newRow("no resource") << false << QString() << doc.arg("/etc/passwd") << false;
    QTest::newRow("ftp resource") << false << QStringLiteral("ftp://files.example") << doc.arg("/a.html")
                                  << false;
    QTest::newRow("web link") << false << server << link.arg("http://www.example.org/a.html") << true;
    // A web link is complete in itself, so the good server base in these rows does not help it:
    // the scheme of the link decides.
    QTest::newRow("file web link") << false << server << link.arg("file:///etc/passwd") << false;
    QTest::newRow("path as web link") << false << server << link.arg("/etc/passwd") << false;
    QTest::newRow("script web link") << false << server << link.arg("javascript:alert(1)") << false;
    QTest::newRow("file picture link") << false << server << link.arg("file:///usr/share/a.png") << false;

    QTest::newRow("offline document") << true << QString() << doc.arg("/doc/a.html") << true;
    QTest::newRow("offline dot-dot document")
        << true << QString() << doc.arg("/../../../etc/hostname") << false;
    // Paths are judged by where they end, not by whether they contain dots. This one climbs from
    // doc past LP1 and ends in the neighbouring LP2, so it is refused; "/doc/../doc/a.html" comes
    // back to /doc/a.html inside LP1 and is shown.
    QTest::newRow("offline dot-dot paper")
        << true << QString() << paper.arg("/doc/../../LP2/a.html") << false;
    QTest::newRow("offline dot-dot inside") << true << QString() << doc.arg("/doc/../doc/a.html") << true;
    QTest::newRow("offline dot-dot question page") << true << QString() << page.arg("/../elsewhere") << false;
    QTest::newRow("offline question page") << true << QString() << page.arg("/q") << true;
    QTest::newRow("offline file web link") << true << QString() << link.arg("file:///etc/hostname") << false;
    QTest::newRow("offline web link") << true << QString() << link.arg("https://www.example.org/") << true;
}

void TestPagePeriods::planLinksStayInsideThePlan()
{
    QFETCH(bool, offline);
    QFETCH(QString, resource);
    QFETCH(QString, period);
    QFETCH(bool, shown);

    // The smallest plan around the period: one segment with one activity, so the reader must
    // return exactly one period.
    const QString xml = QStringLiteral("<learnPlan ID=\"LP1\"><segment name=\"s\"><activity name=\"a\">") +
                        period + QStringLiteral("</activity></segment></learnPlan>");
    const QString folder = dir.path() + QStringLiteral("/.learnPlanDocs/LP1");
    // The question pages, inside the plan and in a folder beside it.
    for (const QString& pages :
         {folder + QStringLiteral("/q"), dir.path() + QStringLiteral("/.learnPlanDocs/elsewhere")}) {
        // Later rows find the folders and files already there. mkpath() accepts an existing folder
        // and WriteOnly empties an existing file, so repeating this does no harm. Files beside the
        // plan exist too, so that "/../elsewhere" cannot be refused merely because nothing is
        // there.
        QDir().mkpath(pages);
        for (const char* name : {"/P1Show.html", "/P1Answer.html"}) {
            QFile file(pages + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    std::unique_ptr<CourseReadPolicy> policy;
    if (offline)
        policy = std::make_unique<OfflineCoursePolicy>(folder);
    else
        policy = std::make_unique<OnlineCoursePolicy>(resource);
    CourseDocumentReader::Result read = CourseDocumentReader::read(xml, *policy);
    QVERIFY(read.course);
    QCOMPARE(read.course->getPeriodsLength(), 1);
    auto* record = read.course->periods()->atAs<PeriodVO>(0);
    // Rules out a trivial pass: a refused row must be refused for the link it carries, not for
    // having none.
    QVERIFY(!record->periodUrl().isEmpty());
    // takeAt() takes the period out of the list of the course just read before the fixture's
    // course gets it, so two courses never list it together. `record` still points to the same
    // object.
    f->course->addPeriod(qobject_cast<PeriodVO*>(read.course->periods()->takeAt(0)));
    PeriodPlayView* player = f->open(record);

    const QStringList shownKinds = kinds(player->periodPlayGroup());
    const bool content =
        shownKinds.contains(QStringLiteral("webView")) || shownKinds.contains(QStringLiteral("picture"));
    QCOMPARE(content, shown);
    // Checked in both directions: a refused period must show the message, and a shown one must
    // not.
    QCOMPARE(ScreenProbe::toasts(player).contains(QStringLiteral("系统无法播放当前资源！")), !shown);
    if (auto* weblink = qobject_cast<WeblinkVO*>(record); weblink && !shown)
        QCOMPARE(weblink->sourceType(), int(WeblinkVO::RefusedMovie));
    // A plan page keeps to its folder in the web view; a server page or a web link reaches no file.
    const int web = int(shownKinds.indexOf(QStringLiteral("webView")));
    if (web >= 0) {
        QCOMPARE(player->periodPlayGroup()->atAs<WebViewElement>(web)->contentPolicy().fromPlanFolder(),
                 offline && !qobject_cast<WeblinkVO*>(record));
    }
    record->removePeriod();
}

void TestPagePeriods::webViewWidthFollowsTheList_data()
{
    QTest::addColumn<QString>("second"); // the kind of the period swiped to
    QTest::newRow("document") << QStringLiteral("document");
    QTest::newRow("paper") << QStringLiteral("paper");
    QTest::newRow("web link") << QStringLiteral("webpage");
    QTest::newRow("question") << QStringLiteral("question");
}

void TestPagePeriods::webViewWidthFollowsTheList()
{
    QFETCH(QString, second);
    // A web view's width is read from the period's own element (questions leave 300 free).
    auto webOf = [](PeriodVO* period) -> WebViewElement* {
        if (auto* d = qobject_cast<DocumentVO*>(period))
            return d->webView();
        if (auto* p = qobject_cast<PaperVO*>(period))
            return p->webView();
        if (auto* w = qobject_cast<WeblinkVO*>(period))
            return w->webView();
        if (auto* q = qobject_cast<QuestionVO*>(period))
            return q->webView();
        return nullptr;
    };
    auto* first = new DocumentVO;
    first->setId(QStringLiteral("d1"));
    first->setPeriodUrl(QStringLiteral("http://127.0.0.1:1/a.html"));
    f->course->addPeriod(first);
    PeriodVO* next = second == QLatin1String("document")  ? static_cast<PeriodVO*>(new DocumentVO)
                     : second == QLatin1String("paper")   ? static_cast<PeriodVO*>(new PaperVO)
                     : second == QLatin1String("webpage") ? static_cast<PeriodVO*>(new WeblinkVO)
                                                          : static_cast<PeriodVO*>(new QuestionVO);
    next->setId(QStringLiteral("n"));
    next->setPeriodUrl(QStringLiteral("http://127.0.0.1:1/b.html"));
    f->course->addPeriod(next);
    // The part the period leaves free beside the open list: a question keeps 480 - 300 = 180, the
    // others 480 - 200 = 280.
    const qreal strip = qobject_cast<QuestionVO*>(next) ? 300 : 200;

    PeriodPlayView* player = f->open(first);
    player->getNextPeriodHandler(); // the list opens; the page narrows
    QVERIFY(player->periodListVisible());
    QCOMPARE(first->webView()->width(), 280.0);

    // A swipe with the list open: the next period plays under the open list, narrowed.
    player->controllerAreaSwipeHandler(-1, 0);
    QCOMPARE(player->period(), next);
    QVERIFY(player->periodListVisible());
    QVERIFY(webOf(next)->onScreen());
    QCOMPARE(webOf(next)->width(), 480.0 - strip);
    // The tap that hides the list widens it: no dead strip is left.
    player->controllerAreaTapHandler();
    QVERIFY(!player->periodListVisible());
    QCOMPARE(webOf(next)->width(), 480.0);

    // Back, with the list open, and a row tap: the list goes and the period starts at full width.
    player->getNextPeriodHandler();
    QCOMPARE(webOf(next)->width(), 480.0 - strip);
    player->controllerAreaSwipeHandler(1, 0);
    QCOMPARE(first->webView()->width(), 280.0);
    // Fetched only now, because switching periods rebuilds the rows and an earlier pointer would
    // be stale.
    auto* row = player->listP()->atAs<PeriodListComponent>(1);
    QVERIFY(row);
    f->course->periodListItem_clickHandler(row);
    QVERIFY(!player->periodListVisible());
    QCOMPARE(webOf(next)->width(), 480.0);
    // Opening the list once more must narrow the page again, which shows that the row tap left the
    // list state and the width in step.
    player->getNextPeriodHandler();
    QCOMPARE(webOf(next)->width(), 480.0 - strip);
}

QTEST_GUILESS_MAIN(TestPagePeriods)
#include "tst_pageperiods.moc"
