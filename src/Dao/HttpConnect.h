#pragma once

#include "Dao/IHttpResult.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class PopmanagerTip;
class QNetworkAccessManager;

// The request channel: one POST per call, its answer handed to the request's own handler once it
// has arrived in full. A failed transfer (no network, server unreachable, connection broken, no
// progress for the stall limit of the settings, or a redirect away from the request's own scheme,
// host and port) shows one toast on the bound screen and calls no handler. Requests on one channel
// may overlap; each outlives the channel and keeps its screen alive until it has ended.
// A handler that asks for its answer in a file (IHttpResult::answerFile) has the body written there
// slice by slice as it arrives, never held whole in memory; a transfer that fails, the file refusing
// a write (storage full) included, removes the file and fails as above.
class HttpConnect : public QObject
{
    Q_OBJECT
public:
    static inline const QString FailureToast = QStringLiteral("网络或服务器异常，请检查网络，稍后重试！");

    explicit HttpConnect(View* screen, QObject* parent = nullptr);
    ~HttpConnect() override;

    // Starts one request and returns at once. With a body, the form has exactly the field
    // `answer`; without, the form is empty. An error while starting is swallowed.
    void connectHttp(const QUrl& url, const std::optional<QString>& body,
                     std::unique_ptr<IHttpResult> handler, AnswerFormat format);

    // The form body: "answer=" and the percent-encoded text, or nothing.
    static QByteArray formBody(const std::optional<QString>& body);

    // The one network access manager of the thread.
    static QNetworkAccessManager* network();

    // Requests started and not yet ended, on every channel.
    static int requestsInFlight();

    View* screen() const { return m_screen; }

private:
    QPointer<View> m_screen;
};
