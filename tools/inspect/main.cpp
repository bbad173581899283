// tavoro-inspect: tells what the application makes of course content, with the application's own
// code. See `tavoro-inspect --help`.
#include "Commands.h"
#include "PackageCheck.h"

#include "httpresult/CheckUpdateHttpResult.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char* const Usage = R"(usage: tavoro-inspect [--json] [--now "YYYY-MM-DD hh:mm:ss"] COMMAND ARGUMENTS

  detail FILE                       a learning plan detail answer as the server sends it
  offline DOCUMENTS_DIR ID          the plan ID read from the offline library in DOCUMENTS_DIR
  library DOCUMENTS_DIR [--apply]   the library scan: entries, what it deletes and moves
                                    (only --apply changes anything)
  courselist FILE                   a course list answer
  version FILE [--app-version X.Y.Z]  a version file against the installed version
                                    (default: this build's version)
  basedata ZIP                      the base data package as the application reads it
  package ZIP --id ID               what extracting the package of plan ID writes and skips,
                                    and the problems a teacher should fix

FILE and ZIP may be "-" for standard input. --json prints JSON instead of text. --now fixes the
current instant (local time; the time zone comes from TZ) for relative dates.
Exit code: 0 the content was read, 1 it was refused or unreadable, 2 usage error.
)";

int usageError(const QString& why)
{
    std::fprintf(stderr, "tavoro-inspect: %s\n\n%s", qPrintable(why), Usage);
    return 2;
}

std::optional<QByteArray> readInput(const QString& path)
{
    QFile file;
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            return std::nullopt;
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
    }
    return file.readAll();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList positional;
    bool json = false;
    bool apply = false;
    std::optional<QString> now;
    std::optional<QString> appVersion;
    std::optional<QString> id;

    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        std::optional<QString> inlineValue;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(u'=')) {
            inlineValue = arg.section(u'=', 1);
            arg = arg.section(u'=', 0, 0);
        }
        auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (arg == QLatin1String("--json")) {
            json = true;
        } else if (arg == QLatin1String("--apply")) {
            apply = true;
        } else if (arg == QLatin1String("--now") || arg == QLatin1String("--app-version") ||
                   arg == QLatin1String("--id")) {
            const std::optional<QString> v = value();
            if (!v)
                return usageError(arg + QStringLiteral(" needs a value"));
            (arg == QLatin1String("--now") ? now : arg == QLatin1String("--id") ? id : appVersion) = *v;
        } else if (arg.startsWith(u'-') && arg != QLatin1String("-")) {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty())
        return usageError(QStringLiteral("no command"));
    const QString command = positional.takeFirst();

    Commands::Clock clock;
    if (now) {
        const QDateTime at = QDateTime::fromString(*now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid())
            return usageError(QStringLiteral("--now wants \"YYYY-MM-DD hh:mm:ss\", not \"%1\"").arg(*now));
        clock.now = at;
    }

    auto expect = [&](qsizetype count, const char* what) {
        return positional.size() == count ? QString()
                                          : QStringLiteral("%1 wants %2").arg(command, QLatin1String(what));
    };
    QString problem;
    if (command == QLatin1String("detail") || command == QLatin1String("courselist") ||
        command == QLatin1String("version") || command == QLatin1String("basedata"))
        problem = expect(1, command == QLatin1String("basedata") ? "ZIP" : "FILE");
    else if (command == QLatin1String("offline"))
        problem = expect(2, "DOCUMENTS_DIR ID");
    else if (command == QLatin1String("library"))
        problem = expect(1, "DOCUMENTS_DIR");
    else if (command == QLatin1String("package"))
        problem = id ? expect(1, "ZIP") : QStringLiteral("package wants --id ID");
    else
        return usageError(QStringLiteral("unknown command %1").arg(command));
    if (!problem.isEmpty())
        return usageError(problem);
    if (apply && command != QLatin1String("library"))
        return usageError(QStringLiteral("--apply belongs to library"));
    if (appVersion && command != QLatin1String("version"))
        return usageError(QStringLiteral("--app-version belongs to version"));
    if (id && command != QLatin1String("package"))
        return usageError(QStringLiteral("--id belongs to package"));

    // The run's own private and documents folders: nothing the application code does here may
    // reach a user's real folders.
    QTemporaryDir scratch;
    Settings settings;
    settings.dataDir = scratch.path() + QStringLiteral("/private");
    settings.documentsDir = scratch.path() + QStringLiteral("/documents");
    Platform::setSettings(settings);

    Commands::Outcome outcome;
    if (command == QLatin1String("offline")) {
        outcome = Commands::offline(positional[0], positional[1], clock);
    } else if (command == QLatin1String("library")) {
        outcome = Commands::library(positional[0], apply, clock);
    } else {
        const std::optional<QByteArray> input = readInput(positional[0]);
        if (!input) {
            std::fprintf(stderr, "tavoro-inspect: cannot read %s\n", qPrintable(positional[0]));
            return 1;
        }
        if (command == QLatin1String("detail"))
            outcome = Commands::detail(*input, clock);
        else if (command == QLatin1String("courselist"))
            outcome = Commands::courseList(*input, clock);
        else if (command == QLatin1String("version"))
            outcome =
                Commands::version(*input, appVersion.value_or(CheckUpdateHttpResult::applicationVersion()));
        else if (command == QLatin1String("basedata"))
            outcome = Commands::baseData(*input);
        else
            outcome = Commands::package(*input, *id);
    }

    if (json)
        std::fputs(QJsonDocument(outcome.json).toJson(QJsonDocument::Indented).constData(), stdout);
    else
        std::fputs(outcome.text.toUtf8().constData(), stdout);
    return outcome.exitCode;
}
