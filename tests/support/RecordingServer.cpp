/*
 * Runs an httplib server on its own thread and lets tests script how it answers. One catch-all
 * handler records each request, looks up the answer for its path, applies any delay or gate, and
 * then sends the body whole, in pieces, cut short or not at all. The test thread sets answers and
 * reads recorded requests while server threads work, so the shared state sits behind one mutex. A
 * condition variable wakes answers that are held back, both when a gate opens and when the server
 * shuts down.
 */
#include "RecordingServer.h"

#include <QTcpServer>
#include <QTest>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Brings a path to the form requests are recorded in, without query and with a leading slash:
// "a/b?x=1" becomes "/a/b", and an empty path becomes "/".
std::string normalisedPath(const QString& path)
{
    QString p = path;
    const qsizetype q = p.indexOf(QLatin1Char('?'));
    if (q >= 0)
        p.truncate(q);
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    return p.toStdString();
}

// The explicit size keeps zero bytes inside binary bodies.
QByteArray toBytes(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

// Gives the first match, ignoring case. A missing header and an empty one both give an empty
// result.
QByteArray RecordingServer::Request::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

RecordingServer::Answer RecordingServer::Answer::text(const QString& text, int status)
{
    Answer a;
    a.status = status;
    a.body = text.toUtf8();
    return a;
}

RecordingServer::Answer RecordingServer::Answer::bytes(const QByteArray& bytes, const QByteArray& contentType)
{
    Answer a;
    a.body = bytes;
    a.contentType = contentType;
    return a;
}

RecordingServer::Answer RecordingServer::Answer::hang()
{
    Answer a;
    a.behaviour = Behaviour::Hang;
    return a;
}

// Like the other chained steps, this changes a copy, so one base answer can be varied without
// affecting it.
RecordingServer::Answer RecordingServer::Answer::withStatus(int code) const
{
    Answer a = *this;
    a.status = code;
    return a;
}

RecordingServer::Answer RecordingServer::Answer::withContentType(const QByteArray& type) const
{
    Answer a = *this;
    a.contentType = type;
    return a;
}

RecordingServer::Answer RecordingServer::Answer::withHeader(const QByteArray& name,
                                                            const QByteArray& value) const
{
    Answer a = *this;
    a.headers.append({name, value});
    return a;
}

RecordingServer::Answer RecordingServer::Answer::afterDelay(int ms) const
{
    Answer a = *this;
    a.delayMs = ms;
    return a;
}

RecordingServer::Answer RecordingServer::Answer::heldUntil(const QString& gateName) const
{
    Answer a = *this;
    a.gate = gateName;
    return a;
}

// Cutting and trickling share the one behaviour field, so the later call in a chain wins. Delay
// and gate are separate fields and combine with either.
RecordingServer::Answer RecordingServer::Answer::cutAfterBytes(int bodyBytes) const
{
    Answer a = *this;
    a.behaviour = Behaviour::Cut;
    a.cutAfter = bodyBytes;
    return a;
}

RecordingServer::Answer RecordingServer::Answer::trickled(int pieceCount, int msBetween) const
{
    Answer a = *this;
    a.behaviour = Behaviour::Trickle;
    // At least one piece, because serve() divides by this count.
    a.pieces = std::max(1, pieceCount);
    a.trickleMs = msBetween;
    return a;
}

// The mutex guards the stopping flag, the gates, the recorded requests, the responders and the
// default answer. It is not recursive, so the methods that lock it must not be called while it is
// held.
struct RecordingServer::State
{
    httplib::Server server;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable wake; // stop and gates
    bool stopping = false;
    // Names are only ever added, so an opened gate stays open, and a request that arrives later
    // passes it without waiting.
    std::set<QString> openGates;
    QList<Request> requests;
    std::map<std::string, Responder> responders;
    Answer defaultAnswer = Answer::text(QStringLiteral("not found"), 404);

    // Waits until `ms` have passed or the server stops; true when the time ran out.
    bool sleepFor(int ms)
    {
        std::unique_lock lock(mutex);
        // The predicate makes a wake-up meant for a gate go back to waiting, so only the timeout
        // or a stop ends the sleep.
        return !wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    bool isStopping() const
    {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Copies the request into Qt types before taking the lock, then stores one copy and returns
    // another. The returned copy stays valid if the test clears the list meanwhile.
    Request record(const httplib::Request& req)
    {
        Request r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        r.target = toBytes(req.target);
        const qsizetype q = r.target.indexOf('?');
        if (q >= 0)
            r.query = r.target.mid(q + 1);
        r.contentType = toBytes(req.get_header_value("Content-Type"));
        r.body = toBytes(req.body);
        for (const auto& [name, value] : req.headers)
            r.headers.append({toBytes(name), toBytes(value)});
        // A prefix test, because the type may be followed by parameters such as a charset.
        if (r.contentType.startsWith("application/x-www-form-urlencoded") && !req.body.empty()) {
            httplib::Params form;
            // Parsed from the body itself, as httplib's own parameter list also holds fields from
            // the query.
            httplib::detail::parse_query_text(req.body, form);
            r.formFieldCount = int(form.size());
            if (auto it = form.find("answer"); it != form.end())
                r.answer = QString::fromStdString(it->second);
        }
        std::lock_guard lock(mutex);
        requests.append(r);
        return r;
    }

    // The responder is copied under the lock but called after its release. It may then take its
    // time or call back into this server, for example to read the requests, without a deadlock.
    Answer answerFor(const Request& r)
    {
        Responder responder;
        {
            std::lock_guard lock(mutex);
            if (auto it = responders.find(r.path.toStdString()); it != responders.end())
                responder = it->second;
            else
                return defaultAnswer;
        }
        return responder(r);
    }

    // Runs on a worker thread. Recording comes first, so a test can wait for a request whose
    // answer is still held back.
    void serve(const httplib::Request& req, httplib::Response& res)
    {
        const Answer a = answerFor(record(req));
        if (a.delayMs > 0)
            sleepFor(a.delayMs);
        if (!a.gate.isEmpty()) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || openGates.count(a.gate) > 0; });
        }
        // A hanging answer waits for the stop alone, so it always ends in the dropped connection
        // below.
        if (a.behaviour == Answer::Behaviour::Hang) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping; });
        }
        if (isStopping()) {
            // A held-back answer never turns into a real one when the server stops: announce a
            // body and drop the connection before it.
            res.set_content_provider(1, "text/plain",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }

        res.status = a.status;
        for (const auto& [name, value] : a.headers)
            res.set_header(name.toStdString(), value.toStdString());
        const std::string type = a.contentType.toStdString();
        // The content providers run after this function has returned, so they share ownership of
        // the body instead of referring to a local.
        const auto body = std::make_shared<std::string>(a.body.toStdString());

        if (a.behaviour == Answer::Behaviour::Cut) {
            // The full length is announced, only part of the body follows; the provider's false
            // makes the server drop the connection at that point.
            const size_t cut = std::min(body->size(), size_t(std::max(0, a.cutAfter)));
            // With a body of 10 bytes and a cut after 3, the client is told 10 and receives 3. A
            // negative cut counts as 0, and one beyond the end is limited to the body's size.
            res.set_content_provider(body->size(), type,
                                     [body, cut](size_t, size_t, httplib::DataSink& sink) {
                                         if (cut > 0)
                                             sink.write(body->data(), cut);
                                         return false;
                                     });
        } else if (a.behaviour == Answer::Behaviour::Trickle) {
            // Piece size rounded up: 10 bytes in 4 pieces gives 13 / 4 = 3, sent as 3, 3, 3 and 1.
            // Rounding can give fewer pieces than asked: 5 bytes in 4 gives size 2, sent as 2, 2
            // and 1.
            const size_t piece =
                std::max<size_t>(1, (body->size() + size_t(a.pieces) - 1) / size_t(a.pieces));
            const int pause = a.trickleMs;
            res.set_content_provider(
                body->size(), type,
                [this, body, piece, pause](size_t offset, size_t, httplib::DataSink& sink) {
                    // httplib calls the provider again with a growing offset until the full length
                    // is sent. The pause comes before each piece but the first, and a stop during
                    // it drops the connection.
                    if (offset > 0 && !sleepFor(pause))
                        return false;
                    const size_t n = std::min(piece, body->size() - offset);
                    return sink.write(body->data() + offset, n);
                });
        } else {
            res.set_content(*body, type);
        }
    }
};

RecordingServer::RecordingServer() : d(std::make_unique<State>())
{
    // One request per connection: an idle keep-alive connection held by the client would keep a
    // server thread waiting for seconds when the server stops.
    d->server.set_keep_alive_max_count(1);
    d->server.set_read_timeout(2, 0);
    d->server.set_write_timeout(2, 0);
    // Each held-back answer occupies one of these 16 workers until it is released, so that many at
    // once leave none for further requests.
    d->server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->serve(req, res); };
    // The pattern matches every path, so unknown ones are recorded too and get the default answer.
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Delete(".*", handler);
    d->server.Patch(".*", handler);
    d->server.Options(".*", handler);

    // Binding happens before the thread starts, so the port is known when the constructor returns.
    const int port = d->server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        qFatal("RecordingServer: cannot bind to 127.0.0.1");
    m_port = quint16(port);
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() only works once the listening loop runs.
    for (int i = 0; i < 5000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: the flag is set and the waiting workers are woken before the server stops and
// its thread is joined. Otherwise the join would wait for workers that are still held at a gate.
// Setting the flag under the mutex ensures that no worker misses the wake-up between its check and
// its wait.
RecordingServer::~RecordingServer()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

QString RecordingServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QUrl RecordingServer::url(const QString& relative) const
{
    QString rel = relative;
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return QUrl(baseUrl() + rel);
}

void RecordingServer::setAnswer(const QString& path, const Answer& answer)
{
    setResponder(path, [answer](const Request&) { return answer; });
}

// Replaces any earlier answer for the path. A request that has already fetched its answer keeps
// the old one.
void RecordingServer::setResponder(const QString& path, Responder responder)
{
    std::lock_guard lock(d->mutex);
    d->responders[normalisedPath(path)] = std::move(responder);
}

void RecordingServer::setDefaultAnswer(const Answer& answer)
{
    std::lock_guard lock(d->mutex);
    d->defaultAnswer = answer;
}

void RecordingServer::openGate(const QString& gateName)
{
    {
        std::lock_guard lock(d->mutex);
        d->openGates.insert(gateName);
    }
    d->wake.notify_all();
}

QList<RecordingServer::Request> RecordingServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

int RecordingServer::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->requests.size());
}

// An index out of range gives an empty request instead of failing.
RecordingServer::Request RecordingServer::request(int index) const
{
    std::lock_guard lock(d->mutex);
    return d->requests.value(index);
}

RecordingServer::Request RecordingServer::lastRequest() const
{
    std::lock_guard lock(d->mutex);
    return d->requests.isEmpty() ? Request() : d->requests.constLast();
}

// Any query in `path` is ignored. The comparison is with the decoded path, so percent-encoded text
// would not match.
QList<RecordingServer::Request> RecordingServer::requestsTo(const QString& path) const
{
    const QString p = QString::fromStdString(normalisedPath(path));
    QList<Request> out;
    std::lock_guard lock(d->mutex);
    for (const Request& r : d->requests) {
        if (r.path == p)
            out.append(r);
    }
    return out;
}

void RecordingServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

// The count is the total since the start or the last clearRequests(), not the number of new
// arrivals. Running the event loop lets a Qt client on this thread send its requests meanwhile.
bool RecordingServer::waitForRequests(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return requestCount() >= count; }, timeoutMs);
}

// Port 0 lets the system choose a free port, which is released again at once. Nothing reserves it
// afterwards, so it should be used soon.
quint16 RecordingServer::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 9; // discard: nothing listens there on a test machine
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
