// tavoro_bench_scan DOCUMENTS_DIR [--make PLANS PERIODS] [--rounds N]
//
// Runs the library scan as the application does (a DownloadDataObtain constructed on the
// documents folder DOCUMENTS_DIR) N times (1 by default) in this fresh process and prints one line
// per scan: the milliseconds it took and a digest of its entries (BenchData::entriesDigest). The
// first line is the cold figure of the application's scan (first pass in a fresh process). With
// --make, first fills DOCUMENTS_DIR with an offline library of PLANS plan folders (not timed).
#include "BenchData.h"

#include "Dao/DownloadDataObtain.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavoro_bench_scan DOCUMENTS_DIR [--make PLANS PERIODS] [--rounds N]\n");
        return 2;
    }
    const QString documents = QString::fromLocal8Bit(argv[1]);
    int rounds = 1;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--make") == 0 && i + 2 < argc) {
            BenchData::makeLibrary(documents, std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
            i += 2;
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        }
    }
    Settings settings;
    settings.documentsDir = documents;
    settings.dataDir = documents + QStringLiteral("/private");
    Platform::setSettings(settings);

    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        auto library = std::make_unique<DownloadDataObtain>(nullptr);
        const qint64 ns = timer.nsecsElapsed();
        std::printf("%.3f %s\n", double(ns) / 1e6,
                    qPrintable(BenchData::entriesDigest(library->getDownPlanClassItemList())));
        std::fflush(stdout);
    }
    return 0;
}
