#include "httpresult/GetDownloadDataHttpResult.h"

#include "Dao/DownloadDataObtain.h"
#include "Dao/PackageExtractor.h"
#include "dataOperation/PopmanagerTip.h"

#include <QDir>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>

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

void forget(const StagedExtraction* job)
{
    running().removeIf([job](const Running& r) { return r.job == job || r.job.isNull(); });
}

} // namespace

GetDownloadDataHttpResult::GetDownloadDataHttpResult(View* view, QString planId)
    : IHttpResult(view), m_planId(std::move(planId))
{
}

PlanExtractionNotifier* GetDownloadDataHttpResult::notifier()
{
    static PlanExtractionNotifier instance;
    return &instance;
}

bool GetDownloadDataHttpResult::isExtracting(const QString& planId)
{
    for (const Running& r : running()) {
        if (r.job && r.planId == planId)
            return true;
    }
    return false;
}

QStringList GetDownloadDataHttpResult::activeStagingFolders()
{
    QStringList folders;
    for (const Running& r : running()) {
        if (r.job)
            folders << r.job->stagingDir();
    }
    return folders;
}

void GetDownloadDataHttpResult::httpResult(const HttpAnswer& answer)
{
    // The ID becomes a folder name: anything else than one plain name could lead out of the library.
    if (!PackageExtractor::isPlainSegment(m_planId))
        return;

    const QString area = DownloadDataObtain::stagingArea();
    QDir().mkpath(area);
    QTemporaryDir staging(area + QStringLiteral("/partial-XXXXXX"));
    if (!staging.isValid())
        return;
    staging.setAutoRemove(false);

    const QString finalPath = DownloadDataObtain::libraryFolder() + u'/' + m_planId;
    auto* job = new StagedExtraction(answer.bytes(), std::make_unique<PackageExtractor>(), staging.path(),
                                     staging.path(), finalPath);
    // From now on the plan counts as present: it is not requested again.
    running().append({m_planId, job});
    const QString planId = m_planId;
    const QPointer<View> view = screen();
    QObject::connect(job, &StagedExtraction::opened, notifier(), [view](bool ok) {
        // An answer that is no ZIP archive ends without a word.
        if (!ok || !view)
            return;
        PopmanagerTip tip;
        tip.toast(view, DoneToast);
        ServiceResultEvent event(ServiceResultEvent::DownloadDataStatus);
        event.data = true;
        view->dispatchEvent(event);
    });
    QObject::connect(job, &StagedExtraction::ended, notifier(), [job, planId](bool ok) {
        forget(job);
        emit notifier()->extractionEnded(planId, ok);
    });
    QObject::connect(job, &QObject::destroyed, notifier(), [job] { forget(job); });
    emit notifier()->extractionStarted(planId);
    job->start();
}
