#include "platform/StropheXmppConnection.h"

#include "platform/StropheSession.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>

StropheXmppConnection::StropheXmppConnection(QObject* parent) : XmppConnection(parent)
{
    m_deadline.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the limit is a promise to the caller.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (!m_loginReported)
            finish(Timeout);
    });
}

StropheXmppConnection::~StropheXmppConnection()
{
    dropAttempt();
}

void StropheXmppConnection::setLogObserver(LogObserver observer)
{
    m_logObserver = std::move(observer);
}

int StropheXmppConnection::runningLibraryThreads()
{
    return StropheSession::running();
}

void StropheXmppConnection::connectToServer()
{
    dropAttempt();
    ++m_serial;
    if (!isValidUserName(userName())) {
        reportSoon(InvalidUserName);
        return;
    }
    if (password().isEmpty()) {
        reportSoon(WrongCredentials);
        return;
    }
    if (host().isEmpty() || domain().isEmpty() || port() <= 0 || port() > 65535) {
        reportSoon(Unreachable);
        return;
    }
    m_deadline.start(timeoutMs());
    QHostAddress literal;
    if (literal.setAddress(host())) {
        startSession(literal.toString());
        return;
    }
    // The library would resolve the name itself, on the session's thread but without a limit.
    const quint64 serial = m_serial;
    m_lookupId = QHostInfo::lookupHost(host(), this, [this, serial](const QHostInfo& info) {
        if (serial != m_serial || m_lookupId < 0)
            return;
        m_lookupId = -1;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            finish(Unreachable);
            return;
        }
        for (const QHostAddress& address : info.addresses())
            m_addresses.append(address.toString());
        startSession(m_addresses.takeFirst());
    });
}

void StropheXmppConnection::startSession(const QString& address)
{
    StropheSession::Config config;
    config.jid = jid().toUtf8();
    config.password = password().toUtf8();
    config.address = address.toUtf8();
    config.port = quint16(port());
    if (!caFile().isEmpty())
        config.caFile = QFile::encodeName(caFile());
    config.logObserver = m_logObserver;
    m_session = StropheSession::start(std::move(config));

    // Reports arrive from the event loop, never from inside a caller's connectToServer(): a slot
    // may then start another attempt or delete this object.
    const quint64 session = ++m_sessionSerial;
    connect(m_session, &StropheSession::authenticated, this, [this, session] {
        if (session == m_sessionSerial)
            m_authenticated = true;
    });
    connect(m_session, &StropheSession::bound, this, [this, session] {
        if (session != m_sessionSerial || m_loginReported)
            return;
        m_loginReported = true;
        m_deadline.stop();
        emit login();
    });
    connect(m_session, &StropheSession::ended, this,
            [this, session](XmppConnection::Error outcome, bool tcpConnected) {
                if (session == m_sessionSerial)
                    sessionEnded(outcome, tcpConnected);
            });
}

void StropheXmppConnection::sessionEnded(Error outcome, bool tcpConnected)
{
    // A name with several addresses: one that refuses may be followed by one that answers.
    if (outcome == Unreachable && !tcpConnected && !m_addresses.isEmpty()) {
        releaseSession();
        startSession(m_addresses.takeFirst());
        return;
    }
    finish(outcome);
}

bool StropheXmppConnection::isSignedIn() const
{
    return m_session && (m_authenticated || m_loginReported);
}

void StropheXmppConnection::disconnectFromServer()
{
    dropAttempt();
    ++m_serial;
}

void StropheXmppConnection::reportSoon(Error error)
{
    const quint64 serial = m_serial;
    QTimer::singleShot(0, this, [this, serial, error] {
        if (serial == m_serial)
            emit failed(error);
    });
}

void StropheXmppConnection::finish(Error error)
{
    dropAttempt();
    reportSoon(error);
}

void StropheXmppConnection::dropAttempt()
{
    m_deadline.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    m_addresses.clear();
    releaseSession();
}

void StropheXmppConnection::releaseSession()
{
    ++m_sessionSerial;
    m_authenticated = false;
    m_loginReported = false;
    if (!m_session)
        return;
    // The session ends on its own thread and deletes itself; nothing of it is waited for here.
    disconnect(m_session, nullptr, this, nullptr);
    m_session->abandon();
    m_session = nullptr;
}
