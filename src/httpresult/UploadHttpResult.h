#pragma once

#include "Dao/IHttpResult.h"

// What the four upload handlers share: the server's answer to an upload is passed on as the text it
// is, without decoding. The uploading period reads it by UploadResultCode (0 for success); judging it
// is not the handler's business.
class UploadHttpResult : public IHttpResult
{
public:
    UploadHttpResult(View* screen, QString eventName) : IHttpResult(screen), m_eventName(std::move(eventName))
    {
    }

    const QString& eventName() const { return m_eventName; }

    void httpResult(const HttpAnswer& answer) override
    {
        ServiceResultEvent event(m_eventName);
        event.data = answer.text();
        dispatch(event);
    }

private:
    QString m_eventName;
};
