#pragma once

#include "platform/XmppConnection.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class StropheSession;

// The sign-in through libstrophe. Each attempt runs the library on a thread of its own (a
// StropheSession), so that a server which goes quiet, even in the middle of the TLS handshake,
// never holds this object's thread: results arrive here as queued signals, the attempt's limit
// is kept here, and an attempt that is dropped is left to end on its own thread.
// TLS is mandatory and the server's certificate must verify for the domain against the system's
// trust store and the CA file; a certificate that does not verify ends the attempt (TlsFailure).
// The library's log never leaves the session.
class StropheXmppConnection : public XmppConnection
{
    Q_OBJECT
public:
    explicit StropheXmppConnection(QObject* parent = nullptr);
    ~StropheXmppConnection() override;

    void connectToServer() override;
    bool isSignedIn() const override;
    void disconnectFromServer() override;

    // For tests only: receives each line the library logs, with stanza traffic withheld, so that
    // a test can check that no secret reaches even this. It is called on the attempt's own
    // thread while the library waits for it, and takes effect from the next attempt on. Without
    // an observer the lines are dropped.
    using LogObserver = std::function<void(const QString& line)>;
    void setLogObserver(LogObserver observer);

    // For tests only: library threads that have not ended yet, those of dropped attempts
    // included.
    static int runningLibraryThreads();

private:
    void startSession(const QString& address);
    void sessionEnded(Error outcome, bool tcpConnected);
    void dropAttempt();
    void releaseSession();
    void reportSoon(Error error);
    void finish(Error error);

    QPointer<StropheSession> m_session;
    // What the current session has reported.
    bool m_authenticated = false;
    bool m_loginReported = false;
    // Counts attempts, so that a late host lookup or queued report of an old one is ignored.
    quint64 m_serial = 0;
    // Counts sessions, so that a report of a released one that was already under way is ignored.
    quint64 m_sessionSerial = 0;
    int m_lookupId = -1;
    // The host's further addresses, tried in turn while each refuses the connection.
    QStringList m_addresses;
    QTimer m_deadline;
    LogObserver m_logObserver;
};
