#pragma once

#include "httpresult/UploadHttpResult.h"

// The server's answer to a note upload, passed on unchanged as the `data` of "noteUpload".
class UploadNoteHttpResult : public UploadHttpResult
{
public:
    explicit UploadNoteHttpResult(View* screen)
        : UploadHttpResult(screen, ServiceResultEvent::NoteUploadStatus)
    {
    }
};
