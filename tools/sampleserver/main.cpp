// tavoro-sample-server: a course server on 127.0.0.1 for the demo, the screens and the tests.
//
//   tavoro-sample-server [--port N] [--content DIR] [--upload-log FILE] [--fail-uploads]
//                        [--app-latest X.Y.Z] [--update-content TEXT] [--page-size N] [--quiet]
//   tavoro-sample-server --print-log FILE
//
// The first line on standard output is "listening on http://127.0.0.1:PORT/" once it serves;
// requests are listed on standard error unless --quiet. It ends on SIGINT or SIGTERM.
#include "SampleServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>

#ifndef TAVORO_SAMPLE_CONTENT_DIR
#define TAVORO_SAMPLE_CONTENT_DIR ""
#endif
#ifndef TAVORO_SAMPLE_CONTENT_FROM_BIN
// Relative to the folder of the executable, not to the working directory; the build may define
// another path.
#define TAVORO_SAMPLE_CONTENT_FROM_BIN "../share/tavoro-sample-server/content"
#endif

namespace {

// The installed content beside the installed program (bin/../share/...), else the build tree's.
QString defaultContentDir()
{
    // Needs the QCoreApplication to exist already, since applicationDirPath depends on it.
    const QDir installed(QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral(TAVORO_SAMPLE_CONTENT_FROM_BIN)));
    // The test is for the catalogue file, not just the folder, so an empty or partial folder does
    // not hide the build tree's content.
    if (installed.exists(QStringLiteral("catalogue.json")))
        return installed.absolutePath();
    return QStringLiteral(TAVORO_SAMPLE_CONTENT_DIR);
}

// One line per upload: when, what, who, which plan and period, and the texts as the student wrote them.
int printLog(const QString& path)
{
    // Reads the log line by line and returns the exit status of the program: 1 when the file
    // cannot be opened, otherwise 0, even if some lines could not be decoded.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine().trimmed();
        if (raw.isEmpty())
            continue;
        // A line that is not valid JSON gives an empty object here, so it is still printed, with
        // blank time and kind, instead of ending the listing.
        const QJsonObject line = QJsonDocument::fromJson(raw).object();
        const QJsonObject d = line.value(QLatin1String("decoded")).toObject();
        // Only strings are shown; a missing key or a value of another type, such as a number,
        // prints as "-".
        auto field = [&d](const char* key) {
            const QJsonValue v = d.value(QLatin1String(key));
            return v.isString() ? v.toString() : QStringLiteral("-");
        };
        // The multi-argument arg() fills all places in one pass, so a "%1" inside a logged value
        // is not taken for a placeholder. The kind is padded to 8 columns: "mark" gets four
        // spaces, and a longer kind is not cut.
        QString text = QStringLiteral("%1  %2  user=%3 plan=%4 period=%5")
                           .arg(line.value(QLatin1String("time")).toString(),
                                line.value(QLatin1String("kind")).toString().leftJustified(8),
                                field("userName"), field("learnPlanId"), field("resourceID"));
        const QString kind = line.value(QLatin1String("kind")).toString();
        // An upload without decoded fields shows its raw text instead. Each piece is formatted
        // before it is appended, so percent signs in a student's text cannot disturb a later
        // arg(). A kind other than "answer" or "mark" falls through to the content field.
        if (d.isEmpty())
            text += QStringLiteral(" not a record: %1").arg(line.value(QLatin1String("raw")).toString());
        else if (kind == QLatin1String("answer"))
            text += QStringLiteral(" flag=%1 sub=%2 answer=\"%3\"")
                        .arg(field("flag"), field("subInteractionID"), field("answerContent"));
        else if (kind == QLatin1String("mark"))
            text += QStringLiteral(" sub=%1 mark=%2").arg(field("subInteractionID"), field("mark"));
        else
            text += QStringLiteral(" content=\"%1\"").arg(field("content"));
        text += QStringLiteral(" -> %1").arg(line.value(QLatin1String("answered")).toString());
        std::printf("%s\n", qPrintable(text));
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before the options are built: the default of --content asks for the application's
    // folder.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavoro-sample-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sample course server for Tavoro on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on; 0 picks a free one."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption content(QStringLiteral("content"),
                                     QStringLiteral("The built sample content folder."),
                                     QStringLiteral("DIR"), defaultContentDir());
    const QCommandLineOption uploadLog(QStringLiteral("upload-log"),
                                       QStringLiteral("Append every upload to FILE, one JSON line each."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption failUploads(QStringLiteral("fail-uploads"),
                                         QStringLiteral("Answer every upload with 1 (failure)."));
    const QCommandLineOption appLatest(QStringLiteral("app-latest"),
                                       QStringLiteral("Newest application version in the version file."),
                                       QStringLiteral("X.Y.Z"), QStringLiteral("1.0.0"));
    const QCommandLineOption updateContent(
        QStringLiteral("update-content"), QStringLiteral("What the version file says about the new version."),
        QStringLiteral("TEXT"));
    const QCommandLineOption pageSize(QStringLiteral("page-size"), QStringLiteral("Plans per list page."),
                                      QStringLiteral("N"), QStringLiteral("6"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Do not list the requests."));
    const QCommandLineOption printLogOption(QStringLiteral("print-log"),
                                            QStringLiteral("Print an upload log readably and exit."),
                                            QStringLiteral("FILE"));
    parser.addOptions(
        {port, content, uploadLog, failUploads, appLatest, updateContent, pageSize, quiet, printLogOption});
    // Ends the process itself for --help and for an unknown option or a missing value.
    parser.process(app);

    // Handled before the other values are checked, so printing a log neither validates the port
    // nor starts a server.
    if (parser.isSet(printLogOption))
        return printLog(parser.value(printLogOption));

    SampleServer::Options options;
    bool ok = false;
    options.port = parser.value(port).toInt(&ok);
    // toInt gives 0 on failure, and 0 is a valid port here, so `ok` has to be tested too: "80x"
    // fails on `ok`, "70000" on the range. Bad option values exit with 2, a failed start with 1.
    if (!ok || options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "--port must be a number from 0 to 65535\n");
        return 2;
    }
    options.pageSize = parser.value(pageSize).toInt(&ok);
    if (!ok || options.pageSize < 1) {
        std::fprintf(stderr, "--page-size must be a positive number\n");
        return 2;
    }
    options.contentDir = parser.value(content);
    options.uploadLog = parser.value(uploadLog);
    options.failUploads = parser.isSet(failUploads);
    options.appLatest = parser.value(appLatest);
    // This option has no default in the parser, so it is copied only when given; otherwise the
    // text set in Options would be replaced by an empty one.
    if (parser.isSet(updateContent))
        options.updateContent = parser.value(updateContent);
    options.quiet = parser.isSet(quiet);

    // The serving threads must not take the stop signals: this thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit the signal mask, so blocking has to come before any thread is started. A
    // signal that arrives during startup stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SampleServer server(options);
    QString error;
    // The port is bound here, so the address printed below carries the real number even when
    // --port was 0.
    if (!server.start(&error)) {
        std::fprintf(stderr, "tavoro-sample-server: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(server.baseUrl()));
    std::printf("content: %s (%lld plans)\n", qPrintable(server.catalogue().contentDir()),
                static_cast<long long>(server.catalogue().plans().size()));
    if (!options.uploadLog.isEmpty())
        std::printf("upload log: %s\n", qPrintable(options.uploadLog));
    // Standard output into a pipe is buffered in full; without the flush, a program waiting for
    // the "listening on" line would not see it while the server runs.
    std::fflush(stdout);

    std::thread serving([&server] { server.run(); });
    int received = 0;
    // Takes the pending signal, so its default action, killing the process, does not happen and
    // the exit status can be 0.
    sigwait(&stopSignals, &received);
    server.stop();
    // Every upload is in the log already (each is written and closed as it arrives). Waiting for the
    // serving threads would wait for idle keep-alive connections to time out, seconds for nothing.
    std::fflush(stdout);
    // `serving` is never joined, and destroying a joinable std::thread would call std::terminate;
    // _Exit runs no destructors. It need not flush stdio either, hence the flush just before.
    std::_Exit(0);
}
