#pragma once

#include "Dao/IHttpResult.h"

#include <QVariantList>
#include <optional>

// Reads the version file that the web server publishes and tells the asking screen, with
// "checkUpdate", whether it names a newer version than the installed one. The file is used as it
// arrives: one JSON object with `verNum`, `updateContent` and `updateUrl`.
class CheckUpdateHttpResult : public IHttpResult
{
public:
    // Element 0 of the result: the published version is newer / is not.
    static constexpr int Newer = 0;
    static constexpr int NotNewer = 1;

    explicit CheckUpdateHttpResult(View* screen) : IHttpResult(screen) {}

    void httpResult(const HttpAnswer& answer) override;

    // The result for a version file compared with `ownVersion`: [0 or 1, updateContent, updateUrl].
    // Nothing when the text is not a JSON object or has no `verNum`.
    static std::optional<QVariantList> evaluate(const QString& versionFile, const QString& ownVersion);

    // The installed application's version; the build's own when no device is installed.
    static QString applicationVersion();
};
