#pragma once

#include "SampleCatalogue.h"

#include <QString>
#include <memory>
#include <mutex>

namespace httplib {
class Server;
}

// The sample course server: every operation of the course server as the application sends it
// (POST with the form field `answer`, the variable parts in the query), the resources over GET for
// the web views and players, and a log of every upload.
class SampleServer
{
public:
    struct Options
    {
        int port = 0; // 0: a free port
        QString contentDir;
        QString uploadLog; // empty: uploads are only answered
        bool failUploads = false;
        QString appLatest = QStringLiteral("1.0.0");
        QString updateContent = QStringLiteral("新版本能识别更新的学案格式，并改进了离线课程。");
        int pageSize = 6;
        bool quiet = false;
    };

    explicit SampleServer(Options options);
    ~SampleServer();

    // Binds 127.0.0.1 and reads the content; false with `error` set when either fails.
    bool start(QString* error);
    int port() const { return m_port; }
    QString baseUrl() const;
    // Serves until stop() (from another thread or a signal handler's thread).
    void run();
    void stop();

    const SampleCatalogue& catalogue() const { return m_catalogue; }

private:
    void routes();
    // The content folders over GET, and the request log unless quiet.
    void serveFiles();
    // The course list pages, the plan detail and the plan package.
    void routeCourses();
    // The four uploads, each logged.
    void routeUploads();
    void routePlainFiles();
    // The overview page at "/": the plans of the catalogue and links to the plain files.
    QString indexPage() const;
    // Appends one line to the upload log and gives the answer text for the upload.
    QString logUpload(const QString& kind, const QString& target, const QString& answer);

    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    SampleCatalogue m_catalogue;
    int m_port = 0;
    std::mutex m_logMutex;
};
