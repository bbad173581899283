#include "httpresult/GetDownloadDataHttpResult.h"

#include "Dao/DownloadDataObtain.h"
#include "Dao/PackageExtractor.h"
#include "Dao/PlanExtractions.h"
#include "dataOperation/PopmanagerTip.h"

#include <QDir>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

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
    return PlanExtractions::isExtracting(planId);
}

std::shared_ptr<AnswerFile> GetDownloadDataHttpResult::answerFile()
{
    if (!PackageExtractor::isPlainSegment(m_planId))
        return nullptr;
    return AnswerFile::create(DownloadDataObtain::stagingArea() + QStringLiteral("/package-XXXXXX"));
}

QStringList GetDownloadDataHttpResult::activeStagingFolders()
{
    return PlanExtractions::activeStagingFolders();
}

QString GetDownloadDataHttpResult::failureToast(PackageExtractor::Failure failure)
{
    switch (failure) {
    case PackageExtractor::Failure::NoSpace:
        return NoSpaceToast;
    case PackageExtractor::Failure::Damaged:
        return DamagedToast;
    case PackageExtractor::Failure::WriteError:
        return NotSavedToast;
    case PackageExtractor::Failure::None:
    case PackageExtractor::Failure::NoArchive:
    case PackageExtractor::Failure::Cancelled:
        break;
    }
    return QString();
}

void GetDownloadDataHttpResult::httpResult(const HttpAnswer& answer)
{
    // The ID becomes a folder name: anything else than one plain name could lead out of the library.
    if (!PackageExtractor::isPlainSegment(m_planId))
        return;

    // The staging folder is made by the extraction, off this thread.
    const QString staging =
        StagedExtraction::newStagingPath(DownloadDataObtain::stagingArea() + QStringLiteral("/partial-"));
    const QString finalPath = DownloadDataObtain::libraryFolder() + u'/' + m_planId;
    auto* job = answer.file ? new StagedExtraction(answer.file, std::make_unique<PackageExtractor>(), staging,
                                                   staging, finalPath)
                            : new StagedExtraction(answer.bytes(), std::make_unique<PackageExtractor>(),
                                                   staging, staging, finalPath);
    // From now on the plan counts as present: it is not requested again.
    PlanExtractions::add(m_planId, job);
    const QString planId = m_planId;
    const QPointer<View> view = screen();
    // Whether the screen has been told that the plan is downloaded.
    auto announced = std::make_shared<bool>(false);
    QObject::connect(job, &StagedExtraction::opened, notifier(), [view, announced](bool ok) {
        // An answer that is no ZIP archive ends without a word; one that does not fit is told at
        // its end.
        if (!ok || !view)
            return;
        *announced = true;
        PopmanagerTip tip;
        tip.toast(view, DoneToast);
        ServiceResultEvent event(ServiceResultEvent::DownloadDataStatus);
        event.data = true;
        view->dispatchEvent(event);
    });
    QObject::connect(job, &StagedExtraction::ended, notifier(), [job, planId, view, announced](bool ok) {
        PlanExtractions::forget(job);
        const QString toast = ok ? QString() : failureToast(job->failure());
        if (!toast.isEmpty() && view) {
            PopmanagerTip().toast(view, toast);
            // Refused before the announcement: the screen still waits for the answer to its request.
            if (!*announced) {
                ServiceResultEvent event(ServiceResultEvent::DownloadDataStatus);
                event.data = false;
                view->dispatchEvent(event);
            }
        }
        emit notifier()->extractionEnded(planId, ok);
    });
    QObject::connect(job, &QObject::destroyed, notifier(), [job] { PlanExtractions::forget(job); });
    emit notifier()->extractionStarted(planId);
    job->start();
}
