#pragma once

#include "httpresult/UploadHttpResult.h"

// The server's answer to a question upload, passed on unchanged as the `data` of "askUpdate".
class UploadAskHttpResult : public UploadHttpResult
{
public:
    explicit UploadAskHttpResult(View* screen) : UploadHttpResult(screen, ServiceResultEvent::AskUpdateStatus)
    {
    }
};
