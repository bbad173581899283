/*
 * Keeps one process-wide list that pairs a plan id with its job. The jobs are held through
 * QPointer, so one deleted without a call to forget reads as null and both queries skip it.
 */
#include "Dao/PlanExtractions.h"

#include "Dao/AnswerFile.h"
#include "Dao/DownloadDataObtain.h"
#include "Dao/PackageExtractor.h"

#include <QList>
#include <QPointer>

namespace {

struct Running
{
    QString planId;
    QPointer<StagedExtraction> job;
};

QList<Running>& running()
{
    static QList<Running> list;
    return list;
}

} // namespace

namespace PlanExtractions {

void add(const QString& planId, StagedExtraction* job)
{
    running().append({planId, job});
}

void forget(const StagedExtraction* job)
{
    // Entries whose job is already gone are swept out in the same pass.
    running().removeIf([job](const Running& r) { return r.job == job || r.job.isNull(); });
}

bool isExtracting(const QString& planId)
{
    for (const Running& r : running()) {
        if (r.job && r.planId == planId)
            return true;
    }
    return false;
}

QStringList activeStagingFolders()
{
    // A package still streaming into the staging area is in use as much as an extraction's folder.
    const QString area = DownloadDataObtain::stagingArea() + u'/';
    QStringList folders;
    for (const QString& file : AnswerFile::live()) {
        // The slash at the end of `area` keeps out a sibling such as "staging2/x" when the area is
        // "staging".
        if (file.startsWith(area))
            folders << file;
    }
    for (const Running& r : running()) {
        if (r.job)
            folders << r.job->stagingDir();
    }
    return folders;
}

} // namespace PlanExtractions
