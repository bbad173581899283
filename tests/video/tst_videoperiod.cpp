// The video period in the lesson player, driven without its page: the network check with both
// alerts against a chosen interface list, the video element, the two action-bar items, the two
// editors, and the note and question uploads against a recording server.

#include "PlayerFixture.h"
#include "ScreenProbe.h"

#include "components/play/ActionbarItem.h"
#include "components/play/AlertComponent.h"
#include "components/play/NoteComponent.h"
#include "components/play/VideoElement.h"
#include "dataOperation/EscapeCodec.h"
#include "dataOperation/ToastLabelComponent.h"
#include "model/vo/PeriodListComponent.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using Answer = RecordingServer::Answer;

namespace {

// What a test needs to know of one toast, copied out so that it stays readable after the toast
// itself is gone.
struct ShownToast
{
    QString text;
    int ms = 0;
    int bottomOffset = ToastLabelComponent::NoOffset;
};

// Goes through the screen's popups in their order and skips those that are not toasts. The time is
// the interval set on the toast's timer, not the time left, so it can be compared exactly; -1
// stands for a toast without a timer.
QList<ShownToast> shownToasts(const View* screen)
{
    QList<ShownToast> out;
    for (QObject* element : screen->popups()->elements()) {
        if (auto* toast = qobject_cast<ToastLabelComponent*>(element)) {
            auto* timer = toast->findChild<QTimer*>();
            out.append({toast->toastStr(), timer ? timer->interval() : -1, toast->bottomOffset()});
        }
    }
    return out;
}

// Lists the texts in bar order, the screen's own entries first, so callers drop those with
// mid(OwnItems). An element without a text property still adds an empty string, which keeps the
// positions in step with the bar.
QStringList barTexts(const PeriodPlayView* player)
{
    QStringList out;
    for (QObject* item : player->contentActionBar()->elements())
        out << item->property("text").toString();
    return out;
}

// Keeps the elements that qobject_cast accepts as T, in list order. The tests use its size to show
// that a second play or a second opening adds no duplicate.
template <typename T> QList<T*> elementsOf(const ElementList* list)
{
    QList<T*> out;
    for (QObject* element : list->elements()) {
        if (T* t = qobject_cast<T*>(element))
            out.append(t);
    }
    return out;
}

} // namespace

// There is no window here, so the tests take the parts of both the student and the page. They call
// the handlers that taps and keys would reach, report media states to MediaPlayback as the page's
// player would, and read back the play, pause and stop requests it has recorded. Most steps act
// within the call; uploads, copies and deferred deletions need the event loop and are waited for.
// Uploads go to the fixture's recording server, whose gates decide when an answer is released.
class TestVideoPeriod : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void networkCheck_data();
    void networkCheck();
    void mobileNetworkContinue();
    void mobileNetworkCancelThenAgain();
    void failureRetriesUntilTheCheckPasses();
    void storedVideoPlaysWithoutCheck();
    void videoElement();
    void itemsAppearAndDisappearExactly();
    void editorOpensAndCloses_data();
    void editorOpensAndCloses();
    void emptyTextToast_data();
    void emptyTextToast();
    void uploadRecord_data();
    void uploadRecord();
    void uploadResult_data();
    void uploadResult();
    void textsKeptBetweenPlays();
    void eachResultOnceByItsPeriod();
    void noteAndQuestionUnderWayTogether();
    void leavingWhileAnAlertOrEditorIsShown_data();
    void leavingWhileAnAlertOrEditorIsShown();
    void failedTransferShowsTheChannelToastOnly();
    void miniImages();
    void flvFromTheNetworkPlaysFromACopy();
    void flvCopyThatFails_data();
    void flvCopyThatFails();
    void pauseWhileTheCopyIsOnItsWay();

private:
    // Taps the bar item and returns its editor, with true for the note and false for the question.
    // The video has to be playing, since the items are used straight away. Tapping again while the
    // editor is closed opens the same object.
    NoteComponent* openEditor(VideoVO* video, bool note)
    {
        (note ? video->noteItem() : video->askItem())->tap();
        return note ? video->noteEditor() : video->askEditor();
    }

    std::unique_ptr<PlayerFixture> f;
};

void TestVideoPeriod::init()
{
    // A new fixture for each data row as well as for each test, because QtTest calls init() before
    // every row.
    f = std::make_unique<PlayerFixture>();
}

void TestVideoPeriod::cleanup()
{
    // Objects given to deleteLater() during the test are deleted here, since no event loop is sure
    // to run before the next test starts.
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An empty alert text means that the check passes and the video plays at once; the captions of
// such rows are not looked at.
void TestVideoPeriod::networkCheck_data()
{
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("alert"); // "" for none
    QTest::addColumn<QString>("okCaption");
    QTest::addColumn<QString>("cancelCaption");
    QTest::newRow("wifi") << "wifi"
                          << ""
                          << ""
                          << "";
    QTest::newRow("usb counts as wifi") << "usb"
                                        << ""
                                        << ""
                                        << "";
    // The expected captions come from AlertComponent's defaults, so this row checks that the
    // mobile alert leaves them unchanged.
    QTest::newRow("mobile") << "mobile" << VideoVO::MobileNetworkAlert << AlertComponent::defaultOKCaption()
                            << AlertComponent::defaultCancelCaption();
    // The failure alert's captions stand the other way round.
    QTest::newRow("failure") << "failure" << VideoVO::NoNetworkAlert << QStringLiteral("取消")
                             << QStringLiteral("重试");
}

void TestVideoPeriod::networkCheck()
{
    QFETCH(QString, network);
    QFETCH(QString, alert);
    QFETCH(QString, okCaption);
    QFETCH(QString, cancelCaption);
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    // Chosen before the player opens, because openPlayer() already runs the check and the result
    // is there when it returns.
    f->setNetwork(network);
    PeriodPlayView* player = f->openPlayer(video);

    if (alert.isEmpty()) {
        QVERIFY(video->video());
        QVERIFY(!video->alert());
        QVERIFY(player->controllerAreaVisible());
        // The bar starts with the screen's own items; mid(OwnItems) leaves what the period added,
        // in order.
        QCOMPARE(barTexts(player).mid(PeriodPlayView::OwnItems), (QStringList{"笔记", "提问"}));
        return;
    }
    // While the alert waits for an answer there is neither a video nor a bar item, and the hidden
    // controller area keeps swipes from passing the question by.
    QVERIFY(!video->video());
    QCOMPARE(player->contentActionBar()->count(), PeriodPlayView::OwnItems);
    AlertComponent* shown = video->alert();
    QVERIFY(shown);
    QVERIFY(player->periodPlayGroup()->contains(shown));
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->alertContent(), alert);
    QCOMPARE(shown->alertOK(), okCaption);
    QCOMPARE(shown->alertCancel(), cancelCaption);
    QVERIFY(!player->controllerAreaVisible());
}

void TestVideoPeriod::mobileNetworkContinue()
{
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    f->setNetwork(QStringLiteral("mobile"));
    PeriodPlayView* player = f->openPlayer(video);
    // Held by QPointer because the period forgets the panel as soon as it is answered, while the
    // test still looks at it and taps it again.
    QPointer<AlertComponent> alert = video->alert();
    alert->alertOKHandler();

    QVERIFY(!alert->isVisible());
    QVERIFY(!video->alert());
    // The hidden panel stays in the area until the area is emptied.
    QVERIFY(player->periodPlayGroup()->contains(alert));
    QVERIFY(video->video());
    QVERIFY(player->periodPlayGroup()->contains(video->video()));
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(barTexts(player).mid(PeriodPlayView::OwnItems), (QStringList{"笔记", "提问"}));
    // A late second tap on the closed panel answers nothing.
    alert->alertOKHandler();
    // One video in the area shows that the second OK did not start another beside the first.
    QCOMPARE(elementsOf<VideoElement>(player->periodPlayGroup()).size(), 1);
}

void TestVideoPeriod::mobileNetworkCancelThenAgain()
{
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    f->addPeriod<PeriodVO>(QStringLiteral("P2"));
    f->setNetwork(QStringLiteral("mobile"));
    PeriodPlayView* player = f->openPlayer(video);
    QPointer<AlertComponent> first = video->alert();
    // Cancelling the mobile alert plays nothing and adds no bar items, but gives the controller
    // area back, so the student can still move to another period.
    first->alertCancelHandler();

    QVERIFY(!first->isVisible());
    QVERIFY(!video->video());
    QVERIFY(!video->alert());
    QCOMPARE(player->contentActionBar()->count(), PeriodPlayView::OwnItems);
    QVERIFY(player->controllerAreaVisible());

    // Away and back: the check runs again, with a new panel.
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(player->period(), f->course->periods()->at(1));
    // Leaving emptied the area, and with it went the hidden panel of the first play. A swipe of -1
    // goes to the next period in the list and 1 goes back.
    QCOMPARE(player->periodPlayGroup()->count(), 0);
    player->controllerAreaSwipeHandler(1);
    QCOMPARE(player->period(), video);
    QVERIFY(video->alert());
    QVERIFY(video->alert() != first);
    QCOMPARE(video->alert()->alertContent(), VideoVO::MobileNetworkAlert);
    QVERIFY(!player->controllerAreaVisible());
}

void TestVideoPeriod::failureRetriesUntilTheCheckPasses()
{
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    f->setNetwork(QStringLiteral("failure"));
    PeriodPlayView* player = f->openPlayer(video);
    // On the failure alert the captions are exchanged, so alertCancelHandler() is the retry and
    // alertOKHandler() gives up. On the mobile alert alertCancelHandler() refuses. The same call
    // therefore means different things as this test goes on.
    QPointer<AlertComponent> first = video->alert();

    // "重试" while there is still no network: a new failure alert.
    first->alertCancelHandler();
    QVERIFY(!first->isVisible());
    QPointer<AlertComponent> second = video->alert();
    // The retry runs the check within the call and puts up a new panel; the answered one is not
    // shown again.
    QVERIFY(second && second != first);
    QCOMPARE(second->alertContent(), VideoVO::NoNetworkAlert);
    QVERIFY(!player->controllerAreaVisible());
    QVERIFY(!video->video());

    // A mobile network now: the retry asks about it.
    f->setNetwork(QStringLiteral("mobile"));
    second->alertCancelHandler();
    QPointer<AlertComponent> third = video->alert();
    QVERIFY(third);
    QCOMPARE(third->alertContent(), VideoVO::MobileNetworkAlert);
    // This panel is the mobile one, so the same handler now means refusal and ends the play
    // without a video.
    third->alertCancelHandler();
    QVERIFY(!video->video());

    // Played again (a tap on its row), still without a network, then wifi: "重试" plays at once.
    f->setNetwork(QStringLiteral("failure"));
    // Empties the area first, as switching periods would, so that periodPlay() starts from nothing
    // and the panels of the earlier rounds are gone.
    video->removePeriod();
    video->periodPlay();
    QVERIFY(video->alert());
    f->setNetwork(QStringLiteral("wifi"));
    video->alert()->alertCancelHandler();
    QVERIFY(video->video());
    QVERIFY(player->controllerAreaVisible());
    // The three earlier panels went with removePeriod(). The one left is the panel just answered,
    // hidden but kept in the area until that is emptied next.
    QCOMPARE(elementsOf<AlertComponent>(player->periodPlayGroup()).size(), 1);

    // "取消" closes without a video.
    video->removePeriod();
    f->setNetwork(QStringLiteral("failure"));
    video->periodPlay();
    video->alert()->alertOKHandler();
    QVERIFY(!video->video());
    QVERIFY(!video->alert());
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(player->contentActionBar()->count(), PeriodPlayView::OwnItems);
}

void TestVideoPeriod::storedVideoPlaysWithoutCheck()
{
    // No file is written here: the test follows the URL to the video element and does not play it.
    const QString url =
        QUrl::fromLocalFile(f->folders.documentsFolder() + "/.learnPlanDocs/LP9/v.mp4").toString();
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"), url, true);
    // An empty list would give the failure alert to a video that is checked, so the missing alert
    // shows that the check was skipped.
    f->network.list.clear(); // no network at all
    PeriodPlayView* player = f->openPlayer(video);
    QVERIFY(!video->alert());
    QVERIFY(video->video());
    QCOMPARE(video->video()->source(), url);
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(barTexts(player).mid(PeriodPlayView::OwnItems), (QStringList{"笔记", "提问"}));
}

void TestVideoPeriod::videoElement()
{
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    f->addPeriod<PeriodVO>(QStringLiteral("P2"));
    PeriodPlayView* player = f->openPlayer(video);
    QPointer<VideoElement> shown = video->video();
    QVERIFY(shown);
    QCOMPARE(shown->kind(), QStringLiteral("video"));
    // The area holds the video and nothing else, so no hidden alert or editor is made in advance.
    QCOMPARE(player->periodPlayGroup()->elements(), QList<QObject*>{shown.data()});
    MediaPlayback* p = shown->player();
    QCOMPARE(p->source(), video->periodUrl());
    // Endless looping, full volume and automatic start are set on the playback object, from which
    // the page's platform player takes its orders.
    QCOMPARE(p->loops(), MediaPlayback::Infinite);
    QCOMPARE(p->volume(), 1.0);
    QVERIFY(p->autoPlay());
    QCOMPARE(shown->fillMode(), int(VideoElement::PreserveAspectFit));

    // Full-screen display is followed while the video exists.
    QVERIFY(!shown->fullScreen());
    player->setFullScreen(true);
    QVERIFY(shown->fullScreen());
    player->setFullScreen(false);
    QVERIFY(!shown->fullScreen());

    // Clean-up stops it, lets its medium go and no longer follows.
    p->reportMediaStatus(MediaPlayback::LoadedMedia); // the page's player would start it now
    // Automatic start shows as one "play" request, made when the medium is reported as loaded and
    // not earlier.
    QCOMPARE(p->requests(), QStringList{"play"});
    player->controllerAreaSwipeHandler(-1);
    QVERIFY(!video->video());
    // The playback object can still be read through `p` because the element's deletion is deferred
    // until the posted events are sent below. The full list shows one stop and no further play.
    QCOMPARE(p->requests(), (QStringList{"play", "stop"}));
    QVERIFY(p->source().isEmpty());
    QCOMPARE(player->periodPlayGroup()->count(), 0);
    // The element may be gone already; if it still exists, it must have stopped following the
    // screen's full-screen state.
    if (shown) {
        player->setFullScreen(true);
        QVERIFY(!shown->fullScreen());
    }
    // Deferred deletion normally waits for the event loop, which has not run here, so the events
    // are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shown); // the area owned it

    // Each play starts with a new video, from its beginning.
    player->controllerAreaSwipeHandler(1);
    QVERIFY(video->video());
    // The empty list belongs to a new playback object: no loaded medium has been reported to it
    // yet, so automatic start has not asked for anything.
    QVERIFY(video->video()->player()->requests().isEmpty());
}

void TestVideoPeriod::itemsAppearAndDisappearExactly()
{
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    f->addPeriod<PeriodVO>(QStringLiteral("P2"));
    VideoVO* other = f->addPeriod<VideoVO>(QStringLiteral("V3"));
    PeriodPlayView* player = f->openPlayer(video);
    // The screen's own items are kept as pointers, so the later comparisons show that the very
    // same objects remain, in the same order.
    const QList<QObject*> own = player->contentActionBar()->elements().mid(0, PeriodPlayView::OwnItems);
    QCOMPARE(own.size(), PeriodPlayView::OwnItems);

    // Five are the screen's three items plus the period's two, which therefore stand at positions
    // 3 and 4.
    QCOMPARE(player->contentActionBar()->count(), 5);
    QPointer<ActionbarItem> note = video->noteItem();
    QPointer<ActionbarItem> ask = video->askItem();
    QCOMPARE(player->contentActionBar()->at(3), note.data());
    QCOMPARE(player->contentActionBar()->at(4), ask.data());
    QCOMPARE(note->kind(), QStringLiteral("actionbarItem"));
    QCOMPARE(note->text(), QStringLiteral("笔记"));
    QCOMPARE(ask->text(), QStringLiteral("提问"));

    // Leaving: exactly the two go, the screen's own three stay as they were.
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(player->contentActionBar()->elements(), own);
    // Sends the deletions that removal might have scheduled; without this the next line could pass
    // although the items were about to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(note && ask); // kept by the period for its next play

    // Another video period brings its own two.
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(player->period(), other);
    // Still five, not seven: the first video's two items left before the other's two came.
    QCOMPARE(player->contentActionBar()->count(), 5);
    QCOMPARE(player->contentActionBar()->at(3), other->noteItem());
    // The first swipe goes back from V3 to P2, the second from P2 to V1.
    player->controllerAreaSwipeHandler(1);
    player->controllerAreaSwipeHandler(1);
    QCOMPARE(player->period(), video);
    // The same two items as before, made once.
    QCOMPARE(player->contentActionBar()->at(3), note.data());
    QCOMPARE(player->contentActionBar()->at(4), ask.data());
    QCOMPARE(player->contentActionBar()->elements().mid(0, 3), own);

    // A play that ends in a cancelled alert adds none.
    player->controllerAreaSwipeHandler(-1);
    f->setNetwork(QStringLiteral("mobile"));
    player->controllerAreaSwipeHandler(1);
    // The alert is on screen at this point, and the bar has not yet received the items.
    QCOMPARE(player->contentActionBar()->elements(), own);
    video->alert()->alertCancelHandler();
    QCOMPARE(player->contentActionBar()->elements(), own);
}

// The title and the submit caption are what differ between the two editors; the steps are the same
// for both.
void TestVideoPeriod::editorOpensAndCloses_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("submit");
    QTest::newRow("note") << true << "记笔记"
                          << "保存笔记";
    QTest::newRow("question") << false << "提问"
                              << "提交问题";
}

void TestVideoPeriod::editorOpensAndCloses()
{
    QFETCH(bool, note);
    QFETCH(QString, title);
    QFETCH(QString, submit);
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    PeriodPlayView* player = f->openPlayer(video);
    MediaPlayback* p = video->video()->player();
    // Brings the playback object to the state it has while a video runs on the page, so that
    // opening the editor meets a playing video.
    p->reportMediaStatus(MediaPlayback::LoadedMedia);
    p->reportPlaybackState(MediaPlayback::PlayingState);

    NoteComponent* editor = openEditor(video, note);
    QVERIFY(editor);
    QCOMPARE(editor->kind(), QStringLiteral("noteEditor"));
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->title(), title);
    QCOMPARE(editor->submitNote(), submit);
    QCOMPARE(editor->noteText(), QString());
    QVERIFY(!player->controllerAreaVisible());
    // The last request is compared, not the whole list, because the automatic start has already
    // put a "play" before it.
    QCOMPARE(p->requests().last(), QStringLiteral("pause"));
    // In front of everything the period shows.
    QCOMPARE(player->periodPlayGroup()->at(player->periodPlayGroup()->count() - 1), editor);

    // Closing takes nothing of what was written.
    editor->setNoteText(QStringLiteral("写了一半"));
    // Closing hides the editor and lets the video go on. The half-written text reaches neither the
    // period nor the server.
    editor->closeNote_clickHandler();
    QVERIFY(!editor->isVisible());
    QCOMPARE(p->requests().last(), QStringLiteral("play"));
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(note ? video->noteText() : video->askText(), QString());
    QCOMPARE(f->server.requestCount(), 0);

    // Opened again: the text last submitted (none yet), not the one closed away.
    editor = openEditor(video, note);
    QCOMPARE(editor->noteText(), QString());
    // One editor in the area after two openings: it is shown again, not added a second time.
    QCOMPARE(elementsOf<NoteComponent>(player->periodPlayGroup()).size(), 1);
    editor->closeNote_clickHandler();
    // A hidden editor takes no more taps.
    editor->submitNote_clickHandler();
    QCOMPARE(f->server.requestCount(), 0);
}

// The two toasts differ in their last noun, so a mix-up of the editors would show.
void TestVideoPeriod::emptyTextToast_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<QString>("toast");
    QTest::newRow("note") << true << "您还没有写笔记！";
    QTest::newRow("question") << false << "您还没有写问题！";
}

void TestVideoPeriod::emptyTextToast()
{
    QFETCH(bool, note);
    QFETCH(QString, toast);
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    PeriodPlayView* player = f->openPlayer(video);
    NoteComponent* editor = openEditor(video, note);
    // Taken after the editor has paused the video, so equality afterwards means that the refused
    // text caused no further play or pause.
    const QStringList before = video->video()->player()->requests();
    editor->submitNote_clickHandler();

    const QList<ShownToast> shown = shownToasts(player);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, toast);
    // This hint stands for 1000 ms; the toasts for a server's result stand for 1500 ms.
    QCOMPARE(shown.at(0).ms, 1000);
    QCOMPARE(shown.at(0).bottomOffset, 70);
    // The editor stays open over the paused video; nothing is sent.
    QVERIFY(editor->isVisible());
    QVERIFY(!player->controllerAreaVisible());
    QCOMPARE(video->video()->player()->requests(), before);
    // Gives a request sent by mistake time to arrive; a count read at once would be 0 in either
    // case.
    QTest::qWait(50);
    QCOMPARE(f->server.requestCount(), 0);
    QCOMPARE(video->pendingUploads(), 0);
}

void TestVideoPeriod::uploadRecord_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    // The text mixes a character beyond Latin-1, a space and the signs that the escape leaves
    // alone, so that each way of encoding is met. The two rows also differ in the query: flag is 0
    // for a note and 1 for a question.
    QTest::newRow("note") << true << "选A B+/@*_-."
                          << "type=0&flag=0";
    QTest::newRow("question") << false << "为什么？\n第二行"
                              << "type=0&flag=1";
}

void TestVideoPeriod::uploadRecord()
{
    QFETCH(bool, note);
    QFETCH(QString, text);
    QFETCH(QString, query);
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    PeriodPlayView* player = f->openPlayer(video);
    // The answer is held at a gate, so the checks that follow are sure to run while the upload is
    // still under way.
    f->server.setAnswer(TavoroService::NoteAndAskPath, Answer::text(QStringLiteral("0")).heldUntil("answer"));
    NoteComponent* editor = openEditor(video, note);
    editor->setNoteText(text);
    editor->submitNote_clickHandler();

    // Closed and playing on before the server answers.
    QVERIFY(!editor->isVisible());
    QVERIFY(player->controllerAreaVisible());
    QCOMPARE(video->video()->player()->requests().last(), QStringLiteral("play"));
    // The period takes the text on submitting, not when the server confirms it.
    QCOMPARE(note ? video->noteText() : video->askText(), text);

    QVERIFY(f->server.waitForRequests(1));
    const RecordingServer::Request sent = f->server.lastRequest();
    QCOMPARE(sent.path, "/" + TavoroService::NoteAndAskPath);
    QCOMPARE(QString::fromLatin1(sent.query), query);
    QVERIFY(sent.answer);
    const QJsonObject body = QJsonDocument::fromJson(sent.answer->toUtf8()).object();
    // Four fields carry values and four are null, which makes eight; the count rules out a further
    // field.
    QCOMPARE(body.size(), 8);
    QCOMPARE(body.value("userName").toString(), QStringLiteral("stu042"));
    QCOMPARE(body.value("learnPlanId").toString(), QStringLiteral("LP9"));
    QCOMPARE(body.value("resourceID").toString(), QStringLiteral("V1"));
    QCOMPARE(body.value("content").toString(), EscapeCodec::escape(text));
    // value() gives Undefined for a missing key, and isNull() is false for that. The four keys
    // must therefore be present with an explicit null.
    for (const char* unset : {"answerContent", "mark", "flag", "subInteractionID"})
        QVERIFY2(body.value(QLatin1String(unset)).isNull(), unset);
    // The expected text is written out by hand, so an error in EscapeCodec cannot cancel itself
    // out. The first character, U+9009, becomes %u9009 and the space %20, while A, B and the signs
    // +/@*_-. stay as they are.
    if (note)
        QCOMPARE(body.value("content").toString(), QStringLiteral("%u9009A%20B+/@*_-."));
    // Releases the answer and waits for the upload to finish, so that no transfer is left running
    // when the fixture goes.
    f->server.openGate("answer");
    QTRY_COMPARE(video->pendingUploads(), 0);
}

// The rows fix how an answer is read: blanks around it are ignored, a fraction is cut off, and a
// number other than 0 means failure. So " 0.7\n" becomes 0 and succeeds, while " 2.5 " becomes 2
// and fails. An empty answer or a word that is no number counts as success.
void TestVideoPeriod::uploadResult_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("toast");
    const QString noteOk = QStringLiteral("成功提交笔记"), noteFail = QStringLiteral("提交笔记失败");
    const QString askOk = QStringLiteral("成功提交问题"), askFail = QStringLiteral("提交问题失败");
    QTest::newRow("note 0") << true << "0" << noteOk;
    QTest::newRow("note empty") << true << "" << noteOk;
    QTest::newRow("note word") << true << "ok" << noteOk;
    QTest::newRow("note 0.7 cut to 0") << true << " 0.7\n" << noteOk;
    QTest::newRow("note 1") << true << "1" << noteFail;
    QTest::newRow("note -1") << true << "-1" << noteFail;
    QTest::newRow("note 2.5") << true << " 2.5 " << noteFail;
    QTest::newRow("question 0") << false << "0" << askOk;
    QTest::newRow("question empty") << false << "" << askOk;
    QTest::newRow("question 1") << false << "1" << askFail;
    QTest::newRow("question -1") << false << "-1" << askFail;
}

void TestVideoPeriod::uploadResult()
{
    QFETCH(bool, note);
    QFETCH(QString, answer);
    QFETCH(QString, toast);
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    PeriodPlayView* player = f->openPlayer(video);
    f->server.setAnswer(TavoroService::NoteAndAskPath, Answer::text(answer));
    NoteComponent* editor = openEditor(video, note);
    editor->setNoteText(QStringLiteral("一个想法"));
    editor->submitNote_clickHandler();
    // The toast appears once the answer has come back, so it is polled for. Being the sole toast,
    // it also shows that submitting by itself puts up none.
    QTRY_COMPARE(shownToasts(player).size(), 1);
    const ShownToast shown = shownToasts(player).at(0);
    QCOMPARE(shown.text, toast);
    QCOMPARE(shown.ms, 1500);
    QCOMPARE(shown.bottomOffset, 70);
    // The text stays the period's whatever the server said.
    QCOMPARE(openEditor(video, note)->noteText(), QStringLiteral("一个想法"));
}

void TestVideoPeriod::textsKeptBetweenPlays()
{
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    f->addPeriod<PeriodVO>(QStringLiteral("P2"));
    PeriodPlayView* player = f->openPlayer(video);
    NoteComponent* editor = openEditor(video, true);
    editor->setNoteText(QStringLiteral("第一条笔记"));
    editor->submitNote_clickHandler();
    // A question written and closed away: not taken.
    NoteComponent* asking = openEditor(video, false);
    asking->setNoteText(QStringLiteral("没提交的问题"));
    asking->closeNote_clickHandler();
    QCOMPARE(openEditor(video, true)->noteText(), QStringLiteral("第一条笔记"));
    // Closes the editor left open by the line above, so that the player is back to normal before
    // the swipe.
    video->closeHandler();

    // Away and back.
    player->controllerAreaSwipeHandler(-1);
    player->controllerAreaSwipeHandler(1);
    // The editor is filled from the period's submitted text when it opens, so the note is there
    // again although the area was emptied in between.
    QCOMPARE(openEditor(video, true)->noteText(), QStringLiteral("第一条笔记"));
    video->closeHandler();
    // The question was closed away and not submitted, so nothing of it comes back.
    QCOMPARE(openEditor(video, false)->noteText(), QString());
    video->closeHandler();

    // A new player screen: the period keeps its texts, and the same editors.
    QPointer<NoteComponent> noteEditor = video->noteEditor();
    f->settle();
    f->openPlayer(video);
    // The pointer is compared: the editors belong to the period and outlive a player screen,
    // unlike the video element, which is made anew for each play.
    QCOMPARE(openEditor(video, true), noteEditor.data());
    QCOMPARE(noteEditor->noteText(), QStringLiteral("第一条笔记"));
    noteEditor->setNoteText(QString());
    noteEditor->submitNote_clickHandler(); // empty: toast, and the empty text is what was submitted last
    // An empty submission is refused with a toast, and still replaces the stored note. This is how
    // a student's earlier text can be cleared.
    QCOMPARE(video->noteText(), QString());
    video->closeHandler();
    QCOMPARE(openEditor(video, true)->noteText(), QString());
}

void TestVideoPeriod::eachResultOnceByItsPeriod()
{
    VideoVO* first = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    VideoVO* second = f->addPeriod<VideoVO>(QStringLiteral("V2"));
    // V1's note is answered with success, V2's with failure; each answer waits for its own gate.
    f->server.setResponder(TavoroService::NoteAndAskPath, [](const RecordingServer::Request& r) {
        // Looks for the field in the raw body, so the match depends on compact JSON without a
        // space after the colon.
        const bool fromFirst = r.answer && r.answer->contains(QLatin1String("\"resourceID\":\"V1\""));
        return Answer::text(fromFirst ? "0" : "1").heldUntil(fromFirst ? "V1" : "V2");
    });
    PeriodPlayView* player = f->openPlayer(first);
    NoteComponent* editor = openEditor(first, true);
    editor->setNoteText(QStringLiteral("一"));
    editor->submitNote_clickHandler();
    // Makes sure that V1's request has reached the server before the student moves on, so that it
    // is counted as the first.
    QVERIFY(f->server.waitForRequests(1));

    // The student moves on before the answer; the next video sends its own note.
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(player->period(), second);
    editor = openEditor(second, true);
    editor->setNoteText(QStringLiteral("二"));
    editor->submitNote_clickHandler();
    QVERIFY(f->server.waitForRequests(2));

    // The gates open in the reverse order of sending. An answer credited by order of arrival
    // instead of by its own request would give V1 the failure meant for V2.
    f->server.openGate("V2");
    QTRY_COMPARE(second->pendingUploads(), 0);
    QCOMPARE(ScreenProbe::toasts(player), QStringList{"提交笔记失败"});
    // V2's answer leaves V1's count alone: each period keeps its own number of uploads under way.
    QCOMPARE(first->pendingUploads(), 1);

    f->server.openGate("V1");
    QTRY_COMPARE(first->pendingUploads(), 0);
    // The result for V1 still reaches the student, on the screen that now shows V2.
    QCOMPARE(ScreenProbe::toasts(player), (QStringList{"提交笔记失败", "成功提交笔记"}));
    // Waits for a repeated toast, which would raise the count to 3.
    QTest::qWait(50);
    QCOMPARE(ScreenProbe::toasts(player).size(), 2);
}

void TestVideoPeriod::noteAndQuestionUnderWayTogether()
{
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    f->server.setResponder(TavoroService::NoteAndAskPath, [](const RecordingServer::Request& r) {
        // Note and question go to the same path and the same period, so the query is what tells
        // them apart here.
        const bool ask = r.query.contains("flag=1");
        return Answer::text(ask ? "0" : "1").heldUntil(ask ? "ask" : "note");
    });
    PeriodPlayView* player = f->openPlayer(video);
    NoteComponent* editor = openEditor(video, true);
    editor->setNoteText(QStringLiteral("笔记"));
    editor->submitNote_clickHandler();
    editor = openEditor(video, false);
    editor->setNoteText(QStringLiteral("问题"));
    editor->submitNote_clickHandler();
    QVERIFY(f->server.waitForRequests(2));
    // The question does not wait for the note: both transfers are open at once and both are
    // counted.
    QCOMPARE(video->pendingUploads(), 2);

    // The question, sent second, is answered first and with success, the note afterwards with
    // failure. Exchanged answers would change the toast texts and so be seen.
    f->server.openGate("ask");
    QTRY_COMPARE(ScreenProbe::toasts(player), QStringList{"成功提交问题"});
    f->server.openGate("note");
    QTRY_COMPARE(ScreenProbe::toasts(player), (QStringList{"成功提交问题", "提交笔记失败"}));
    QCOMPARE(video->pendingUploads(), 0);
}

// Two ways out are crossed with the two things that hide the controller area, since each way has
// to clear up both.
void TestVideoPeriod::leavingWhileAnAlertOrEditorIsShown_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("byRow"); // left through a tap on a row of the period list
    QTest::newRow("alert, back key") << "alert" << false;
    QTest::newRow("alert, period list") << "alert" << true;
    QTest::newRow("editor, back key") << "editor" << false;
    QTest::newRow("editor, period list") << "editor" << true;
}

void TestVideoPeriod::leavingWhileAnAlertOrEditorIsShown()
{
    QFETCH(QString, shown);
    QFETCH(bool, byRow);
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    PeriodVO* next = f->addPeriod<PeriodVO>(QStringLiteral("P2"));
    if (shown == QLatin1String("alert"))
        f->setNetwork(QStringLiteral("mobile"));
    PeriodPlayView* player = f->openPlayer(video);
    // Stays null in the alert rows, which is why the last check asks for it first.
    QPointer<NoteComponent> editor;
    if (shown == QLatin1String("editor"))
        editor = openEditor(video, true);
    QVERIFY(!player->controllerAreaVisible());

    if (byRow) {
        // The menu key opens the list over whatever is shown; a row switches the period.
        player->menuKeyHandler();
        // Row 1 is the second period, counted from 0 in the order in which the periods were added.
        auto* row = player->listP()->atAs<PeriodListComponent>(1);
        QVERIFY(row);
        f->course->periodListItem_clickHandler(row);
        QCOMPARE(player->period(), next);
    } else {
        // The back key has to work although the controller area is hidden and takes no swipe.
        player->backKeyHandler();
    }
    // Everything of the period is gone, and the next period gets its controller area back.
    QCOMPARE(player->periodPlayGroup()->count(), 0);
    QCOMPARE(player->contentActionBar()->count(), PeriodPlayView::OwnItems);
    QVERIFY(player->controllerAreaVisible());
    QVERIFY(!video->alert());
    QVERIFY(!video->video());
    if (editor)
        QVERIFY(!editor->isVisible());
}

void TestVideoPeriod::failedTransferShowsTheChannelToastOnly()
{
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"));
    // The settings are copied, changed and put back whole, so the other values stay as the fixture
    // set them. This has to happen before the note is sent. Nothing listens on the chosen port, so
    // the transfer itself fails and no answer arrives to be read.
    Settings s = Platform::settings();
    s.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(RecordingServer::closedPort());
    Platform::setSettings(s);
    PeriodPlayView* player = f->openPlayer(video);
    NoteComponent* editor = openEditor(video, true);
    editor->setNoteText(QStringLiteral("笔记"));
    editor->submitNote_clickHandler();
    QTRY_COMPARE(ScreenProbe::toasts(player), QStringList{HttpConnect::FailureToast});
    // After everything has come to rest the channel's toast is still the sole one: a failed
    // transfer is not also reported as a rejected note.
    f->settle();
    QCOMPARE(ScreenProbe::toasts(player), QStringList{HttpConnect::FailureToast});
    // The submitted text survives the failure, so the student can open the editor and send it
    // again.
    QCOMPARE(video->noteText(), QStringLiteral("笔记"));
}

void TestVideoPeriod::miniImages()
{
    // The pictures can be asked of a period that belongs to no course and no player; the flag
    // chooses between the two files.
    VideoVO video;
    QCOMPARE(video.showTypePic(true), QStringLiteral("assets/mini_mov1.png"));
    QCOMPARE(video.showTypePic(false), QStringLiteral("assets/mini_mov.png"));
    MediaVO audio;
    QCOMPARE(audio.showTypePic(true), QStringLiteral("assets/mini_media1.png"));
    QCOMPARE(audio.showTypePic(false), QStringLiteral("assets/mini_media.png"));
}

namespace {
// QByteArrayLiteral takes its length from the literal, so the zero bytes inside are kept; a plain
// const char* constructor would stop at the first one. With 9 leading bytes and 4096 filler bytes
// the body has 4105 bytes, and a copy cut short would show in the comparison.
QByteArray flvBytes()
{
    return QByteArrayLiteral("FLV\x01\x05\x00\x00\x00\x09") + QByteArray(4096, '\x2a');
}
} // namespace

void TestVideoPeriod::flvFromTheNetworkPlaysFromACopy()
{
    f->server.setAnswer(QStringLiteral("media/V1.flv"), Answer::bytes(flvBytes(), "video/x-flv"));
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"), f->server.baseUrl() + "media/V1.flv");
    f->addPeriod<PeriodVO>(QStringLiteral("P2"));
    PeriodPlayView* player = f->openPlayer(video);
    QPointer<VideoElement> element = video->video();
    QVERIFY(element);
    // The element names the link; the platform player gets the complete copy, a local file.
    QCOMPARE(element->source(), f->server.baseUrl() + "media/V1.flv");
    // The source stays empty while the copy is on its way and is set once it is complete, so this
    // wait also marks the end of the transfer.
    QTRY_VERIFY(!element->player()->source().isEmpty());
    // The path is noted now, because leaving clears the source and the test must still ask for the
    // file afterwards.
    const QUrl copy(element->player()->source());
    QVERIFY(copy.isLocalFile());
    QFile file(copy.toLocalFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), flvBytes());
    // One request in all: the medium is fetched once for the copy.
    QCOMPARE(f->server.requestsTo(QStringLiteral("media/V1.flv")).size(), 1);
    QCOMPARE(f->server.requestsTo(QStringLiteral("media/V1.flv")).at(0).method, QStringLiteral("GET"));

    // Leaving lets it go; the copy goes with the element.
    player->controllerAreaSwipeHandler(-1);
    QVERIFY(element->source().isEmpty());
    QVERIFY(element->player()->source().isEmpty());
    // Awaited because the element's deletion is deferred; the file is checked after it, since the
    // copy lives as long as the element.
    QTRY_VERIFY(!element);
    QVERIFY(!QFileInfo::exists(copy.toLocalFile()));
}

// One row has the server refuse the file, the other has it point to a different server that would
// deliver it.
void TestVideoPeriod::flvCopyThatFails_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("not found") << "404";
    QTest::newRow("redirect to another origin") << "elsewhere";
}

void TestVideoPeriod::flvCopyThatFails()
{
    QFETCH(QString, answer);
    // A second server on the same machine has its own port, and that is enough to make it another
    // origin.
    RecordingServer other;
    other.setAnswer(QStringLiteral("V1.flv"), Answer::bytes(flvBytes(), "video/x-flv"));
    if (answer == QLatin1String("404"))
        f->server.setAnswer(QStringLiteral("media/V1.flv"), Answer::text(QStringLiteral("no"), 404));
    else
        f->server.setAnswer(
            QStringLiteral("media/V1.flv"),
            Answer::text(QString(), 302).withHeader("Location", other.url("V1.flv").toEncoded()));
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"), f->server.baseUrl() + "media/V1.flv");
    f->openPlayer(video);
    MediaPlayback* playback = video->video()->player();
    // Either failure has to end in the error state, and the source stays empty, so the platform
    // player is not handed an incomplete or missing file.
    QTRY_COMPARE(playback->state(), MediaPlayback::State::PlaybackError);
    QVERIFY(playback->source().isEmpty());
    // The file stands ready on the second server, so a count of 0 means that the redirect was not
    // followed.
    QCOMPARE(other.requestCount(), 0);
}

void TestVideoPeriod::pauseWhileTheCopyIsOnItsWay()
{
    // The gate keeps the copy unfinished until the test has opened the editor.
    f->server.setAnswer(QStringLiteral("media/V1.flv"),
                        Answer::bytes(flvBytes(), "video/x-flv").heldUntil(QStringLiteral("copy")));
    VideoVO* video = f->addPeriod<VideoVO>(QStringLiteral("V1"), f->server.baseUrl() + "media/V1.flv");
    f->openPlayer(video);
    MediaPlayback* playback = video->video()->player();
    // The request must be under way before the editor opens; otherwise the test would not meet the
    // case of a pause during the transfer.
    QVERIFY(f->server.waitForRequests(1));
    // The note editor opens before the copy is complete: the video must not start behind it.
    openEditor(video, true);
    f->server.openGate(QStringLiteral("copy"));
    QTRY_VERIFY(!playback->source().isEmpty());
    // A loaded medium would normally start by itself, as in videoElement(). Here the pause asked
    // for earlier has to win, although there was nothing to pause at the time.
    playback->reportMediaStatus(MediaPlayback::LoadedMedia);
    QVERIFY(!playback->requests().contains(QStringLiteral("play")));
    video->closeHandler();
    // Closing the editor gives the one "play" in the list. No "pause" stands before it, because
    // opening the editor met a player without a medium.
    QCOMPARE(playback->requests(), QStringList{QStringLiteral("play")});
}

// Runs on a core application without a window system, which suffices because no page is loaded.
QTEST_GUILESS_MAIN(TestVideoPeriod)
#include "tst_videoperiod.moc"
