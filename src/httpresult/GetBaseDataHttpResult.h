#pragma once

#include "Dao/IHttpResult.h"

#include <QObject>

// Announces the end of every base data extraction of the process.
class BaseDataExtractionNotifier : public QObject
{
    Q_OBJECT
signals:
    // ok: "BaseData" is in place (or the package held nothing to place); false: nothing was placed.
    void extractionEnded(bool ok);
};

// The result handler of the base data package: extracts the ZIP answer and then dispatches
// "baseData" (no payload) on the screen that asked. The archive is read and written on a worker
// thread; `httpResult` returns at once and "baseData" follows from the event loop.
//
// The package is written into a staging folder of the private folder (".BaseData.partial-…") and
// its "BaseData/" folder is renamed to "BaseData" when the last entry has been written, so a
// package cut short (storage full, a damaged entry, the application ended) is never taken for a
// present one: it is fetched again the next time it is asked for. Entries outside "BaseData/"
// are not written, nor are names that lead elsewhere. An answer that is not a readable ZIP
// archive, and an extraction that fails, give no "baseData".
//
// While an extraction runs, further screens that ask for the package are added to it
// (`addWaitingScreen`) and receive "baseData" when it ends, without a second request. An answer
// that arrives while one is extracted joins it; one that arrives when "BaseData" is already in
// place is not extracted (the package is never refreshed) and gives "baseData" at once.
class GetBaseDataHttpResult : public IHttpResult
{
public:
    // The one toast of a package that is refused or fails, on the screen that waits for it last.
    // A package whose entries declare more than the free space allows (see PackageExtractor) is
    // refused before anything is written.
    static inline const QString NoSpaceToast = QStringLiteral("存储空间不足，无法保存基础数据包！");
    static inline const QString DamagedToast = QStringLiteral("基础数据包有误，无法保存！");
    static inline const QString NotSavedToast = QStringLiteral("无法保存基础数据包！");

    explicit GetBaseDataHttpResult(View* view);

    void httpResult(const HttpAnswer& answer) override;
    // The package arrives in a file of the private folder (".BaseData.partial-….zip"), read from
    // there and removed when its extraction has ended or its transfer failed.
    std::shared_ptr<AnswerFile> answerFile() override;

    // A base data package is being extracted in this process.
    static bool isExtracting();
    // `view` receives "baseData" when the running extraction has ended with the package in place
    // (once, however often it is added). False when no extraction runs: ask for the package then.
    static bool addWaitingScreen(View* view);

    static BaseDataExtractionNotifier* notifier();
};
