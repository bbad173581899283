// tavoro_bench_download download BASE_URL DOCUMENTS_DIR RESULT_FILE
// tavoro_bench_download extract ZIP DOCUMENTS_DIR RESULT_FILE
//
// download: fetches the learning plan package "BENCH" as the course detail screen does
// (TavoroService::getDownloadData, HttpConnect, GetDownloadDataHttpResult) from the server at
// BASE_URL, until the plan is in the library of DOCUMENTS_DIR.
// extract: hands the package file ZIP to GetDownloadDataHttpResult as the channel does once the
// answer has arrived in its file of the staging area, and waits for the plan to be placed.
//
// Both keep a stall probe on the user-interface thread and write one JSON object to RESULT_FILE:
// {"ok", "stall_ms" (longest gap of the probe), "total_ms" (request or answer to placed plan),
// "start_mb" (resident memory before the request), "peak_mb" (resident high-water mark)}.
#include "Dao/AnswerFile.h"
#include "Dao/DownloadDataObtain.h"
#include "UiStallProbe.h"
#include "base/View.h"
#include "httpresult/GetDownloadDataHttpResult.h"
#include "platform/Platform.h"
#include "service/TavoroService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 5 || (std::strcmp(argv[1], "download") != 0 && std::strcmp(argv[1], "extract") != 0)) {
        std::fprintf(stderr,
                     "usage: tavoro_bench_download download|extract BASE_URL|ZIP DOCUMENTS_DIR RESULT\n");
        return 2;
    }
    const bool download = std::strcmp(argv[1], "download") == 0;
    Settings settings;
    settings.documentsDir = QString::fromLocal8Bit(argv[3]);
    settings.dataDir = settings.documentsDir + QStringLiteral("/private");
    if (download)
        settings.baseUrl = QString::fromLocal8Bit(argv[2]);
    Platform::setSettings(settings);

    const QString planId = QStringLiteral("BENCH");
    View view(QStringLiteral("bench"));
    TavoroService service(&view);
    GetDownloadDataHttpResult handler(&view, planId);
    bool ok = false;
    bool failed = false;
    qint64 totalMs = 0;
    QElapsedTimer clock;
    UiStallProbe probe;
    double startMb = 0;

    QObject::connect(GetDownloadDataHttpResult::notifier(), &PlanExtractionNotifier::extractionEnded,
                     [&](const QString& id, bool placed) {
                         if (id != planId)
                             return;
                         ok = placed;
                         totalMs = clock.elapsed();
                         // A few more ticks, so that a stall right at the end is seen too.
                         QTimer::singleShot(5, &app, &QCoreApplication::quit);
                     });

    // TAVORO_MEMORY_TRACE set: the resident size every 10 ms, for finding where a peak comes from.
    QTimer memoryTrace;
    if (qEnvironmentVariableIsSet("TAVORO_MEMORY_TRACE")) {
        QObject::connect(&memoryTrace, &QTimer::timeout, [&] {
            std::fprintf(stderr, "%.0f ms: anonymous %.1f MB, file %.1f MB\n", double(clock.elapsed()),
                         statusMb("RssAnon"), statusMb("RssFile"));
        });
        memoryTrace.start(10);
    }
    QTimer::singleShot(0, [&] {
        startMb = statusMb("VmRSS");
        if (download) {
            clock.start();
            probe.start();
            service.getDownloadData(planId, [&] {
                failed = true;
                app.quit();
            });
            if (qEnvironmentVariableIsSet("TAVORO_STALL_TRACE"))
                std::fprintf(stderr, "request sent at %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
            return;
        }
        // The package as the channel leaves it: complete, in its file of the staging area (a link
        // to the package, so that removing the answer file leaves the package where it is).
        std::shared_ptr<AnswerFile> file =
            AnswerFile::create(DownloadDataObtain::stagingArea() + QStringLiteral("/package-XXXXXX"));
        const QByteArray link =
            file ? QFile::encodeName(file->path() + QStringLiteral(".link")) : QByteArray();
        if (!file || ::link(argv[2], link.constData()) != 0 ||
            ::rename(link.constData(), QFile::encodeName(file->path()).constData()) != 0) {
            app.quit();
            return;
        }
        HttpAnswer answer;
        answer.format = AnswerFormat::Bytes;
        answer.httpStatus = 200;
        answer.file = std::move(file);
        clock.start();
        probe.start();
        handler.httpResult(answer);
        if (!GetDownloadDataHttpResult::isExtracting(planId))
            app.quit();
    });
    app.exec();
    probe.stop();

    QFile result(QString::fromLocal8Bit(argv[4]));
    if (result.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QJsonObject json{{QStringLiteral("ok"), ok && !failed},
                               {QStringLiteral("stall_ms"), probe.longestMs()},
                               {QStringLiteral("total_ms"), double(totalMs)},
                               {QStringLiteral("start_mb"), startMb},
                               {QStringLiteral("peak_mb"), statusMb("VmHWM")}};
        result.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    }
    return ok && !failed ? 0 : 1;
}
