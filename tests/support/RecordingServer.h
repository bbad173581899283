#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// A real HTTP server on 127.0.0.1 (a free port) for tests. It records every request it receives and
// answers each path with a canned answer, or with 404 and a short body for paths it does not know.
// Requests are handled on the server's own threads; everything here may be called from the test
// thread at any time. Stopping (the destructor) never waits on an answer that is held back.
class RecordingServer
{
public:
    // One request as it arrived.
    struct Request
    {
        QString method;
        QString path;      // decoded path, starting with "/"
        QByteArray query;  // the raw query after "?", in order, still encoded
        QByteArray target; // the raw request target: path and query as sent
        QByteArray contentType;
        QByteArray body; // the raw body
        // The form field `answer` decoded from a form body (never from the query); absent when the
        // body is not a form or has no such field.
        std::optional<QString> answer;
        // How many fields the form body had (0 for an empty or non-form body).
        int formFieldCount = 0;
        QList<QPair<QByteArray, QByteArray>> headers;

        QByteArray header(const QByteArray& name) const;
    };

    // A canned answer with its behaviour. Build with the static makers and the with-/after- steps:
    // RecordingServer::Answer::text("{}").withStatus(500).afterDelay(200). A delay and a gate hold
    // the answer back first, whatever follows
    // (RecordingServer::Answer::text("x").cutAfterBytes(3).heldUntil("go")).
    struct Answer
    {
        enum class Behaviour
        {
            Normal,
            Cut,     // send the headers (full Content-Length) and `cutAfter` bytes of the body, then close
            Hang,    // never answer; the connection is dropped when the server stops
            Trickle, // send the body in `pieces` pieces, `trickleMs` apart
        };

        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers;
        Behaviour behaviour = Behaviour::Normal;
        int delayMs = 0; // before anything is sent
        QString gate;    // when set: nothing is sent before the test opens this gate
        int cutAfter = 0;
        int pieces = 1;
        int trickleMs = 0;

        static Answer text(const QString& text, int status = 200);
        static Answer bytes(const QByteArray& bytes,
                            const QByteArray& contentType = "application/octet-stream");
        // A hanging answer: nothing is ever sent.
        static Answer hang();

        Answer withStatus(int code) const;
        Answer withContentType(const QByteArray& type) const;
        Answer withHeader(const QByteArray& name, const QByteArray& value) const;
        Answer afterDelay(int ms) const;
        // Held back until openGate(gateName); dropped without an answer if the server stops first.
        Answer heldUntil(const QString& gateName) const;
        Answer cutAfterBytes(int bodyBytes) const;
        Answer trickled(int pieceCount, int msBetween) const;
    };

    // Computes the answer for a request; runs on a server thread.
    using Responder = std::function<Answer(const Request&)>;

    RecordingServer();
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT/".
    QString baseUrl() const;
    // baseUrl() + relative (which may carry a query).
    QUrl url(const QString& relative) const;

    // Paths are given with or without the leading "/".
    void setAnswer(const QString& path, const Answer& answer);
    void setResponder(const QString& path, Responder responder);
    void setDefaultAnswer(const Answer& answer);
    void openGate(const QString& gateName);

    QList<Request> requests() const;
    int requestCount() const;
    Request request(int index) const;
    Request lastRequest() const;
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests();

    // Runs the Qt event loop until at least `count` requests have arrived; false on timeout.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    // A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
    static quint16 closedPort();

private:
    struct State;
    std::unique_ptr<State> d;
    quint16 m_port = 0;
};
