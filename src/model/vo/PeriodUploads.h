#pragma once

#include <QtGlobal>

class UploadAnswerContent;

// What a period sends to the server: a question's answer and mark, a video's note and question.
// The service facade implements it, bound to the player screen that makes it
// (PlayScreen::newPeriodUploads), so the periods build on nothing of the service layer. Each upload
// returns its ticket; while the result of one is dispatched, `delivering()` gives its ticket.
class PeriodUploads
{
public:
    using Ticket = quint64;

    virtual ~PeriodUploads() = default;

    virtual Ticket uploadAnswer(const UploadAnswerContent& content) = 0;
    virtual Ticket uploadMark(const UploadAnswerContent& content) = 0;
    virtual Ticket uploadNote(const UploadAnswerContent& content) = 0;
    virtual Ticket uploadAsk(const UploadAnswerContent& content) = 0;

    // The ticket of the upload whose result is being dispatched now.
    virtual Ticket delivering() const = 0;
};
