// tavoro-inspect: tells what the application makes of course content, with the application's own
// code. See `tavoro-inspect --help`.
#include "Commands.h"
#include "PackageCheck.h"

#include "httpresult/CheckUpdateHttpResult.h"
#include "platform/Platform.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <variant>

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

// What the command line asks for.
struct Invocation
{
    QString command;
    QStringList arguments;
    bool json = false;
    bool apply = false;
    std::optional<QString> now;
    std::optional<QString> appVersion;
    std::optional<QString> id;
};

struct Options
{
    const QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    const QCommandLineOption json{QStringLiteral("json")};
    const QCommandLineOption apply{QStringLiteral("apply")};
    const QCommandLineOption now{QStringLiteral("now"), QString(), QStringLiteral("TIME")};
    const QCommandLineOption appVersion{QStringLiteral("app-version"), QString(), QStringLiteral("X.Y.Z")};
    const QCommandLineOption id{QStringLiteral("id"), QString(), QStringLiteral("ID")};

    bool takesValue(const QString& name) const
    {
        return name == now.names().first() || name == appVersion.names().first() ||
               name == id.names().first();
    }
};

// The option name of an argument as typed ("--now=x" and "-now" both name "now").
QString optionName(const QString& arg)
{
    const QString name = arg.section(u'=', 0, 0);
    return name.mid(name.startsWith(QLatin1String("--")) ? 2 : 1);
}

struct ParseProblem
{
    // The argument at fault (the end of the arguments when no single one is).
    qsizetype at;
    QString text;
};

// Why the parser refused `args`, told by the argument at fault as the user typed it.
ParseProblem parseProblem(const QCommandLineParser& parser, const Options& options, const QStringList& args)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString unknown = parser.unknownOptionNames().first();
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args[i].startsWith(u'-') && optionName(args[i]) == unknown)
                return {i, QStringLiteral("unknown option %1").arg(args[i].section(u'=', 0, 0))};
        }
    }
    // A value is missing only after the last argument.
    const QString last = args.value(args.size() - 1);
    if (last.startsWith(u'-') && !last.contains(u'=') && options.takesValue(optionName(last)))
        return {args.size() - 1, last + QStringLiteral(" needs a value")};
    return {args.size(), parser.errorText()};
}

// Where the help is asked for first ("--help", "--help=..." or "-h").
qsizetype helpAt(const QStringList& args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-h") || args[i].section(u'=', 0, 0) == QLatin1String("--help"))
            return i;
    }
    return args.size();
}

// The invocation, or the exit code when there is nothing to run: 0 after the help, 2 for a command
// line the parser refuses or one without a command.
std::variant<Invocation, int> parseCommandLine(const QStringList& args)
{
    const Options options;
    QCommandLineParser parser;
    // "-h" is the help; any other single-dash word is one option name, not a row of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(
        {options.help, options.json, options.apply, options.now, options.appVersion, options.id});
    const bool parsed = parser.parse(args);
    // The arguments are taken in order: the help, or the first fault before it.
    const QStringList given = args.mid(1);
    const std::optional<ParseProblem> problem =
        parsed ? std::nullopt : std::optional(parseProblem(parser, options, given));
    if (parser.isSet(options.help) && (!problem || helpAt(given) < problem->at)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (problem)
        return usageError(problem->text);

    Invocation call;
    call.arguments = parser.positionalArguments();
    if (call.arguments.isEmpty())
        return usageError(QStringLiteral("no command"));
    call.command = call.arguments.takeFirst();
    call.json = parser.isSet(options.json);
    call.apply = parser.isSet(options.apply);
    auto value = [&parser](const QCommandLineOption& option) -> std::optional<QString> {
        return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
    };
    call.now = value(options.now);
    call.appVersion = value(options.appVersion);
    call.id = value(options.id);
    return call;
}

// What is wrong with the command and its arguments, or an empty text.
QString commandProblem(const Invocation& call)
{
    const QString& command = call.command;
    auto expect = [&](qsizetype count, const char* what) {
        return call.arguments.size() == count
                   ? QString()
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
        problem = call.id ? expect(1, "ZIP") : QStringLiteral("package wants --id ID");
    else
        return QStringLiteral("unknown command %1").arg(command);
    if (!problem.isEmpty())
        return problem;
    if (call.apply && command != QLatin1String("library"))
        return QStringLiteral("--apply belongs to library");
    if (call.appVersion && command != QLatin1String("version"))
        return QStringLiteral("--app-version belongs to version");
    if (call.id && command != QLatin1String("package"))
        return QStringLiteral("--id belongs to package");
    return {};
}

// The command's outcome; nothing when its input cannot be read.
std::optional<Commands::Outcome> run(const Invocation& call, const Commands::Clock& clock)
{
    const QStringList& args = call.arguments;
    if (call.command == QLatin1String("offline"))
        return Commands::offline(args[0], args[1], clock);
    if (call.command == QLatin1String("library"))
        return Commands::library(args[0], call.apply, clock);

    const std::optional<QByteArray> input = readInput(args[0]);
    if (!input)
        return std::nullopt;
    if (call.command == QLatin1String("detail"))
        return Commands::detail(*input, clock);
    if (call.command == QLatin1String("courselist"))
        return Commands::courseList(*input, clock);
    if (call.command == QLatin1String("version"))
        return Commands::version(*input,
                                 call.appVersion.value_or(CheckUpdateHttpResult::applicationVersion()));
    if (call.command == QLatin1String("basedata"))
        return Commands::baseData(*input);
    return Commands::package(*input, *call.id);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const std::variant<Invocation, int> parsed = parseCommandLine(app.arguments());
    if (const int* exitCode = std::get_if<int>(&parsed))
        return *exitCode;
    const Invocation& call = std::get<Invocation>(parsed);

    Commands::Clock clock;
    if (call.now) {
        const QDateTime at = QDateTime::fromString(*call.now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid())
            return usageError(
                QStringLiteral("--now wants \"YYYY-MM-DD hh:mm:ss\", not \"%1\"").arg(*call.now));
        clock.now = at;
    }
    if (const QString problem = commandProblem(call); !problem.isEmpty())
        return usageError(problem);

    // The run's own private and documents folders: nothing the application code does here may
    // reach a user's real folders.
    QTemporaryDir scratch;
    Settings settings;
    settings.dataDir = scratch.path() + QStringLiteral("/private");
    settings.documentsDir = scratch.path() + QStringLiteral("/documents");
    Platform::setSettings(settings);

    const std::optional<Commands::Outcome> outcome = run(call, clock);
    if (!outcome) {
        std::fprintf(stderr, "tavoro-inspect: cannot read %s\n", qPrintable(call.arguments[0]));
        return 1;
    }
    if (call.json)
        std::fputs(QJsonDocument(outcome->json).toJson(QJsonDocument::Indented).constData(), stdout);
    else
        std::fputs(outcome->text.toUtf8().constData(), stdout);
    return outcome->exitCode;
}
