#pragma once

#include "httpresult/UploadHttpResult.h"

// The server's answer to a mark upload, passed on unchanged as the `data` of "markUpload".
class UploadMarkHttpResult : public UploadHttpResult
{
public:
    explicit UploadMarkHttpResult(View* screen)
        : UploadHttpResult(screen, ServiceResultEvent::MarkUploadStatus)
    {
    }
};
