#include "Dao/PlanExtractions.h"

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
    QStringList folders;
    for (const Running& r : running()) {
        if (r.job)
            folders << r.job->stagingDir();
    }
    return folders;
}

} // namespace PlanExtractions
