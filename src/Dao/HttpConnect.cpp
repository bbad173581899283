#include "Dao/HttpConnect.h"

#include "dataOperation/PopmanagerTip.h"
#include "platform/Platform.h"
#include "platform/ThreadNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <atomic>
#include <exception>

namespace {

std::atomic<int> g_inFlight = 0;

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
        connect(reply, &QNetworkReply::finished, this, &PendingRequest::onFinished);
        // The manager takes its replies with it (end of the thread, end of the application).
        connect(reply, &QObject::destroyed, this, &PendingRequest::end);
    }

    ~PendingRequest() override { --g_inFlight; }

private:
    // A redirect within the request's own origin is followed; any other ends the transfer, which
    // then fails as a broken one does (the channel's toast, no result).
    void onRedirected(const QUrl& target)
    {
        if (!m_reply || m_ended)
            return;
        const QUrl resolved = target.isRelative() ? m_reply->url().resolved(target) : target;
        if (isSameOrigin(m_origin, resolved))
            emit m_reply->redirectAllowed();
        else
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
        if (!reply || m_ended)
            return;
        // The status of an error answer can win a race against the broken connection (seen with a
        // 500 cut mid-body), so the byte count has the last word where the length was announced.
        const bool shortOfLength = m_total >= 0 && m_received < m_total;
        const bool complete =
            (reply->error() == QNetworkReply::NoError || isCompleteErrorAnswer(reply)) && !shortOfLength;
        if (complete) {
            HttpAnswer answer;
            answer.url = reply->url();
            answer.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer.format = m_format;
            answer.body = reply->readAll();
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
