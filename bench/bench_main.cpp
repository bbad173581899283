// The benchmarks of Tavoro: each measured beside its reference in the same run, and printed at the
// end as one line per comparison, "ratio NAME VALUE target<=LIMIT", for scripts to read.
//
//   tavoro_bench [--package ZIP --work DIR] [Google Benchmark options]
//
// Without --package the package extraction is left out (it needs a 200 MB package, made by
// bench/make_package.py, and the helper tavoro_bench_extract beside this program).
#include "BenchData.h"

#include "Dao/DownloadDataObtain.h"
#include "httpresult/CourseDocumentReader.h"
#include "httpresult/CourseListAnswer.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/ObservableList.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// ---------------------------------------------------------------------------------------------
// Plan document of 5,000 periods: read into the course model, against a bare XML pass.

const QString& bigPlan()
{
    static const QString xml = BenchData::planDocument(QStringLiteral("BIG"), 5000);
    return xml;
}

void PlanRead(benchmark::State& state)
{
    const OnlineCoursePolicy policy(QStringLiteral("http://127.0.0.1:8765/resource/BIG"),
                                    QStringLiteral("1.0.2"));
    for (auto _ : state) {
        CourseDocumentReader::Result result = CourseDocumentReader::read(bigPlan(), policy);
        benchmark::DoNotOptimize(result.course.get());
        if (result.outcome != CourseDocumentReader::Outcome::Read)
            state.SkipWithError("the plan was not read");
        // The course goes when its screens go, not as part of reading it.
        state.PauseTiming();
        result.course.reset();
        state.ResumeTiming();
    }
}

void PlanReadReference(benchmark::State& state)
{
    for (auto _ : state) {
        QXmlStreamReader xml(bigPlan());
        while (!xml.atEnd())
            xml.readNext();
        benchmark::DoNotOptimize(xml.hasError());
    }
}

// ---------------------------------------------------------------------------------------------
// Course list of 1,000 entries: decoded into ClassItemVO, against a bare JSON parse of the text
// once unescaped and unwrapped.

const QString& listJson()
{
    static const QString json = BenchData::courseListJson(1000);
    return json;
}

void CourseList(benchmark::State& state)
{
    const QString answer = BenchData::courseListAnswer(listJson());
    const QTimeZone zone("Asia/Shanghai");
    const QDateTime now(QDate(2024, 9, 1), QTime(8, 0), zone);
    for (auto _ : state) {
        std::unique_ptr<ObservableList> list(CourseListAnswer::decode(answer, now, zone));
        if (!list || list->count() != 1000)
            state.SkipWithError("the list was not decoded");
        benchmark::DoNotOptimize(list.get());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

void CourseListReference(benchmark::State& state)
{
    const QByteArray text = listJson().toUtf8();
    for (auto _ : state) {
        QJsonDocument json = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(json.isObject());
    }
}

// ---------------------------------------------------------------------------------------------
// Library scan of 200 plans, against parsing their 200 documents alone.

struct Library
{
    QTemporaryDir dir;
    QStringList documents;
};

Library& library()
{
    static Library lib = [] {
        Library l;
        l.documents = BenchData::makeLibrary(l.dir.path(), 200, 30);
        return l;
    }();
    return lib;
}

void LibraryScan(benchmark::State& state)
{
    const QString documents = library().dir.path();
    for (auto _ : state) {
        auto entries = std::make_unique<QObject>();
        const DownloadDataObtain::ScanResult scan =
            DownloadDataObtain::scanLibrary(documents, true, entries.get());
        if (scan.entries.size() != 200)
            state.SkipWithError("the scan did not list the 200 plans");
        state.PauseTiming();
        entries.reset();
        state.ResumeTiming();
    }
}

void LibraryScanReference(benchmark::State& state)
{
    const QStringList& documents = library().documents;
    for (auto _ : state) {
        for (const QString& path : documents) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("a document is missing");
            QXmlStreamReader xml(file.readAll());
            while (!xml.atEnd())
                xml.readNext();
            benchmark::DoNotOptimize(xml.hasError());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Package of 200 MB: extracted by the application's handler in a process of its own, against
// `unzip -o -q` of the same file. Both as whole processes, wall time from start to exit.

struct PackageSetup
{
    std::string package;
    std::string work;
    std::string helper;
    double stallMs = 0;
    double peakMb = 0;
    double packageMb = 0;
};

PackageSetup& packageSetup()
{
    static PackageSetup setup;
    return setup;
}

struct ChildResult
{
    int status = -1;
    double wallSeconds = 0;
    double maxRssMb = 0;
};

ChildResult runChild(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return result;
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.maxRssMb = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return result;
}

// A clean target and no dirty pages left from the previous round, so that each round writes alike.
void prepare(const std::string& dir)
{
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir, ignored);
    sync();
}

void PackageExtract(benchmark::State& state)
{
    PackageSetup& setup = packageSetup();
    const std::string target = setup.work + "/documents";
    const std::string resultFile = setup.work + "/extract.json";
    for (auto _ : state) {
        prepare(target);
        const ChildResult child = runChild({setup.helper, setup.package, target, resultFile});
        if (child.status != 0) {
            state.SkipWithError("the extraction failed");
            break;
        }
        state.SetIterationTime(child.wallSeconds);
        QFile f(QString::fromStdString(resultFile));
        f.open(QIODevice::ReadOnly);
        const QJsonObject report = QJsonDocument::fromJson(f.readAll()).object();
        setup.stallMs = std::max(setup.stallMs, report.value(QLatin1String("stall_ms")).toDouble());
        setup.peakMb = std::max(setup.peakMb, child.maxRssMb);
    }
    state.counters["stall_ms"] = setup.stallMs;
    state.counters["peak_mb"] = setup.peakMb;
    prepare(target);
}

void PackageExtractReference(benchmark::State& state)
{
    PackageSetup& setup = packageSetup();
    const std::string target = setup.work + "/unzip";
    for (auto _ : state) {
        prepare(target + "/.learnPlanDocs");
        const ChildResult child =
            runChild({"unzip", "-o", "-q", setup.package, "-d", target + "/.learnPlanDocs/BENCH"});
        if (child.status != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
        state.SetIterationTime(child.wallSeconds);
    }
    prepare(target);
}

// ---------------------------------------------------------------------------------------------
// Library scan of 2,000 plans through DownloadDataObtain, against the same scan written in Python
// (bench/library_scan_reference.py) with xml.etree.ElementTree and with lxml: the faster of the two
// is the reference. Not a Google Benchmark: project and references run interleaved, round by
// round, and the ratio is the median of the rounds' ratios. Warm: repeated scans in this process
// and in one Python process per parser, after one untimed scan each. Cold: the first scan of fresh
// processes (tavoro_bench_scan, a new Python), each timed inside its process. The page cache is
// warm for all of them (the library has just been written and scanned).

namespace scanvspython {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Debian's interpreter, where Debian's python3-lxml is installed; else whatever "python3" is.
QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// "MS DIGEST" lines: the time of a scan and a digest of its entries.
struct Scan
{
    double ms = -1;
    QString digest;
};

Scan parseLine(const QByteArray& line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    Scan scan;
    if (parts.size() == 2) {
        bool ok = false;
        scan.ms = parts[0].toDouble(&ok);
        scan.digest = QString::fromLatin1(parts[1]);
        if (!ok)
            scan.ms = -1;
    }
    return scan;
}

Scan projectScan()
{
    QObject owner;
    QElapsedTimer timer;
    timer.start();
    auto* library = new DownloadDataObtain(nullptr, &owner);
    Scan scan;
    scan.ms = double(timer.nsecsElapsed()) / 1e6;
    scan.digest = BenchData::entriesDigest(library->getDownPlanClassItemList());
    return scan;
}

Scan runOnce(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return parseLine(process.readAllStandardOutput().split('\n').value(0));
}

class PythonServer
{
public:
    PythonServer(const QString& script, const QString& documents, const QString& parser)
    {
        m_process.start(python(),
                        {script, documents, QStringLiteral("--parser"), parser, QStringLiteral("--serve")});
        m_process.waitForStarted();
    }
    ~PythonServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    Scan scan()
    {
        m_process.write("scan\n");
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(120000))
                return {};
        }
        return parseLine(m_process.readLine());
    }

private:
    QProcess m_process;
};

struct Series
{
    std::vector<double> project, etree, lxml;
};

std::vector<std::string> run(const QString& scanHelper, const QString& script)
{
    const int plans = 2000, warmRounds = 9, coldRounds = 7;
    std::vector<std::string> notes;
    QTemporaryDir dir;
    const QString documents = dir.path();
    BenchData::makeLibrary(documents, plans, 30);
    const Settings saved = Platform::settings();
    Settings settings = saved;
    settings.documentsDir = documents;
    settings.dataDir = documents + QStringLiteral("/private");
    Platform::setSettings(settings);

    QProcess probe;
    probe.start(python(), {QStringLiteral("-c"), QStringLiteral("import lxml.etree")});
    const bool lxml = probe.waitForFinished(30000) && probe.exitCode() == 0;

    bool same = true;
    auto check = [&same](const Scan& reference, const Scan& project) {
        if (reference.ms < 0 || reference.digest != project.digest)
            same = false;
        return reference.ms;
    };

    Series warm;
    {
        PythonServer etree(script, documents, QStringLiteral("etree"));
        std::unique_ptr<PythonServer> lx;
        if (lxml)
            lx = std::make_unique<PythonServer>(script, documents, QStringLiteral("lxml"));
        const Scan first = projectScan();
        check(etree.scan(), first);
        if (lx)
            check(lx->scan(), first);
        for (int r = 0; r < warmRounds; ++r) {
            const Scan project = projectScan();
            warm.project.push_back(project.ms);
            warm.etree.push_back(check(etree.scan(), project));
            if (lx)
                warm.lxml.push_back(check(lx->scan(), project));
        }
    }
    Series cold;
    for (int r = 0; r < coldRounds; ++r) {
        const Scan project = runOnce(scanHelper, {documents});
        cold.project.push_back(project.ms);
        cold.etree.push_back(
            check(runOnce(python(), {script, documents, QStringLiteral("--parser"), QStringLiteral("etree")}),
                  project));
        if (lxml)
            cold.lxml.push_back(check(
                runOnce(python(), {script, documents, QStringLiteral("--parser"), QStringLiteral("lxml")}),
                project));
    }
    Platform::setSettings(saved);

    // The faster parser is the reference; the ratio is the median of the rounds' ratios.
    auto ratio = [](const Series& s, const char*& reference) {
        const bool useLxml = !s.lxml.empty() && median(s.lxml) < median(s.etree);
        reference = useLxml ? "lxml" : "etree";
        const std::vector<double>& ref = useLxml ? s.lxml : s.etree;
        std::vector<double> ratios;
        for (size_t i = 0; i < s.project.size() && i < ref.size(); ++i)
            ratios.push_back(ref[i] > 0 ? s.project[i] / ref[i] : 1e9);
        return median(ratios);
    };
    const char* warmReference = nullptr;
    const char* coldReference = nullptr;
    const double warmRatio = ratio(warm, warmReference);
    const double coldRatio = ratio(cold, coldReference);
    char line[400];
    std::snprintf(
        line, sizeof line,
        "library_scan_vs_python: %d plans, %s; warm (median of %d): project %.2f ms, etree %.2f ms, "
        "lxml %.2f ms, ratio %.2f against %s",
        plans, python().toUtf8().constData(), warmRounds, median(warm.project), median(warm.etree),
        lxml ? median(warm.lxml) : -1.0, warmRatio, warmReference);
    notes.push_back(line);
    std::snprintf(
        line, sizeof line,
        "library_scan_vs_python: cold (first scan of fresh processes, page cache warm; median of %d): "
        "project %.2f ms, etree %.2f ms, lxml %.2f ms, ratio %.2f against %s",
        coldRounds, median(cold.project), median(cold.etree), lxml ? median(cold.lxml) : -1.0, coldRatio,
        coldReference);
    notes.push_back(line);
    notes.push_back(std::string("library_scan_vs_python: entries identical to the references: ") +
                    (same ? "yes" : "NO"));
    // The figure is the worse of the two.
    if (!same)
        std::snprintf(line, sizeof line, "ratio library_scan_vs_python missing target<=0.7");
    else
        std::snprintf(line, sizeof line, "ratio library_scan_vs_python %.2f target<=0.7",
                      std::max(warmRatio, coldRatio));
    notes.push_back(line);
    return notes;
}

} // namespace scanvspython

// ---------------------------------------------------------------------------------------------

// Keeps every run's time per iteration (in milliseconds) and its counters, besides printing them.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double ms = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond   ? 1.0
                                                           : run.time_unit == benchmark::kMicrosecond ? 1e-3
                                                           : run.time_unit == benchmark::kNanosecond  ? 1e-6
                                                                                                      : 1e3);
            // The name as registered, without the iteration and timing suffixes.
            times[run.run_name.function_name] = ms;
            for (const auto& [name, counter] : run.counters)
                counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> counters;
};

std::string takeOption(std::vector<char*>& args, const char* name)
{
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (std::string(args[i]) == name) {
            std::string value = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            return value;
        }
    }
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    PackageSetup& setup = packageSetup();
    setup.package = takeOption(args, "--package");
    setup.work = takeOption(args, "--work");
    setup.helper =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/tavoro_bench_extract")).toStdString();

    benchmark::RegisterBenchmark("plan_read", PlanRead)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plan_read/reference", PlanReadReference)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("course_list", CourseList)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("course_list/reference", CourseListReference)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("library_scan", LibraryScan)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("library_scan/reference", LibraryScanReference)
        ->Unit(benchmark::kMillisecond);
    const bool withPackage = !setup.package.empty() && !setup.work.empty();
    if (withPackage) {
        setup.packageMb = double(QFileInfo(QString::fromStdString(setup.package)).size()) / (1024.0 * 1024.0);
        benchmark::RegisterBenchmark("package_extract", PackageExtract)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark("package_extract/reference", PackageExtractReference)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }

    // library_scan_vs_python runs unless a benchmark filter leaves it out.
    bool scanVsPython = true;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string arg = args[i];
        if (arg.rfind("--benchmark_filter=", 0) == 0)
            scanVsPython = std::regex_search("library_scan_vs_python", std::regex(arg.substr(19)));
    }

    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ratio = [&](const char* name, double limit) {
        const std::string key = name;
        const std::string refKey = key + "/reference";
        if (!reporter.times.count(key) || !reporter.times.count(refKey) || reporter.times[refKey] <= 0)
            return std::string("ratio ") + name + " missing target<=" + std::to_string(limit);
        char line[200];
        std::snprintf(line, sizeof line, "%s: %.2f ms, reference %.2f ms", name, reporter.times[key],
                      reporter.times[refKey]);
        std::printf("%s\n", line);
        std::snprintf(line, sizeof line, "ratio %s %.2f target<=%g", name,
                      reporter.times[key] / reporter.times[refKey], limit);
        return std::string(line);
    };
    std::vector<std::string> lines;
    std::printf("\n");
    lines.push_back(ratio("plan_read", 1.5));
    lines.push_back(ratio("course_list", 2));
    if (withPackage) {
        lines.push_back(ratio("package_extract", 1.3));
        char line[200];
        std::snprintf(line, sizeof line, "ratio package_stall_ms %.2f target<=16",
                      reporter.counters["stall_ms"]);
        lines.push_back(line);
        std::snprintf(line, sizeof line, "ratio package_peak_mb %.1f target<=%.0f",
                      reporter.counters["peak_mb"], setup.packageMb + 80);
        lines.push_back(line);
    }
    lines.push_back(ratio("library_scan", 1.5));
    if (scanVsPython) {
        std::vector<std::string> notes =
            scanvspython::run(QCoreApplication::applicationDirPath() + QStringLiteral("/tavoro_bench_scan"),
                              QStringLiteral(TAVORO_BENCH_SOURCE_DIR "/library_scan_reference.py"));
        for (size_t i = 0; i + 1 < notes.size(); ++i)
            std::printf("%s\n", notes[i].c_str());
        lines.push_back(notes.back());
    }
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    return 0;
}
