// The benchmarks of Tavoro: each measured beside its reference in the same run, and printed at the
// end as one line per comparison, "ratio NAME VALUE target<=LIMIT", for scripts to read.
//
//   tavoro_bench [--package ZIP --work DIR] [Google Benchmark options]
//
// Without --package the package extraction is left out (it needs a 200 MB package, made by
// bench/make_package.py, and the helper tavoro_bench_extract beside this program).
#include "BenchData.h"
#include "DownloadBench.h"

#include "Dao/CourseDocumentReader.h"
#include "Dao/DownloadDataObtain.h"
#include "base/ObservableList.h"
#include "base/View.h"
#include "dataOperation/DateStringDispose.h"
#include "events/ServiceResultEvent.h"
#include "httpresult/CourseListAnswer.h"
#include "httpresult/GetCourseDataHttpResult.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/CourseVO.h"
#include "model/vo/PeriodVO.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Given to posix_spawnp, so that helpers and cold passes inherit this process's environment.
extern char** environ;

namespace {

// ---------------------------------------------------------------------------------------------
// Plan document of 5,000 periods: read into the course model, against a bare XML pass.

const QString& bigPlan()
{
    // Made once, on the first call, and kept for the whole run. With 5000 periods it has 10
    // segments of 10 activities of 50 periods.
    static const QString xml = BenchData::planDocument(QStringLiteral("BIG"), 5000);
    return xml;
}

void PlanRead(benchmark::State& state)
{
    const OnlineCoursePolicy policy(QStringLiteral("http://127.0.0.1:8765/resource/BIG"),
                                    QStringLiteral("1.0.2"));
    for (auto _ : state) {
        CourseDocumentReader::Result result = CourseDocumentReader::read(bigPlan(), policy);
        // Keeps the compiler from treating the result as unused and dropping work that leads to
        // it.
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
        // An XML error also makes atEnd() true, so the loop ends on a malformed document too.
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
    // A fixed "now" in a fixed zone, so that the decoding gets the same input on whatever day and
    // machine the benchmark runs.
    const QDateTime now(QDate(2024, 9, 1), QTime(8, 0), zone);
    for (auto _ : state) {
        std::unique_ptr<ObservableList> list(CourseListAnswer::decode(answer, now, zone));
        if (!list || list->count() != 1000)
            state.SkipWithError("the list was not decoded");
        benchmark::DoNotOptimize(list.get());
        // The clock stands still while the 1000 items are freed, so that only the decoding is
        // counted.
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}

void CourseListReference(benchmark::State& state)
{
    // The conversion to UTF-8 stays outside the loop: the reference is charged for the parse
    // alone, while the project's side also pays for unescaping and for building its items.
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
    // Written on the first call and shared by the scan and its reference, so that both read the
    // same 200 documents. Each has 30 periods: one segment of 10 activities of 3.
    static Library lib = [] {
        Library l;
        l.documents = BenchData::makeLibrary(l.dir.path(), 200, 30);
        return l;
    }();
    return lib;
}

void LibraryScan(benchmark::State& state)
{
    // Fetching the path here also creates the library before the first timed pass.
    const QString documents = library().dir.path();
    for (auto _ : state) {
        auto entries = std::make_unique<QObject>();
        const DownloadDataObtain::ScanResult scan =
            DownloadDataObtain::scanLibrary(documents, true, entries.get());
        if (scan.entries.size() != 200)
            state.SkipWithError("the scan did not list the 200 plans");
        // The object handed to the scan is destroyed with the clock stopped.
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
            // Opening and reading the file belongs to the timed work, since the scan has to do it
            // as well.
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
    // The size of the package file; main adds 80 to it for the memory limit, so a package of 200
    // MB may peak at 280 MB.
    double packageMb = 0;
};

PackageSetup& packageSetup()
{
    static PackageSetup setup;
    return setup;
}

// Starts out as a failure: a status of -1 stays when the child cannot be started or waited for,
// and is also set when a signal ended it.
struct ChildResult
{
    int status = -1;
    double wallSeconds = 0;
    double maxRssMb = 0;
};

// Runs a program and waits for it. The time goes from just before the start to just after the
// exit, so loading the program is part of it. posix_spawnp looks the name up in PATH when it has
// no slash, which is how "unzip" is found.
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
    // wait4 instead of waitpid, because it reports the resources of this one child; the totals for
    // all children would carry the largest earlier peak into every later round.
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

// Timed by hand: only the child's wall time is reported, through SetIterationTime, so clearing the
// folder and reading the report cost nothing in the figure.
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
        // The longest stall comes from the helper's own report, the memory peak from the system's
        // account of the process. Both keep the maximum, so one bad round out of several still
        // shows.
        setup.stallMs = std::max(setup.stallMs, report.value(QLatin1String("stall_ms")).toDouble());
        setup.peakMb = std::max(setup.peakMb, child.maxRssMb);
    }
    // The reporter collects these counters by name, and main makes the package_stall_ms and
    // package_peak_mb lines from them.
    state.counters["stall_ms"] = setup.stallMs;
    state.counters["peak_mb"] = setup.peakMb;
    // Removes the last round's files, so that the reference does not start with them still on the
    // disk.
    prepare(target);
}

void PackageExtractReference(benchmark::State& state)
{
    PackageSetup& setup = packageSetup();
    const std::string target = setup.work + "/unzip";
    for (auto _ : state) {
        // Creates the parent folder only; the BENCH folder is left for unzip to make.
        prepare(target + "/.learnPlanDocs");
        // With -o unzip never stops to ask about existing files, and -q keeps printing of names
        // out of the time.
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
// Interleaved comparisons: the project's path (A) and its reference (B) alternately in one process
// (A B A B ...), each pass timed on its own, the ratio taken of the medians. The cold figure is the
// first pass in a fresh process: each side runs once in a child of its own, once per round,
// alternately, and the medians are compared. The inputs reach a child as a file, so that making
// them warms none of the code measured.

struct PassInput
{
    QByteArray bytes; // the answer body, as it comes off the network
};

// One pass of a side, in milliseconds; what it built is torn down after its clock stops.
using Pass = std::function<double(const PassInput&)>;

struct Comparison
{
    // Also the word after --cold-pass, the stem of the input and output files, and the text the
    // benchmark filter is matched against, so it has to be unique and fit for a file name.
    const char* name;
    // The upper limit for the warm ratio, project divided by reference; the cold ratio is only
    // printed.
    double limit;
    Pass project;
    Pass reference;
    QByteArray timeZone; // TZ for both sides; empty: unchanged
    QByteArray input;
};

// The steady clock is not moved by corrections of the system time, so a span cannot come out
// negative.
double elapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Gives 0 for an empty list, which runComparisons takes as a missing reference instead of dividing
// by it.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Changing the variable alone is not enough: tzset() makes the C library read it again. An empty
// zone leaves the process as it is.
void setTimeZone(const QByteArray& zone)
{
    if (zone.isEmpty())
        return;
    qputenv("TZ", zone);
    tzset();
}

// Course list of 1,000 entries with the device in Berlin, where start dates on either side of a
// change of summer time fall in different offsets; the reference is the bare JSON parse of the
// same text, as for course_list.
double courseListBerlinPass(const PassInput& input)
{
    // Turning the bytes into text, and the first look at the system's zone, happen before the
    // clock starts.
    const QString answer = QString::fromUtf8(input.bytes);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime now(QDate(2024, 9, 1), QTime(8, 0), zone);
    const auto start = std::chrono::steady_clock::now();
    // The zone is asked for again inside the timed span, so that its lookup counts as part of the
    // decoding.
    std::unique_ptr<ObservableList> list(CourseListAnswer::decode(answer, now, QTimeZone::systemTimeZone()));
    const double ms = elapsedMs(start);
    // Checked after the time was taken. The list is freed on return, so that is not counted
    // either.
    if (!list || list->count() != 1000)
        return -1;
    return ms;
}

double courseListBerlinReference(const PassInput& input)
{
    // Unescaping and unwrapping are done ahead of the clock; the time covers the JSON parse and
    // nothing else.
    const QByteArray json = CourseListAnswer::unwrap(QString::fromUtf8(input.bytes)).toUtf8();
    const auto start = std::chrono::steady_clock::now();
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const double ms = elapsedMs(start);
    return doc.isObject() ? ms : -1;
}

// The detail answer of a plan of 5,000 periods, from the answer's bytes to the course model, through
// the handler the service gives it to; the reference does the same work with the platform's
// general tools into plain structures: UTF-8, unescape, a JSON document, the XML stream, one record
// per period with its positions, names and URLs, and the header.

QByteArray detailAnswer()
{
    const QJsonObject object{
        {QStringLiteral("resource"), QStringLiteral("http://127.0.0.1:8765/resource/BIG")},
        {QStringLiteral("planurl"), QStringLiteral("http://127.0.0.1:8765/package/BIG.zip")},
        {QStringLiteral("planxml"), bigPlan()},
    };
    const QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return BenchData::courseListAnswer(json).toUtf8();
}

struct RefPeriod
{
    enum Kind
    {
        Plain,
        Weblink,
        PageQuestion,
        Interaction
    };
    Kind kind = Plain;
    QString id, name, type, questionType, segment, activity, url, answerUrl, image, resourceId,
        questionTypeName;
    // Positions counted from 0: the segment in the plan, the activity in its segment, the period
    // in its activity. selectNum is filled for interactions only.
    int i = 0, j = 0, k = 0, selectNum = 0;
};

struct RefCourse
{
    QString id, image, versionName, version, releaseDate, downloadUrl;
    std::map<QString, QString> header;
    std::vector<RefPeriod> periods;
};

// ECMAScript's unescape, as anyone would write it.
QString unescapeReference(const QString& text)
{
    // Gives -1 for anything but a hexadecimal digit. All bits of -1 are set, so OR-ing several
    // results is negative as soon as one of them is invalid, and a single test covers them all.
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= '0' && u <= '9'   ? u - '0'
               : u >= 'a' && u <= 'f' ? u - 'a' + 10
               : u >= 'A' && u <= 'F' ? u - 'A' + 10
                                      : -1;
    };
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // The long form is %u and four digits: %u51FD gives the character 0x51FD. Too few
            // characters left, or a bad digit, and the percent sign is tried as the short form
            // next, which fails on the "u" and keeps the text as it is.
            if (i + 5 < n + 0 && text[i + 1] == u'u') {
                const int a = hex(text[i + 2]), b = hex(text[i + 3]), d = hex(text[i + 4]),
                          e = hex(text[i + 5]);
                if ((a | b | d | e) >= 0) {
                    out.append(QChar(char16_t((a << 12) | (b << 8) | (d << 4) | e)));
                    // Skips the five characters after the percent sign; the loop's own step skips
                    // the sign.
                    i += 5;
                    continue;
                }
            }
            // The short form is two digits: %22 becomes 0x22, a double quote. The result is a
            // character of its own, not a byte of UTF-8.
            if (i + 2 < n) {
                const int a = hex(text[i + 1]), b = hex(text[i + 2]);
                if ((a | b) >= 0) {
                    out.append(QChar(char16_t((a << 4) | b)));
                    i += 2;
                    continue;
                }
            }
        }
        out.append(c);
    }
    return out;
}

// Builds the whole reference course in one pass over the XML. Gives null when the answer is no
// JSON object or the XML is malformed, even if some periods had been read by then.
std::unique_ptr<RefCourse> readDetailReference(const QByteArray& body)
{
    const QString unescaped = unescapeReference(QString::fromUtf8(body));
    // Drops the one wrapping character at each end after unescaping, which leaves the JSON text.
    const QJsonDocument json =
        QJsonDocument::fromJson(QStringView(unescaped).mid(1, unescaped.size() - 2).toUtf8());
    if (!json.isObject())
        return nullptr;
    const QJsonObject object = json.object();
    const QString resource = object.value(QLatin1String("resource")).toString();
    auto course = std::make_unique<RefCourse>();
    course->downloadUrl = object.value(QLatin1String("planurl")).toString();
    QXmlStreamReader xml(object.value(QLatin1String("planxml")).toString());
    static const QStringList headers = {
        QStringLiteral("learnPlanName"), QStringLiteral("type"),      QStringLiteral("channel"),
        QStringLiteral("grade"),         QStringLiteral("subject"),   QStringLiteral("textBook"),
        QStringLiteral("releaseDate"),   QStringLiteral("knowledge"), QStringLiteral("shareLevel"),
        QStringLiteral("teacher"),       QStringLiteral("size"),      QStringLiteral("playCounts"),
        QStringLiteral("introduction")};
    QString segment, activity;
    // The counters start at -1 because a segment or activity increases its own before its periods
    // are read; the first of each thus gets 0. In the document of 5000 periods, period 560 ends up
    // in segment 1, activity 1, at position 10.
    int i = -1, j = -1, k = 0;
    bool root = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView name = xml.name();
        // The first element is taken as the plan itself, whatever its name.
        if (root) {
            root = false;
            course->id = a.value(QLatin1String("ID")).toString();
            course->image = QString(resource).append(a.value(QLatin1String("imgSource")));
            course->versionName = a.value(QLatin1String("versionName")).toString();
            course->version = a.value(QLatin1String("version")).toString();
        } else if (name == u"segment") {
            segment = a.value(QLatin1String("name")).toString();
            ++i;
            // Activities are counted anew in each segment, and the period counter goes back to 0
            // with each activity.
            j = -1;
        } else if (name == u"activity") {
            activity = a.value(QLatin1String("name")).toString();
            ++j;
            k = 0;
        } else if (name == u"period") {
            RefPeriod& p = course->periods.emplace_back();
            p.id = a.value(QLatin1String("ID")).toString();
            p.name = a.value(QLatin1String("name")).toString();
            p.type = a.value(QLatin1String("type")).toString();
            p.questionType = a.value(QLatin1String("questionType")).toString();
            p.resourceId = a.value(QLatin1String("resourceID")).toString();
            const QStringView links = a.value(QLatin1String("links"));
            p.segment = segment;
            p.activity = activity;
            p.i = i;
            p.j = j;
            p.k = k++;
            // A web page's link is a full address already and is used unchanged; the other kinds
            // get the resource address in front.
            if (p.type == u"webpage") {
                p.kind = RefPeriod::Weblink;
                p.url = links.toString();
            } else if (p.type == u"question" || p.type == u"interaction") {
                p.questionTypeName = a.value(QLatin1String("questionTypeName")).toString();
                if (p.type == u"interaction") {
                    p.kind = RefPeriod::Interaction;
                    p.selectNum = a.value(QLatin1String("optionCount")).toInt();
                    p.url = QString(resource).append(links);
                } else {
                    p.kind = RefPeriod::PageQuestion;
                    // A question on a page has two files named after the period: links "/q" and ID
                    // "P6" give /q/P6Show.html for the question and /q/P6Answer.html for the
                    // answer.
                    p.url = QString(resource).append(links).append(u'/').append(p.id).append(u"Show.html");
                    p.answerUrl =
                        QString(resource).append(links).append(u'/').append(p.id).append(u"Answer.html");
                }
            } else {
                p.url = QString(resource).append(links);
            }
            p.image = QString(resource).append(a.value(QLatin1String("imgSource")));
        } else if (headers.contains(name)) {
            // Copied before the text is read, because name is only a view into the reader's data
            // and readElementText() moves the reader on.
            const QString key = name.toString();
            // Child elements are included, since the default mode would raise an error on the
            // first one. The call also consumes the element's end tag.
            course->header[key] = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
    if (xml.hasError())
        return nullptr;
    // The date goes through the application's own conversion, so that it can be compared with the
    // course's in planReadFullAgrees.
    course->releaseDate =
        DateStringDispose::dateStringDisposed(course->header[QStringLiteral("releaseDate")]);
    return course;
}

// Times the handler from the body's bytes to the finished course. The course is caught by the
// listener, which has to be registered before the handler runs; it is looked at right after
// httpResult() returns, so the event must have arrived by then.
double planReadFullPass(const PassInput& input)
{
    View screen(QStringLiteral("bench"));
    // A QPointer turns null if the course is deleted elsewhere, so the checks and the delete below
    // never meet a dangling pointer.
    QPointer<CourseVO> course;
    screen.addEventListener(ServiceResultEvent::CourseDataStatus, &screen, "bench",
                            [&course](ServiceResultEvent& event) {
                                course = qobject_cast<CourseVO*>(event.data.value<QObject*>());
                            });
    GetCourseDataHttpResult handler(&screen);
    HttpAnswer answer;
    answer.body = input.bytes;
    const auto start = std::chrono::steady_clock::now();
    handler.httpResult(answer);
    const double ms = elapsedMs(start);
    if (!course || !course->periods() || course->periods()->count() != 5000)
        return -1;
    // The pass disposes of the course it received, after its time was taken; otherwise 5000
    // periods would pile up with every round.
    delete course.data();
    return ms;
}

double planReadFullReference(const PassInput& input)
{
    const auto start = std::chrono::steady_clock::now();
    // Freed when the function returns, after the clock was read, as on the project's side.
    std::unique_ptr<RefCourse> course = readDetailReference(input.bytes);
    const double ms = elapsedMs(start);
    return course && course->periods.size() == 5000 ? ms : -1;
}

// The reference must build what the application builds: the same periods with the same URLs.
bool planReadFullAgrees(const QByteArray& body)
{
    View screen(QStringLiteral("bench"));
    QPointer<CourseVO> course;
    screen.addEventListener(ServiceResultEvent::CourseDataStatus, &screen, "check",
                            [&course](ServiceResultEvent& event) {
                                course = qobject_cast<CourseVO*>(event.data.value<QObject*>());
                            });
    GetCourseDataHttpResult handler(&screen);
    // Goes in with the decoded text instead of the bytes; nothing is timed here, only the
    // resulting course matters.
    handler.handleText(QString::fromUtf8(body));
    const std::unique_ptr<RefCourse> reference = readDetailReference(body);
    if (!course || !reference || !course->periods() ||
        course->periods()->count() != int(reference->periods.size()))
        return false;
    bool same = course->title() == reference->header[QStringLiteral("learnPlanName")] &&
                course->imgSource() == reference->image && course->releaseDate() == reference->releaseDate;
    // Stops at the first difference. The comparison covers identifiers, URLs, images, names and
    // positions; the type, the answer page and the option count are not compared.
    for (int n = 0; same && n < course->periods()->count(); ++n) {
        const auto* p = qobject_cast<const PeriodVO*>(course->periods()->at(n));
        const RefPeriod& r = reference->periods[size_t(n)];
        same = p && p->id() == r.id && p->periodUrl() == r.url && p->imgSource() == r.image &&
               p->belongSegment() == r.segment && p->belongActivity() == r.activity &&
               p->segmentOrder() == r.i && p->activityOrder() == r.j && p->periodOrder() == r.k;
    }
    delete course.data();
    return same;
}

// The table that the parent and its --cold-pass children both look comparisons up in, so a name
// means the same pair of functions in each process.
std::vector<Comparison>& comparisons()
{
    static std::vector<Comparison> list = {
        {"course_list_berlin", 1.5, courseListBerlinPass, courseListBerlinReference, "Europe/Berlin", {}},
        {"plan_read_full", 1.2, planReadFullPass, planReadFullReference, {}, {}},
    };
    return list;
}

// Every name but course_list_berlin gets the detail answer, so a further comparison with other
// input needs a branch here.
QByteArray comparisonInput(const char* name)
{
    if (std::string(name) == "course_list_berlin")
        return BenchData::courseListAnswer(listJson()).toUtf8();
    return detailAnswer();
}

// A fresh process that runs one side once: tavoro_bench --cold-pass NAME project|reference INPUT OUT
int coldPass(const std::string& name, const std::string& side, const QString& inputPath,
             const QString& outPath)
{
    for (const Comparison& c : comparisons()) {
        if (name != c.name)
            continue;
        // Set before the pass, so that the first zone lookup in this process already finds it.
        setTimeZone(c.timeZone);
        QFile in(inputPath);
        if (!in.open(QIODevice::ReadOnly))
            return 2;
        const PassInput input{in.readAll()};
        // Only the word "project" selects the application's side; any other runs the reference.
        // The pass holds its own clock, so starting the process is not in the figure.
        const double ms = side == "project" ? c.project(input) : c.reference(input);
        QFile out(outPath);
        if (!out.open(QIODevice::WriteOnly) || ms < 0)
            return 1;
        out.write(QByteArray::number(ms, 'f', 4));
        return 0;
    }
    return 2;
}

struct ComparisonResult
{
    double warmProject = 0, warmReference = 0, coldProject = 0, coldReference = 0;
    bool ok = true;
};

// Takes the cold figures from child processes first, then the warm ones in this process. One
// failure on either side sets ok to false, which ends the remaining rounds and makes the caller
// report the comparison as missing.
ComparisonResult runComparison(const Comparison& c, const std::string& self, const QString& folder,
                               int rounds)
{
    ComparisonResult result;
    const QString inputPath = folder + u'/' + QLatin1String(c.name) + QStringLiteral(".input");
    {
        QFile f(inputPath);
        if (!f.open(QIODevice::WriteOnly))
            result.ok = false;
        // Written once and read by every child and by the warm rounds below. The inner scope
        // closes the file, so the text is completely on disk before the first child opens it.
        f.write(comparisonInput(c.name));
    }
    const QString outPath = folder + u'/' + QLatin1String(c.name) + QStringLiteral(".out");
    std::vector<double> coldA, coldB;
    for (int r = 0; r < rounds && result.ok; ++r) {
        for (const char* side : {"project", "reference"}) {
            // A time left by the previous child must not be taken for this one's.
            QFile::remove(outPath);
            // Of the child's result only the status is used; the time comes from the output file,
            // which leaves process start and loading out.
            const ChildResult child =
                runChild({self, "--cold-pass", c.name, side, inputPath.toStdString(), outPath.toStdString()});
            QFile f(outPath);
            if (child.status != 0 || !f.open(QIODevice::ReadOnly)) {
                result.ok = false;
                // Leaves the loop over the two sides only; the outer loop then ends because ok is
                // false.
                break;
            }
            (std::string(side) == "project" ? coldA : coldB).push_back(f.readAll().toDouble());
        }
    }
    const QByteArray savedTz = qgetenv("TZ");
    // Kept apart from the value, since qgetenv() returns an empty array both for an unset variable
    // and for an empty one.
    const bool tzWasSet = qEnvironmentVariableIsSet("TZ");
    setTimeZone(c.timeZone);
    QFile f(inputPath);
    f.open(QIODevice::ReadOnly);
    const PassInput input{f.readAll()};
    std::vector<double> warmA, warmB;
    // Two passes each to warm up, then the rounds.
    for (int r = -2; r < rounds && result.ok; ++r) {
        const double a = c.project(input);
        const double b = c.reference(input);
        if (a < 0 || b < 0)
            result.ok = false;
        if (r >= 0) {
            warmA.push_back(a);
            warmB.push_back(b);
        }
    }
    // Puts the variable back as it was, set or unset, so that later measurements and child
    // processes are not left in the comparison's zone.
    if (!c.timeZone.isEmpty()) {
        if (tzWasSet)
            qputenv("TZ", savedTz);
        else
            qunsetenv("TZ");
        tzset();
    }
    result.warmProject = median(warmA);
    result.warmReference = median(warmB);
    result.coldProject = median(coldA);
    result.coldReference = median(coldB);
    return result;
}

// Runs every interleaved comparison and gives its "ratio" line (the warm ratio), after printing the
// medians of both sides, warm and cold.
std::vector<std::string> runComparisons(const std::string& self, const std::string& filter)
{
    std::vector<std::string> lines;
    // Holds the input and output files of the comparisons and is removed on return.
    QTemporaryDir folder;
    // The check builds both courses in full, so it is left out when the filter excludes the
    // comparison. A difference is printed, and the comparison is still run.
    if (filter.empty() || std::regex_search("plan_read_full", std::regex(filter))) {
        if (!planReadFullAgrees(detailAnswer()))
            std::printf("plan_read_full: the reference does not build what the application builds\n");
    }
    for (const Comparison& c : comparisons()) {
        if (!filter.empty() && !std::regex_search(c.name, std::regex(filter)))
            continue;
        const ComparisonResult r = runComparison(c, self, folder.path(), 11);
        char line[300];
        // Besides failures this catches reference medians of 0, which the divisions below could
        // not use.
        if (!r.ok || r.warmReference <= 0 || r.coldReference <= 0) {
            std::snprintf(line, sizeof line, "ratio %s missing target<=%g", c.name, c.limit);
            lines.push_back(line);
            continue;
        }
        std::printf("%s (interleaved, 11 rounds, medians): warm %.2f ms, reference %.2f ms, ratio %.2f; "
                    "cold %.2f ms, reference %.2f ms, ratio %.2f\n",
                    c.name, r.warmProject, r.warmReference, r.warmProject / r.warmReference, r.coldProject,
                    r.coldReference, r.coldProject / r.coldReference);
        std::snprintf(line, sizeof line, "ratio %s %.2f target<=%g", c.name, r.warmProject / r.warmReference,
                      c.limit);
        lines.push_back(line);
    }
    return lines;
}

// Library scan of 2,000 plans through DownloadDataObtain, against the same scan written in Python
// (bench/library_scan_reference.py) with xml.etree.ElementTree and with lxml: the faster of the two
// is the reference. Not a Google Benchmark: project and references run interleaved, round by
// round, and the ratio is the median of the rounds' ratios. Warm: repeated scans in this process
// and in one Python process per parser, after one untimed scan each. Cold: the first scan of fresh
// processes (tavoro_bench_scan, a new Python), each timed inside its process. The page cache is
// warm for all of them (the library has just been written and scanned).

namespace scanvspython {

// Within this namespace it hides the function of the same name outside. An empty list gives 0.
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
    // Negative for a scan that failed or whose line could not be read.
    double ms = -1;
    QString digest;
};

// Expects exactly two words, such as "23.41 2000:" followed by the hash. A different number of
// words, or a time that is no number, leaves the negative time that marks a failure.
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

// Reads the library from the folder in Platform's settings, so run() has to set them first. The
// time ends with the constructor, which does the scan; the digest is computed afterwards, outside
// the time.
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

// For the cold scans: one process, one scan, and only the first line of output is read. A program
// that does not start, needs more than two minutes or exits with an error gives a failed Scan.
Scan runOnce(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return parseLine(process.readAllStandardOutput().split('\n').value(0));
}

// Keeps one Python process alive over all warm rounds, so that its interpreter and parser stay
// loaded as the project's code does in this process. Each "scan" line written to it is answered by
// one line.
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
        // Closing its input is the signal to finish. A process still there after five seconds is
        // killed, and the last wait lets it end before the QProcess is destroyed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    Scan scan()
    {
        m_process.write("scan\n");
        // Output may arrive in pieces, so the wait goes on until a whole line is there. A timeout
        // or the end of the process gives a failed Scan.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(120000))
                return {};
        }
        return parseLine(m_process.readLine());
    }

private:
    QProcess m_process;
};

// Times by round: the same index in each list belongs to the same round. lxml stays empty when
// that parser is not installed.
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
    // The settings apply to the whole process, so they are saved here and put back after the last
    // scan.
    const Settings saved = Platform::settings();
    Settings settings = saved;
    settings.documentsDir = documents;
    // The data folder is moved under the temporary one too, which keeps the measurement apart from
    // the settings' usual folders.
    settings.dataDir = documents + QStringLiteral("/private");
    Platform::setSettings(settings);

    QProcess probe;
    probe.start(python(), {QStringLiteral("-c"), QStringLiteral("import lxml.etree")});
    // Whether lxml can be imported decides if it takes part; without it etree alone is the
    // reference.
    const bool lxml = probe.waitForFinished(30000) && probe.exitCode() == 0;

    bool same = true;
    // Returns the reference's time and notes on the way whether both found the same entries. One
    // failed or differing scan is enough to withhold the final ratio, since times for different
    // work cannot be compared.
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
        // The first scan on each side is not entered in the series, so the warm rounds start with
        // code and caches in use. Its entries are compared all the same.
        const Scan first = projectScan();
        check(etree.scan(), first);
        if (lx)
            check(lx->scan(), first);
        for (int r = 0; r < warmRounds; ++r) {
            // One round is the project's scan followed by each parser's, so a slow spell of the
            // machine falls on neighbouring figures of the same round.
            const Scan project = projectScan();
            warm.project.push_back(project.ms);
            warm.etree.push_back(check(etree.scan(), project));
            if (lx)
                warm.lxml.push_back(check(lx->scan(), project));
        }
    }
    // The warm Python processes ended with the scope above, so they do not compete with the cold
    // scans.
    Series cold;
    for (int r = 0; r < coldRounds; ++r) {
        // The helper is given the folder as an argument, since settings made in this process do
        // not reach another one.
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
        // The parser with the smaller median is chosen once for the whole series, not per round;
        // on a tie it stays etree. With medians of 80 ms for etree and 50 ms for lxml, a project
        // scan of 30 ms counts as about 0.6.
        const bool useLxml = !s.lxml.empty() && median(s.lxml) < median(s.etree);
        reference = useLxml ? "lxml" : "etree";
        const std::vector<double>& ref = useLxml ? s.lxml : s.etree;
        std::vector<double> ratios;
        // A reference time that is not positive gives a huge ratio, so a failed scan can never
        // make the project look fast.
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
    // The ratio line has to stay last: main prints all notes before it at once and keeps this one
    // for the closing list.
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
            // Aggregates such as means over repetitions are passed over, as are runs that ended
            // with an error; these leave no entry, and main then reports the ratio as missing.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // The adjusted time is per iteration and in the run's own unit, so it is brought to
            // milliseconds: 2500 in microseconds becomes 2.5. The last factor is for seconds.
            const double ms = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond   ? 1.0
                                                           : run.time_unit == benchmark::kMicrosecond ? 1e-3
                                                           : run.time_unit == benchmark::kNanosecond  ? 1e-6
                                                                                                      : 1e3);
            // The name as registered, without the iteration and timing suffixes.
            times[run.run_name.function_name] = ms;
            for (const auto& [name, counter] : run.counters)
                counters[name] = counter.value;
        }
        // The normal console table is still printed by the base class.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> counters;
};

// Takes the option and its value out of the list, so that Google Benchmark does not see them. Only
// the first occurrence is taken, and an option without a following value is left in place and read
// as not given.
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
    // Has to exist before applicationDirPath() and applicationFilePath() are used below.
    QCoreApplication app(argc, argv);
    // A cold pass leaves here, before any benchmark is registered or other input made, so that its
    // process has run as little code as possible. Six arguments are the program, the option and
    // its four values.
    if (argc == 6 && std::string(argv[1]) == "--cold-pass")
        return coldPass(argv[2], argv[3], QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    std::vector<char*> args(argv, argv + argc);
    PackageSetup& setup = packageSetup();
    setup.package = takeOption(args, "--package");
    setup.work = takeOption(args, "--work");
    setup.helper =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/tavoro_bench_extract")).toStdString();

    // The benchmarks come in pairs: the ratio is looked up by the plain name and the same name
    // with "/reference", so both spellings must match.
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
        // The iteration count is fixed at 3, since each one unpacks the whole package; with manual
        // time the result is the child's wall time.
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
        // 19 is the length of "--benchmark_filter=", so the rest is the pattern. It is matched
        // here by hand because this comparison is not registered with Google Benchmark.
        if (arg.rfind("--benchmark_filter=", 0) == 0)
            scanVsPython = std::regex_search("library_scan_vs_python", std::regex(arg.substr(19)));
    }
    DownloadBench::Options download;
    download.package = takeOption(args, "--download-package");
    download.bigPackage = takeOption(args, "--download-big-package");
    download.work = takeOption(args, "--download-work");
    download.zipfileScript = takeOption(args, "--zipfile-script");
    // An option that is not given leaves the default number of rounds from the struct.
    if (const std::string rounds = takeOption(args, "--download-rounds"); !rounds.empty())
        download.rounds = std::stoi(rounds);
    if (const std::string big = takeOption(args, "--download-big-rounds"); !big.empty())
        download.bigRounds = std::stoi(big);
    download.helper =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/tavoro_bench_download")).toStdString();

    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RecordingReporter reporter;
    // Fills the reporter's two maps, which the lines below are made from.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Prints the two times and returns the line for the closing list. A benchmark that was
    // filtered out or failed has no entry, so the line says "missing" instead of dividing by
    // nothing. Times of 12 ms and 10 ms give "1.20".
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
    // These three need the package and a work folder, and are left out altogether, not reported as
    // missing, when either was not given.
    if (withPackage) {
        lines.push_back(ratio("package_extract", 1.3));
        char line[200];
        std::snprintf(line, sizeof line, "ratio package_stall_ms %.2f target<=16",
                      reporter.counters["stall_ms"]);
        lines.push_back(line);
        // The allowance grows with the package: its own size in MB plus 80.
        std::snprintf(line, sizeof line, "ratio package_peak_mb %.1f target<=%.0f",
                      reporter.counters["peak_mb"], setup.packageMb + 80);
        lines.push_back(line);
    }
    lines.push_back(ratio("library_scan", 1.5));
    {
        // The interleaved comparisons, chosen by the same filter as the other benchmarks.
        std::string filter;
        for (char* arg : args) {
            const std::string a = arg;
            if (a.rfind("--benchmark_filter=", 0) == 0)
                filter = a.substr(std::strlen("--benchmark_filter="));
        }
        for (const std::string& line :
             runComparisons(QCoreApplication::applicationFilePath().toStdString(), filter))
            lines.push_back(line);
    }
    if (scanVsPython) {
        std::vector<std::string> notes =
            scanvspython::run(QCoreApplication::applicationDirPath() + QStringLiteral("/tavoro_bench_scan"),
                              QStringLiteral(TAVORO_BENCH_SOURCE_DIR "/library_scan_reference.py"));
        // All notes but the last are for reading and are printed now; the last joins the other
        // ratios.
        for (size_t i = 0; i + 1 < notes.size(); ++i)
            std::printf("%s\n", notes[i].c_str());
        lines.push_back(notes.back());
    }
    // Needs both a package and a work folder. It runs last of the measurements and prints its
    // rounds as they finish.
    if (!download.package.empty() && !download.work.empty()) {
        for (const std::string& line : DownloadBench::run(download))
            lines.push_back(line);
    }
    // The ratio lines come out together after all other output. A missed target does not change
    // the exit code; judging the figures is left to whoever reads them.
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    return 0;
}
