// tavoro_bench_extract ZIP DOCUMENTS_DIR RESULT_FILE
//
// Extracts a learning plan package as the application does (GetDownloadDataHttpResult on a screen,
// the package held in memory as the network delivers it) into DOCUMENTS_DIR, while a 1 ms timer on
// the user-interface thread records the longest gap between its ticks. Writes one JSON object to
// RESULT_FILE: {"ok": bool, "stall_ms": longest gap, "extract_ms": answer to placed plan}. The
// parent measures the process's wall time and peak memory.
#include "base/View.h"
#include "httpresult/GetDownloadDataHttpResult.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: tavoro_bench_extract ZIP DOCUMENTS_DIR RESULT_FILE\n");
        return 2;
    }
    Settings settings;
    settings.documentsDir = QString::fromLocal8Bit(argv[2]);
    settings.dataDir = settings.documentsDir + QStringLiteral("/private");
    Platform::setSettings(settings);

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    HttpAnswer answer;
    answer.format = AnswerFormat::Bytes;
    answer.httpStatus = 200;
    answer.body = file.readAll();
    file.close();

    const QString planId = QStringLiteral("BENCH");
    View view(QStringLiteral("bench"));
    bool ok = false;
    qint64 extractMs = 0;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGapNs = 0;

    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGapNs = std::max(longestGapNs, now - lastTick);
        lastTick = now;
    });
    QObject::connect(GetDownloadDataHttpResult::notifier(), &PlanExtractionNotifier::extractionEnded,
                     [&](const QString& id, bool placed) {
                         if (id != planId)
                             return;
                         ok = placed;
                         extractMs = clock.elapsed();
                         // One more tick, so that a stall right at the end is seen too.
                         QTimer::singleShot(2, &app, &QCoreApplication::quit);
                     });

    GetDownloadDataHttpResult handler(&view, planId);
    QTimer::singleShot(0, [&] {
        clock.start();
        lastTick = 0;
        ticker.start();
        // The answer arrives on the user-interface thread, as the channel hands it over.
        handler.httpResult(answer);
        answer.body.clear();
        if (!GetDownloadDataHttpResult::isExtracting(planId))
            app.quit();
    });
    app.exec();
    ticker.stop();

    QFile result(QString::fromLocal8Bit(argv[3]));
    if (result.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QJsonObject json{{QStringLiteral("ok"), ok},
                               {QStringLiteral("stall_ms"), double(longestGapNs) / 1e6},
                               {QStringLiteral("extract_ms"), double(extractMs)}};
        result.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    }
    return ok ? 0 : 1;
}
