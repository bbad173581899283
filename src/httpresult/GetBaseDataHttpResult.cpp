#include "httpresult/GetBaseDataHttpResult.h"

#include "Dao/NativeData.h"
#include "Dao/PackageExtractor.h"
#include "dataOperation/PopmanagerTip.h"
#include "platform/Platform.h"

#include <QDir>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>

namespace {

const QString StagingPrefix = QStringLiteral(".BaseData.partial-");

struct Running
{
    QPointer<StagedExtraction> job;
    QList<QPointer<View>> waiting;
};

Running& running()
{
    static Running r;
    return r;
}

void endFor(View* view, bool ok)
{
    if (!view)
        return;
    if (ok)
        view->dispatchEvent(ServiceResultEvent(ServiceResultEvent::BaseDataStatus));
    view->releaseRequest();
}

// One toast, on the screen that asked last (the one most likely on show).
void tellFailure(const QList<QPointer<View>>& waiting, PackageExtractor::Failure failure)
{
    QString toast;
    switch (failure) {
    case PackageExtractor::Failure::NoSpace:
        toast = GetBaseDataHttpResult::NoSpaceToast;
        break;
    case PackageExtractor::Failure::Damaged:
        toast = GetBaseDataHttpResult::DamagedToast;
        break;
    case PackageExtractor::Failure::WriteError:
        toast = GetBaseDataHttpResult::NotSavedToast;
        break;
    case PackageExtractor::Failure::None:
    case PackageExtractor::Failure::NoArchive:
    case PackageExtractor::Failure::Cancelled:
        return;
    }
    // NOLINTNEXTLINE(modernize-loop-convert): std::views::reverse fails in clang 14 with libstdc++ 12.
    for (auto it = waiting.crbegin(); it != waiting.crend(); ++it) {
        if (*it) {
            PopmanagerTip().toast(*it, toast);
            return;
        }
    }
}

} // namespace

GetBaseDataHttpResult::GetBaseDataHttpResult(View* view) : IHttpResult(view) {}

BaseDataExtractionNotifier* GetBaseDataHttpResult::notifier()
{
    static BaseDataExtractionNotifier instance;
    return &instance;
}

std::shared_ptr<AnswerFile> GetBaseDataHttpResult::answerFile()
{
    return AnswerFile::create(Platform::privateFolder() + u'/' + StagingPrefix +
                              QStringLiteral("XXXXXX.zip"));
}

bool GetBaseDataHttpResult::isExtracting()
{
    return !running().job.isNull();
}

bool GetBaseDataHttpResult::addWaitingScreen(View* view)
{
    if (!isExtracting())
        return false;
    if (view && !running().waiting.contains(view)) {
        // The package is part of this screen's request: it stays alive for its end.
        view->holdForRequest();
        running().waiting.append(view);
    }
    return true;
}

void GetBaseDataHttpResult::httpResult(const HttpAnswer& answer)
{
    // A second answer while one is written: its screen waits for the first.
    if (addWaitingScreen(screen()))
        return;
    // A second answer after the first was placed: the package in place is kept as it is.
    if (NativeData::isPresent()) {
        dispatch(ServiceResultEvent(ServiceResultEvent::BaseDataStatus));
        return;
    }

    const QString privateFolder = Platform::privateFolder();
    // What an extraction cut short by the end of the application left behind.
    // The package files of transfers under way (this one's included) are theirs.
    const QDir folder(privateFolder);
    const QStringList live = AnswerFile::live();
    for (const QString& stale : folder.entryList(
             {StagingPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = folder.filePath(stale);
        if (!live.contains(path))
            StagedExtraction::removePath(path);
    }

    // The staging folder is made by the extraction, off this thread.
    const QString staging = StagedExtraction::newStagingPath(privateFolder + u'/' + StagingPrefix);

    auto archive = std::make_unique<PackageExtractor>();
    archive->setRequiredPrefix(NativeData::BaseDataFolderName + u'/');
    const QString placed = staging + u'/' + NativeData::BaseDataFolderName;
    const QString finalPath = privateFolder + u'/' + NativeData::BaseDataFolderName;
    auto* job = answer.file
                    ? new StagedExtraction(answer.file, std::move(archive), staging, placed, finalPath)
                    : new StagedExtraction(answer.bytes(), std::move(archive), staging, placed, finalPath);
    running().job = job;
    running().waiting.clear();
    addWaitingScreen(screen());
    QObject::connect(job, &StagedExtraction::ended, notifier(), [job](bool ok) {
        if (running().job != job)
            return;
        const QList<QPointer<View>> waiting = running().waiting;
        running().job.clear();
        running().waiting.clear();
        if (!ok)
            tellFailure(waiting, job->failure());
        for (const QPointer<View>& view : waiting)
            endFor(view, ok);
        emit notifier()->extractionEnded(ok);
    });
    job->start();
}
