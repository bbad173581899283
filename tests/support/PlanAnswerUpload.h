#pragma once

#include "RecordingServer.h"
#include "base/Navigator.h"
#include "base/ObservableList.h"
#include "components/play/AnswerPlaceBg.h"
#include "components/play/SelectImg.h"
#include "model/vo/CourseVO.h"
#include "model/vo/QuestionVO.h"
#include "service/TavoroService.h"
#include "views/PeriodPlayView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

// What the server learns of the plan a student works in: the real lesson player is opened on the
// question of a course, the question is answered and submitted, and the answer upload names the
// plan (`learnPlanId`) that the uploads of the player name.
struct PlanAnswerUpload
{
    // A learning plan document with one period: the true-or-false question "q1".
    static QString planDocument(const QString& id)
    {
        return QStringLiteral("<learnPlan ID=\"%1\" imgSource=\"/cover.jpg\">"
                              "<learnPlanName>分数的加法</learnPlanName>"
                              "<releaseDate>2013-05-06 10:20:30.0</releaseDate>"
                              "<segment name=\"S\"><activity name=\"A\">"
                              "<period ID=\"q1\" type=\"question\" questionType=\"judge\" name=\"判断\" "
                              "links=\"/q1.html\"/>"
                              "</activity></segment></learnPlan>")
            .arg(id);
    }

    // The real lesson player for "PeriodPlayView", and "0" (success) for answer uploads.
    static void preparePlayer(Navigator& nav, RecordingServer& server)
    {
        nav.registerScreen(QStringLiteral("PeriodPlayView"), QStringLiteral("qrc:/PeriodPlayView.qml"),
                           [](const QVariant& data) { return new PeriodPlayView(data); });
        server.setAnswer(TavoroService::UploadAnswerPath, RecordingServer::Answer::text(QStringLiteral("0")));
    }

    // Plays the question of `course`, answers "true" and submits; the `learnPlanId` of the answer
    // upload that reached the server, or "<no upload>".
    static QString uploadedPlanId(Navigator& nav, RecordingServer& server, CourseVO* course)
    {
        auto* question = course ? course->periods()->atAs<QuestionVO>(0) : nullptr;
        if (!question)
            return QStringLiteral("<no question>");
        const int before = int(server.requestsTo(TavoroService::UploadAnswerPath).size());
        nav.push(QStringLiteral("PeriodPlayView"), QVariantList{QVariant::fromValue<QObject*>(course),
                                                                QVariant::fromValue<QObject*>(question)});
        if (!question->answerPlace())
            return QStringLiteral("<no answer bar>");
        for (QObject* element : question->answerPlace()->answerPlaceHGroup()->elements()) {
            if (auto* option = qobject_cast<SelectImg*>(element); option && option->imgNum() == 1)
                option->tap();
        }
        question->answerPlace()->tapSubmit();

        QDeadlineTimer deadline(5000);
        while (server.requestsTo(TavoroService::UploadAnswerPath).size() == before) {
            if (deadline.hasExpired())
                return QStringLiteral("<no upload>");
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        const RecordingServer::Request upload = server.requestsTo(TavoroService::UploadAnswerPath).last();
        return QJsonDocument::fromJson(upload.answer.value_or(QString()).toUtf8())
            .object()
            .value(QStringLiteral("learnPlanId"))
            .toString();
    }
};
