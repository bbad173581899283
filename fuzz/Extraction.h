#pragma once

#include "Dao/PackageExtractor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QString>

#include <memory>
#include <zip.h>

namespace fuzz {

// The sum of the sizes that the entries of a ZIP archive declare, or -1 when it is no archive.
inline qint64 declaredSize(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_error_fini(&error);
    if (!source)
        return -1;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    if (!archive) {
        zip_source_free(source);
        return -1;
    }
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(1) << 40));
    }
    zip_discard(archive);
    return total;
}

struct ExtractionOutcome
{
    bool ok = false;
    PackageExtractor::Report report;
};

// One staged extraction as the application runs it, waited for in an event loop of its own.
inline ExtractionOutcome extractStaged(const QByteArray& package, const QString& prefix,
                                       const QString& staging, const QString& placed,
                                       const QString& finalPath)
{
    auto archive = std::make_unique<PackageExtractor>();
    if (!prefix.isEmpty())
        archive->setRequiredPrefix(prefix);
    auto* job = new StagedExtraction(package, std::move(archive), staging, placed, finalPath);
    ExtractionOutcome outcome;
    QEventLoop loop;
    QObject::connect(job, &StagedExtraction::ended, &loop, [&](bool ok) {
        outcome.ok = ok;
        outcome.report = job->report();
        loop.quit();
    });
    job->start();
    loop.exec();
    // The job goes by deleteLater once it has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return outcome;
}

} // namespace fuzz
