#include "Dao/HttpConnect.h"

#include "dataOperation/PopmanagerTip.h"
#include "platform/Platform.h"
#include "platform/ThreadNetwork.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> g_inFlight = 0;

// What the network may hold of an answer that goes to a file before it waits for the file to take
// it; and the slice moved from the one to the other at a time.
constexpr qint64 FileAnswerBufferBytes = 1 << 20;
constexpr qint64 FileSliceBytes = qint64(256) * 1024;

// Whether a failed reply still carries a complete HTTP answer. Qt turns an answer with a status of
// 400 and above into one of these errors once the whole body has arrived; a transfer that broke
// (refused, reset, cut short, timed out, TLS failure) reports a network-level error instead, even
// when the status line had already arrived.
bool isCompleteErrorAnswer(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 400)
        return false;
    const int e = reply->error();
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           e == QNetworkReply::ProtocolInvalidOperationError ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError) ||
           (e == QNetworkReply::ProxyAuthenticationRequiredError && status.toInt() == 407);
}

bool canStart(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Where a redirect may lead: the same scheme, host and port as the address the request was sent
// to (the base URL for the server's operations). Anything else would carry the form body, an
// upload included, to a place the application was never told to trust.
bool isSameOrigin(const QUrl& from, const QUrl& to)
{
    const QString scheme = from.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return to.scheme().toLower() == scheme && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
           to.port(defaultPort) == from.port(defaultPort);
}

// Writes an answer file on a thread of its own. A write to a file can block for a long time (the
// kernel holds back writers when too much waits for the disk: seen 100 ms per 1 GB package), and
// the thread of the screens must not wait with it; nor may the answer pile up in memory meanwhile,
// so the request stops reading from the reply while `isFull`, and the reply's read buffer limit
// (PendingRequest::renewReadLimit) then holds the network back. The queue is sized to ride out the
// kernel's pauses rather than to be as small as it could.
class FileWriter
{
public:
    // `resume` and `done` are called on the thread of `context`, later, by queued call: `resume`
    // when room came free after `isFull`, `done` once after `finish` with whether every byte was
    // written and the file closed without error.
    FileWriter(int fd, QObject* context, std::function<void()> resume, std::function<void(bool)> done)
        : m_fd(fd), m_context(context), m_resume(std::move(resume)), m_done(std::move(done)),
          m_thread([this] { run(); })
    {
    }
    ~FileWriter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void push(QByteArray data)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queuedBytes += data.size();
            m_queue.push_back({std::move(data), false});
        }
        m_wake.notify_one();
    }
    // Empties the file (what came before is not the answer).
    void restart()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back({QByteArray(), true});
        }
        m_wake.notify_one();
    }
    bool isFull()
    {
        const std::lock_guard lock(m_mutex);
        if (m_queuedBytes < QueueBytes)
            return false;
        m_wantsResume = true;
        return true;
    }
    bool failed() const { return m_failed; }
    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finishing = true;
        }
        m_wake.notify_one();
    }

    // What may wait in memory for the file.
    static constexpr qint64 QueueBytes = 8 << 20;

private:
    struct Item
    {
        QByteArray data;
        bool restart;
    };

    void run()
    {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || m_finishing || !m_queue.empty(); });
                if (m_queue.empty()) {
                    if (m_stopping || !m_finishing)
                        return;
                    // Every byte is in; closing shows the file system's last write error.
                    const bool ok = !m_failed && m_fd >= 0 && ::close(m_fd) == 0;
                    m_fd = -1;
                    m_finishing = false;
                    post([done = m_done, ok] { done(ok); });
                    return;
                }
                item = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (!m_failed)
                m_failed = !(item.restart ? restartFile() : writeAll(item.data));
            bool resume = false;
            {
                const std::lock_guard lock(m_mutex);
                m_queuedBytes -= item.data.size();
                if (m_wantsResume && m_queuedBytes <= QueueBytes / 2) {
                    m_wantsResume = false;
                    resume = true;
                }
            }
            // A failure is told by the next call as well: the request then ends the transfer.
            if (resume || m_failed)
                post(m_resume);
        }
    }

    bool writeAll(const QByteArray& data)
    {
        const char* p = data.constData();
        qint64 left = data.size();
        while (left > 0) {
            const ssize_t w = ::write(m_fd, p, size_t(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            p += w;
            left -= w;
        }
        return true;
    }
    bool restartFile() { return ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0; }

    void post(std::function<void()> call)
    {
        // Dropped by Qt when the context has gone in the meantime.
        QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
    }

    int m_fd;
    QObject* m_context;
    std::function<void()> m_resume;
    std::function<void(bool)> m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    qint64 m_queuedBytes = 0;
    bool m_wantsResume = false;
    bool m_finishing = false;
    bool m_stopping = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

// One request in flight. It owns its handler and its transfer and goes when the request has ended,
// independent of the channel that started it; it keeps the bound screen alive until then.
class PendingRequest : public QObject
{
public:
    PendingRequest(View* screen, std::unique_ptr<IHttpResult> handler, AnswerFormat format,
                   QNetworkReply* reply, QUrl origin)
        : m_screen(screen), m_handler(std::move(handler)), m_format(format), m_reply(reply),
          m_origin(std::move(origin))
    {
        ++g_inFlight;
        if (m_screen)
            m_screen->holdForRequest();
        connect(reply, &QNetworkReply::redirected, this, &PendingRequest::onRedirected);
        connect(reply, &QNetworkReply::downloadProgress, this, &PendingRequest::onProgress);
        if (m_handler)
            m_file = m_handler->answerFile();
        if (m_file) {
            // The file is new and empty. No O_TRUNC: on ext4 a file truncated and then written is
            // flushed when it is closed (seen: 10 ms for 200 MB).
            const int fd =
                ::open(QFile::encodeName(m_file->path()).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                m_writeFailed = true;
            } else {
                m_writer = std::make_unique<FileWriter>(
                    fd, this, [this] { onReadyRead(); }, [this](bool ok) { onWritten(ok); });
            }
            // The network waits for the file instead of piling the answer up in memory.
            reply->setReadBufferSize(FileAnswerBufferBytes);
            connect(reply, &QNetworkReply::metaDataChanged, this, &PendingRequest::renewReadLimit);
            connect(reply, &QIODevice::readyRead, this, &PendingRequest::onReadyRead);
        }
        connect(reply, &QNetworkReply::finished, this, &PendingRequest::onFinished);
        // The manager takes its replies with it (end of the thread, end of the application).
        connect(reply, &QObject::destroyed, this, &PendingRequest::end);
    }

    ~PendingRequest() override
    {
        m_writer.reset();
        --g_inFlight;
    }

private:
    // Hands what has arrived to the file's writer, as long as it has room. False when the file
    // cannot take it (storage full): the transfer then fails as a broken one does.
    bool drainToFile(bool all)
    {
        if (!m_reply || m_writeFailed || !m_writer || m_writer->failed()) {
            m_writeFailed = true;
            return false;
        }
        while (all || !m_writer->isFull()) {
            // Copied out at its own size: a slice read straight into a QByteArray would keep the
            // whole slice's capacity for the few kilobytes that arrived, and the queue would hold
            // many times what it counts.
            const qint64 n = m_reply->read(m_slice.data(), qint64(m_slice.size()));
            if (n <= 0)
                break;
            m_writer->push(QByteArray(m_slice.data(), n));
        }
        return true;
    }

    // The network's thread drops a read buffer limit that reaches it before its side of the
    // transfer exists, and the limit set just after the request was made usually does: the reply
    // then gathered the answer without bound while the file was full (seen: 100 MB of a 256 MB
    // answer, half of a 1 GB package). Set again once the answer has begun, it holds.
    void renewReadLimit()
    {
        if (m_readLimitRenewed || !m_reply)
            return;
        m_readLimitRenewed = true;
        m_reply->setReadBufferSize(FileAnswerBufferBytes);
    }

    void onReadyRead()
    {
        if (m_ended || m_finishing)
            return;
        renewReadLimit();
        if (!drainToFile(false) && m_reply)
            m_reply->abort();
    }

    // A redirect within the request's own origin is followed; any other ends the transfer, which
    // then fails as a broken one does (the channel's toast, no result).
    void onRedirected(const QUrl& target)
    {
        if (!m_reply || m_ended)
            return;
        const QUrl resolved = target.isRelative() ? m_reply->url().resolved(target) : target;
        if (isSameOrigin(m_origin, resolved)) {
            // Whatever a redirect's answer carried is not the answer.
            if (m_writer)
                m_writer->restart();
            emit m_reply->redirectAllowed();
        } else
            m_reply->abort();
    }

    void onProgress(qint64 received, qint64 total)
    {
        m_received = received;
        m_total = total;
        if (m_handler)
            m_handler->httpProgress(received, total);
    }

    void onFinished()
    {
        QNetworkReply* reply = m_reply;
        if (!reply || m_ended || m_finishing)
            return;
        // The status of an error answer can win a race against the broken connection (seen with a
        // 500 cut mid-body), so the byte count has the last word where the length was announced.
        const bool shortOfLength = m_total >= 0 && m_received < m_total;
        m_complete =
            (reply->error() == QNetworkReply::NoError || isCompleteErrorAnswer(reply)) && !shortOfLength;
        m_url = reply->url();
        m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_file) {
            // The last of the answer; the answer is delivered once the writer has closed the file.
            m_finishing = true;
            if (m_complete && drainToFile(true) && m_writer) {
                m_writer->finish();
                return;
            }
            m_complete = false;
        }
        deliver();
    }

    void onWritten(bool ok)
    {
        if (m_ended)
            return;
        m_complete = m_complete && ok;
        deliver();
    }

    void deliver()
    {
        if (m_complete) {
            HttpAnswer answer;
            answer.url = m_url;
            answer.httpStatus = m_status;
            answer.format = m_format;
            if (m_file)
                answer.file = std::move(m_file);
            else if (m_reply)
                answer.body = m_reply->readAll();
            if (m_handler) {
                // A handler that cannot use its answer ends there; the channel carries on.
                try {
                    m_handler->httpResult(answer);
                } catch (const std::exception&) {
                }
            }
        } else {
            if (m_screen)
                PopmanagerTip().toast(m_screen, HttpConnect::FailureToast);
            if (m_handler) {
                try {
                    m_handler->httpFailed();
                } catch (const std::exception&) {
                }
            }
        }
        end();
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->deleteLater();
        }
        m_handler.reset();
        // An answer file nobody took (a failed transfer) goes with the request, once closed.
        m_writer.reset();
        m_file.reset();
        if (m_screen)
            m_screen->releaseRequest();
        deleteLater();
    }

    QPointer<View> m_screen;
    std::unique_ptr<IHttpResult> m_handler;
    AnswerFormat m_format;
    QPointer<QNetworkReply> m_reply;
    QUrl m_origin;
    bool m_ended = false;
    // Where the answer goes when its handler asked for a file, and what writes it there.
    std::shared_ptr<AnswerFile> m_file;
    std::unique_ptr<FileWriter> m_writer;
    std::vector<char> m_slice = std::vector<char>(FileSliceBytes);
    bool m_writeFailed = false;
    bool m_readLimitRenewed = false;
    // The transfer has ended; for an answer file, its last bytes are being written.
    bool m_finishing = false;
    bool m_complete = false;
    QUrl m_url;
    int m_status = 0;
    // The last progress notice; the total is -1 while unknown (compressed or unannounced length).
    qint64 m_received = 0;
    qint64 m_total = -1;
};

} // namespace

HttpConnect::HttpConnect(View* screen, QObject* parent) : QObject(parent), m_screen(screen) {}

HttpConnect::~HttpConnect() = default;

QByteArray HttpConnect::formBody(const std::optional<QString>& body)
{
    if (!body)
        return QByteArray();
    // Percent-encode every reserved character ourselves: a form encoder that leaves "+" or "%41"
    // alone would change the JSON text on its way to the server.
    return QByteArrayLiteral("answer=") + QUrl::toPercentEncoding(*body);
}

void HttpConnect::connectHttp(const QUrl& url, const std::optional<QString>& body,
                              std::unique_ptr<IHttpResult> handler, AnswerFormat format)
{
    // A request that cannot start ends here without a word: the handler goes unused.
    if (!canStart(url))
        return;
    QNetworkAccessManager* manager = network();
    if (!manager)
        return;

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Every redirect is looked at first (PendingRequest::onRedirected).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Restarted by every bit of progress, so it limits a stall, not a long download.
    const int stallMs = Platform::settings().requestStallTimeoutMs;
    if (stallMs > 0)
        request.setTransferTimeout(stallMs);

    QNetworkReply* reply = manager->post(request, formBody(body));
    if (!reply)
        return;
    new PendingRequest(m_screen, std::move(handler), format, reply, url);
}

int HttpConnect::requestsInFlight()
{
    return g_inFlight;
}

QNetworkAccessManager* HttpConnect::network()
{
    return threadNetwork();
}
