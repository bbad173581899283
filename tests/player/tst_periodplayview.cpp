/*
 * Drives PeriodPlayView through its handlers: swipes, row clicks, the list control, taps and the
 * ways back. Most tests use LoggingPeriod, whose shared log shows which period was ended, played
 * or told of a stage change, and in which order. Tests clear that log after the opening, which
 * itself plays a period, so that what remains comes from the action tested. A switch ends the old
 * period, plays the new one and rebuilds the list rows, so row pointers do not outlast it.
 */
#include "PlayerFixture.h"
#include "ScreenProbe.h"

#include "components/play/ActionBarLabel.h"
#include "components/play/WebViewElement.h"
#include "model/vo/DocumentVO.h"
#include "model/vo/PaperVO.h"
#include "model/vo/PeriodListComponent.h"
#include "model/vo/PictureVO.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestPeriodPlayView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingSteps();
    void ownActionBarItems();
    void swipes_data();
    void swipes();
    void rowTitles_data();
    void rowTitles();
    void scrollOffset_data();
    void scrollOffset();
    void tapOnPlayingRowStartsItAgain();
    void tapOnAnotherRowHidesTheList();
    void menuKeyTwiceKeepsTheListAndTheNarrowWebView();
    void listControlAndTapsOnAPlainPeriod();
    void actionBarHidesAfterTheFirstOfThreeTaps();
    void twoPeriodsSharingTheIdBothPlay();
    void miniImages_data();
    void miniImages();
    void backEndsThePeriodFirst_data();
    void backEndsThePeriodFirst();
    void brokenNavigationDataShowsNothing();

private:
    std::unique_ptr<PlayerFixture> f;
};

void TestPeriodPlayView::init()
{
    // Gives each data row a new course, log and call counter, so periods are numbered from p0
    // every time.
    f = std::make_unique<PlayerFixture>();
}

void TestPeriodPlayView::cleanup()
{
    f.reset();
}

void TestPeriodPlayView::openingSteps()
{
    QList<PeriodVO*> periods = f->addLogging(3);
    periods[1]->setTitle(QStringLiteral("第二课时"));
    PeriodPlayView* player = f->open(periods[1]);
    QVERIFY(player);

    QCOMPARE(player->title(), QStringLiteral("上课"));
    QCOMPARE(player->actionBarHeight(), 60.0);
    QVERIFY(f->device.keepAwake());
    QCOMPARE(player->periodName(), QStringLiteral("第二课时"));
    QCOMPARE(player->period(), periods[1]);
    // The switch leaves its mark on three objects, the player, the period and the course, and they
    // have to agree.
    QCOMPARE(periods[1]->view(), player);
    QCOMPARE(f->course->view(), player);
    QCOMPARE(f->course->playingPeriod(), periods[1]);
    // The other two periods are listed but must not have been touched.
    QCOMPARE(f->log, QStringList{QStringLiteral("p1 play")});
    QCOMPARE(player->listP()->count(), 3);
    QVERIFY(player->actionBarVisible());
    QVERIFY(!player->periodListVisible());
    QVERIFY(player->controllerAreaVisible());
    // The opening shows the action bar and starts its first hide timer.
    QCOMPARE(player->pendingHideTimers(), 1);
    QCOMPARE(f->course->holderCount(), 2);

    // Keep-awake again on every activate and deactivate notice; never turned off.
    const int calls = f->device.keepAwakeCalls;
    f->device.sendActivate();
    f->device.sendDeactivate();
    QCOMPARE(f->device.keepAwakeCalls, calls + 2);
    QVERIFY(f->device.keepAwake());

    // periodName stays the opening period's title after a switch.
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(player->period(), periods[2]);
    QCOMPARE(player->periodName(), QStringLiteral("第二课时"));
}

void TestPeriodPlayView::ownActionBarItems()
{
    QList<PeriodVO*> periods = f->addLogging(3);
    PeriodPlayView* player = f->open(periods[0]);
    ElementList* bar = player->contentActionBar();
    QCOMPARE(bar->count(), PeriodPlayView::OwnItems);
    // Looks the label up by index at each call, so it stays right whether a switch changes the
    // label or replaces it.
    auto text = [bar](int i) { return bar->atAs<ActionBarLabel>(i)->text(); };
    QCOMPARE(text(0), QStringLiteral("上课"));
    QCOMPARE(text(1), QStringLiteral("p0"));
    // Position counted from one, then the number of periods: index 0 of three gives "1/3", and the
    // swipe below gives "2/3".
    QCOMPARE(text(2), QStringLiteral("1/3"));
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(text(1), QStringLiteral("p1"));
    QCOMPARE(text(2), QStringLiteral("2/3"));
    QCOMPARE(bar->count(), PeriodPlayView::OwnItems);
}

void TestPeriodPlayView::swipes_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("directionX");
    QTest::addColumn<int>("directionY");
    QTest::addColumn<int>("expected");

    // Five periods, 0 to 4.
    QTest::newRow("right at the first does nothing") << 0 << 1 << 0 << 0;
    QTest::newRow("left at the first") << 0 << -1 << 0 << 1;
    QTest::newRow("left at the last does nothing") << 4 << -1 << 0 << 4;
    QTest::newRow("vertical at the last does nothing") << 4 << 0 << 1 << 4;
    QTest::newRow("right at the last") << 4 << 1 << 0 << 3;
    // A vertical swipe arrives with an x of 0, and just a positive x goes back. So up and down
    // both go on, here from 2 to 3, and at the last period they do nothing, like a swipe to the
    // left.
    QTest::newRow("vertical down in the middle goes on") << 2 << 0 << 1 << 3;
    QTest::newRow("vertical up in the middle goes on") << 2 << 0 << -1 << 3;
    QTest::newRow("right in the middle goes back") << 2 << 1 << 0 << 1;
    QTest::newRow("left in the middle goes on") << 2 << -1 << 0 << 3;
}

void TestPeriodPlayView::swipes()
{
    QFETCH(int, start);
    QFETCH(int, directionX);
    QFETCH(int, directionY);
    QFETCH(int, expected);

    QList<PeriodVO*> periods = f->addLogging(5);
    PeriodPlayView* player = f->open(periods[start]);
    // Drops the "play" entry of the opening, so that an empty log can mean that nothing happened.
    f->log.clear();
    QSignalSpy raised(player, &PeriodPlayView::periodListRaised);

    player->controllerAreaSwipeHandler(directionX, directionY);

    QCOMPARE(player->period(), periods[expected]);
    QCOMPARE(f->course->playingPeriod(), periods[expected]);
    if (expected == start) {
        // Beyond the ends nothing happens and nothing is shown.
        QVERIFY(f->log.isEmpty());
        QCOMPARE(raised.count(), 0);
        QVERIFY(ScreenProbe::toasts(player).isEmpty());
    } else {
        // The old period has to be ended before the new one starts, as both use the same content
        // area.
        QCOMPARE(f->log, (QStringList{QStringLiteral("p%1 remove").arg(start),
                                      QStringLiteral("p%1 play").arg(expected)}));
        QCOMPARE(periods[expected]->view(), player);
        QCOMPARE(raised.count(), 1);
    }
    // The list is rebuilt with the new playing row; it stays hidden as it was.
    QVERIFY(!player->periodListVisible());
    QCOMPARE(player->listP()->count(), 5);
    // Exactly one row is marked, also at the ends, where it is still the row of the starting
    // period.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(player->listP()->atAs<PeriodListComponent>(i)->isPlaying(), i == expected);
}

void TestPeriodPlayView::rowTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("seven Chinese") << QStringLiteral("一二三四五六七") << QStringLiteral("一二三四五六七");
    // Titles of up to seven units are shown whole. A longer one keeps its first seven and gets two
    // dots, which makes nine in all.
    QTest::newRow("eight Chinese") << QStringLiteral("一二三四五六七八")
                                   << QStringLiteral("一二三四五六七..");
    QTest::newRow("seven Latin") << QStringLiteral("abcdefg") << QStringLiteral("abcdefg");
    QTest::newRow("eight Latin") << QStringLiteral("abcdefgh") << QStringLiteral("abcdefg..");
    // The space counts too: four characters, the space and two more make the seven that are kept.
    QTest::newRow("long") << QStringLiteral("第一单元 分数的意义") << QStringLiteral("第一单元 分数..");
    // Lengths count 16-bit code units: a character outside the basic plane counts twice.
    QTest::newRow("code units") << QStringLiteral("𝒜bcdef") << QStringLiteral("𝒜bcdef");
}

void TestPeriodPlayView::rowTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);

    QList<PeriodVO*> periods = f->addLogging(2);
    // Set before the opening, because the rows take their titles when the list is built.
    periods[1]->setTitle(title);
    PeriodPlayView* player = f->open(periods[0]);
    auto* row = player->listP()->atAs<PeriodListComponent>(1);
    QCOMPARE(row->title(), shown);
    // The row keeps the uncut title beside the shortened one.
    QCOMPARE(row->fullTitle(), title);
    QCOMPARE(row->period(), periods[1]);
    QCOMPARE(PeriodListComponent::RowHeight, 45);
}

void TestPeriodPlayView::scrollOffset_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("playing");
    QTest::addColumn<qreal>("listHeight");
    QTest::addColumn<qreal>("offset");

    // An offset left as it was shows the 33 set before.
    QTest::newRow("first: left as it was") << 10 << 0 << 740.0 << 33.0;
    QTest::newRow("second: left as it was") << 10 << 1 << 740.0 << 33.0;
    // From the third row on the offset is 45 + 55 * (index - 2): 45, 100, 155, 210. The first two
    // rows set no offset of their own.
    QTest::newRow("third") << 10 << 2 << 740.0 << 45.0;
    QTest::newRow("fourth") << 10 << 3 << 740.0 << 100.0;
    QTest::newRow("fifth") << 10 << 4 << 740.0 << 155.0;
    QTest::newRow("sixth") << 10 << 5 << 740.0 << 210.0;
    // Index 4 would give 155, but the offset may not exceed the list height of 120. The next row's
    // 100 stays below it and is kept.
    QTest::newRow("short list: cut to the height") << 5 << 4 << 120.0 << 120.0;
    QTest::newRow("short list: below the height") << 5 << 3 << 120.0 << 100.0;
    QTest::newRow("short list: the kept offset is cut too") << 5 << 0 << 20.0 << 20.0;
}

void TestPeriodPlayView::scrollOffset()
{
    QFETCH(int, count);
    QFETCH(int, playing);
    QFETCH(qreal, listHeight);
    QFETCH(qreal, offset);

    QList<PeriodVO*> periods = f->addLogging(count);
    PeriodPlayView* player = f->open(periods[0]);
    player->setListPHeight(listHeight);
    // A value the computed offsets do not produce, so an offset that was kept can be told from one
    // that was set.
    player->setListPScrollOffset(33);

    // For index 0 this shows the period that is already playing, and the offset is worked out
    // again even so.
    f->course->showPeriods(periods[playing]);
    QCOMPARE(player->listPScrollOffset(), offset);
}

void TestPeriodPlayView::tapOnPlayingRowStartsItAgain()
{
    // Web-view periods, so that a stage change would appear in the log if one were sent.
    QList<PeriodVO*> periods = f->addLogging(3, true);
    PeriodPlayView* player = f->open(periods[1]);
    player->getNextPeriodHandler();
    QVERIFY(player->periodListVisible());
    // Also drops the "p1 stage" entry written when the list was opened.
    f->log.clear();

    player->listP()->atAs<PeriodListComponent>(1)->clickHandler();

    // Cleaned up and started again; no stageChange: the new play starts at full width.
    QCOMPARE(f->log, (QStringList{QStringLiteral("p1 remove"), QStringLiteral("p1 play")}));
    QVERIFY(!player->periodListVisible());
    QCOMPARE(player->period(), periods[1]);
    QCOMPARE(player->listP()->count(), 3);
}

void TestPeriodPlayView::tapOnAnotherRowHidesTheList()
{
    QList<PeriodVO*> periods = f->addLogging(4);
    PeriodPlayView* player = f->open(periods[0]);
    player->getNextPeriodHandler();
    f->log.clear();
    // The clicked row is itself replaced while its own clickHandler() is still running. It must be
    // out of the list when the call returns, but its deletion may follow later, which is why the
    // end of this test polls for it.
    QPointer<QObject> oldRow = player->listP()->at(3);

    player->listP()->atAs<PeriodListComponent>(3)->clickHandler();

    QCOMPARE(f->log, (QStringList{QStringLiteral("p0 remove"), QStringLiteral("p3 play")}));
    QCOMPARE(player->period(), periods[3]);
    QCOMPARE(f->course->playingPeriod(), periods[3]);
    QVERIFY(!player->periodListVisible());
    QVERIFY(player->listP()->atAs<PeriodListComponent>(3)->isPlaying());
    // The rows are made anew; the old ones go.
    QVERIFY(!player->listP()->contains(oldRow));
    QTRY_VERIFY(oldRow.isNull());
}

void TestPeriodPlayView::menuKeyTwiceKeepsTheListAndTheNarrowWebView()
{
    auto* document = new DocumentVO;
    document->setId(QStringLiteral("d1"));
    document->setTitle(QStringLiteral("文档"));
    document->setPeriodUrl(QStringLiteral("http://127.0.0.1:1/doc.html"));
    f->course->addPeriod(document);
    f->addLogging(1);
    PeriodPlayView* player = f->open(document);
    WebViewElement* web = document->webView();
    QCOMPARE(web->width(), 480.0);

    f->nav.menuKey();
    QVERIFY(player->periodListVisible());
    QVERIFY(!player->actionBarVisible());
    QCOMPARE(web->width(), 280.0);

    // One tap does both: it brings the bar back and, because the list was open, hides the list and
    // widens the page.
    player->controllerAreaTapHandler(); // shows the bar again, and hides the list
    QVERIFY(player->actionBarVisible());
    QVERIFY(!player->periodListVisible());
    QCOMPARE(web->width(), 480.0);

    f->nav.menuKey();
    // The second press must neither close the list, which would give 480 again, nor narrow the
    // page a second time, which would give 80.
    f->nav.menuKey();
    QVERIFY(player->periodListVisible());
    QVERIFY(!player->actionBarVisible());
    QCOMPARE(web->width(), 280.0);
}

void TestPeriodPlayView::listControlAndTapsOnAPlainPeriod()
{
    QList<PeriodVO*> periods = f->addLogging(2, true);
    PeriodPlayView* player = f->open(periods[0]);
    f->log.clear();

    // A tap with the list hidden only shows the bar.
    player->controllerAreaTapHandler();
    QVERIFY(f->log.isEmpty());
    player->getNextPeriodHandler();
    QCOMPARE(f->log, QStringList{QStringLiteral("p0 stage")});
    // The list is already open, so the period is not told again. A stage change is sent when the
    // list opens or closes, not at each press.
    player->getNextPeriodHandler();
    QCOMPARE(f->log, QStringList{QStringLiteral("p0 stage")});
    player->controllerAreaTapHandler();
    QCOMPARE(f->log, (QStringList{QStringLiteral("p0 stage"), QStringLiteral("p0 stage")}));
    QVERIFY(!player->periodListVisible());

    // A period that is no web-view period is never asked.
    auto* plain = new PeriodVO;
    plain->setId(QStringLiteral("x"));
    f->course->addPeriod(plain);
    // Two steps walk the course from p0 over p1 to the added period.
    f->course->findNext(periods[0]);
    f->course->findNext(periods[1]);
    QCOMPARE(player->period(), plain);
    player->getNextPeriodHandler();
    player->controllerAreaTapHandler();
    QCOMPARE(f->log.count(QStringLiteral("x stage")), 0);
}

void TestPeriodPlayView::actionBarHidesAfterTheFirstOfThreeTaps()
{
    QList<PeriodVO*> periods = f->addLogging(1);
    QElapsedTimer clock;
    // Started before the opening, so the measured time can only be longer than the timer's own,
    // and the lower bound below holds.
    clock.start();
    PeriodPlayView* player = f->open(periods[0]);
    qint64 hiddenAt = -1;
    connect(player, &PeriodPlayView::actionBarVisibleChanged, player, [&] {
        // Keeps the time of the first hiding; later ones do not overwrite it.
        if (!player->actionBarVisible() && hiddenAt < 0)
            hiddenAt = clock.elapsed();
    });
    // The first tap comes right after the opening, whose timer runs as well.
    player->controllerAreaTapHandler();
    QVERIFY(player->actionBarVisible());
    QTest::qWait(1000);
    player->controllerAreaTapHandler();
    QTest::qWait(1000);
    player->controllerAreaTapHandler();
    // One timer from the opening and one from each of the three taps.
    QCOMPARE(player->pendingHideTimers(), 4);
    QVERIFY(player->actionBarVisible());

    // About 2000 ms have passed in the two waits, so the earliest 3000 ms timer has some 1000 ms
    // left, well within this limit.
    QTRY_VERIFY_WITH_TIMEOUT(hiddenAt >= 0, 2000);
    // The earliest timer hides it: 3000 ms after the opening and the first tap, not after the last.
    QVERIFY2(hiddenAt >= 3000 && hiddenAt < 4500, qPrintable(QString::number(hiddenAt)));
    // The later timers were not stopped: each fires in its turn (and finds the bar hidden).
    QCOMPARE(player->pendingHideTimers(), 2);
    player->controllerAreaTapHandler();
    QVERIFY(player->actionBarVisible());
    // This last tap started a 3000 ms timer of its own, which cannot run out within 1500 ms. If
    // the bar goes by then, an older timer hid it.
    QTRY_VERIFY_WITH_TIMEOUT(!player->actionBarVisible(), 1500); // the second tap's timer
}

void TestPeriodPlayView::twoPeriodsSharingTheIdBothPlay()
{
    QList<PeriodVO*> periods = f->addLogging(4);
    // Changed before the opening, so the rows are built with the shared identifier.
    periods[3]->setId(QStringLiteral("p1"));
    PeriodPlayView* player = f->open(periods[1]);

    ElementList* rows = player->listP();
    for (int i = 0; i < 4; ++i) {
        auto* row = rows->atAs<PeriodListComponent>(i);
        // Rows 1 and 3 both carry "p1", and a row counts as playing when its identifier matches
        // the playing period's.
        const bool playing = i == 1 || i == 3;
        QCOMPARE(row->isPlaying(), playing);
        QCOMPARE(row->compLabStyle(), playing ? QStringLiteral("playing") : QStringLiteral("notplay"));
        QCOMPARE(row->miniImgSource(),
                 playing ? QStringLiteral("assets/mini_doc1.png") : QStringLiteral("assets/mini_doc.png"));
    }
    // A swipe goes by position, not by identifier.
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(player->period(), periods[2]);
}

void TestPeriodPlayView::miniImages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("playing");
    QTest::addColumn<QString>("other");

    QTest::newRow("picture") << "PictureVO"
                             << "assets/mini_pic1.png"
                             << "assets/mini_pic.png";
    QTest::newRow("document") << "DocumentVO"
                              << "assets/mini_doc1.png"
                              << "assets/mini_doc.png";
    QTest::newRow("paper") << "PaperVO"
                           << "assets/mini_que1.png"
                           << "assets/mini_que.png";
    // The base class has no picture of its own and gives empty paths.
    QTest::newRow("plain") << "PeriodVO"
                           << ""
                           << "";
}

void TestPeriodPlayView::miniImages()
{
    QFETCH(QString, kind);
    QFETCH(QString, playing);
    QFETCH(QString, other);

    std::unique_ptr<PeriodVO> period;
    if (kind == QLatin1String("PictureVO"))
        period = std::make_unique<PictureVO>();
    else if (kind == QLatin1String("DocumentVO"))
        period = std::make_unique<DocumentVO>();
    else if (kind == QLatin1String("PaperVO"))
        period = std::make_unique<PaperVO>();
    else
        period = std::make_unique<PeriodVO>();
    QCOMPARE(period->showTypePic(true), playing);
    QCOMPARE(period->showTypePic(false), other);
    // Every named picture is in the application.
    for (const QString& path : {playing, other}) {
        // An empty path would leave just the folder, whose existence proves nothing, so it is
        // skipped.
        if (!path.isEmpty())
            QVERIFY2(QFile::exists(QStringLiteral(TAVORO_UI_DIR "/") + path), qPrintable(path));
    }
}

void TestPeriodPlayView::backEndsThePeriodFirst_data()
{
    QTest::addColumn<bool>("backKey");
    QTest::newRow("back image") << false;
    QTest::newRow("back key") << true;
}

void TestPeriodPlayView::backEndsThePeriodFirst()
{
    QFETCH(bool, backKey);
    QList<PeriodVO*> periods = f->addLogging(3);
    PeriodPlayView* player = f->open(periods[0]);
    // Moves on first, so that the period to be ended is p1 and not the one the screen was opened
    // with.
    player->controllerAreaSwipeHandler(-1);
    f->log.clear();
    QString seenAtRemove;
    // Copies the log at the moment the screen closes. If the period were ended after that, the
    // copy would be empty although the final log looked right.
    connect(player, &View::closedChanged, this, [&] { seenAtRemove = f->log.join(QLatin1Char(',')); });

    // The key goes through the navigator and the image straight to the player; both must end in
    // the same state.
    if (backKey)
        f->nav.backKey();
    else
        player->backImgHandler();

    QCOMPARE(f->nav.currentKind(), QStringLiteral("Before"));
    // The period was ended before the screen was left, and only once.
    QCOMPARE(seenAtRemove, QStringLiteral("p1 remove"));
    QCOMPARE(f->log, QStringList{QStringLiteral("p1 remove")});
    // The periods outlive the screen; the course stays with the screen below.
    QVERIFY(f->course->periods());
    QCOMPARE(f->course->getPeriodsLength(), 3);
    // Leaving the screen does not switch keep-awake off.
    QVERIFY(f->device.keepAwake());
}

void TestPeriodPlayView::brokenNavigationDataShowsNothing()
{
    f->addLogging(1);
    // Passes the course alone instead of the list of course and period, so the screen opens but
    // has nothing to play.
    f->nav.push(QStringLiteral("PeriodPlayView"), QVariant::fromValue<QObject*>(f->course));
    PeriodPlayView* player = f->player();
    QVERIFY(player);
    QVERIFY(!player->period());
    QCOMPARE(player->listP()->count(), 0);
    QVERIFY(f->log.isEmpty());
    // With no period the handlers must do nothing rather than fail, and the back key must still
    // leave the screen.
    player->controllerAreaSwipeHandler(-1);
    player->getNextPeriodHandler();
    player->backKeyHandler();
    QCOMPARE(f->nav.currentKind(), QStringLiteral("Before"));
}

// Provides an application object without a window system; the hide timers and delayed deletions
// above need its event processing.
QTEST_GUILESS_MAIN(TestPeriodPlayView)
#include "tst_periodplayview.moc"
