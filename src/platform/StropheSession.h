#pragma once

#include "platform/XmppConnection.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

// One sign-in attempt of libstrophe on a thread of its own. The thread makes the library's
// context and connection, connects, and runs the library until the connection ends or the
// attempt is abandoned; then it releases both and ends. The library may wait on the server
// inside one of its rounds for as long as the server says nothing (its TLS handshake does), so
// no other thread ever runs it or waits for it.
//
// What the library reports reaches the thread that started the session as queued signals, in
// the order it happened. An abandoned session reports nothing more; it ends on its own thread
// soon after, and the object deletes itself once that thread has ended. Sessions still running
// when the application object goes are abandoned and waited for then, for a bounded time.
class StropheSession : public QThread
{
    Q_OBJECT
public:
    using LogObserver = std::function<void(const QString& line)>;

    struct Config
    {
        QByteArray jid;
        // Handed to the library and cleared here as soon as the library has its own copy.
        QByteArray password;
        // A numeric address: the library would otherwise resolve names itself.
        QByteArray address;
        quint16 port = 0;
        // Trusted besides the system's store; empty for none.
        QByteArray caFile;
        // Called on the session's thread, while the library waits, with each line it logs
        // (stanza traffic withheld).
        LogObserver logObserver;
    };

    // Starts a session on a new thread.
    static StropheSession* start(Config config);

    // Makes the session end without another signal. Returns at once: it never waits on the
    // library, which may be waiting on a silent server; a connection of the library is shut down
    // under it, which ends such a wait.
    void abandon();

    // For tests: sessions whose thread has not ended yet, abandoned ones included.
    static int running();

signals:
    // The server accepted the user name and password.
    void authenticated();
    // The session is established (the resource is bound).
    void bound();
    // The connection ended (or never came about); `tcpConnected` tells whether it ever reached
    // the server.
    void ended(XmppConnection::Error outcome, bool tcpConnected);

protected:
    void run() override;

private:
    struct Library;

    explicit StropheSession(Config config);
    ~StropheSession() override;

    // The library's socket is followed through a copy of its descriptor, which is ours to shut
    // down and close: it can never name another file once the library has closed its own.
    void followSocket(int fd);
    void dropSocket();

    Config m_config;
    std::atomic<bool> m_abandoned{false};
    std::mutex m_socketMutex;
    int m_socket = -1;
};
