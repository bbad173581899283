/*
 * Measures package extraction and package download in child processes and turns the rounds into
 * "ratio" lines. A local HTTP server on a thread of its own hands out whichever package file was
 * set last, and a helper process downloads or extracts it and leaves its figures in a JSON file.
 * Rounds of the two things compared alternate, so that drift in the machine's speed touches both.
 * Failed rounds are printed and left out, and the medians of the remaining ones make the final
 * lines.
 */
#include "DownloadBench.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawnp, so that the children inherit this process's environment.
extern char** environ;

namespace DownloadBench {
namespace {

// Serves the download operation with the current package, read from its file in slices.
class PackageServer
{
public:
    // When the constructor returns the server already answers, so baseUrl() can be handed to a
    // child at once.
    PackageServer()
    {
        m_server.Post(
            "/ShopGoods/download/download.do", [this](const httplib::Request&, httplib::Response& res) {
                std::string path;
                {
                    // The path is copied under the lock because requests run on the server's
                    // threads while serve() is called from the benchmark's. A transfer that has
                    // begun keeps its open file when the package changes.
                    std::lock_guard lock(m_mutex);
                    path = m_package;
                }
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                struct stat st = {};
                if (fd < 0 || ::fstat(fd, &st) != 0) {
                    res.status = 404;
                    return;
                }
                // Both callbacks outlive this handler, so they share the descriptor; the second
                // one closes it when the response is finished, whether or not it succeeded.
                auto closer = std::make_shared<int>(fd);
                res.set_content_provider(
                    size_t(st.st_size), "application/zip",
                    [closer](size_t offset, size_t length, httplib::DataSink& sink) {
                        // At most 256 KB go out per call, and the library calls again with the
                        // next offset until the announced size is sent. The server's own memory
                        // therefore does not grow with the package.
                        static thread_local std::vector<char> buffer(256 * 1024);
                        const ssize_t n =
                            ::pread(*closer, buffer.data(), std::min(length, buffer.size()), off_t(offset));
                        // An error or an unexpected end of the file aborts the transfer; the size
                        // has already been announced, so the response cannot simply end early.
                        if (n <= 0)
                            return false;
                        sink.write(buffer.data(), size_t(n));
                        return true;
                    },
                    [closer](bool) { ::close(*closer); });
            });
        // Binding comes before the thread starts, so that the port is known here and connections
        // have somewhere to go.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PackageServer()
    {
        // stop() makes listen_after_bind() return. Without the join, destroying a running
        // std::thread would terminate the program.
        m_server.stop();
        m_thread.join();
    }
    void serve(const std::string& package)
    {
        std::lock_guard lock(m_mutex);
        m_package = package;
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_package;
    int m_port = 0;
};

// One run of the helper. The peak is counted from the helper's memory at its start, so that the
// size of the program itself is left out.
struct Round
{
    bool ok = false;
    double stallMs = 0;
    double totalMs = 0;
    double peakAboveStartMb = 0;
};

// Returns the exit code, or -1 when the program could not be started or waited for, or was ended
// by a signal. The pointers in argv refer to the strings in args, which stay alive until the child
// has been waited for.
int spawnAndWait(const std::vector<std::string>& args, const std::string& stdoutFile = {})
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A clean target and no dirty pages left from the previous round, so that each round writes alike.
void prepare(const std::string& dir)
{
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir, ignored);
    sync();
}

// A missing or unreadable file gives an empty object, whose values read as false and 0.
QJsonObject readJson(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

Round runChild(const Options& o, const char* mode, const std::string& source)
{
    const std::string docs = o.work + "/documents";
    const std::string result = o.work + "/result.json";
    prepare(docs);
    // Without this, a helper that fails before writing would leave the previous round's figures to
    // be read as its own.
    std::filesystem::remove(result);
    Round r;
    const int status = spawnAndWait({o.helper, mode, source, docs, result});
    const QJsonObject json = readJson(result);
    // Both are needed: the helper must exit with 0 and report success in its file.
    r.ok = status == 0 && json.value(QLatin1String("ok")).toBool();
    r.stallMs = json.value(QLatin1String("stall_ms")).toDouble();
    r.totalMs = json.value(QLatin1String("total_ms")).toDouble();
    r.peakAboveStartMb =
        json.value(QLatin1String("peak_mb")).toDouble() - json.value(QLatin1String("start_mb")).toDouble();
    // Empties the folder again, so that the extracted files do not take up space during the next
    // measurement.
    prepare(docs);
    return r;
}

// The script prints its own time, so starting the interpreter is not counted. Gives -1 on failure;
// text that is no number becomes 0, and the caller rejects both.
double pythonExtractMs(const Options& o)
{
    const std::string target = o.work + "/zipfile";
    const std::string out = o.work + "/zipfile.txt";
    prepare(target);
    const int status = spawnAndWait({"python3", o.zipfileScript, o.package, target}, out);
    double ms = -1;
    if (status == 0) {
        QFile f(QString::fromStdString(out));
        if (f.open(QIODevice::ReadOnly))
            ms = f.readAll().trimmed().toDouble();
    }
    prepare(target);
    return ms;
}

// Sorts its own copy. An even count averages the middle two: 1, 3, 8, 10 gives 5.5. An empty list
// gives -1, which is what the printed warm figure shows when there was one round only.
double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The format must hold exactly one conversion for a double; text beyond 199 characters is cut.
std::string line(const char* format, double value)
{
    char text[200];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string figures(const std::vector<double>& v)
{
    std::string s;
    for (double x : v)
        s += line(" %.2f", x);
    return s;
}

} // namespace

std::vector<std::string> run(const Options& o)
{
    std::vector<std::string> lines;
    PackageServer server;

    // Extraction: the application's handler on the package file, against zipfile.extractall.
    std::vector<double> app, python, ratios;
    for (int i = 0; i < o.rounds; ++i) {
        const Round a = runChild(o, "extract", o.package);
        const double b = pythonExtractMs(o);
        // A round counts only when both sides succeeded, so the three lists keep the same length
        // and matching positions.
        if (!a.ok || b <= 0) {
            std::printf("extract round %d failed\n", i + 1);
            continue;
        }
        app.push_back(a.totalMs);
        python.push_back(b);
        ratios.push_back(a.totalMs / b);
        std::printf("extract round %d: application %.1f ms, zipfile %.1f ms, ratio %.3f\n", i + 1, a.totalMs,
                    b, a.totalMs / b);
    }
    if (!ratios.empty()) {
        std::printf(
            "extract_vs_zipfile: cold (round 1) %.3f, warm (median of rounds 2-%zu) %.3f; application "
            "median %.1f ms, zipfile median %.1f ms\n",
            ratios.front(), ratios.size(), median(std::vector<double>(ratios.begin() + 1, ratios.end())),
            median(app), median(python));
    }

    // Download: transfer and extraction through the service, 200 MB and 1 GB interleaved.
    std::vector<double> stall, peak, bigPeak;
    server.serve(o.package);
    for (int i = 0; i < std::max(o.rounds, o.bigRounds); ++i) {
        if (i < o.rounds) {
            // Set again in every round, because the large package's round below leaves its own
            // file selected.
            server.serve(o.package);
            const Round r = runChild(o, "download", server.baseUrl());
            std::printf(
                "download 200 MB round %d: %s, %.0f ms, longest stall %.2f ms, peak above start %.1f MB\n",
                i + 1, r.ok ? "ok" : "FAILED", r.totalMs, r.stallMs, r.peakAboveStartMb);
            if (r.ok) {
                stall.push_back(r.stallMs);
                peak.push_back(r.peakAboveStartMb);
            }
        }
        if (!o.bigPackage.empty() && i < o.bigRounds) {
            server.serve(o.bigPackage);
            const Round r = runChild(o, "download", server.baseUrl());
            std::printf(
                "download 1 GB round %d: %s, %.0f ms, longest stall %.2f ms, peak above start %.1f MB\n",
                i + 1, r.ok ? "ok" : "FAILED", r.totalMs, r.stallMs, r.peakAboveStartMb);
            if (r.ok)
                bigPeak.push_back(r.peakAboveStartMb);
        }
    }
    std::printf("download 200 MB stalls:%s\ndownload 200 MB peaks:%s\ndownload 1 GB peaks:%s\n",
                figures(stall).c_str(), figures(peak).c_str(), figures(bigPeak).c_str());
    if (!stall.empty())
        std::printf("download_stall_ms: cold (round 1) %.2f, warm (median of the rest) %.2f\n", stall.front(),
                    median(std::vector<double>(stall.begin() + 1, stall.end())));

    lines.push_back(stall.empty() ? "ratio download_stall_ms missing target<=16"
                                  : line("ratio download_stall_ms %.2f target<=16", median(stall)));
    lines.push_back(peak.empty() ? "ratio download_peak_mb missing target<=80"
                                 : line("ratio download_peak_mb %.1f target<=80", median(peak)));
    // Compares the peaks for the two package sizes: medians of 40 MB and 44 MB give 1.10. The
    // median must be above 0 before it can divide, since a peak is a difference and may be 0.
    // Without a large package there is no line at all.
    if (!o.bigPackage.empty())
        lines.push_back(
            bigPeak.empty() || peak.empty() || median(peak) <= 0
                ? "ratio download_peak_growth missing target<=1.2"
                : line("ratio download_peak_growth %.2f target<=1.2", median(bigPeak) / median(peak)));
    lines.push_back(ratios.empty() ? "ratio extract_vs_zipfile missing target<=0.8"
                                   : line("ratio extract_vs_zipfile %.2f target<=0.8", median(ratios)));
    return lines;
}

} // namespace DownloadBench
