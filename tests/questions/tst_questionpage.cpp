/*
 * Plays questions on the real player page in a window and checks what reaches the server. A test
 * adds questions to the fixture's course, and load() opens the player on one of them and hands it
 * to the page as its controller. Input goes in through the window or the accessibility interface;
 * results are read from the page items, the question object and the recorded requests. The window
 * is shared by all tests while the fixture is new for each, so cleanup has to empty the window
 * before the fixture goes.
 */
#include "QmlTestWindow.h"
#include "QuestionFixture.h"

#include "model/vo/RadioQVO.h"
#include "model/vo/SubjectiveQVO.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using Answer = RecordingServer::Answer;

// Questions on the real lesson player page in a real window: the answer bar's controls found by
// objectName, tapped as a finger does and pressed as a screen reader does.
class TestQuestionPage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each test, and for a test with data around each row.
    void init();
    void cleanup();

    void radioQuestionIsAnsweredAndMarked();
    void tenOptionsAreAllShown();
    void typedAnswerIsSent();
    void typedAnswerSurvivesASwipe_data();
    void typedAnswerSurvivesASwipe();

private:
    // The player must exist before the page, because the page receives it as an initial property.
    // On failure the page's errors are logged and the caller's QVERIFY ends the test.
    bool load(PeriodVO* period)
    {
        PeriodPlayView* player = f->play(period);
        if (!player || !window.loadComponent("PeriodPlayView",
                                             {{"controller", QVariant::fromValue<QObject*>(player)}})) {
            qWarning() << window.errors();
            return false;
        }
        return true;
    }
    // Searches anew on each call, so no item of a replaced answer bar is held. The tests rely on
    // the order: index 0 is option A.
    QList<QQuickItem*> options() const { return window.findItems(QStringLiteral("selectImg")); }
    QString toastText() const
    {
        // No toast on screen gives an empty string, so a test can poll this before the toast has
        // appeared.
        QQuickItem* toast = window.findItem(QStringLiteral("compToastStr"));
        return toast ? toast->property("text").toString() : QString();
    }

    // Held by pointer so that it can be rebuilt for each test and destroyed in cleanup at a chosen
    // moment.
    std::unique_ptr<QuestionFixture> f;
    QmlTestWindow window;
};

void TestQuestionPage::init()
{
    f = std::make_unique<QuestionFixture>();
    // A picture already bundled with the application serves as the question's picture, so the page
    // has a real image to load from the server.
    QFile picture(QStringLiteral(":/qt/qml/Tavoro/assets/submit.png"));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    f->server.setAnswer(QStringLiteral("res/q.png"), Answer::bytes(picture.readAll(), "image/png"));
}

void TestQuestionPage::cleanup()
{
    // The empty scene removes the page while the player it is bound to still exists. The fixture
    // follows, and then the deletions it left pending are carried out.
    window.loadScene("import QtQuick\nItem {}");
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestQuestionPage::radioQuestionIsAnsweredAndMarked()
{
    auto* q = f->add<RadioQVO>(QStringLiteral("Q1"), f->server.baseUrl() + QStringLiteral("res/q.png"),
                               QStringLiteral("R1"), 4);
    QVERIFY(load(q));
    PeriodPlayView* player = f->player();
    QVERIFY(window.findItem(QStringLiteral("answerPlaceBg")));
    QCOMPARE(options().size(), 4);
    QQuickItem* area = window.findItem(QStringLiteral("controllerArea"));
    QStringList names;
    for (QQuickItem* option : options()) {
        names << QmlTestWindow::accessibleName(option);
        // The controller area also reacts to taps; an option behind it would never receive its
        // own.
        QVERIFY(QmlTestWindow::isInFront(option, area));
    }
    QCOMPARE(names, (QStringList{"选项A", "选项B", "选项C", "选项D"}));

    // A tap on an option is the option's, not the player's.
    const int timers = player->pendingHideTimers();
    // Index 2 is the third option: picture number 3 and letter C in the answer. The chosen state
    // shows in the leading underscore of the picture's name.
    window.tap(options().at(2));
    QCOMPARE(player->pendingHideTimers(), timers);
    QCOMPARE(options().at(2)->property("source").toString(), QStringLiteral("assets/_Radio3.png"));
    QCOMPARE(options().at(0)->property("source").toString(), QStringLiteral("assets/Radio1.png"));

    QQuickItem* submit = window.findItem(QStringLiteral("submitImg"));
    QVERIFY(submit);
    QCOMPARE(QmlTestWindow::accessibleName(submit), QStringLiteral("提交答案"));
    window.tap(submit);
    QVERIFY(f->waitUntil([this] { return f->answers().size() == 1; }));
    // The answer travels as the option's letter, with the question's resource ID beside it.
    const QJsonObject record = QuestionFixture::record(f->answers().at(0));
    QCOMPARE(record.value("answerContent").toString(), QStringLiteral("C"));
    QCOMPARE(record.value("subInteractionID").toString(), QStringLiteral("R1"));
    // Polled on its own, since the server has recorded the request before the page has dealt with
    // the reply.
    QVERIFY(QTest::qWaitFor([this] { return toastText() == QuestionVO::AnswerSuccessToast; }, 3000));
    window.saveShot(QStringLiteral("question-period"));

    // A screen reader marks the question.
    QQuickItem* mark = window.findItem(QStringLiteral("markImg"));
    QVERIFY(mark);
    QCOMPARE(QmlTestWindow::accessibleName(mark), QStringLiteral("标记本题"));
    QVERIFY(QmlTestWindow::accessiblePress(mark));
    QVERIFY(QTest::qWaitFor([q] { return q->isMarked(); }, 3000));
    QCOMPARE(mark->property("source").toUrl().fileName(), QStringLiteral("marked.png"));
    // The name changes with the state: it says that the question is marked and that another press
    // takes the mark away.
    QCOMPARE(QmlTestWindow::accessibleName(mark), QStringLiteral("已标记，取消标记"));
    QVERIFY(QTest::qWaitFor([this] { return toastText() == QuestionVO::MarkSuccessToast; }, 3000));

    // And chooses another option.
    QVERIFY(QmlTestWindow::accessiblePress(options().at(3)));
    // One choice at a time: taking D puts the picture of C back to the plain one.
    QCOMPARE(q->answerText(), QStringLiteral("D"));
    QCOMPARE(options().at(3)->property("source").toString(), QStringLiteral("assets/_Radio4.png"));
    QCOMPARE(options().at(2)->property("source").toString(), QStringLiteral("assets/Radio3.png"));
}

// Ten options is the crowded case: each has to lie fully inside the window and clear of the mark
// image.
void TestQuestionPage::tenOptionsAreAllShown()
{
    auto* q = f->add<RadioQVO>(QStringLiteral("Q1"), f->server.baseUrl() + QStringLiteral("res/q.png"),
                               QStringLiteral("R1"), 10);
    QVERIFY(load(q));
    QCOMPARE(options().size(), 10);
    const QRectF screen(QPointF(0, 0), window.window()->size());
    const QRectF mark = QmlTestWindow::sceneRect(window.findItem(QStringLiteral("markImg")));
    // The status 1 awaited for each picture is Image.Ready, so a picture that is missing or cannot
    // be loaded fails here.
    for (QQuickItem* option : options()) {
        const QRectF r = QmlTestWindow::sceneRect(option);
        QVERIFY2(screen.contains(r), qPrintable(QmlTestWindow::accessibleName(option)));
        QVERIFY(!r.intersects(mark));
        // Every number has its own drawn picture.
        QVERIFY(QTest::qWaitFor(
            [option] { return option->childItems().at(0)->property("status").toInt() == 1; }, 2000));
    }
    window.tap(options().at(9));
    // The list is indexed by option number and not from zero, so the tenth option sits at index
    // 10.
    QCOMPARE(q->answerContents().at(10), 1);
}

void TestQuestionPage::typedAnswerIsSent()
{
    auto* q = f->add<SubjectiveQVO>(QStringLiteral("S1"), QStringLiteral(""));
    QVERIFY(load(q));
    QQuickItem* text = window.findItem(QStringLiteral("answerTextArea"));
    QVERIFY(text);
    QCOMPARE(QmlTestWindow::accessibleName(text), QStringLiteral("答案"));
    window.tap(text);
    // Keys go to whichever item has the focus, so typing before the text area has it would lose
    // characters.
    QVERIFY(QTest::qWaitFor([text] { return text->hasActiveFocus(); }, 1000));
    for (char c : QByteArray("x y"))
        QTest::keyClick(window.window(), c);
    QCOMPARE(text->property("text").toString(), QStringLiteral("x y"));
    // The tap on the submit image takes the focus, and with it the typed answer, before sending.
    window.tap(window.findItem(QStringLiteral("submitImg")));
    // The answer is sent percent-encoded, "x y" as "x%20y", while the question keeps the plain
    // text.
    QVERIFY(f->waitUntil([this] { return f->answers().size() == 1; }));
    QCOMPARE(QuestionFixture::record(f->answers().at(0)).value("answerContent").toString(),
             QStringLiteral("x%20y"));
    QCOMPARE(q->answersExplanation(), QStringLiteral("x y"));
}

void TestQuestionPage::typedAnswerSurvivesASwipe_data()
{
    QTest::addColumn<bool>("sentBefore");
    // Typed, then away and back while the text area still has the focus: the bar it sat in is
    // gone without a focus loss.
    QTest::newRow("never sent") << false;
    // Sent once (the tap on the submit image took the focus), typed on, away and back.
    QTest::newRow("typed on after sending") << true;
}

void TestQuestionPage::typedAnswerSurvivesASwipe()
{
    QFETCH(bool, sentBefore);
    auto* q = f->add<SubjectiveQVO>(QStringLiteral("S1"), QStringLiteral(""));
    // A second question is needed for the swipe to have somewhere to go.
    f->add<SubjectiveQVO>(QStringLiteral("S2"), QStringLiteral(""));
    QVERIFY(load(q));
    PeriodPlayView* player = f->player();
    const auto typeIntoArea = [this](const QByteArray& keys) {
        QQuickItem* text = window.findItem(QStringLiteral("answerTextArea"));
        QVERIFY(text);
        window.tap(text);
        QVERIFY(QTest::qWaitFor([text] { return text->hasActiveFocus(); }, 1000));
        // A tap puts the cursor where it lands; End moves it behind the text, so that " y" after
        // "x" gives "x y".
        QTest::keyClick(window.window(), Qt::Key_End);
        for (char c : keys)
            QTest::keyClick(window.window(), c);
    };
    typeIntoArea("x");
    // A failed QVERIFY inside the lambda leaves just the lambda, so the test has to check for
    // itself whether to go on.
    if (QTest::currentTestFailed())
        return;
    if (sentBefore) {
        window.tap(window.findItem(QStringLiteral("submitImg")));
        QVERIFY(f->waitUntil([this] { return f->answers().size() == 1; }));
    }
    typeIntoArea(" y");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(window.findItem(QStringLiteral("answerTextArea"))->property("text").toString(),
             QStringLiteral("x y"));

    // -1 moves on to the next question, 1 goes back to the previous one.
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(player->period()->id(), QStringLiteral("S2"));
    // Carries out pending deletions now, so the text area found later is a new one and its text
    // must have come from the question.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    player->controllerAreaSwipeHandler(1);
    QCOMPARE(player->period(), q);
    QQuickItem* text = nullptr;
    QVERIFY(QTest::qWaitFor(
        [this, &text] { return (text = window.findItem(QStringLiteral("answerTextArea"))) != nullptr; },
        2000));
    QCOMPARE(text->property("text").toString(), QStringLiteral("x y"));

    // What the box shows is what is sent.
    const int before = int(f->answers().size());
    // Counting from before covers both rows: the answer awaited is the first one if nothing was
    // sent earlier, and the second one otherwise.
    window.tap(window.findItem(QStringLiteral("submitImg")));
    QVERIFY2(f->waitUntil([this, before] { return f->answers().size() == before + 1; }),
             qPrintable(toastText()));
    QCOMPARE(QuestionFixture::record(f->answers().constLast()).value("answerContent").toString(),
             QStringLiteral("x%20y"));
}

// Unlike the preferences tests this one opens a window and sends input events, so it needs a GUI
// application.
QTEST_MAIN(TestQuestionPage)
#include "tst_questionpage.moc"
