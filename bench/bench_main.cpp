// The benchmarks of Tavoro: each measured beside its reference in the same run, and printed at the
// end as one line per comparison, "ratio NAME VALUE target<=LIMIT", for scripts to read.
//
//   tavoro_bench [--package ZIP --work DIR] [Google Benchmark options]
//
// Without --package the package extraction is left out (it needs a 200 MB package, made by
// bench/make_package.py, and the helper tavoro_bench_extract beside this program).
#include "BenchData.h"
#include "DownloadBench.h"

#include "Dao/DownloadDataObtain.h"
#include "httpresult/CourseDocumentReader.h"
#include "httpresult/CourseListAnswer.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/ObservableList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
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

    DownloadBench::Options download;
    download.package = takeOption(args, "--download-package");
    download.bigPackage = takeOption(args, "--download-big-package");
    download.work = takeOption(args, "--download-work");
    download.zipfileScript = takeOption(args, "--zipfile-script");
    if (const std::string rounds = takeOption(args, "--download-rounds"); !rounds.empty())
        download.rounds = std::stoi(rounds);
    if (const std::string big = takeOption(args, "--download-big-rounds"); !big.empty())
        download.bigRounds = std::stoi(big);
    download.helper =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/tavoro_bench_download")).toStdString();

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
    if (!download.package.empty() && !download.work.empty()) {
        for (const std::string& line : DownloadBench::run(download))
            lines.push_back(line);
    }
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    return 0;
}
