#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "Dao/AnswerFile.h"
#include "base/View.h"

#include <memory>

// How a request wants its answer.
enum class AnswerFormat
{
    Text,
    Bytes
};

// A completed transfer: the whole answer body as it arrived, whatever the HTTP status said.
struct HttpAnswer
{
    QUrl url;
    int httpStatus = 0;
    AnswerFormat format = AnswerFormat::Text;
    QByteArray body;
    // Set when the handler asked for its answer in a file (IHttpResult::answerFile): the body is
    // there, complete, and `body` is empty.
    std::shared_ptr<AnswerFile> file;

    // The answer decoded as UTF-8 text.
    QString text() const { return QString::fromUtf8(body); }
    const QByteArray& bytes() const { return body; }
};

// A result handler: turns one request's answer into model objects and dispatches the outcome on
// the screen it was given. It lives for one request.
class IHttpResult
{
public:
    explicit IHttpResult(View* screen) : m_screen(screen) {}
    virtual ~IHttpResult() = default;
    IHttpResult(const IHttpResult&) = delete;
    IHttpResult& operator=(const IHttpResult&) = delete;

    // Called once, with this request's own completed transfer.
    virtual void httpResult(const HttpAnswer& answer) = 0;
    // The transfer failed. The channel has already shown its toast, which stays the only message;
    // a handler uses this only to take back a waiting state of its screen.
    virtual void httpFailed() {}
    // Asked once, when the request starts: a file to write the answer's body into as it arrives,
    // instead of memory (the answer then carries it as `file`). Nothing (the default): in memory.
    virtual std::shared_ptr<AnswerFile> answerFile() { return nullptr; }
    // Bytes of the answer received so far; total is -1 while unknown.
    virtual void httpProgress(qint64 received, qint64 total)
    {
        Q_UNUSED(received)
        Q_UNUSED(total)
    }

    View* screen() const { return m_screen; }

protected:
    // Dispatches on the bound screen, and on nothing else; nothing when the screen is gone.
    void dispatch(ServiceResultEvent& event) const
    {
        if (m_screen)
            m_screen->dispatchEvent(event);
    }
    void dispatch(ServiceResultEvent&& event) const { dispatch(event); }

private:
    QPointer<View> m_screen;
};
