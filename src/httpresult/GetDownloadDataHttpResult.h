#pragma once

#include "Dao/IHttpResult.h"
#include "Dao/PackageExtractor.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Announces the plan extractions of the process, for whoever wants to know when one has ended.
class PlanExtractionNotifier : public QObject
{
    Q_OBJECT
signals:
    void extractionStarted(const QString& planId);
    // ok: the plan is in its library folder now. false: nothing of it was placed.
    void extractionEnded(const QString& planId, bool ok);
};

// The result handler of a learning plan package: extracts the ZIP answer into the plan's folder of
// the offline library. The package is written into a file of the staging area as it arrives and
// read from there, so neither its transfer nor its extraction holds it in memory.
//
// The archive is read and written on a worker thread, so that a large package never stalls the
// screens; `httpResult` returns at once. The toast "下载完毕！" and "downloadData" (data true) come on
// the requesting screen as soon as the archive has been read, before anything is written (as the
// course detail screen expects). The package is then written into a staging
// folder beside the library (".learnPlanStaging/" in the documents folder, which the library scan
// does not list) and moved to ".learnPlanDocs/{ID}/" in one rename after its last entry, so the
// library never holds half a plan. From `httpResult` to that rename the plan counts as present
// (`isExtracting`), so it is not requested a second time. A plan ID that is not one plain folder
// name is never extracted; an answer that is not a readable ZIP archive, or a staging folder that
// cannot be made, gives no toast and no event. A package whose entries declare more than the free
// space of the documents' file system allows (see PackageExtractor) is refused before that
// announcement: the toast "存储空间不足，无法保存该课程！" and "downloadData" with data false instead.
// An extraction that fails later (storage full, a damaged entry, an entry inflating past its
// declared size) removes its staging folder, leaves the library as it was and shows one toast
// saying why (`failureToast`).
class GetDownloadDataHttpResult : public IHttpResult
{
public:
    static inline const QString DoneToast = QStringLiteral("下载完毕！");
    // The one toast of a package that is refused or fails, by why (see `failureToast`).
    static inline const QString NoSpaceToast = QStringLiteral("存储空间不足，无法保存该课程！");
    static inline const QString DamagedToast = QStringLiteral("课程包有误，无法保存该课程！");
    static inline const QString NotSavedToast = QStringLiteral("无法保存该课程！");

    GetDownloadDataHttpResult(View* view, QString planId);

    void httpResult(const HttpAnswer& answer) override;
    // The package arrives in a file of the staging area ("package-…"), which the extraction reads
    // and removes when it has ended; a transfer that fails removes it at once.
    std::shared_ptr<AnswerFile> answerFile() override;

    const QString& planId() const { return m_planId; }

    // A package of this plan is being extracted in this process.
    static bool isExtracting(const QString& planId);
    // The staging folders of the extractions running now and the package files of the transfers
    // and extractions under way (the scan leaves them alone).
    static QStringList activeStagingFolders();

    // Where the start and end of every plan extraction of the process are announced.
    static PlanExtractionNotifier* notifier();

    // The toast for an extraction that ended with `failure`; empty for none (no failure, no ZIP
    // archive at all, or the application ending).
    static QString failureToast(PackageExtractor::Failure failure);

private:
    QString m_planId;
};
