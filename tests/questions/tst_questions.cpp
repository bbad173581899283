/*
 * Plays questions of each kind in a player, taps options, submits and marks, and then compares
 * what the local recording server received with the toasts, the elements on the screen and the
 * state the question keeps. The table-driven tests read their rows from the slot of the same name
 * ending in _data, and each row runs on a new fixture. Uploads are asynchronous, so a test waits
 * for a request or a toast before it reads either. Where the order of results matters, the server
 * holds its answers behind named gates that the test opens. The player's elements come and go with
 * each play, while choices, text and marks stay with the question.
 */
#include "QuestionFixture.h"
#include "ScreenProbe.h"

#include "components/play/AnswerQuestionType.h"
#include "components/play/AnswerTextArea.h"
#include "components/play/PictureElement.h"
#include "components/play/WebViewElement.h"
#include "dataOperation/UploadResultCode.h"
#include "model/vo/CheckboxQVO.h"
#include "model/vo/JudgeQVO.h"
#include "model/vo/RadioQVO.h"
#include "model/vo/SubjectiveQVO.h"

#include <QtTest>

#include <memory>

using Answer = RecordingServer::Answer;

// The question periods in the real lesson player (without its page), against a recording server.
class TestQuestions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each test function, and for a table around each row,
    // so no row sees the requests, toasts or questions of another.
    void init();
    void cleanup();

    // Qt Test pairs a table with its test by name: answerTexts_data fills the rows of answerTexts.
    // Both must be private slots and be renamed together, or QFETCH finds no data.
    void answerTexts_data();
    void answerTexts();
    void freeTextIsEscaped_data();
    void freeTextIsEscaped();
    void nothingToSend_data();
    void nothingToSend();
    void optionImages_data();
    void optionImages();
    void resultRule_data();
    void resultRule();
    void resultValue_data();
    void resultValue();
    void markIsKeptAcrossPlays();
    void markFailureKeepsTheMark();
    void twoTapsBeforeTheAnswerMarkOnce();
    void markOfAThenB();
    void resultAfterMovingOnGoesToItsQuestion();
    void resultAfterLeavingThePlayer();
    void failedTransferChangesNothing();
    void typeLabel_data();
    void typeLabel();
    void pageQuestionGeometry();
    void interactionQuestionShowsAPicture();
    void questionWithoutAddress();
    void freeTextAreaAndSoftKeyboard();
    void typedTextIsTheAnswerWithoutFocusLoss_data();
    void typedTextIsTheAnswerWithoutFocusLoss();

private:
    // Made in init and dropped in cleanup. The questions that add returns are used as plain
    // pointers and not deleted by the tests, so none of them may be kept past one test.
    std::unique_ptr<QuestionFixture> f;
};

// The questions of a row of a table: kind, option count from the plan (-1: the kind's own).
static QuestionVO* makeQuestion(QuestionFixture& f, const QString& kind, const QString& id,
                                int selectNum = -1, const QString& resourceID = QString())
{
    // The id ends the address, so two questions with different ids also have different addresses.
    const QString url = QStringLiteral("http://127.0.0.1:1/") + id;
    if (kind == QLatin1String("radio"))
        return f.add<RadioQVO>(id, url, resourceID, selectNum);
    if (kind == QLatin1String("checkbox"))
        return f.add<CheckboxQVO>(id, url, resourceID, selectNum);
    if (kind == QLatin1String("judge"))
        return f.add<JudgeQVO>(id, url, resourceID, selectNum);
    if (kind == QLatin1String("subjective"))
        return f.add<SubjectiveQVO>(id, url, resourceID, selectNum);
    // Any other kind, such as "other", gives the base class. A misspelt kind in a table therefore
    // does not fail here but quietly tests the base class.
    return f.add<QuestionVO>(id, url, resourceID, selectNum);
}

void TestQuestions::init()
{
    // A fixture for every row also means a server with no recorded requests, which lets the tests
    // count requests from zero.
    f = std::make_unique<QuestionFixture>();
}

void TestQuestions::cleanup()
{
    // The fixture goes first, because its destruction may itself post deferred deletions, which
    // the next line then delivers.
    f.reset();
    // Objects given to deleteLater wait for an event loop. Delivering these events here destroys
    // them now, before the next row builds its own player and server.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Option numbers count from 1 and become letters, 1 for A up to 4 for D. Each row streams its
// values in the order of the columns, and QFETCH must repeat the column names and types exactly.
void TestQuestions::answerTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("selectNum");
    QTest::addColumn<QList<int>>("taps");
    QTest::addColumn<QString>("sent");

    // In a single choice the last tap wins: 1 then 3 leaves only C. Tapping the chosen option
    // again, as in the next row, keeps it chosen.
    QTest::newRow("single choice: 1 then 3") << "radio" << -1 << QList<int>{1, 3} << "C";
    QTest::newRow("single choice: the same twice") << "radio" << -1 << QList<int>{2, 2} << "B";
    // The letters follow the option order and not the tap order, so 4, 1, 3 sends "ACD". In a
    // multiple choice a second tap takes an option back: 1, 2, 1 leaves only B.
    QTest::newRow("multiple choice: 4, 1, 3") << "checkbox" << -1 << QList<int>{4, 1, 3} << "ACD";
    QTest::newRow("multiple choice: a chosen one again") << "checkbox" << -1 << QList<int>{1, 2, 1} << "B";
    QTest::newRow("true") << "judge" << -1 << QList<int>{1} << "A";
    QTest::newRow("false") << "judge" << -1 << QList<int>{2} << "B";
    QTest::newRow("true then false") << "judge" << -1 << QList<int>{1, 2} << "B";
    QTest::newRow("six options: 6 then 2") << "radio" << 6 << QList<int>{6, 2} << "B";
    // Options 5 and 6 can be tapped but add no letter, so choosing 5, 6 and 4 sends just "D".
    QTest::newRow("six options: 5, 6 and 4") << "checkbox" << 6 << QList<int>{5, 6, 4} << "D";
}

void TestQuestions::answerTexts()
{
    QFETCH(QString, kind);
    QFETCH(int, selectNum);
    QFETCH(QList<int>, taps);
    QFETCH(QString, sent);

    // Only rows with their own option count get a resource id. The other rows leave it null, which
    // the record must turn into an empty string.
    const QString resource = selectNum >= 0 ? QStringLiteral("R9") : QString();
    QuestionVO* q = makeQuestion(*f, kind, QStringLiteral("Q1"), selectNum, resource);
    f->play(q);
    for (int n : taps)
        QuestionFixture::tapOption(q, n);
    q->answerPlace()->tapSubmit();

    // The request must have arrived before the recorded ones are read, since tapSubmit returns
    // while the upload is still under way.
    QVERIFY(f->server.waitForRequests(1));
    const QList<RecordingServer::Request> answers = f->answers();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).target, QByteArray("/ShopGoods/ajax/learnPlan_saveLearnPlanAnswers.do?type=0"));
    const QJsonObject record = QuestionFixture::record(answers.at(0));
    QCOMPARE(record.value("answerContent").toString(), sent);
    QCOMPARE(record.value("flag").toString(), kind);
    QCOMPARE(record.value("userName").toString(), QStringLiteral("stu042"));
    QCOMPARE(record.value("learnPlanId").toString(), QStringLiteral("LP7"));
    QCOMPARE(record.value("resourceID").toString(), QStringLiteral("Q1"));
    QCOMPARE(record.value("subInteractionID").toString(), resource.isNull() ? QStringLiteral("") : resource);
    // toString gives an empty string for JSON null as well, so the comparison above cannot tell
    // the two apart. This check makes sure that the field is really a string.
    QVERIFY(record.value("subInteractionID").isString());
    // isNull holds for a JSON null but not for a missing key, so both keys must be in the record
    // with the value null.
    QVERIFY(record.value("mark").isNull());
    QVERIFY(record.value("content").isNull());

    // The server records the request before the client has handled the reply, so the toast needs a
    // wait of its own.
    QVERIFY(f->waitUntil([this] { return !f->toasts.isEmpty(); }));
    QCOMPARE(f->toastTexts(), QStringList{QuestionVO::AnswerSuccessToast});
    QCOMPARE(f->toasts.at(0).bottomOffset, 70);
    // The answer stays for another submission, which sends it again.
    q->submitAnswer();
    QVERIFY(f->server.waitForRequests(2));
    QCOMPARE(QuestionFixture::record(f->answers().at(1)).value("answerContent").toString(), sent);
}

// The expected texts follow JavaScript's escape(): letters, digits and @*_+-./ stay, other
// characters below 256 become %XX, and the rest become %uXXXX for each UTF-16 unit.
void TestQuestions::freeTextIsEscaped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");

    // U+9009 gives "%u9009", and the A after it is the typed letter. The escape has exactly four
    // digits, so "%u9009A" is not one longer number.
    QTest::newRow("Chinese") << QStringLiteral("选A") << "%u9009A";
    // Text made of spaces counts as an answer and is sent. It is not trimmed to nothing.
    QTest::newRow("only spaces") << "   "
                                 << "%20%20%20";
    QTest::newRow("words") << "A B"
                           << "A%20B";
    QTest::newRow("kept characters") << "x+y-1.5*2/3@_"
                                     << "x+y-1.5*2/3@_";
    QTest::newRow("others below 256") << QStringLiteral("a=1&b\n%é") << "a%3D1%26b%0A%25%E9";
    // U+1F600 lies above U+FFFF and takes two UTF-16 units, the surrogates D83D and DE00, which
    // are escaped one by one.
    QTest::newRow("outside the basic plane") << QStringLiteral("😀") << "%uD83D%uDE00";
}

void TestQuestions::freeTextIsEscaped()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);

    auto* q = f->add<SubjectiveQVO>(QStringLiteral("S1"));
    f->play(q);
    // The text area exists once the question has been played. The check stops the test before the
    // pointer is used.
    QVERIFY(q->textArea());
    // The page writes the text as it is typed, and the answer is taken when the area loses focus.
    q->textArea()->setText(typed);
    QCOMPARE(q->answersExplanation(), QStringLiteral(""));
    q->textArea()->focusOut();
    // The question keeps the text as typed. The escaped form appears only in the uploaded record,
    // checked below.
    QCOMPARE(q->answersExplanation(), typed);
    q->answerPlace()->tapSubmit();

    QVERIFY(f->server.waitForRequests(1));
    const QJsonObject record = QuestionFixture::record(f->answers().at(0));
    QCOMPARE(record.value("answerContent").toString(), sent);
    QCOMPARE(record.value("flag").toString(), QStringLiteral("subjective"));
}

// Rows whose answer text comes out empty, whatever was tapped. Submitting must then show a toast
// and send no request.
void TestQuestions::nothingToSend_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("selectNum");
    QTest::addColumn<QList<int>>("taps");

    QTest::newRow("single choice, nothing chosen") << "radio" << -1 << QList<int>{};
    QTest::newRow("multiple choice, chosen and unchosen") << "checkbox" << -1 << QList<int>{2, 2};
    // Option 5 can be chosen but has no letter, so the answer is as empty as with no choice at
    // all.
    QTest::newRow("six options, only option 5") << "radio" << 6 << QList<int>{5};
    QTest::newRow("six options, 5 and 6") << "checkbox" << 6 << QList<int>{5, 6};
    QTest::newRow("single choice without options") << "radio" << 0 << QList<int>{1};
    QTest::newRow("multiple choice without options") << "checkbox" << 0 << QList<int>{};
    QTest::newRow("free text, nothing typed") << "subjective" << -1 << QList<int>{};
    QTest::newRow("a kind of its own") << "other" << -1 << QList<int>{};
}

void TestQuestions::nothingToSend()
{
    QFETCH(QString, kind);
    QFETCH(int, selectNum);
    QFETCH(QList<int>, taps);

    QuestionVO* q = makeQuestion(*f, kind, QStringLiteral("Q1"), selectNum,
                                 selectNum >= 0 ? QStringLiteral("R1") : QString());
    PeriodPlayView* player = f->play(q);
    for (int n : taps)
        QuestionFixture::tapOption(q, n);
    q->answerPlace()->tapSubmit();

    // Read without a wait: an empty answer is refused inside tapSubmit itself, with no trip to the
    // server.
    QCOMPARE(ScreenProbe::toasts(player), QStringList{QuestionVO::NoAnswerToast});
    QCOMPARE(f->toasts.at(0).bottomOffset, 70);
    // There is no event to wait for when nothing should happen. The pause runs the event loop, so
    // that a request sent by mistake would reach the server before the count is read.
    QTest::qWait(50);
    QCOMPARE(f->server.requestCount(), 0);
}

// A chosen option shows the image whose file name starts with an underscore: with option 3 chosen,
// "Radio3.png" becomes "_Radio3.png" and the others keep their plain names.
void TestQuestions::optionImages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("selectNum");
    QTest::addColumn<QList<int>>("taps");
    QTest::addColumn<QStringList>("images");

    QTest::newRow("single choice") << "radio" << -1 << QList<int>{3}
                                   << QStringList{"assets/Radio1.png", "assets/Radio2.png",
                                                  "assets/_Radio3.png", "assets/Radio4.png"};
    QTest::newRow("multiple choice") << "checkbox" << -1 << QList<int>{4, 1}
                                     << QStringList{"assets/_Checkbox1.png", "assets/Checkbox2.png",
                                                    "assets/Checkbox3.png", "assets/_Checkbox4.png"};
    QTest::newRow("true or false") << "judge" << -1 << QList<int>{2}
                                   << QStringList{"assets/Judge1.png", "assets/_Judge2.png"};
    // Options 5 and 6 are drawn as chosen although they add no letter to the answer, so the image
    // and the sent text must be checked apart.
    QTest::newRow("six options, 5 and 6 chosen")
        << "checkbox" << 6 << QList<int>{5, 6}
        << QStringList{"assets/Checkbox1.png", "assets/Checkbox2.png",  "assets/Checkbox3.png",
                       "assets/Checkbox4.png", "assets/_Checkbox5.png", "assets/_Checkbox6.png"};
    QTest::newRow("ten options") << "radio" << 10 << QList<int>{10}
                                 << QStringList{"assets/Radio1.png", "assets/Radio2.png",
                                                "assets/Radio3.png", "assets/Radio4.png",
                                                "assets/Radio5.png", "assets/Radio6.png",
                                                "assets/Radio7.png", "assets/Radio8.png",
                                                "assets/Radio9.png", "assets/_Radio10.png"};
    QTest::newRow("no options") << "radio" << 0 << QList<int>{} << QStringList{};
    QTest::newRow("free text") << "subjective" << -1 << QList<int>{} << QStringList{};
}

void TestQuestions::optionImages()
{
    QFETCH(QString, kind);
    QFETCH(int, selectNum);
    QFETCH(QList<int>, taps);
    QFETCH(QStringList, images);

    QuestionVO* q = makeQuestion(*f, kind, QStringLiteral("Q1"), selectNum,
                                 selectNum >= 0 ? QStringLiteral("R1") : QString());
    f->play(q);
    for (int n : taps)
        QuestionFixture::tapOption(q, n);

    // Asks the question for its options at each call. The second play builds a new bar, and a list
    // fetched before it would hold images of the old one.
    auto shown = [q] {
        QStringList out;
        for (SelectImg* image : QuestionFixture::options(q))
            out << image->source();
        return out;
    };
    // This must come before the loop: equal lists prove that there is one expected image for each
    // option, so images.at(i) stays in range.
    QCOMPARE(shown(), images);
    const QList<SelectImg*> options = QuestionFixture::options(q);
    for (int i = 0; i < options.size(); ++i) {
        QCOMPARE(options.at(i)->imgNum(), i + 1);
        QCOMPARE(options.at(i)->width(), 60.0);
        QCOMPARE(options.at(i)->height(), 60.0);
        QVERIFY(options.at(i)->smooth());
        // The expected state is read from the expected file name: "/_" right after the folder
        // means chosen.
        QCOMPARE(options.at(i)->chosen(), images.at(i).contains(QLatin1String("/_")));
        QVERIFY(!options.at(i)->accessibleName().isEmpty());
    }
    // The question keeps one slot more than it has options: 7 for six options, and 1 for none.
    // With -1 in the row the count is the kind's own, read from the question.
    QCOMPARE(q->answerContents().size(), (selectNum >= 0 ? selectNum : q->selectNum()) + 1);

    // The slots live in the question: the next play draws the same choices.
    f->player()->backImgHandler();
    f->play(q);
    QCOMPARE(shown(), images);
}

// An upload succeeds when the whole part of the reply is zero. "0.9" and "-0.5" are cut to 0 and
// succeed, "1.7" is cut to 1 and fails. Empty replies and plain words also count as 0, so "ok" is
// a success.
void TestQuestions::resultRule_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("success");

    QTest::newRow("empty") << "" << true;
    QTest::newRow("a word") << "ok" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("zero in white space") << " 0\r\n" << true;
    QTest::newRow("a fraction below one") << "0.9" << true;
    QTest::newRow("minus a half") << "-0.5" << true;
    QTest::newRow("one") << "1" << false;
    QTest::newRow("minus one") << "-1" << false;
    QTest::newRow("one and a bit") << "1.7" << false;
    QTest::newRow("two in white space") << "\t2 " << false;
}

void TestQuestions::resultRule()
{
    QFETCH(QString, answer);
    QFETCH(bool, success);

    // Both paths give the same reply, so one row checks the rule for the answer upload and then
    // for the mark upload.
    f->server.setAnswer(TavoroService::UploadAnswerPath, Answer::text(answer));
    f->server.setAnswer(TavoroService::UploadMarkPath, Answer::text(answer));
    auto* q = f->add<RadioQVO>(QStringLiteral("Q1"));
    f->play(q);
    QuestionFixture::tapOption(q, 2);
    q->answerPlace()->tapSubmit();
    // Waits for exactly one toast, so the answer's result has been handled before the mark is sent
    // and the toasts keep a known order.
    QVERIFY(f->waitUntil([this] { return f->toasts.size() == 1; }));
    QCOMPARE(f->toasts.at(0).text, success ? QuestionVO::AnswerSuccessToast : QuestionVO::AnswerFailureToast);
    QCOMPARE(f->toasts.at(0).bottomOffset, 70);
    // Whatever the server said, the answer stays on the screen.
    QCOMPARE(q->answerText(), QStringLiteral("B"));
    QCOMPARE(QuestionFixture::options(q).at(1)->source(), QStringLiteral("assets/_Radio2.png"));

    // Marks are judged by the same rule.
    q->answerPlace()->tapMark();
    QVERIFY(f->waitUntil([this] { return f->toasts.size() == 2; }));
    QCOMPARE(f->toasts.at(1).text, success ? QuestionVO::MarkSuccessToast : QuestionVO::MarkFailureToast);
    QCOMPARE(f->toasts.at(1).bottomOffset, 70);
    // A success turns the mark on, a failure leaves the question unmarked with its plain image.
    QCOMPARE(q->isMarked(), success);
    QCOMPARE(q->answerPlace()->markSource(), success ? AnswerPlaceBg::MarkedImg : AnswerPlaceBg::MarkImg);
    // Failed uploads must leave the count as well. A count that stayed above zero would make the
    // question look as if it were still waiting.
    QCOMPARE(q->pendingUploads(), 0);
}

// The whole reply, without the white space around it, must be one decimal number, or the value is
// 0: "1 ok" gives 0 and not 1. A number is cut toward zero, so "-2.9" gives -2, and one beyond 64
// bits is held at the nearest limit.
void TestQuestions::resultValue_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("value");

    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("white space") << "  " << qint64(0);
    QTest::newRow("word") << "success" << qint64(0);
    QTest::newRow("number and word") << "1 ok" << qint64(0);
    QTest::newRow("plus") << "+3" << qint64(3);
    QTest::newRow("exponent") << "1e3" << qint64(1000);
    QTest::newRow("negative fraction") << "-2.9" << qint64(-2);
    QTest::newRow("not a number") << "nan" << qint64(0);
    // Converting a double beyond the range of qint64 is undefined in C++, so the limit has to be
    // applied before the conversion.
    QTest::newRow("huge") << "1e30" << std::numeric_limits<qint64>::max();
    QTest::newRow("hexadecimal is no decimal number") << "0x10" << qint64(0);
    QTest::newRow("inf is a word") << "inf" << qint64(0);
    // 1e400 is too large even for a double, yet it is a number and gives the limit, while the word
    // "inf" gives 0. The two must be told apart by the text, not by the parsed value.
    QTest::newRow("past a double") << "1e400" << std::numeric_limits<qint64>::max();
    QTest::newRow("past a double, negative") << "-1e400" << std::numeric_limits<qint64>::min();
}

void TestQuestions::resultValue()
{
    QFETCH(QString, answer);
    QFETCH(qint64, value);
    QCOMPARE(UploadResultCode::valueOf(answer), value);
}

// Follows one mark from the tap through the upload, a change of period, a new play and its
// removal. The question holds the state, and each new bar must draw it afresh.
void TestQuestions::markIsKeptAcrossPlays()
{
    auto* q = f->add<RadioQVO>(QStringLiteral("Q1"));
    // Added second, so it is the period that findNext reaches from the first question.
    auto* other = f->add<JudgeQVO>(QStringLiteral("Q2"));
    f->play(q);
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/mark.png"));
    QuestionFixture::tapOption(q, 2);
    q->answerPlace()->tapMark();
    QVERIFY(f->waitUntil([this] { return f->toasts.size() == 1; }));
    QCOMPARE(f->toastTexts(), QStringList{QuestionVO::MarkSuccessToast});
    QCOMPARE(f->toasts.at(0).bottomOffset, 70);
    QVERIFY(q->isMarked());
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/marked.png"));

    QJsonObject record = QuestionFixture::record(f->marks().at(0));
    QCOMPARE(f->marks().at(0).target, QByteArray("/ShopGoods/ajax/learnPlan_saveLog.do?"));
    // The record carries the state asked for, not the present one: "1" for a question that is
    // still unmarked, and "0" further down once it is marked.
    QCOMPARE(record.value("mark").toString(), QStringLiteral("1"));
    QCOMPARE(record.value("userName").toString(), QStringLiteral("stu042"));
    QCOMPARE(record.value("learnPlanId").toString(), QStringLiteral("LP7"));
    QCOMPARE(record.value("resourceID").toString(), QStringLiteral("Q1"));
    QCOMPARE(record.value("subInteractionID").toString(), QStringLiteral(""));
    // The reverse of an answer record: here the answer fields are present as null and the mark is
    // filled.
    QVERIFY(record.value("answerContent").isNull());
    QVERIFY(record.value("flag").isNull());
    QVERIFY(record.value("content").isNull());

    // To the next period and back, and out of the player and in again.
    PeriodPlayView* player = f->player();
    f->course->findNext(q);
    QCOMPARE(player->period(), other);
    // The bar is gone once the question leaves the screen, so answerPlace must be fetched again
    // after each move and not be kept in a variable.
    QVERIFY(!q->answerPlace());
    f->course->findPrev(other);
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/marked.png"));
    QCOMPARE(QuestionFixture::options(q).at(1)->source(), QStringLiteral("assets/_Radio2.png"));
    player->backImgHandler();
    f->play(q);
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/marked.png"));

    // The student takes the mark away.
    q->markHandler();
    QVERIFY(f->waitUntil([this] { return f->toasts.size() == 2; }));
    QCOMPARE(QuestionFixture::record(f->marks().at(1)).value("mark").toString(), QStringLiteral("0"));
    QVERIFY(!q->isMarked());
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/mark.png"));
}

// A refused change must leave the state as it was. The question is marked first, so a wrongly
// applied change would show as a lost mark.
void TestQuestions::markFailureKeepsTheMark()
{
    auto* q = f->add<CheckboxQVO>(QStringLiteral("Q1"));
    f->play(q);
    q->markHandler();
    QVERIFY(f->waitUntil([this] { return f->toasts.size() == 1; }));
    QVERIFY(q->isMarked());

    // Replaces the reply for later marks. "-1" has a whole part other than zero and so counts as a
    // failure.
    f->server.setAnswer(TavoroService::UploadMarkPath, Answer::text(QStringLiteral("-1")));
    q->markHandler();
    QVERIFY(f->waitUntil([this] { return f->toasts.size() == 2; }));
    QCOMPARE(f->toasts.at(1).text, QStringLiteral("标记状态修改失败，请重新标记！"));
    QCOMPARE(f->toasts.at(1).bottomOffset, 70);
    QVERIFY(q->isMarked());
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/marked.png"));
}

// The state changes when the reply comes and not at the tap, so two quick taps both ask for "1".
// The reply must then set the requested state; flipping the present one would end unmarked after
// two successes.
void TestQuestions::twoTapsBeforeTheAnswerMarkOnce()
{
    f->server.setAnswer(TavoroService::UploadMarkPath, Answer::text(QStringLiteral("0")).heldUntil("mark"));
    auto* q = f->add<RadioQVO>(QStringLiteral("Q1"));
    f->play(q);
    q->answerPlace()->tapMark();
    q->answerPlace()->tapMark();
    // Both requests must be in before the gate opens. A second tap after the first success would
    // find the question marked and ask for "0".
    QVERIFY(f->server.waitForRequests(2));
    // While under way the image shows the old state, and the second tap asked for the same.
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/mark.png"));
    for (const RecordingServer::Request& r : f->marks())
        QCOMPARE(QuestionFixture::record(r).value("mark").toString(), QStringLiteral("1"));

    f->server.openGate("mark");
    QVERIFY(f->waitUntil([this] { return f->toasts.size() == 2; }));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(f->toastTexts(), (QStringList{QuestionVO::MarkSuccessToast, QuestionVO::MarkSuccessToast}));
    // Both asked for the mark, the server keeps it: the second success does not take it away.
    QVERIFY(q->isMarked());
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/marked.png"));
}

// Two questions have a mark under way at once, and the replies come in the reverse order. Each
// result must reach the question that sent it, whichever one is on the screen.
void TestQuestions::markOfAThenB()
{
    // Each mark is held on the server until the test lets it go, by the question it is for.
    f->server.setResponder(TavoroService::UploadMarkPath, [](const RecordingServer::Request& r) {
        return Answer::text(QStringLiteral("0")).heldUntil(QuestionFixture::resourceOf(r));
    });
    auto* a = f->add<RadioQVO>(QStringLiteral("A"));
    auto* b = f->add<RadioQVO>(QStringLiteral("B"));
    PeriodPlayView* player = f->play(a);
    a->markHandler();
    QVERIFY(f->server.waitForRequests(1));
    // A swipe of -1 moves on to the next period, and 1, used at the end, moves back.
    player->controllerAreaSwipeHandler(-1);
    QCOMPARE(player->period(), b);
    b->markHandler();
    QVERIFY(f->server.waitForRequests(2));

    f->server.openGate("B");
    QVERIFY(f->waitUntil([this] { return !f->toasts.isEmpty(); }));
    // The first toast is already there. The pause gives a second one, shown by mistake for A, time
    // to appear before the list is compared.
    QTest::qWait(30);
    QCOMPARE(f->toastTexts(), QStringList{QuestionVO::MarkSuccessToast});
    QVERIFY(b->isMarked());
    QVERIFY(!a->isMarked());
    QCOMPARE(b->answerPlace()->markSource(), QStringLiteral("assets/marked.png"));
    QCOMPARE(b->pendingUploads(), 0);
    // A's reply is still held behind its gate, so its upload stays counted and its mark stays off.
    QCOMPARE(a->pendingUploads(), 1);

    // A's result comes while B is shown: A takes it, and B's bar stays as it is.
    f->server.openGate("A");
    QVERIFY(f->waitUntil([this] { return f->toasts.size() == 2; }));
    QVERIFY(a->isMarked());
    QCOMPARE(a->pendingUploads(), 0);
    QCOMPARE(b->answerPlace()->markSource(), QStringLiteral("assets/marked.png"));
    // Going back builds a new bar for A, which must show the mark that arrived while A was off the
    // screen.
    player->controllerAreaSwipeHandler(1);
    QCOMPARE(a->answerPlace()->markSource(), QStringLiteral("assets/marked.png"));
}

void TestQuestions::resultAfterMovingOnGoesToItsQuestion()
{
    // Q1's server says "failed", Q2's "done"; each answer is held until the test lets it go.
    f->server.setResponder(TavoroService::UploadAnswerPath, [](const RecordingServer::Request& r) {
        const QString id = QuestionFixture::resourceOf(r);
        // The replies differ, "1" for Q1 and "0" for Q2, so a result handed to the wrong question
        // would show the wrong toast.
        return Answer::text(id == QLatin1String("Q1") ? QStringLiteral("1") : QStringLiteral("0"))
            .heldUntil(id);
    });
    auto* q1 = f->add<RadioQVO>(QStringLiteral("Q1"));
    auto* q2 = f->add<JudgeQVO>(QStringLiteral("Q2"));
    auto* q3 = f->add<SubjectiveQVO>(QStringLiteral("Q3"));
    PeriodPlayView* player = f->play(q1);
    QuestionFixture::tapOption(q1, 1);
    q1->submitAnswer();
    f->course->findNext(q1);
    QuestionFixture::tapOption(q2, 2);
    q2->submitAnswer();
    f->course->findNext(q2);
    QCOMPARE(player->period(), q3);
    // Both uploads must have arrived before a gate opens, otherwise the order of the replies would
    // not be the one under test.
    QVERIFY(f->server.waitForRequests(2));

    // The later request is answered first.
    f->server.openGate("Q2");
    QVERIFY(f->waitUntil([this] { return !f->toasts.isEmpty(); }));
    QTest::qWait(30);
    QCOMPARE(f->toastTexts(), QStringList{QuestionVO::AnswerSuccessToast});
    QCOMPARE(q2->pendingUploads(), 0);
    QCOMPARE(q1->pendingUploads(), 1);

    f->server.openGate("Q1");
    QVERIFY(f->waitUntil([this] { return f->toasts.size() == 2; }));
    QTest::qWait(30);
    // The toasts follow the order of the replies: Q2's success first, then Q1's failure, although
    // Q1 was submitted first.
    QCOMPARE(f->toastTexts(), (QStringList{QuestionVO::AnswerSuccessToast, QuestionVO::AnswerFailureToast}));
    QCOMPARE(q1->pendingUploads(), 0);
    // Q3 is on the screen when both results arrive but sent nothing itself, so its count must not
    // have been touched.
    QCOMPARE(q3->pendingUploads(), 0);
}

void TestQuestions::resultAfterLeavingThePlayer()
{
    f->server.setAnswer(TavoroService::UploadMarkPath, Answer::text(QStringLiteral("0")).heldUntil("mark"));
    auto* q = f->add<RadioQVO>(QStringLiteral("Q1"));
    // A QPointer turns null when the player is destroyed. The test relies on this to see that the
    // player is still alive after leaving and is gone at the end.
    QPointer<PeriodPlayView> player = f->play(q);
    q->markHandler();
    QVERIFY(f->server.waitForRequests(1));
    player->backKeyHandler();
    QCOMPARE(f->nav.currentKind(), QStringLiteral("PrepareClassView"));
    // The left screen stays while its request is under way, and the question still hears of it.
    QVERIFY(player);
    f->server.openGate("mark");
    QVERIFY(f->waitUntil([q] { return q->isMarked(); }));
    QCOMPARE(f->toastTexts(), QStringList{QuestionVO::MarkSuccessToast});
    QCOMPARE(q->pendingUploads(), 0);
    // The player may go only after its last upload has ended, and its deletion can come later than
    // the toast, so this is waited for.
    QVERIFY(f->waitUntil([&player] { return player.isNull(); }));
    f->play(q);
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/marked.png"));
}

// Here the transfer itself fails because the port is closed, so there is no reply to judge.
void TestQuestions::failedTransferChangesNothing()
{
    Settings s = Platform::settings();
    // Only the server address is changed, in a copy of the present settings that is then put back
    // whole. This comes before the play and the upload that must fail.
    s.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(RecordingServer::closedPort());
    Platform::setSettings(s);
    auto* q = f->add<RadioQVO>(QStringLiteral("Q1"));
    f->play(q);
    q->markHandler();
    QVERIFY(f->waitUntil([this] { return !f->toasts.isEmpty(); }));
    QVERIFY(f->settle());
    // Exactly one toast, the one for a failed transfer. The question must not add its own mark
    // failure toast to it.
    QCOMPARE(f->toastTexts(), QStringList{HttpConnect::FailureToast});
    QVERIFY(!q->isMarked());
    QCOMPARE(q->answerPlace()->markSource(), QStringLiteral("assets/mark.png"));
}

// The label is the type name followed by the hint. A name from the plan replaces the kind's own
// name, an empty one falls back to it, and the base class shares the name of the free text kind.
void TestQuestions::typeLabel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("questionTypeName");
    QTest::addColumn<QString>("shown");

    const QString hint = QStringLiteral("（如需展开课程列表，请点上方绿色区域）");
    QTest::newRow("single choice") << "radio"
                                   << "" << QStringLiteral("单项选择题") + hint;
    QTest::newRow("multiple choice") << "checkbox"
                                     << "" << QStringLiteral("多项选择题") + hint;
    QTest::newRow("true or false") << "judge"
                                   << "" << QStringLiteral("判断题") + hint;
    QTest::newRow("free text") << "subjective"
                               << "" << QStringLiteral("主观题") + hint;
    QTest::newRow("a kind of its own") << "other"
                                       << "" << QStringLiteral("主观题") + hint;
    QTest::newRow("the plan's own name")
        << "radio" << QStringLiteral("填空题") << QStringLiteral("填空题") + hint;
}

void TestQuestions::typeLabel()
{
    QFETCH(QString, kind);
    QFETCH(QString, questionTypeName);
    QFETCH(QString, shown);

    QuestionVO* q = makeQuestion(*f, kind, QStringLiteral("Q1"));
    // Set before the play, so the name is already there when the label is built.
    q->setQuestionTypeName(questionTypeName);
    PeriodPlayView* player = f->play(q);
    QVERIFY(q->typeLabel());
    QCOMPARE(q->typeLabel()->qTypeText(), shown);
    QCOMPARE(q->typeLabel()->x(), 20.0);
    QCOMPARE(q->typeLabel()->y(), 20.0);
    QCOMPARE(player->periodPlayGroup()->at(0), q->typeLabel());
    QCOMPARE(q->showTypePic(true), QStringLiteral("assets/mini_que1.png"));
    QCOMPARE(q->showTypePic(false), QStringLiteral("assets/mini_que.png"));
}

// Works in device pixels at a scale of 1.5. The view port starts 60 units down, 60 * 1.5 = 90, and
// leaves 100 units below it. A height of 960 thus belongs to a screen of 90 + 960 + 150 = 1200
// pixels.
void TestQuestions::pageQuestionGeometry()
{
    f->device.density = 360; // f = 1.5
    auto* q = f->add<RadioQVO>(QStringLiteral("Q1"), QStringLiteral("http://127.0.0.1:1/page.html"));
    auto* other = f->add<RadioQVO>(QStringLiteral("Q2"));
    PeriodPlayView* player = f->play(q);
    QCOMPARE(player->scaleFactor(), 1.5);
    WebViewElement* web = q->webView();
    QVERIFY(web);
    QVERIFY(player->periodPlayGroup()->contains(web));
    QCOMPARE(web->url(), QStringLiteral("http://127.0.0.1:1/page.html"));
    QVERIFY(web->onScreen());
    QCOMPARE(web->viewPort(), QRectF(0, 90, 720, 960));
    // The type label, the web view and the answer bar, in that order.
    QCOMPARE(player->periodPlayGroup()->count(), 3);
    QCOMPARE(player->periodPlayGroup()->at(2), q->answerPlace());

    // Each call switches between the two widths, 720 pixels and 270, while top and height stay.
    // The view remains on the screen in both states.
    q->stageChange();
    QCOMPARE(web->viewPort(), QRectF(0, 90, 270, 960));
    QVERIFY(web->onScreen());
    q->stageChange();
    QCOMPARE(web->viewPort(), QRectF(0, 90, 720, 960));

    // The player's own switch: the list shown narrows the page, hidden widens it again.
    player->getNextPeriodHandler();
    QCOMPARE(web->viewPort().width(), 270.0);
    player->controllerAreaTapHandler();
    QCOMPARE(web->viewPort().width(), 720.0);

    // A screen of another size gives other rectangles at the next play.
    player->setScreenWidth(600);
    player->setScreenHeight(1000);
    // Leaving may delete the old web view, so it is watched through a QPointer. The raw pointer
    // web must not be used after the next line.
    QPointer<WebViewElement> first = web;
    f->course->findNext(q);
    QVERIFY(first.isNull() || first->isReleased());
    QCOMPARE(player->period(), other);
    q->stageChange(); // not on the screen: nothing
    f->course->findPrev(other);
    QVERIFY(q->webView() && q->webView() != first);
    // The full width also shows that the stageChange made off the screen was not remembered; a
    // remembered one would have given the narrow page.
    QCOMPARE(q->webView()->viewPort(), QRectF(0, 90, 900, 1260));
    QVERIFY(q->webView()->onScreen());
}

// A question with a resource id and its own option count shows a picture in place of a web view,
// still as one of three elements.
void TestQuestions::interactionQuestionShowsAPicture()
{
    auto* q = f->add<RadioQVO>(QStringLiteral("Q1"), QStringLiteral("http://127.0.0.1:1/q.png"),
                               QStringLiteral("R1"), 6);
    PeriodPlayView* player = f->play(q);
    PictureElement* picture = q->picture();
    QVERIFY(picture);
    QCOMPARE(picture->source(), QStringLiteral("http://127.0.0.1:1/q.png"));
    QCOMPARE(picture->leftMargin(), 0.0);
    // The margins of 60 above and 100 below leave the same room for the label and the answer bar
    // as the page's view port does.
    QCOMPARE(picture->topMargin(), 60.0);
    QCOMPARE(picture->rightMargin(), 0.0);
    QCOMPARE(picture->bottomMargin(), 100.0);
    QCOMPARE(player->periodPlayGroup()->count(), 3);
    for (QObject* element : player->periodPlayGroup()->elements())
        QVERIFY(!qobject_cast<WebViewElement*>(element));
    QCOMPARE(QuestionFixture::options(q).size(), 6);
    // A change of stage must neither add nor drop an element here, where there is no web view to
    // resize.
    q->stageChange();
    QCOMPARE(player->periodPlayGroup()->count(), 3);

    q->removePeriod();
    // removePeriod takes all three elements out of the group, and the question must also forget
    // its picture, so no stale pointer stays behind.
    QCOMPARE(player->periodPlayGroup()->count(), 0);
    QVERIFY(!q->picture());
}

// With an empty address there is neither page nor picture, so the answer bar moves up to index 1,
// right after the label.
void TestQuestions::questionWithoutAddress()
{
    auto* q = f->add<JudgeQVO>(QStringLiteral("Q1"), QStringLiteral(""));
    PeriodPlayView* player = f->play(q);
    QCOMPARE(player->periodPlayGroup()->count(), 2);
    QCOMPARE(player->periodPlayGroup()->at(0), q->typeLabel());
    QCOMPARE(player->periodPlayGroup()->at(1), q->answerPlace());
    QCOMPARE(QuestionFixture::options(q).size(), 2);
}

// The soft keyboard hides the web view and raises the text area from 60 to 300. Unlike the other
// elements, the text area is one object kept by the question through all its plays.
void TestQuestions::freeTextAreaAndSoftKeyboard()
{
    auto* q = f->add<SubjectiveQVO>(QStringLiteral("S1"));
    auto* other = f->add<RadioQVO>(QStringLiteral("Q2"));
    PeriodPlayView* player = f->play(q);
    AnswerTextArea* area = q->textArea();
    QVERIFY(area);
    QVERIFY(q->answerPlace()->rowFullWidth());
    QCOMPARE(q->answerPlace()->answerPlaceHGroup()->count(), 1);
    QCOMPARE(area->height(), 60.0);
    QCOMPARE(area->widthRatio(), 0.9);
    QCOMPARE(area->returnKeyLabel(), QStringLiteral("done"));
    QVERIFY(area->needsSoftKeyboard());

    area->softKeyboardShown();
    QVERIFY(!q->webView()->onScreen());
    QCOMPARE(area->height(), 300.0);
    // Shown is reported twice and hidden once, and the single hide must be enough. The keyboard
    // state is thus a switch and not a count.
    area->softKeyboardShown();
    area->softKeyboardHidden();
    QCOMPARE(area->height(), 60.0);
    QVERIFY(q->webView()->onScreen());

    // The same text area at the next play, with its text. Leaving takes the text typed after the
    // last focus loss as the answer too: the page sends no focus loss for a bar that goes.
    area->setText(QStringLiteral("光合作用"));
    area->focusOut();
    QCOMPARE(q->answersExplanation(), QStringLiteral("光合作用"));
    area->setText(QStringLiteral("光合作用需要光"));
    f->course->findNext(q);
    QCOMPARE(player->period(), other);
    QCOMPARE(q->answersExplanation(), QStringLiteral("光合作用需要光"));
    f->course->findPrev(other);
    // The same object must come back and sit in the new bar, so the old bar must not destroy it
    // when it goes.
    QCOMPARE(q->textArea(), area);
    QCOMPARE(q->answerPlace()->answerPlaceHGroup()->at(0), area);
    QCOMPARE(area->text(), QStringLiteral("光合作用需要光"));
    QCOMPARE(q->answersExplanation(), QStringLiteral("光合作用需要光"));

    // Leaving while the keyboard is up: the next play starts with the low text area.
    area->softKeyboardShown();
    f->course->findNext(q);
    f->course->findPrev(other);
    // No hide is reported when the question is left, so the low height and the visible page must
    // be restored by the question itself.
    QCOMPARE(area->height(), 60.0);
    QVERIFY(q->webView()->onScreen());
}

// Each row types text with no focus loss after it, then submits either at once or after moving
// away and back. Both ways must take the text that is in the box, even when an older answer
// exists.
void TestQuestions::typedTextIsTheAnswerWithoutFocusLoss_data()
{
    QTest::addColumn<QString>("answerBefore"); // taken at a focus loss first ("": none)
    QTest::addColumn<QString>("typed");        // then in the box, with no focus loss
    QTest::addColumn<bool>("awayAndBack");
    QTest::addColumn<QString>("sent"); // "": nothing sent, the empty-answer toast

    QTest::newRow("submitted at once") << ""
                                       << "x y" << false << "x%20y";
    QTest::newRow("away and back") << ""
                                   << "x y" << true << "x%20y";
    QTest::newRow("typed on, submitted") << "x"
                                         << "x y" << false << "x%20y";
    QTest::newRow("typed on, away and back") << "x"
                                             << "x y" << true << "x%20y";
    // An emptied box must replace the older answer "x" by nothing. Keeping "x" would send an
    // answer that the student had deleted.
    QTest::newRow("emptied, away and back") << "x"
                                            << "" << true << "";
}

void TestQuestions::typedTextIsTheAnswerWithoutFocusLoss()
{
    QFETCH(QString, answerBefore);
    QFETCH(QString, typed);
    QFETCH(bool, awayAndBack);
    QFETCH(QString, sent);

    auto* q = f->add<SubjectiveQVO>(QStringLiteral("S1"));
    auto* other = f->add<RadioQVO>(QStringLiteral("Q2"));
    f->play(q);
    // An empty value means that no earlier answer is taken, so the row starts without any focus
    // loss.
    if (!answerBefore.isEmpty()) {
        q->textArea()->setText(answerBefore);
        q->textArea()->focusOut();
    }
    q->textArea()->setText(typed);
    if (awayAndBack) {
        f->course->findNext(q);
        f->course->findPrev(other);
        // The box must still show the text after the return, and the empty text too, where an old
        // answer could otherwise be filled in again.
        QCOMPARE(q->textArea()->text(), typed);
    }
    q->answerPlace()->tapSubmit();
    if (sent.isEmpty()) {
        // As with any empty answer, the toast is there as soon as tapSubmit returns. The pause
        // after it is for a request sent by mistake.
        QCOMPARE(f->toastTexts(), QStringList{QuestionVO::NoAnswerToast});
        QTest::qWait(50);
        QCOMPARE(f->answers().size(), 0);
        return;
    }
    QVERIFY(f->server.waitForRequests(1));
    QCOMPARE(QuestionFixture::record(f->answers().at(0)).value("answerContent").toString(), sent);
    // Submitting has also updated the kept answer, in its typed form: "x y" here against "x%20y"
    // in the record.
    QCOMPARE(q->answersExplanation(), typed);
}

// Starts a QCoreApplication without a GUI, which supplies the event loop for the waits and for the
// posted deletions in cleanup. The moc file included after it is needed because the class with
// Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestQuestions)
#include "tst_questions.moc"
