#include "platform/StropheSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>

#include <strophe.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The longest one round of the library waits for the server when nothing happens; an abandoned
// session notices within this time even when it has no socket the abandon could shut down.
constexpr unsigned long RoundMs = 50;
// How long the end of the application waits for sessions still running.
constexpr int ExitWaitMs = 3000;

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

// Every session whose object still exists, so that the end of the application can wait for
// those still running: a thread left inside the library while the process tears down its
// libraries would bring it down.
struct Registry
{
    std::mutex mutex;
    QSet<StropheSession*> sessions;
    std::atomic<int> running{0};

    static Registry& instance()
    {
        static Registry registry;
        return registry;
    }
};
} // namespace

// What the library has told this session's thread so far. The library reports most failures
// alike (a disconnect with error 0), so the outcome is read from how far it got.
struct StropheSession::Library
{
    StropheSession* session = nullptr;
    xmpp_log_t log{};
    xmpp_ctx_t* ctx = nullptr;
    xmpp_conn_t* conn = nullptr;
    bool tcpConnected = false;
    bool tlsRefused = false;
    bool authRefused = false;
    bool authenticated = false;
    bool bound = false;
    bool ended = false;
    std::optional<xmpp_error_type_t> streamError;

    // The session of this thread, for the library's callbacks that carry no data of ours.
    static thread_local Library* current;

    void note(xmpp_log_level_t level, std::string_view area, std::string_view message)
    {
        if (area == "xmpp") {
            if (message == "connection successful") {
                tcpConnected = true;
            } else if (startsWith(message, "SASL ") && endsWith(message, " auth successful")) {
                if (!authenticated && !session->m_abandoned)
                    emit session->authenticated();
                authenticated = true;
            } else if (startsWith(message, "SASL ") && endsWith(message, " auth failed")) {
                authRefused = true;
            } else if (startsWith(message, "TLS is not supported")) {
                tlsRefused = true;
            }
        } else if (area == "conn") {
            if (startsWith(message, "Couldn't start TLS"))
                tlsRefused = true;
        } else if (area == "tls" && level == XMPP_LEVEL_ERROR) {
            tlsRefused = true;
        }
    }

    XmppConnection::Error outcome() const
    {
        using Error = XmppConnection::Error;
        if (bound)
            return Error::Disconnected;
        if (tlsRefused)
            return Error::TlsFailure;
        if (authRefused && !authenticated)
            return Error::WrongCredentials;
        if (streamError) {
            switch (*streamError) {
            case XMPP_SE_NOT_AUTHORIZED:
                return Error::WrongCredentials;
            case XMPP_SE_HOST_UNKNOWN:
            case XMPP_SE_HOST_GONE:
            case XMPP_SE_REMOTE_CONN_FAILED:
            case XMPP_SE_SEE_OTHER_HOST:
                return Error::Unreachable;
            default:
                return Error::Disconnected;
            }
        }
        return tcpConnected ? Error::Disconnected : Error::Unreachable;
    }

    static void onLog(void* userdata, xmpp_log_level_t level, const char* area, const char* message)
    {
        auto* library = static_cast<Library*>(userdata);
        const std::string_view text = message ? message : "";
        library->note(level, area ? area : "", text);
        if (library->session->m_config.logObserver)
            library->session->m_config.logObserver(withheld(level, area ? area : "", text));
    }

    static void onConnection(xmpp_conn_t*, xmpp_conn_event_t event, int, xmpp_stream_error_t* error,
                             void* userdata)
    {
        auto* library = static_cast<Library*>(userdata);
        if (event == XMPP_CONN_CONNECT) {
            if (!library->bound && !library->session->m_abandoned)
                emit library->session->bound();
            library->bound = true;
            return;
        }
        if (event == XMPP_CONN_RAW_CONNECT)
            return;
        // The library has closed its socket already; our copy goes with it.
        library->session->dropSocket();
        if (error)
            library->streamError = error->type;
        library->ended = true;
    }

    static int onSocket(xmpp_conn_t*, void* socket)
    {
        if (current)
            current->session->followSocket(*static_cast<int*>(socket));
        return 0;
    }

    // A certificate that did not verify is never accepted, whatever it says.
    static int onCertificateFailure(const xmpp_tlscert_t*, const char* const)
    {
        if (current)
            current->tlsRefused = true;
        return 0;
    }
};

thread_local StropheSession::Library* StropheSession::Library::current = nullptr;

StropheSession::StropheSession(Config config) : m_config(std::move(config))
{
    Registry& registry = Registry::instance();
    static std::once_flag atExit;
    std::call_once(atExit, [] {
        // Runs while the application object goes, before the process ends its libraries.
        qAddPostRoutine([] {
            Registry& registry = Registry::instance();
            QSet<StropheSession*> sessions;
            {
                std::lock_guard lock(registry.mutex);
                sessions = registry.sessions;
            }
            for (StropheSession* session : sessions)
                session->abandon();
            const QDeadlineTimer deadline(ExitWaitMs);
            for (StropheSession* session : sessions) {
                if (session->wait(deadline))
                    delete session;
            }
        });
    });
    std::lock_guard lock(registry.mutex);
    registry.sessions.insert(this);
}

StropheSession::~StropheSession()
{
    Registry& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    registry.sessions.remove(this);
}

StropheSession* StropheSession::start(Config config)
{
    initialiseLibrary();
    auto* session = new StropheSession(std::move(config));
    connect(session, &QThread::finished, session, &QObject::deleteLater);
    ++Registry::instance().running;
    session->QThread::start();
    return session;
}

int StropheSession::running()
{
    return Registry::instance().running;
}

void StropheSession::abandon()
{
    m_abandoned = true;
    std::lock_guard lock(m_socketMutex);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

void StropheSession::followSocket(int fd)
{
    std::lock_guard lock(m_socketMutex);
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (m_socket >= 0 && m_abandoned)
        ::shutdown(m_socket, SHUT_RDWR);
}

void StropheSession::dropSocket()
{
    std::lock_guard lock(m_socketMutex);
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void StropheSession::run()
{
    // The library writes with send() and SSL_write() without MSG_NOSIGNAL, so a server that has
    // gone away would end the whole application with SIGPIPE. This thread never takes the
    // signal; one raised here stays pending on it and goes with it.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    Library library;
    library.session = this;
    library.log = {&Library::onLog, &library};
    Library::current = &library;
    library.ctx = xmpp_ctx_new(nullptr, &library.log);
    library.conn = library.ctx ? xmpp_conn_new(library.ctx) : nullptr;
    if (!library.conn) {
        if (library.ctx)
            xmpp_ctx_free(library.ctx);
        Library::current = nullptr;
        explicit_bzero(m_config.password.data(), size_t(m_config.password.size()));
        if (!m_abandoned)
            emit ended(XmppConnection::Unreachable, false);
        --Registry::instance().running;
        return;
    }
    xmpp_conn_t* conn = library.conn;
    xmpp_conn_set_flags(conn, XMPP_CONN_FLAG_MANDATORY_TLS);
    xmpp_conn_set_certfail_handler(conn, &Library::onCertificateFailure);
    xmpp_conn_set_sockopt_callback(conn, &Library::onSocket);
    if (!m_config.caFile.isEmpty())
        xmpp_conn_set_cafile(conn, m_config.caFile.constData());
    xmpp_conn_set_jid(conn, m_config.jid.constData());
    xmpp_conn_set_pass(conn, m_config.password.constData());
    explicit_bzero(m_config.password.data(), size_t(m_config.password.size()));
    m_config.password.clear();

    if (xmpp_connect_client(conn, m_config.address.constData(), m_config.port, &Library::onConnection,
                            &library) != XMPP_EOK)
        library.ended = true;
    while (!library.ended && !m_abandoned)
        xmpp_run_once(library.ctx, RoundMs);

    // The library's copy of the password is freed without being cleared.
    if (const char* secret = xmpp_conn_get_pass(conn))
        explicit_bzero(const_cast<char*>(secret), std::strlen(secret));
    // The library's TLS close waits up to a second for the server's answer; the server learns of
    // the end from the closed socket just as well.
    {
        std::lock_guard lock(m_socketMutex);
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }
    // On a live connection this reports the end at once.
    xmpp_conn_release(conn);
    xmpp_ctx_free(library.ctx);
    Library::current = nullptr;
    dropSocket();
    if (!m_abandoned)
        emit ended(library.outcome(), library.tcpConnected);
    --Registry::instance().running;
}
