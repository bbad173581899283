#include "platform/StropheXmppConnection.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>

#include <strophe.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string_view>
#include <sys/socket.h>
#include <thread>

namespace {
// While signing in every few milliseconds, so that the library answers the server at once; once
// signed in only for the library's own timers, the socket notifier does the rest.
constexpr int SigningInPollMs = 2;
constexpr int SignedInPollMs = 500;
// Rounds of the library per wake-up while it still has something queued to send.
constexpr int MaxRoundsPerWakeUp = 8;
// The longest the library may hold the application while it waits on the server inside one
// round (only the TLS handshake does), even when the attempt has more time left.
constexpr std::chrono::milliseconds LibraryStallLimit{5000};

// The library writes with send() and SSL_write() without MSG_NOSIGNAL, so a server that has gone
// away would end the whole application with SIGPIPE. The signal is held while the library runs
// and one that it raised is taken off again.
class SigpipeGuard
{
public:
    SigpipeGuard()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigpipeGuard()
    {
        if (!m_wasPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec zero{0, 0};
                sigtimedwait(&m_pipe, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
};

// The library's TLS handshake waits in select() for the server inside one xmpp_run_once(), so a
// server that goes quiet there would hold the whole application for ever. While the library runs,
// this thread stands by and, once the attempt's time is up, shuts the socket down under it, which
// ends the handshake with an error. It never touches a socket the library has let go of.
class LibraryWatchdog
{
public:
    static LibraryWatchdog& instance()
    {
        static LibraryWatchdog watchdog;
        return watchdog;
    }

    void arm(int fd, std::chrono::milliseconds within)
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_fd = fd;
        m_deadline = std::chrono::steady_clock::now() + within;
        m_armed = true;
        m_fired = false;
        m_changed.notify_all();
    }
    // Whether it had to shut the socket down.
    bool disarm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
        m_fd = -1;
        return m_fired;
    }
    // The library opened another socket, or closed its own (-1).
    void setSocket(int fd)
    {
        std::lock_guard lock(m_mutex);
        m_fd = fd;
    }

    ~LibraryWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    LibraryWatchdog() = default;

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_armed) {
                m_changed.wait(lock);
                continue;
            }
            m_changed.wait_until(lock, m_deadline);
            if (m_armed && !m_quit && std::chrono::steady_clock::now() >= m_deadline) {
                if (m_fd >= 0)
                    ::shutdown(m_fd, SHUT_RDWR);
                m_fired = true;
                m_armed = false;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    int m_fd = -1;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_fired = false;
    bool m_quit = false;
};

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { xmpp_initialize(); });
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A line of the library's log as the test observer may see it: what went over the wire (the
// SASL exchange among it) never leaves, only that something was sent or received.
QString withheld(xmpp_log_level_t level, const char* area, std::string_view message)
{
    static const char* const levels[] = {"debug", "info", "warn", "error"};
    const char* levelName = level >= XMPP_LEVEL_DEBUG && level <= XMPP_LEVEL_ERROR ? levels[level] : "?";
    QString line = QStringLiteral("%1 %2: ").arg(QLatin1String(levelName), QString::fromUtf8(area));
    static const std::string_view traffic[] = {"SENT:", "RECV:", "QUEUED:", "DROPPED:", "Q_CONTENT:"};
    for (std::string_view prefix : traffic) {
        if (startsWith(message, prefix))
            return line + QString::fromLatin1(prefix.data(), qsizetype(prefix.size())) +
                   QStringLiteral(" [stanza withheld]");
    }
    if (message.find('<') != std::string_view::npos)
        return line + QStringLiteral("[stanza withheld]");
    return line + QString::fromUtf8(message.data(), qsizetype(message.size()));
}
} // namespace

// One connection of the library with what it has told us so far. The library reports most
// failures alike (a disconnect with error 0), so the outcome is read from how far it got.
struct StropheXmppConnection::Attempt
{
    StropheXmppConnection* owner = nullptr;
    xmpp_log_t log{};
    xmpp_ctx_t* ctx = nullptr;
    xmpp_conn_t* conn = nullptr;
    QSocketNotifier* notifier = nullptr;
    int fd = -1;
    // Dropped by us: the library may still call back while it is released, to no effect.
    bool abandoned = false;
    bool tcpConnected = false;
    bool tlsRefused = false;
    bool authRefused = false;
    bool authenticated = false;
    bool bound = false;
    bool loginReported = false;
    // The watchdog had to end a wait of the library on a silent server.
    bool stalled = false;
    bool ended = false;
    std::optional<xmpp_error_type_t> streamError;

    static QHash<const xmpp_conn_t*, Attempt*>& byConnection()
    {
        static QHash<const xmpp_conn_t*, Attempt*> attempts;
        return attempts;
    }

    void watch(int socket)
    {
        dropNotifier();
        fd = socket;
        LibraryWatchdog::instance().setSocket(fd);
        notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, owner);
        QObject::connect(notifier, &QSocketNotifier::activated, owner, &StropheXmppConnection::pump);
    }

    // The library closes the socket before it reports the end: the notifier must go first.
    void dropNotifier()
    {
        if (fd >= 0)
            LibraryWatchdog::instance().setSocket(-1);
        fd = -1;
        if (!notifier)
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }

    void note(xmpp_log_level_t level, std::string_view area, std::string_view message)
    {
        if (area == "xmpp") {
            if (message == "connection successful")
                tcpConnected = true;
            else if (startsWith(message, "SASL ") && endsWith(message, " auth successful"))
                authenticated = true;
            else if (startsWith(message, "SASL ") && endsWith(message, " auth failed"))
                authRefused = true;
            else if (startsWith(message, "TLS is not supported"))
                tlsRefused = true;
        } else if (area == "conn") {
            if (startsWith(message, "Couldn't start TLS"))
                tlsRefused = true;
        } else if (area == "tls" && level == XMPP_LEVEL_ERROR) {
            tlsRefused = true;
        }
    }

    XmppConnection::Error outcome() const
    {
        if (loginReported)
            return Disconnected;
        if (stalled)
            return Timeout;
        if (tlsRefused)
            return TlsFailure;
        if (authRefused && !authenticated)
            return WrongCredentials;
        if (streamError) {
            switch (*streamError) {
            case XMPP_SE_NOT_AUTHORIZED:
                return WrongCredentials;
            case XMPP_SE_HOST_UNKNOWN:
            case XMPP_SE_HOST_GONE:
            case XMPP_SE_REMOTE_CONN_FAILED:
            case XMPP_SE_SEE_OTHER_HOST:
                return Unreachable;
            default:
                return Disconnected;
            }
        }
        return tcpConnected ? Disconnected : Unreachable;
    }

    static void onLog(void* userdata, xmpp_log_level_t level, const char* area, const char* message)
    {
        auto* attempt = static_cast<Attempt*>(userdata);
        const std::string_view text = message ? message : "";
        attempt->note(level, area ? area : "", text);
        if (attempt->owner->m_logObserver)
            attempt->owner->m_logObserver(withheld(level, area ? area : "", text));
    }

    static void onConnection(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t* error,
                             void* userdata)
    {
        auto* attempt = static_cast<Attempt*>(userdata);
        if (attempt->abandoned)
            return;
        if (event == XMPP_CONN_CONNECT) {
            attempt->bound = true;
            return;
        }
        if (event == XMPP_CONN_RAW_CONNECT)
            return;
        attempt->dropNotifier();
        if (error)
            attempt->streamError = error->type;
        attempt->ended = true;
    }

    static int onSocket(xmpp_conn_t* conn, void* socket)
    {
        if (Attempt* attempt = byConnection().value(conn))
            attempt->watch(*static_cast<int*>(socket));
        return 0;
    }

    // A certificate that did not verify is never accepted, whatever it says.
    static int onCertificateFailure(const xmpp_tlscert_t* certificate, const char* const)
    {
        if (Attempt* attempt = byConnection().value(xmpp_tlscert_get_conn(certificate)))
            attempt->tlsRefused = true;
        return 0;
    }
};

StropheXmppConnection::StropheXmppConnection(QObject* parent) : XmppConnection(parent)
{
    initialiseLibrary();
    connect(&m_poll, &QTimer::timeout, this, &StropheXmppConnection::pump);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (!m_attempt || !m_attempt->loginReported)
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
        startLibrary(literal.toString());
        return;
    }
    // The library would resolve the name itself, blocking the whole application meanwhile.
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
        startLibrary(m_addresses.takeFirst());
    });
}

void StropheXmppConnection::startLibrary(const QString& address)
{
    auto attempt = std::make_unique<Attempt>();
    attempt->owner = this;
    attempt->log = {&Attempt::onLog, attempt.get()};
    attempt->ctx = xmpp_ctx_new(nullptr, &attempt->log);
    attempt->conn = attempt->ctx ? xmpp_conn_new(attempt->ctx) : nullptr;
    if (!attempt->conn) {
        if (attempt->ctx)
            xmpp_ctx_free(attempt->ctx);
        finish(Unreachable);
        return;
    }
    xmpp_conn_t* conn = attempt->conn;
    Attempt::byConnection().insert(conn, attempt.get());
    m_attempt = std::move(attempt);

    xmpp_conn_set_flags(conn, XMPP_CONN_FLAG_MANDATORY_TLS);
    xmpp_conn_set_certfail_handler(conn, &Attempt::onCertificateFailure);
    xmpp_conn_set_sockopt_callback(conn, &Attempt::onSocket);
    if (!caFile().isEmpty())
        xmpp_conn_set_cafile(conn, QFile::encodeName(caFile()).constData());
    xmpp_conn_set_jid(conn, jid().toUtf8().constData());
    QByteArray secret = password().toUtf8();
    xmpp_conn_set_pass(conn, secret.constData());
    explicit_bzero(secret.data(), size_t(secret.size()));

    int status;
    {
        SigpipeGuard guard;
        status = xmpp_connect_client(conn, address.toUtf8().constData(), static_cast<unsigned short>(port()),
                                     &Attempt::onConnection, m_attempt.get());
    }
    if (status != XMPP_EOK) {
        m_attempt->ended = true;
        settle();
        return;
    }
    m_poll.start(SigningInPollMs);
}

void StropheXmppConnection::pump()
{
    if (!m_attempt)
        return;
    const int remaining = m_deadline.isActive() ? m_deadline.remainingTime() : -1;
    LibraryWatchdog& watchdog = LibraryWatchdog::instance();
    watchdog.arm(m_attempt->fd, remaining >= 0
                                    ? std::min(std::chrono::milliseconds(remaining), LibraryStallLimit)
                                    : LibraryStallLimit);
    {
        SigpipeGuard guard;
        for (int round = 0; round < MaxRoundsPerWakeUp; ++round) {
            xmpp_run_once(m_attempt->ctx, 0);
            if (m_attempt->ended || xmpp_conn_send_queue_len(m_attempt->conn) == 0)
                break;
        }
    }
    if (watchdog.disarm())
        m_attempt->stalled = true;
    settle();
}

void StropheXmppConnection::settle()
{
    Attempt* attempt = m_attempt.get();
    if (!attempt)
        return;
    if (attempt->bound && !attempt->loginReported) {
        attempt->loginReported = true;
        m_deadline.stop();
        m_poll.setInterval(SignedInPollMs);
        // Signals leave from the event loop, never from inside the library or a caller's
        // connectToServer(): a slot may then start another attempt or delete this object.
        const quint64 serial = m_serial;
        QTimer::singleShot(0, this, [this, serial] {
            if (serial == m_serial)
                emit login();
        });
    }
    if (!attempt->ended)
        return;
    const Error outcome = attempt->outcome();
    // A name with several addresses: one that refuses may be followed by one that answers.
    if (outcome == Unreachable && !attempt->tcpConnected && !m_addresses.isEmpty()) {
        releaseAttempt();
        startLibrary(m_addresses.takeFirst());
        return;
    }
    finish(outcome);
}

bool StropheXmppConnection::isSignedIn() const
{
    return m_attempt && (m_attempt->authenticated || m_attempt->bound) && !m_attempt->ended;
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
    m_poll.stop();
    m_deadline.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    m_addresses.clear();
    releaseAttempt();
}

void StropheXmppConnection::releaseAttempt()
{
    const std::unique_ptr<Attempt> attempt = std::move(m_attempt);
    if (!attempt)
        return;
    attempt->abandoned = true;
    const int fd = attempt->fd;
    attempt->dropNotifier();
    {
        SigpipeGuard guard;
        // The library's copy of the password is freed without being cleared.
        if (const char* secret = xmpp_conn_get_pass(attempt->conn))
            explicit_bzero(const_cast<char*>(secret), std::strlen(secret));
        // The library's TLS close waits up to a second for the server's answer; the server
        // learns of the end from the closed socket just as well.
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        // On a live connection this reports the end at once, which the abandoned attempt ignores.
        xmpp_conn_release(attempt->conn);
        xmpp_ctx_free(attempt->ctx);
    }
    Attempt::byConnection().remove(attempt->conn);
}
