#pragma once

#include "httpresult/UploadHttpResult.h"

// The server's answer to an answer upload, passed on unchanged as the `data` of "answerUpload".
class UploadAnswerHttpResult : public UploadHttpResult
{
public:
    explicit UploadAnswerHttpResult(View* screen)
        : UploadHttpResult(screen, ServiceResultEvent::AnswerUploadStatus)
    {
    }
};
