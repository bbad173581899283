/*
 * Checks a plan package by extracting it into a temporary folder, reading its document and looking
 * for each file the document refers to. The reader is given a policy that marks the paths it turns
 * into URLs, so the checker can later tell package files from web links and recover the path.
 * Findings gather in one Checker, which the closing step merges into the JSON and the text.
 * Failures up to and including the extraction end with exit code 1; once the package is extracted
 * the code is 0, however many problems were found.
 */
#include "PackageCheck.h"

#include "TemporaryFolder.h"

#include "Dao/CourseDocumentReader.h"
#include "Dao/PackageExtractor.h"
#include "base/ObservableList.h"
#include "model/vo/CourseVO.h"
#include "model/vo/PeriodVO.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/WeblinkVO.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <algorithm>

namespace Commands {

namespace {

// Marks the URLs that the reader forms from document paths, so that each can be traced back to the
// path the document names (web links are complete URLs and stay unmarked).
const QString Marker = QStringLiteral("\x01");

// Reads the document as the offline library does, but makes every document path into a marked path
// instead of a URL, and leaves the checking of files to the caller.
class PackagePathPolicy : public CourseReadPolicy
{
public:
    bool fromLibrary() const override { return true; }
    // An empty path gives the bare marker instead of an empty text, which lets the period loop
    // recognise a period that names no content.
    QString documentUrl(QStringView path) const override { return Marker + path.toString(); }
    QString periodImage(const PeriodVO& record, QStringView imgSource) const override
    {
        Q_UNUSED(record)
        return imgSource.isEmpty() ? QString() : Marker + imgSource.toString();
    }
    // Joins the parts with a slash only between links and period ID, so `page` has to bring its
    // own: links "/a", ID "p1" and page "/x.html" give the marked path "/a/p1/x.html".
    QString questionPage(QStringView links, const QString& periodId, QStringView page) const override
    {
        return Marker + links.toString() + u'/' + periodId + page.toString();
    }
};

// `problems` and `text` hold the same findings in two forms, so add them only through `problem`.
// `folder` must be set before the first call of `needFile`.
struct Checker
{
    QString folder; // where the package was extracted: the plan folder as it would be
    QJsonArray problems;
    QString text;

    void problem(const QString& what, const QString& where)
    {
        // The JSON entry keeps "where" even when it is empty; only the text drops the colon.
        problems.append(QJsonObject{{QStringLiteral("what"), what}, {QStringLiteral("where"), where}});
        text += where.isEmpty() ? QStringLiteral("  %1\n").arg(what)
                                : QStringLiteral("  %1: %2\n").arg(what, where);
    }

    // A marked URL whose file the package must hold; `what` names it for the teacher.
    void needFile(const QString& url, const QString& what)
    {
        // Web links and unset pictures carry no marker and need no file.
        if (!url.startsWith(Marker))
            return;
        // With folder "/tmp/x", the path "/1.png" is looked up as "/tmp/x/1.png", but "1.png" as
        // "/tmp/x1.png", which is then reported. A folder at that place does not count as a file.
        const QString path = url.mid(Marker.size());
        if (path.isEmpty())
            return;
        // The plan folder followed by the path, without a separator: what the application opens.
        if (!QFileInfo(folder + path).isFile())
            problem(what, path);
    }
};

QString periodName(const PeriodVO& p)
{
    return QStringLiteral("%1 \"%2\"").arg(p.id(), p.title());
}

} // namespace

Outcome package(const QByteArray& zip, const QString& id)
{
    Outcome outcome;
    QJsonArray written;
    QJsonArray skipped;
    Checker check;
    // Captures by reference, so it sees whatever has been gathered when it is called. It appends
    // to the text, so each path calls it once, as its last step.
    auto finish = [&](int exitCode) {
        outcome.exitCode = exitCode;
        outcome.json.insert(QStringLiteral("written"), written);
        outcome.json.insert(QStringLiteral("skipped"), skipped);
        outcome.json.insert(QStringLiteral("problems"), check.problems);
        if (check.problems.isEmpty())
            outcome.text += QStringLiteral("no problems found\n");
        else
            outcome.text += QStringLiteral("problems:\n") + check.text;
        return outcome;
    };

    // Tested before the archive is opened, since the ID serves as the folder name and, below, as
    // the name of the plan document.
    if (!PackageExtractor::isPlainSegment(id)) {
        check.problem(QStringLiteral("the plan ID cannot be a folder name: the package is never extracted"),
                      id);
        return finish(1);
    }
    PackageExtractor extractor;
    if (!extractor.open(zip)) {
        check.problem(QStringLiteral("not a readable ZIP archive: nothing is written"), QString());
        return finish(1);
    }
    QTemporaryDir target;
    if (!target.isValid()) {
        check.problem(QStringLiteral("no temporary folder to extract into"), target.errorString());
        return finish(1);
    }
    // Deletion is left to `removal` instead of QTemporaryDir. That object has to live until the
    // function returns, because the checks below open files in the folder; `document`, declared
    // later, is destroyed and so closed before it.
    target.setAutoRemove(false);
    const TemporaryFolderRemoval removal(target.path());
    const PackageExtractor::Report report = extractor.extractTo(target.path());
    for (const QString& path : report.written)
        written.append(path);
    // The ending follows the count: 1 gives "1 entry", 0 or 2 give "entries". The lists are put
    // out before `report.ok` is tested, so a failed extraction still shows what the report holds.
    outcome.text = QStringLiteral("plan %1: %2 entr%3 written, %4 skipped\n")
                       .arg(id)
                       .arg(report.written.size())
                       .arg(report.written.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                       .arg(report.skipped.size());
    for (const QString& path : report.written)
        outcome.text += QStringLiteral("  written  %1\n").arg(path);
    for (const PackageExtractor::Skipped& s : report.skipped) {
        const QString why = PackageExtractor::skipReasonText(s.why);
        skipped.append(QJsonObject{{QStringLiteral("name"), s.name}, {QStringLiteral("why"), why}});
        outcome.text += QStringLiteral("  skipped  %1 (%2)\n").arg(s.name, why);
        // Folders come into being with their files; every other skip loses something.
        if (s.why != PackageExtractor::SkipReason::FolderEntry)
            check.problem(QStringLiteral("entry skipped (%1)").arg(why), s.name);
    }
    if (!report.ok) {
        check.problem(
            QStringLiteral("the extraction fails, so nothing of the plan is kept (%1)").arg(report.error),
            QString());
        return finish(1);
    }

    const QString documentName = id + QStringLiteral(".xml");
    check.folder = target.path();
    QFile document(target.path() + u'/' + documentName);
    // contains() compares exactly: for ID "7" the package must have written "7.xml" at its top
    // level; "7.XML" or "sub/7.xml" does not count.
    if (!report.written.contains(documentName) || !document.open(QIODevice::ReadOnly)) {
        // The scan keeps a folder that holds some other ".xml" file, but lists it only by its own document.
        const bool otherXml =
            std::any_of(report.written.begin(), report.written.end(), [](const QString& path) {
                // Only top-level files whose last extension is exactly "xml" count: "notes.xml"
                // does, "sub/notes.xml" does not.
                return !path.contains(u'/') && path.section(u'.', -1) == QLatin1String("xml");
            });
        check.problem(
            otherXml
                ? QStringLiteral("no plan document: the library keeps the folder but does not list the plan")
                : QStringLiteral("no plan document: the library deletes the plan folder"),
            documentName);
        return finish(0);
    }
    PackagePathPolicy policy;
    const CourseDocumentReader::Result read =
        CourseDocumentReader::read(QString::fromUtf8(document.readAll()), policy);
    // `read.course` is dereferenced only after this test. The position is given as name, line and
    // column, such as "7.xml:3:12".
    if (read.outcome != CourseDocumentReader::Outcome::Read) {
        check.problem(
            QStringLiteral("the plan document is not well-formed XML (%1): the library does not list the "
                           "plan")
                .arg(read.error),
            QStringLiteral("%1:%2:%3").arg(documentName).arg(read.line).arg(read.column));
        return finish(0);
    }
    const CourseVO& course = *read.course;
    // A wrong ID does not end the run, so missing files are reported along with it.
    if (read.root.id != id)
        check.problem(
            QStringLiteral("the document's ID is \"%1\", not the plan ID: the library does not list the plan")
                .arg(read.root.id),
            documentName);
    check.needFile(course.imgSource(), QStringLiteral("missing cover picture"));

    for (const PeriodVO* p : course.periods()->itemsAs<PeriodVO>()) {
        const QString name = periodName(*p);
        // Compares the exact class, as a cast to PeriodVO would also accept its subclasses. A
        // plain PeriodVO gets no file checks.
        if (p->metaObject() == &PeriodVO::staticMetaObject) {
            check.problem(QStringLiteral("period of a kind the application does not know: it shows nothing"),
                          name);
            continue;
        }
        // Comes before the web link test, so the picture of a web link is checked too, though its
        // content is not.
        check.needFile(p->imgSource(), QStringLiteral("missing picture of period %1").arg(name));
        if (qobject_cast<const WeblinkVO*>(p))
            continue;
        if (const auto* q = qobject_cast<const QuestionVO*>(p)) {
            // Without a resource ID the question consists of two pages, both needed; with one,
            // `periodUrl` is checked as a picture and `answerUrl` not at all.
            if (q->resourceID().isEmpty()) {
                check.needFile(q->periodUrl(),
                               QStringLiteral("missing Show.html page of question %1").arg(name));
                check.needFile(q->answerUrl(),
                               QStringLiteral("missing Answer.html page of question %1").arg(name));
            } else {
                check.needFile(q->periodUrl(), QStringLiteral("missing question picture of %1").arg(name));
            }
            continue;
        }
        // The bare marker has to be caught here, because `needFile` passes over an empty path
        // without a word.
        if (p->periodUrl() == Marker)
            check.problem(QStringLiteral("period names no content (links is empty)"), name);
        else
            check.needFile(p->periodUrl(), QStringLiteral("missing content of period %1").arg(name));
    }
    return finish(0);
}

} // namespace Commands
