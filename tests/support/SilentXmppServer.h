#pragma once

#include <QString>

#include <atomic>
#include <memory>

class QThread;

// An XMPP server on 127.0.0.1 (a free port) that stops answering at a chosen point, for tests and
// benchmarks of a client that must never wait on a server. It runs on a thread of its own, so
// that it costs the thread under test nothing, and it holds every connection open, silent, until
// it goes.
class SilentXmppServer
{
public:
    enum class SilentFrom
    {
        // Accepts the connection and never sends a byte.
        Accept,
        // Answers the stream header with features that require STARTTLS, agrees to <starttls/>
        // with <proceed/>, and then says nothing: the client's TLS handshake gets no answer.
        Proceed,
    };

    explicit SilentXmppServer(SilentFrom from, const QString& domain = QStringLiteral("tavoro.test"));
    ~SilentXmppServer();
    SilentXmppServer(const SilentXmppServer&) = delete;
    SilentXmppServer& operator=(const SilentXmppServer&) = delete;

    quint16 port() const { return m_port; }
    // Connections accepted so far, and those that were sent <proceed/>.
    int accepted() const { return m_accepted; }
    int proceeded() const { return m_proceeded; }

private:
    class Listener;

    std::unique_ptr<QThread> m_thread;
    Listener* m_listener = nullptr;
    quint16 m_port = 0;
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_proceeded{0};
};
