#pragma once

#include <QObject>
#include <QString>

#include <functional>

// One sign-in with an account of the XMPP server, which serves for nothing else. The settings are
// the user name, the password, the server host and port, the XMPP domain of the JID and a CA file
// to trust besides the system's; host, port, domain and CA file start from Platform::settings().
//
// connectToServer() starts an attempt with the current settings; a new call drops the attempt
// before it without a word from it, so only the newest attempt ever reports. An attempt ends in
// exactly one of: login() (and it stays signed in until the server or disconnectFromServer() ends
// it), or failed(error). After login(), losing the connection reports failed(Disconnected).
//
// The password goes to the XMPP library only: it has no getter, is never logged or written
// anywhere, and is forgotten when the object goes.
class XmppConnection : public QObject
{
    Q_OBJECT
public:
    // How an attempt failed, as the library's many raw outcomes are sorted here once.
    enum Error
    {
        // The server refused the user name and password (unknown user or wrong password).
        WrongCredentials,
        // No connection to the server: refused, no route, host name unknown, domain not served.
        Unreachable,
        // The server's certificate did not verify for the domain, or the server offered no TLS.
        TlsFailure,
        // No sign-in within timeoutMs() of the start.
        Timeout,
        // The server ended the connection otherwise, during the sign-in or after it.
        Disconnected,
        // The user name cannot be the local part of a JID (see isValidUserName); nothing was sent.
        InvalidUserName,
    };
    Q_ENUM(Error)

    static constexpr int DefaultPort = 5222;
    // Longer than the login screen's 3000 ms check, so that a late completion still arrives.
    static constexpr int DefaultTimeoutMs = 10000;

    explicit XmppConnection(QObject* parent = nullptr);
    ~XmppConnection() override;

    // Makes the connection of one sign-in attempt: the libstrophe one, unless a test installed
    // another maker (an empty one brings the libstrophe one back).
    using Factory = std::function<XmppConnection*(QObject* parent)>;
    static XmppConnection* create(QObject* parent = nullptr);
    static void setFactory(Factory factory);

    QString userName() const { return m_userName; }
    void setUserName(const QString& userName) { m_userName = userName; }
    void setPassword(const QString& password);
    QString host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    // The domain of the JID; an empty setting means: the host.
    QString domain() const { return m_domain.isEmpty() ? m_host : m_domain; }
    void setDomain(const QString& domain) { m_domain = domain; }
    QString caFile() const { return m_caFile; }
    void setCaFile(const QString& path) { m_caFile = path; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The user name at the domain.
    QString jid() const { return m_userName + QLatin1Char('@') + domain(); }

    // Whether a typed user name can be a JID's local part as it stands: not empty, at most 1023
    // bytes of UTF-8, and only letters, digits, marks and the printable ASCII characters other
    // than space and " & ' / : < > @. Such names are refused rather than escaped: an escaped name
    // is another account than the one the user was given.
    static bool isValidUserName(const QString& userName);

    // Starts a new attempt with the current settings, dropping any earlier one.
    virtual void connectToServer() = 0;
    // True from the moment the server accepted the user name and password, which may be a little
    // before login(), until the connection ends.
    virtual bool isSignedIn() const = 0;
    // Ends the current attempt or session without any signal.
    virtual void disconnectFromServer() = 0;

signals:
    // The sign-in completed: the session is established.
    void login();
    void failed(XmppConnection::Error error);

protected:
    // For the implementation's hand-over to the library only.
    const QString& password() const { return m_password; }

private:
    QString m_userName;
    QString m_password;
    QString m_host;
    int m_port = DefaultPort;
    QString m_domain;
    QString m_caFile;
    int m_timeoutMs = DefaultTimeoutMs;
};
