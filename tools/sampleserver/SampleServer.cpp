/*
 * Serves the sample catalogue over HTTP on the loopback address and records what the application
 * uploads. start binds the port, loads the catalogue with the resulting base URL and sets up the
 * routes; run then serves until stop. Course requests are answered from the catalogue, uploads go
 * through logUpload to a log file, and resources come straight from mounted folders. httplib calls
 * the handlers from several threads, which works because they only read the catalogue after start
 * and a mutex guards the log. The handlers hold references to this object, so it must outlive the
 * serving.
 */
#include "SampleServer.h"

#include "EcmaEscape.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

const char* const TextType = "text/plain; charset=utf-8";

QString param(const httplib::Request& req, const char* key)
{
    // A missing parameter gives an empty string, the same as an empty one. For the list filter
    // that means a code left out matches every plan.
    return QString::fromStdString(req.get_param_value(key));
}

// Every operation carries its JSON text in the form field `answer`; a request without it is not
// one the application sends.
bool hasAnswer(const httplib::Request& req, httplib::Response& res)
{
    // Only the presence of the field counts. An upload with an empty one passes here and is then
    // logged and answered "1" by logUpload, as it holds no JSON object.
    if (req.has_param("answer"))
        return true;
    res.status = 400;
    res.set_content("the form field answer is missing\n", TextType);
    return false;
}

void sendText(httplib::Response& res, const QString& text)
{
    res.set_content(text.toStdString(), TextType);
}

// The page number of a list request; a request without a decimal one is answered 400.
bool pageNumber(const httplib::Request& req, httplib::Response& res, int* out)
{
    bool ok = false;
    // Zero and negative numbers pass, as toInt accepts them; the catalogue answers them with an
    // empty list. An empty or missing value fails.
    const int n = param(req, "currentpage").toInt(&ok);
    if (!ok) {
        res.status = 400;
        res.set_content("currentpage must be a decimal number\n", TextType);
        return false;
    }
    *out = n;
    return true;
}

QString htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

SampleServer::SampleServer(Options options) : m_options(std::move(options)), m_server(new httplib::Server) {}

SampleServer::~SampleServer() = default;

QString SampleServer::baseUrl() const
{
    // Holds the real port only after start has bound one. The "/" at the end is needed, because
    // the catalogue appends relative paths to it directly.
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

// The port is bound before the catalogue is loaded, because with port 0 the system chooses it and
// the plan documents contain the full base URL. Connections are accepted only in run, so no
// request meets a half-loaded catalogue. A false result can come from the bind or from the
// content; `error` tells which.
bool SampleServer::start(QString* error)
{
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port("127.0.0.1");
    } else if (m_server->bind_to_port("127.0.0.1", m_options.port)) {
        m_port = m_options.port;
    } else {
        m_port = -1;
    }
    if (m_port <= 0) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_options.port);
        return false;
    }
    // At least 1, since the catalogue divides by the page size to count the pages.
    m_catalogue.pageSize = std::max(1, m_options.pageSize);
    if (!m_catalogue.load(m_options.contentDir, baseUrl(), QDateTime::currentDateTimeUtc(), error))
        return false;
    // After the load, as the mounted folders are taken from the catalogue's content folder.
    routes();
    return true;
}

void SampleServer::run()
{
    // Blocks the calling thread until stop is called, so stop has to come from another thread or a
    // handler. It needs the port that start has bound.
    m_server->listen_after_bind();
}

void SampleServer::stop()
{
    m_server->stop();
}

// Returns the reply for the application: "0" when the upload is accepted, "1" when it is refused.
// The log line is written in both cases, so uploads refused on purpose through failUploads can
// still be looked at. A log that cannot be opened is reported on stderr and does not change the
// reply.
QString SampleServer::logUpload(const QString& kind, const QString& target, const QString& answer)
{
    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(answer.toUtf8(), &parseError);
    // Valid JSON is not enough: an array such as [1] parses, but it is no record.
    const bool isRecord = parseError.error == QJsonParseError::NoError && json.isObject();
    // An upload that is not a record is none the server can store: it is logged and refused.
    const QString reply = (m_options.failUploads || !isRecord) ? QStringLiteral("1") : QStringLiteral("0");

    const QDateTime now = QDateTime::currentDateTime();
    QJsonObject line{
        {QStringLiteral("time"), now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs)},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("target"), target},
        {QStringLiteral("answered"), reply},
    };
    if (isRecord) {
        const QJsonObject record = json.object();
        // The texts the periods escape before sending, readable again.
        QJsonObject decoded = record;
        // `record` keeps the upload as it was sent, while `decoded` is a copy with these two texts
        // unescaped: "%u4E2D" in the first is the character itself in the second. A key that is
        // absent or holds no string is left alone.
        for (const QString& key : {QStringLiteral("answerContent"), QStringLiteral("content")}) {
            if (record.value(key).isString())
                decoded.insert(key, EcmaEscape::unescape(record.value(key).toString()));
        }
        line.insert(QStringLiteral("record"), record);
        line.insert(QStringLiteral("decoded"), decoded);
    } else {
        line.insert(QStringLiteral("record"), QJsonValue::Null);
        // What could not be read as a record is kept word for word, so that it can be examined.
        line.insert(QStringLiteral("raw"), answer);
    }

    if (!m_options.uploadLog.isEmpty()) {
        // Uploads can arrive at the same time on different threads. The lock covers opening,
        // writing and closing, so lines are not mixed within this process.
        const std::lock_guard<std::mutex> lock(m_logMutex);
        QFile log(m_options.uploadLog);
        if (log.open(QIODevice::Append | QIODevice::WriteOnly)) {
            // Compact JSON has no line breaks of its own, so each upload is exactly one line of
            // the log.
            log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
            log.close();
        } else {
            std::fprintf(stderr, "cannot append to the upload log %s\n", qPrintable(m_options.uploadLog));
        }
    }
    return reply;
}

void SampleServer::routes()
{
    // The mounted folders and the handlers use separate paths, so the order of these calls does
    // not matter.
    serveFiles();
    routeCourses();
    routeUploads();
    routePlainFiles();
    m_server->Get("/", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(indexPage().toStdString(), "text/html; charset=utf-8");
    });
}

void SampleServer::serveFiles()
{
    httplib::Server& s = *m_server;
    s.set_file_extension_and_mimetype_mapping("flv", "video/x-flv");
    // The extension is looked up with its exact letters, so the form in capitals needs an entry of
    // its own.
    s.set_file_extension_and_mimetype_mapping("MP4", "video/mp4");
    s.set_file_extension_and_mimetype_mapping("swf", "application/x-shockwave-flash");
    // Matches the `resource` URLs in the catalogue's answers: /resource/7/cover.png is read from
    // plans/7/cover.png. Files go out as they are on disk, without the placeholders being filled
    // in.
    s.set_mount_point("/resource", (m_catalogue.contentDir() + QStringLiteral("/plans")).toStdString());
    s.set_mount_point("/web", (m_catalogue.contentDir() + QStringLiteral("/web")).toStdString());

    if (!m_options.quiet) {
        s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "%s %s -> %d (%zu bytes)\n", req.method.c_str(), req.target.c_str(),
                         res.status, res.body.size());
        });
    }
}

void SampleServer::routeCourses()
{
    httplib::Server& s = *m_server;
    // The handlers capture this reference by reference, which leads to the member m_catalogue and
    // not to a local variable, so it stays valid after this method returns.
    const SampleCatalogue& catalogue = m_catalogue;
    // The paths are regular expressions matched against the whole path, hence the escaped dot.
    s.Post(R"(/ShopGoods/ajax/learnPlan_learnplanlist_flex\.do)",
           [&catalogue](const httplib::Request& req, httplib::Response& res) {
               int n = 0;
               // The checks run in this order and stop at the first failure, which has already
               // written its 400 answer; nothing may be sent after it.
               if (hasAnswer(req, res) && pageNumber(req, res, &n))
                   sendText(res, catalogue.listAnswer({}, n));
           });
    s.Post(R"(/ShopGoods/ajax/learnPlan_learnplanlistapi_flex\.do)",
           [&catalogue](const httplib::Request& req, httplib::Response& res) {
               int n = 0;
               if (!hasAnswer(req, res) || !pageNumber(req, res, &n))
                   return;
               // The order has to follow the fields of Filter, since the values are assigned by
               // position.
               const SampleCatalogue::Filter filter{param(req, "channelCode"), param(req, "gradeLevelCode"),
                                                    param(req, "subjectId"), param(req, "textBookId")};
               sendText(res, catalogue.listAnswer(filter, n));
           });
    s.Post(R"(/ShopGoods/ajax/learnPlan_learnplandetail_m\.do)",
           [&catalogue](const httplib::Request& req, httplib::Response& res) {
               if (!hasAnswer(req, res))
                   return;
               const std::optional<QString> answer = catalogue.detailAnswer(param(req, "learnPlanId"));
               if (!answer) {
                   res.status = 404;
                   return;
               }
               sendText(res, *answer);
           });
    s.Post(R"(/ShopGoods/download/download\.do)",
           [&catalogue](const httplib::Request& req, httplib::Response& res) {
               if (!hasAnswer(req, res))
                   return;
               if (param(req, "downloadType") != QLatin1String("learnPlan_m")) {
                   res.status = 400;
                   res.set_content("downloadType must be learnPlan_m\n", TextType);
                   return;
               }
               const SampleCatalogue::Plan* plan = catalogue.plan(param(req, "learnPlanId"));
               if (!plan) {
                   res.status = 404;
                   return;
               }
               // The size is passed explicitly because a ZIP contains zero bytes, at which a plain
               // C string would end.
               res.set_content(plan->package.constData(), size_t(plan->package.size()), "application/zip");
           });
}

void SampleServer::routeUploads()
{
    httplib::Server& s = *m_server;
    // Makes one handler for each kind. `kind` is captured by value, as the parameter is gone by
    // the time a request arrives.
    auto upload = [this](const QString& kind) {
        return [this, kind](const httplib::Request& req, httplib::Response& res) {
            if (hasAnswer(req, res))
                sendText(res, logUpload(kind, QString::fromStdString(req.target), param(req, "answer")));
        };
    };
    s.Post(R"(/ShopGoods/ajax/learnPlan_saveLearnPlanAnswers\.do)", upload(QStringLiteral("answer")));
    s.Post(R"(/ShopGoods/ajax/learnPlan_saveLog\.do)", upload(QStringLiteral("mark")));
    s.Post(R"(/ShopGoods/ajax/learnPlan_saveNoteAndAsk\.do)",
           [this](const httplib::Request& req, httplib::Response& res) {
               const QString flag = param(req, "flag");
               // The flag is tested before the answer, so a request that lacks both is told about
               // the flag. It chooses only the kind written to the log; notes and questions are
               // otherwise treated alike.
               if (flag != QLatin1String("0") && flag != QLatin1String("1")) {
                   res.status = 400;
                   res.set_content("flag must be 0 (note) or 1 (question)\n", TextType);
                   return;
               }
               if (hasAnswer(req, res))
                   sendText(res, logUpload(flag == QLatin1String("0") ? QStringLiteral("note")
                                                                      : QStringLiteral("question"),
                                           QString::fromStdString(req.target), param(req, "answer")));
           });
}

// The base data package, the version file and the update page are plain files to the server; the
// application asks for them with POST, a browser with GET.
void SampleServer::routePlainFiles()
{
    httplib::Server& s = *m_server;
    const SampleCatalogue& catalogue = m_catalogue;
    const auto baseData = [&catalogue](const httplib::Request&, httplib::Response& res) {
        const QByteArray& bytes = catalogue.baseDataPackage();
        res.set_content(bytes.constData(), size_t(bytes.size()), "application/zip");
    };
    s.Post(R"(/appdata/BaseData\.zip)", baseData);
    s.Get(R"(/appdata/BaseData\.zip)", baseData);
    const auto version = [this](const httplib::Request&, httplib::Response& res) {
        // Built anew for each request from the options, unlike the base data and the update page,
        // which load has read into memory.
        const QByteArray file = m_catalogue.versionFile(m_options.appLatest, m_options.updateContent);
        res.set_content(file.constData(), size_t(file.size()), "application/json; charset=utf-8");
    };
    s.Post(R"(/download/tvr/version\.json)", version);
    s.Get(R"(/download/tvr/version\.json)", version);
    const auto updatePage = [&catalogue](const httplib::Request&, httplib::Response& res) {
        const QByteArray& page = catalogue.updatePage();
        res.set_content(page.constData(), size_t(page.size()), "text/html; charset=utf-8");
    };
    s.Get(R"(/download/tvr/APP_Mobile\.html)", updatePage);
    s.Post(R"(/download/tvr/APP_Mobile\.html)", updatePage);
}

QString SampleServer::indexPage() const
{
    QString html = QStringLiteral("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                                  "<title>Tavoro sample course server</title></head><body>"
                                  "<h1>Tavoro sample course server</h1><table border=\"1\" cellpadding=\"4\">"
                                  "<tr><th>ID</th><th>name</th><th>stage</th><th>subject</th><th>edition</th>"
                                  "<th>volume</th><th>start (UTC)</th></tr>");
    for (const SampleCatalogue::Plan& plan : m_catalogue.plans()) {
        // All seven values go in with one arg call, so a plan name that holds "%3" is not taken
        // for a place marker. The links are relative and work because the page is served at "/".
        html += QStringLiteral("<tr><td><a href=\"resource/%1/cover.png\">%1</a></td><td>%2</td><td>%3</td>"
                               "<td>%4</td><td>%5</td><td>%6</td><td>%7</td></tr>")
                    .arg(htmlEscaped(plan.id), htmlEscaped(plan.name), plan.channelCode, plan.subjectId,
                         plan.textBookId, plan.gradeLevelCode, SampleCatalogue::dateText(plan.start));
    }
    html += QStringLiteral("</table><p><a href=\"appdata/BaseData.zip\">BaseData.zip</a> · "
                           "<a href=\"download/tvr/version.json\">version.json</a></p></body></html>");
    return html;
}
