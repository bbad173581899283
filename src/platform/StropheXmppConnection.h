#pragma once

#include "platform/XmppConnection.h"

#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// The sign-in through libstrophe, run on the Qt event loop: a socket notifier wakes the library
// when the server sends, a short poll covers connecting, TLS and the library's own timers.
// TLS is mandatory and the server's certificate must verify for the domain against the system's
// trust store and the CA file; a certificate that does not verify ends the attempt (TlsFailure).
// The library's log never leaves this class.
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
    // a test can check that no secret reaches even this. Without an observer the lines are dropped.
    using LogObserver = std::function<void(const QString& line)>;
    void setLogObserver(LogObserver observer);

private:
    struct Attempt;

    void startLibrary(const QString& address);
    void pump();
    void settle();
    void dropAttempt();
    void releaseAttempt();
    void reportSoon(Error error);
    void finish(Error error);

    std::unique_ptr<Attempt> m_attempt;
    // Counts attempts, so that a late host lookup or queued report of an old one is ignored.
    quint64 m_serial = 0;
    int m_lookupId = -1;
    // The host's further addresses, tried in turn while each refuses the connection.
    QStringList m_addresses;
    QTimer m_poll;
    QTimer m_deadline;
    LogObserver m_logObserver;
};
