#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>
#include <optional>

// The subcommands of tavoro-inspect. Each reads content with the application's own classes, in the
// way the application does, and tells what the application makes of it: as a JSON object for
// machines and as text for people, with the exit code (0 read, 1 refused or unreadable).
//
// Nothing outside the folders named on the command line is touched: the private and documents
// folders of the run are temporary folders of the tool's own.
namespace Commands {

struct Outcome
{
    QJsonObject json;
    QString text;
    int exitCode = 0;
};

// The instant against which dates become relative texts; the current one when unset. The time
// zone is the environment's (TZ).
struct Clock
{
    std::optional<QDateTime> now;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// A learning plan detail answer, as GetCourseDataHttpResult handles it.
Outcome detail(const QByteArray& answer, const Clock& clock);
// The plan `id` as the offline library reads it from `documentsDir` (after the scan it would run,
// which is not run: nothing on disk changes).
Outcome offline(const QString& documentsDir, const QString& id, const Clock& clock);
// The library scan of `documentsDir`: the entries and what it deletes and moves (only done with
// `apply`).
Outcome library(const QString& documentsDir, bool apply, const Clock& clock);
// A course list answer, as the two course list handlers read it.
Outcome courseList(const QByteArray& answer, const Clock& clock);
// A version file against the installed version `appVersion`.
Outcome version(const QByteArray& file, const QString& appVersion);
// A base data package, extracted as GetBaseDataHttpResult does (into a temporary private folder)
// and read back through NativeData.
Outcome baseData(const QByteArray& zip);

} // namespace Commands
