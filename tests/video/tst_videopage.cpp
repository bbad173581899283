// The video period on the real player page in a real window: the video plays through QtMultimedia
// (GStreamer, no sound card needed), the items stand in the action bar, the editor comes in front
// of the period list, taps and typing arrive as a person's would, and the note reaches the server.

#include "PlayerPage.h"
#include "QmlTestWindow.h"
#include "ScreenProbe.h"

#include "components/play/NoteComponent.h"
#include "components/play/VideoElement.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// TAVORO_MEDIA_DIR has to reach the compiler as a quoted string literal, because QStringLiteral
// builds its data from a literal at compile time.
const QString kMediaDir = QStringLiteral(TAVORO_MEDIA_DIR);

// The states are held as plain ints because playbackState() reads the platform player's property
// with toInt(), and QCOMPARE wants the same type on both sides.
constexpr int Playing = MediaPlayback::PlayingState;
constexpr int Paused = MediaPlayback::PausedState;

} // namespace

// A test adds its periods to a new fixture, sets the network where that matters, then calls
// showPlayer(), which fills `window`; the helpers below read through that pointer and need it set.
// The page and the media player work through the event loop, so results are mostly polled with the
// QTRY macros instead of being read once.
class TestVideoPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storedVideoPlaysLetterboxedAndLoops();
    void noteWrittenAndSent();
    void emptyNoteToastStandsBeforeTheEditor();
    void mobileAlertThenContinue();
    void leavingTakesTheItemsAndTheVideo();
    void alertCoversTheActionBar();

private:
    // The last argument marks the video as stored, so it plays without the network check. The
    // mobile tests add the same clip without that argument to get the alert.
    VideoVO* storedVideo()
    {
        return f->addPeriod<VideoVO>(
            QStringLiteral("V1"), QUrl::fromLocalFile(kMediaDir + QStringLiteral("/clip-2s.webm")).toString(),
            true);
    }
    // Returns a bool so that the caller can wrap it in QVERIFY. A QVERIFY inside this helper would
    // leave the helper alone, and the test would run on with a null window.
    bool showPlayer(PeriodVO* period)
    {
        window = showPlayerPage(*f, period);
        return window != nullptr;
    }
    // The platform's player of the shown period, wherever the page's delegates keep it.
    static QObject* findPlayer(QQuickItem* item)
    {
        // findChild() follows QObject parents, while delegates may hang in the scene by their
        // visual parent alone. The search therefore also goes down childItems(), depth first, and
        // gives null when no branch has the player.
        if (QObject* p = item->findChild<QObject*>(QStringLiteral("platformPlayer")))
            return p;
        for (QQuickItem* child : item->childItems()) {
            if (QObject* p = findPlayer(child))
                return p;
        }
        return nullptr;
    }
    // Looked up again on each call, because the player goes away with its period and a stored
    // pointer would dangle.
    QObject* platformPlayer() const { return findPlayer(window->rootItem()); }
    int playbackState() const
    {
        // Without a player the answer is -1, which lets a QTRY_COMPARE keep polling while the page
        // is still building its items.
        QObject* p = platformPlayer();
        return p ? p->property("playbackState").toInt() : -1;
    }
    // There is no null check here: call it once the player is known to exist, for instance after
    // playbackState() has reached Playing.
    qint64 position() const { return platformPlayer()->property("position").toLongLong(); }
    QList<QQuickItem*> barItems() const { return window->findItems(QStringLiteral("actionbarItem")); }
    // Matches the whole text and gives null when no item has it. Callers that tap the result first
    // wait for both items to stand in the bar.
    QQuickItem* barItem(const QString& text) const
    {
        for (QQuickItem* item : barItems()) {
            if (item->property("text").toString() == text)
                return item;
        }
        return nullptr;
    }
    // Does nothing unless the environment variable names a folder. That folder must exist already,
    // since save() creates none, and a failed save does not fail the test.
    void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVORO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            window->window()->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Declared before the window, so that the window is destroyed first even without cleanup():
    // members go in reverse order, and the page shows objects belonging to the fixture.
    std::unique_ptr<PlayerFixture> f;
    std::unique_ptr<QmlTestWindow> window;
};

void TestVideoPage::init()
{
    f = std::make_unique<PlayerFixture>();
}

void TestVideoPage::cleanup()
{
    // The order matters: the player closes while its window still exists, then the window goes,
    // then the fixture behind it. The last line carries out pending deleteLater() calls at once,
    // so that nothing left from this test is deleted during the next one.
    f->closePlayer();
    window.reset();
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestVideoPage::storedVideoPlaysLetterboxedAndLoops()
{
    VideoVO* video = storedVideo();
    // With the interface list empty, reaching the Playing state shows that a stored clip needs no
    // network. The list has to be cleared before the page opens, because opening starts the play.
    f->network.list.clear();
    QVERIFY(showPlayer(video));
    QTRY_COMPARE_WITH_TIMEOUT(playbackState(), Playing, 10000);
    QObject* output = platformPlayer()->property("audioOutput").value<QObject*>();
    QCOMPARE(output->property("volume").toReal(), 1.0);
    QQuickItem* videoOutput = window->findItem(QStringLiteral("videoOutput"));
    QVERIFY(videoOutput);
    // QtMultimedia defines its PreserveAspectFit by Qt::KeepAspectRatio, so the two ints can be
    // compared.
    QCOMPARE(videoOutput->property("fillMode").toInt(), int(Qt::KeepAspectRatio));
    QQuickItem* box = window->findItem(QStringLiteral("videoBox"));
    QCOMPARE(box->size(), window->rootItem()->size());
    // The picture is letterboxed: a 5:3 clip in the tall window leaves bars above and below.
    const auto picture = [videoOutput] { return videoOutput->property("contentRect").toRectF(); };
    // The height is 0 until the picture's size is known, hence the polling. A 5:3 picture as wide
    // as the box is 0.6 times that width in height, which is less than half the box height once
    // the box is taller than 1.2 times its width.
    QTRY_VERIFY2(picture().height() > 0 && picture().height() < box->height() / 2,
                 qPrintable(QStringLiteral("%1 x %2").arg(picture().width()).arg(picture().height())));
    QCOMPARE(picture().width(), box->width());
    QTest::qWait(300);
    screenshot(QStringLiteral("video-period"));

    // At its end the 2 s clip starts again from the beginning.
    QTRY_VERIFY_WITH_TIMEOUT(position() > 1500, 10000);
    // A position under 1000 proves a restart because 1500 was passed just before. On its own the
    // check would already hold in the first second of the first run.
    QTRY_VERIFY_WITH_TIMEOUT(position() < 1000, 10000);
    QCOMPARE(playbackState(), Playing);

    // Full-screen display: the size of the device screen; back to its area after.
    f->player->setFullScreen(true);
    QTRY_COMPARE(box->size(), window->window()->screen()->size());
    // Switching back must undo the enlargement: the box returns to the size of the root item it
    // was compared with at the start.
    f->player->setFullScreen(false);
    QTRY_COMPARE(box->size(), window->rootItem()->size());
    QVERIFY(video->video());
}

void TestVideoPage::noteWrittenAndSent()
{
    VideoVO* video = storedVideo();
    QVERIFY(showPlayer(video));
    QTRY_COMPARE_WITH_TIMEOUT(playbackState(), Playing, 10000);

    // The two items stand after the bar's own texts.
    QTRY_COMPARE(barItems().size(), 2);
    QQuickItem* noteItem = barItem(QStringLiteral("笔记"));
    QQuickItem* askItem = barItem(QStringLiteral("提问"));
    QVERIFY(noteItem && askItem);
    // Order in the bar is read from the left edges in scene coordinates, so it does not depend on
    // how the items are nested.
    QVERIFY(QmlTestWindow::sceneRect(noteItem).x() < QmlTestWindow::sceneRect(askItem).x());
    for (QQuickItem* label : window->findItems(QStringLiteral("barLabel")))
        QVERIFY(QmlTestWindow::sceneRect(label).x() < QmlTestWindow::sceneRect(noteItem).x());
    QCOMPARE(QmlTestWindow::accessibleName(noteItem), QStringLiteral("笔记"));

    window->tap(noteItem);
    QQuickItem* editor = window->findItem(QStringLiteral("noteComponent"));
    // The assignment is repeated on each poll, so `editor` ends up pointing at the item once it
    // has appeared, whatever the first lookup gave.
    QTRY_VERIFY(editor = window->findItem(QStringLiteral("noteComponent")));
    // The editor starts at the scene's origin and has the full root size, so it covers the action
    // bar too.
    QCOMPARE(QmlTestWindow::sceneRect(editor), QRectF(QPointF(0, 0), window->rootItem()->size()));
    QCOMPARE(window->findItem(QStringLiteral("title"))->property("text").toString(),
             QStringLiteral("记笔记"));
    QCOMPARE(window->findItem(QStringLiteral("submitNote"))->property("text").toString(),
             QStringLiteral("保存笔记"));
    QVERIFY(!window->findItem(QStringLiteral("controllerArea")));
    QTRY_COMPARE(playbackState(), Paused);
    // In front of the period list, which stands in front of everything else.
    f->player->menuKeyHandler();
    QQuickItem* list = window->findItem(QStringLiteral("periodList"));
    QTRY_VERIFY(list = window->findItem(QStringLiteral("periodList")));
    QVERIFY(QmlTestWindow::isInFront(editor, list));
    f->player->controllerAreaTapHandler();

    QQuickItem* text = window->findItem(QStringLiteral("noteText"));
    window->tap(text);
    // Key events sent to the window go to the item with active focus, so typing has to wait for
    // the tap to give the text field that focus.
    QTRY_VERIFY(text->hasActiveFocus());
    // Iterating a QByteArray stops before the terminating zero; looping over the bare literal
    // would send that zero as a key as well.
    for (const char c : QByteArray("good 1"))
        QTest::keyClick(window->window(), c);
    QTRY_COMPARE(video->noteEditor()->noteText(), QStringLiteral("good 1"));
    screenshot(QStringLiteral("video-note-editor"));

    window->tap(window->findItem(QStringLiteral("submitNote")));
    QTRY_VERIFY(!window->findItem(QStringLiteral("noteComponent")));
    QVERIFY(window->findItem(QStringLiteral("controllerArea")));
    QTRY_COMPARE(playbackState(), Playing);
    // The editor closes and the video resumes on submitting, so the request needs a wait of its
    // own before it can be inspected.
    QVERIFY(f->server.waitForRequests(1));
    const QJsonObject body = QJsonDocument::fromJson(f->server.lastRequest().answer->toUtf8()).object();
    // The content travels escaped inside the JSON: the space in "good 1" becomes %20, giving
    // "good%201".
    QCOMPARE(body.value("content").toString(), QStringLiteral("good%201"));
    QCOMPARE(body.value("resourceID").toString(), QStringLiteral("V1"));
    QTRY_VERIFY(window->findItem(QStringLiteral("toastLabel")));
    QCOMPARE(ScreenProbe::toasts(f->player), QStringList{"成功提交笔记"});

    // Opened again, the editor shows the saved note.
    window->tap(barItem(QStringLiteral("笔记")));
    QTRY_VERIFY(window->findItem(QStringLiteral("noteComponent")));
    QTRY_COMPARE(window->findItem(QStringLiteral("noteText"))->property("text").toString(),
                 QStringLiteral("good 1"));
    // Closed through the accessibility press action this time, so that the button is shown to work
    // without a pointer.
    QVERIFY(QmlTestWindow::accessiblePress(window->findItem(QStringLiteral("closeNote"))));
    QTRY_VERIFY(!window->findItem(QStringLiteral("noteComponent")));
    QTRY_COMPARE(playbackState(), Playing);
}

void TestVideoPage::emptyNoteToastStandsBeforeTheEditor()
{
    VideoVO* video = storedVideo();
    QVERIFY(showPlayer(video));
    QTRY_COMPARE(barItems().size(), 2);
    // Nothing is typed before submitting, so the empty text is refused on the client: a toast
    // appears, the editor stays and the server gets no request.
    window->tap(barItem(QStringLiteral("提问")));
    QQuickItem* editor = nullptr;
    QTRY_VERIFY(editor = window->findItem(QStringLiteral("noteComponent")));
    QCOMPARE(window->findItem(QStringLiteral("title"))->property("text").toString(), QStringLiteral("提问"));
    window->tap(window->findItem(QStringLiteral("submitNote")));
    QQuickItem* toast = nullptr;
    QTRY_VERIFY(toast = window->findItem(QStringLiteral("toastLabel")));
    QCOMPARE(ScreenProbe::toasts(f->player), QStringList{"您还没有写问题！"});
    QVERIFY(QmlTestWindow::isInFront(toast, editor));
    // 70 design pixels above the bottom edge.
    QCOMPARE(QmlTestWindow::sceneRect(toast).bottom(), window->rootItem()->height() - 70);
    QVERIFY(window->findItem(QStringLiteral("noteComponent")));
    QCOMPARE(f->server.requestCount(), 0);
}

void TestVideoPage::mobileAlertThenContinue()
{
    VideoVO* video = f->addPeriod<VideoVO>(
        QStringLiteral("V1"), QUrl::fromLocalFile(kMediaDir + QStringLiteral("/clip-2s.webm")).toString());
    // Has to be set before the page opens, since the check runs when the period starts to play.
    f->setNetwork(QStringLiteral("mobile"));
    QVERIFY(showPlayer(video));
    QQuickItem* alert = nullptr;
    QTRY_VERIFY(alert = window->findItem(QStringLiteral("alertPanel")));
    QCOMPARE(window->findItem(QStringLiteral("alertContent"))->property("text").toString(),
             VideoVO::MobileNetworkAlert);
    QVERIFY(!window->findItem(QStringLiteral("controllerArea")));
    QVERIFY(barItems().isEmpty());
    // No platform player exists while the question stands, so the clip cannot start loading until
    // OK is tapped.
    QVERIFY(!platformPlayer());
    screenshot(QStringLiteral("video-mobile-alert"));

    window->tap(window->findItem(QStringLiteral("alertOK")));
    QTRY_VERIFY(!window->findItem(QStringLiteral("alertPanel")));
    QVERIFY(window->findItem(QStringLiteral("controllerArea")));
    QTRY_COMPARE_WITH_TIMEOUT(playbackState(), Playing, 10000);
    QTRY_COMPARE(barItems().size(), 2);
}

void TestVideoPage::leavingTakesTheItemsAndTheVideo()
{
    VideoVO* video = storedVideo();
    f->addPeriod<PeriodVO>(QStringLiteral("P2"));
    QVERIFY(showPlayer(video));
    QTRY_COMPARE_WITH_TIMEOUT(playbackState(), Playing, 10000);
    QTRY_COMPARE(barItems().size(), 2);
    // Counted while the video's items are in the bar and again after leaving; an equal number
    // shows that the bar's own labels were left alone.
    const int ownLabels = window->findItems(QStringLiteral("barLabel"), false).size();

    // QPointer turns null when the player is destroyed, so the test can accept either outcome
    // right after the swipe: already gone, or still there but no longer playing. Its destruction
    // is then awaited.
    QPointer<QObject> shown = platformPlayer();
    f->player->controllerAreaSwipeHandler(-1);
    QVERIFY(!shown || shown->property("playbackState").toInt() != Playing);
    QTRY_VERIFY(!shown);
    QTRY_VERIFY(barItems().isEmpty());
    QCOMPARE(window->findItems(QStringLiteral("barLabel"), false).size(), ownLabels);
    QVERIFY(!window->findItem(QStringLiteral("videoOutput")));
}

// While the period's alert stands, the action bar's back control beneath it takes no tap.
void TestVideoPage::alertCoversTheActionBar()
{
    VideoVO* video = f->addPeriod<VideoVO>(
        QStringLiteral("V1"), QUrl::fromLocalFile(kMediaDir + QStringLiteral("/clip-2s.webm")).toString());
    f->setNetwork(QStringLiteral("mobile"));
    QVERIFY(showPlayer(video));
    QTRY_VERIFY(window->findItem(QStringLiteral("alertPanel")));
    QQuickItem* back = window->findItem(QStringLiteral("backImg"));
    QVERIFY(back);
    window->tap(back);
    // Leaves time for a wrong reaction to show; without the pause the checks below could pass
    // before the tap had any effect.
    QTest::qWait(50);
    QVERIFY(window->findItem(QStringLiteral("alertPanel")));
    // Leaving the period would empty this group, so a count above 0 shows that the back control
    // did not act.
    QVERIFY(f->player->periodPlayGroup()->count() > 0);
    QVERIFY(QmlTestWindow::isInFront(window->findItem(QStringLiteral("alertPanel")), back));
}

// Creates a GUI application object, which the real window needs. The .moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestVideoPage)
#include "tst_videopage.moc"
