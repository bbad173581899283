// Every upload of the lesson player (an answer, a mark, a note, a question) reads the server's
// answer by one rule, through the real upload path: the period sends its record to a recording
// server on 127.0.0.1, which answers with the text of the row, and the toast the period shows says
// whether the text counted as success.

#include "QuestionFixture.h"

#include "components/play/NoteComponent.h"
#include "model/vo/RadioQVO.h"
#include "model/vo/VideoVO.h"

#include <QtTest>

#include <memory>

using Answer = RecordingServer::Answer;

class TestUploadResult : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyUploadReadsTheSameRule_data();
    void everyUploadReadsTheSameRule();

private:
    // The toast that the upload `path` ("answer", "mark", "note", "ask") shows for the server's
    // answer `text`, or "" when none came.
    QString toastFor(const QString& path, const QString& text);

    std::unique_ptr<QuestionFixture> f;
};

void TestUploadResult::init()
{
    f = std::make_unique<QuestionFixture>();
}

void TestUploadResult::cleanup()
{
    f.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TestUploadResult::toastFor(const QString& path, const QString& text)
{
    f->server.setAnswer(TavoroService::UploadAnswerPath, Answer::text(text));
    f->server.setAnswer(TavoroService::UploadMarkPath, Answer::text(text));
    f->server.setAnswer(TavoroService::NoteAndAskPath, Answer::text(text));
    if (path == QLatin1String("answer") || path == QLatin1String("mark")) {
        auto* q = f->add<RadioQVO>(QStringLiteral("Q1"));
        f->play(q);
        if (path == QLatin1String("answer")) {
            QuestionFixture::tapOption(q, 2);
            q->submitAnswer();
        } else {
            q->markHandler();
        }
    } else {
        // A stored video plays without a network check.
        auto* video = new VideoVO;
        video->setId(QStringLiteral("V1"));
        video->setPeriodUrl(QStringLiteral("file:///nowhere/v1.mp4"));
        video->setIsDownload(true);
        f->course->addPeriod(video);
        f->play(video);
        const bool note = path == QLatin1String("note");
        (note ? video->noteItem() : video->askItem())->tap();
        NoteComponent* editor = note ? video->noteEditor() : video->askEditor();
        if (!editor)
            return QString();
        editor->setNoteText(QStringLiteral("一个想法"));
        if (note)
            video->submitNoteHandler();
        else
            video->submitAskHandler();
    }
    if (!QuestionFixture::waitUntil([this] { return !f->toasts.isEmpty(); }))
        return QString();
    return f->toasts.constLast().text;
}

void TestUploadResult::everyUploadReadsTheSameRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("success");

    const QList<std::pair<const char*, bool>> answers = {
        {"0", true},       {" 0", true},       {"0 \n", true},   {"", true},      {"   ", true},
        {"-0", true},      {"00", true},       {"0.0", true},    {"0.9", true},   {"-0.9", true},
        {"ok", true},      {"0x10", true},     {"inf", true},    {"-inf", true},  {"nan", true},
        {"1 ok", true},    {"Infinity", true}, {"1e-400", true}, {"1", false},    {"-1", false},
        {" 2.5 ", false},  {"+3", false},      {"1e3", false},   {"1e30", false}, {"1e400", false},
        {"-1e400", false},
    };
    for (const char* path : {"answer", "mark", "note", "ask"}) {
        for (const auto& [answer, success] : answers)
            QTest::addRow("%s \"%s\"", path, answer)
                << QString::fromLatin1(path) << QString::fromLatin1(answer) << success;
    }
}

void TestUploadResult::everyUploadReadsTheSameRule()
{
    QFETCH(QString, path);
    QFETCH(QString, answer);
    QFETCH(bool, success);
    const QHash<QString, std::pair<QString, QString>> toasts = {
        {QStringLiteral("answer"), {QuestionVO::AnswerSuccessToast, QuestionVO::AnswerFailureToast}},
        {QStringLiteral("mark"), {QuestionVO::MarkSuccessToast, QuestionVO::MarkFailureToast}},
        {QStringLiteral("note"), {VideoVO::NoteSuccessToast, VideoVO::NoteFailureToast}},
        {QStringLiteral("ask"), {VideoVO::AskSuccessToast, VideoVO::AskFailureToast}},
    };
    const QString shown = toastFor(path, answer);
    QCOMPARE(shown, success ? toasts.value(path).first : toasts.value(path).second);
    // The request reached the server: the toast is the period's reading of its answer.
    QCOMPARE(f->server.requests().size(), 1);
}

QTEST_MAIN(TestUploadResult)
#include "tst_uploadresult.moc"
