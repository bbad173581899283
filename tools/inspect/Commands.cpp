/*
 * Runs the application's own decoding, scanning and reading code on given input and turns what
 * comes out into an Outcome: an exit code, a JSON object and a text that tell the same result.
 * Plan details and base data pass through a result handler attached to a local View, whose events
 * are caught by listeners; the other commands call static functions directly and look at what they
 * return. A result that is missing or refused sets the exit code to 1. Where a clock is accepted,
 * a fixed time in it replaces the default one. The base data command also swaps the process-wide
 * platform settings while it works, and puts them back before it returns.
 */
#include "Commands.h"

#include "CourseJson.h"
#include "PlayProblems.h"
#include "TemporaryFolder.h"

#include "Dao/DownloadDataObtain.h"
#include "Dao/NativeData.h"
#include "base/ObservableList.h"
#include "base/View.h"
#include "dataOperation/EscapeCodec.h"
#include "dataOperation/ToastLabelComponent.h"
#include "events/ServiceResultEvent.h"
#include "httpresult/CheckUpdateHttpResult.h"
#include "httpresult/CourseListAnswer.h"
#include "httpresult/GetBaseDataHttpResult.h"
#include "httpresult/GetCourseDataHttpResult.h"
#include "model/vo/ChannelVO.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/CourseVO.h"
#include "model/vo/GradeVO.h"
#include "model/vo/PeriodVO.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/SubjectVO.h"
#include "model/vo/TextBookVO.h"
#include "platform/Platform.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace Commands {

namespace {

// The one key under which the listeners here register with a View; each command makes its own
// View, so registrations of different commands do not meet.
const QByteArray ListenerKey = QByteArrayLiteral("tavoro-inspect");

QJsonArray itemsJson(const QList<ClassItemVO*>& items)
{
    QJsonArray array;
    for (const ClassItemVO* item : items)
        array.append(CourseJson::item(*item));
    return array;
}

// The toasts a screen shows, oldest first.
QStringList toasts(const View& view)
{
    // The popup list can hold elements of other kinds, so the cast picks out the toasts and the
    // list order is kept; detail relies on that order when it takes the last text as the newest.
    QStringList texts;
    for (QObject* element : view.popups()->elements()) {
        if (const auto* toast = qobject_cast<ToastLabelComponent*>(element))
            texts << toast->toastStr();
    }
    return texts;
}

// Replaces the prefix `from` by `to` in every URL the course holds; its content then belongs to
// the plan folder `toFolder`.
void rebaseUrls(CourseVO& course, const QString& from, const QString& to, const QString& toFolder)
{
    auto rebase = [&](const QString& url) { return url.startsWith(from) ? to + url.mid(from.size()) : url; };
    course.setImgSource(rebase(course.imgSource()));
    for (PeriodVO* period : course.periods()->itemsAs<PeriodVO>()) {
        period->setPeriodUrl(rebase(period->periodUrl()));
        period->setImgSource(rebase(period->imgSource()));
        // The policy has to change together with the URLs: it was set up for the folder the plan
        // was read from, and the rewritten URLs lie in another one.
        period->setContentPolicy(ContentUrlPolicy::planFolder(toFolder));
        // Answer URLs exist only on questions, so other periods are finished once their own two
        // URLs are rewritten.
        if (auto* question = qobject_cast<QuestionVO*>(period))
            question->setAnswerUrl(rebase(question->answerUrl()));
    }
}

// What the application will not show of a plan that it read, under "problems".
void addProblems(Outcome& outcome, const QString& planxml, const CourseVO& course)
{
    // Both the raw document and the course built from it are checked, and the findings gather in
    // one object. The report is appended to the text, so callers must assign outcome.text before
    // this call; an assignment afterwards would drop the report.
    PlayProblems problems;
    problems.checkDocument(planxml);
    problems.checkCourse(course);
    outcome.json.insert(QStringLiteral("problems"), problems.problems);
    outcome.text += problems.report();
}

// The learning plan document of a detail answer, unwrapped as GetCourseDataHttpResult does.
QString planXmlOf(const QByteArray& answer)
{
    // The answer is unescaped first, and then its first and last characters are cut off to leave
    // the JSON object. With exactly two characters nothing remains, the parse gives a null
    // document and the result is an empty string, as it is for an object without "planxml".
    const QString unescaped = EscapeCodec::unescape(QString::fromUtf8(answer));
    if (unescaped.size() < 2)
        return QString();
    const QJsonDocument json =
        QJsonDocument::fromJson(QStringView(unescaped).mid(1, unescaped.size() - 2).toUtf8());
    return json.object().value(QLatin1StringView("planxml")).toString();
}

// The document of the listed plan `id`: in its folder, or in the "{ID}_m" folder the scan would
// move onto it.
QString documentText(const QString& documents, const QString& id, const DownloadDataObtain::ScanResult& scan)
{
    const QString planPath = DownloadDataObtain::downPlanListUrl + id;
    QString folder = documents + u'/' + planPath;
    // The moves are pairs of paths relative to the documents folder. When one of them ends at this
    // plan's path, the document still lies at its source, because the scan was only looked at. The
    // file name is the bare id in both cases, so only the folder changes.
    for (const auto& [from, to] : scan.moved) {
        if (to == planPath)
            folder = documents + u'/' + from;
    }
    QFile file(folder + u'/' + id + QStringLiteral(".xml"));
    // A file that cannot be opened gives an empty string, the same as an empty document.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool isFolder(const QString& path)
{
    // False for a path that does not exist as well as for a plain file; a link to a folder counts
    // as a folder.
    return QFileInfo(path).isDir();
}

Outcome usageProblem(const QString& why)
{
    // Unusable arguments share exit code 1 with the other failures; the "error" key in the JSON is
    // what tells them apart.
    Outcome outcome;
    outcome.exitCode = 1;
    outcome.text = why + u'\n';
    outcome.json.insert(QStringLiteral("error"), why);
    return outcome;
}

} // namespace

// Feeds the answer to the handler as if it had just arrived and reports which of two events
// follows. The listeners write into the local outcome by reference, and the flag is read directly
// after httpResult, so only events sent during that call count. Without an event, the last toast
// on the view explains the refusal, if there is one.
Outcome detail(const QByteArray& answer, const Clock& clock)
{
    View view(QStringLiteral("tavoro-inspect"));
    QObject owner;
    Outcome outcome;
    bool received = false;
    GetCourseDataHttpResult handler(&view);
    // The zone is used only together with a fixed time; a clock that has a zone alone leaves the
    // handler on its defaults.
    if (clock.now)
        handler.setClock(*clock.now, clock.zone);
    view.addEventListener(
        ServiceResultEvent::CourseDataStatus, &owner, ListenerKey, [&](ServiceResultEvent& e) {
            received = true;
            auto* course = qobject_cast<CourseVO*>(e.data.value<QObject*>());
            outcome.json.insert(QStringLiteral("event"), ServiceResultEvent::CourseDataStatus);
            // An event without a course is still reported as received, with JSON null for the
            // course and no problem check.
            outcome.json.insert(QStringLiteral("course"),
                                course ? QJsonValue(CourseJson::course(*course)) : QJsonValue());
            outcome.text = QStringLiteral("event courseData: the plan is read\n") +
                           (course ? CourseJson::courseText(*course) : QString());
            if (course)
                addProblems(outcome, planXmlOf(answer), *course);
        });
    view.addEventListener(ServiceResultEvent::NewVersion, &owner, ListenerKey, [&](ServiceResultEvent& e) {
        received = true;
        // A refused version is an event too, so the fallback at the end is skipped; the exit code
        // therefore has to be set here.
        outcome.exitCode = 1;
        QJsonArray status;
        for (const QVariant& v : e.eventStatus)
            status.append(QJsonValue::fromVariant(v));
        outcome.json.insert(QStringLiteral("event"), ServiceResultEvent::NewVersion);
        outcome.json.insert(QStringLiteral("eventStatus"), status);
        // The three values go into a single arg call, which fills all places in one pass. Chained
        // calls would search the inserted text again, and a "%2" inside a value from the answer
        // would be taken for a place.
        outcome.text =
            QStringLiteral("event newVersion: the document is of a newer format than %1 and is refused\n"
                           "  version  %2\n  message  %3\n")
                .arg(handler.recognizeVersion, e.eventStatus.value(1).toString(),
                     e.eventStatus.value(2).toString());
    });

    // The handler gets a finished answer with status 200, so what is examined is its treatment of
    // the body and not of a failed transfer.
    HttpAnswer http;
    http.format = AnswerFormat::Text;
    http.httpStatus = 200;
    http.body = answer;
    handler.httpResult(http);
    if (received)
        return outcome;

    outcome.exitCode = 1;
    outcome.json.insert(QStringLiteral("event"), QJsonValue::Null);
    const QStringList shownToasts = toasts(view);
    if (!shownToasts.isEmpty()) {
        outcome.json.insert(QStringLiteral("toast"), shownToasts.last());
        outcome.text = QStringLiteral("no event; the toast \"%1\" is shown\n").arg(shownToasts.last());
    } else {
        outcome.text =
            QStringLiteral("no event and no message: the answer is not a JSON object once unwrapped\n");
    }
    return outcome;
}

// Mirrors the two steps to an offline plan: it must be listed by the scan, and then its document
// must be readable. An unlisted plan is not read at all, even if its folder exists, and the two
// failures get different texts.
Outcome offline(const QString& documentsDir, const QString& id, const Clock& clock)
{
    if (!isFolder(documentsDir))
        return usageProblem(QStringLiteral("%1 is not a folder").arg(documentsDir));
    // The path is made absolute because it later becomes the target of a link and part of file
    // URLs; a relative link target would be resolved from the folder that holds the link.
    const QString documents = QDir(documentsDir).absolutePath();
    // Without a fixed time an invalid QDateTime is passed on, and the same value serves the scan
    // and the reading.
    const QDateTime now = clock.now.value_or(QDateTime());

    // The library lists the plan only after its scan; the scan is looked at, not run.
    QObject entries;
    const DownloadDataObtain::ScanResult scan =
        DownloadDataObtain::scanLibrary(documents, false, &entries, now);
    bool listed = false;
    for (const ClassItemVO* entry : scan.entries)
        listed = listed || entry->id() == id;

    std::unique_ptr<CourseVO> course;
    if (listed) {
        const QString planPath = DownloadDataObtain::downPlanListUrl + id;
        QString pendingFrom;
        for (const auto& [from, to] : scan.moved) {
            if (to == planPath)
                pendingFrom = from;
        }
        // No pending move means the plan already lies in its final folder and can be read in
        // place.
        if (pendingFrom.isEmpty()) {
            course = DownloadDataObtain::readPlan(documents, id, now);
        } else {
            // The scan would move "{ID}_m" onto the plan's folder first. Its files are read where they
            // are now, through a link in a library of our own, and the URLs then name the folder the
            // application would read them from.
            QTemporaryDir mirror;
            // The mirror repeats the layout below the documents folder, so that readPlan finds the
            // plan under its final id. For a plan P pending in "P_m", the link named P in the
            // mirror leads to the existing "P_m" folder, and nothing in the user's library is
            // renamed.
            const QString library = mirror.path() + u'/' + DownloadDataObtain::downPlanListUrl;
            if (mirror.isValid() && QDir().mkpath(library) &&
                QFile::link(documents + u'/' + pendingFrom, library + id)) {
                course = DownloadDataObtain::readPlan(mirror.path(), id, now);
                // This must happen before the block ends, because the mirror is deleted there and
                // URLs into it would then lead nowhere.
                if (course)
                    rebaseUrls(*course, QUrl::fromLocalFile(library + id).toString(),
                               QUrl::fromLocalFile(documents + u'/' + planPath).toString(),
                               documents + u'/' + planPath);
            }
        }
    }

    Outcome outcome;
    // Reached for an unlisted plan, for a document that readPlan rejects and also when the mirror
    // or its link could not be made; the last two share one text.
    if (!course) {
        outcome.exitCode = 1;
        outcome.json.insert(QStringLiteral("course"), QJsonValue::Null);
        outcome.text = listed
                           ? QStringLiteral("the plan %1 is listed but its document cannot be read\n").arg(id)
                           : QStringLiteral("the library does not list the plan %1\n").arg(id);
        return outcome;
    }
    outcome.json.insert(QStringLiteral("course"), CourseJson::course(*course));
    outcome.text =
        QStringLiteral("the plan as the offline library reads it\n") + CourseJson::courseText(*course);
    // The raw text is fetched from the real library and not through the mirror, which no longer
    // exists here; documentText looks up the pending folder by itself.
    addProblems(outcome, documentText(documents, id, scan), *course);
    return outcome;
}

// With apply set the scan really deletes and moves folders below documentsDir; otherwise the same
// lists tell what it would do. The JSON has the same form in both cases, and only the wording of
// the text shows which one ran.
Outcome library(const QString& documentsDir, bool apply, const Clock& clock)
{
    if (!isFolder(documentsDir))
        return usageProblem(QStringLiteral("%1 is not a folder").arg(documentsDir));
    QObject entries;
    const DownloadDataObtain::ScanResult scan = DownloadDataObtain::scanLibrary(
        QDir(documentsDir).absolutePath(), apply, &entries, clock.now.value_or(QDateTime()));

    Outcome outcome;
    QJsonArray moved;
    // Each move becomes a two-element array, source first, which keeps the order of the pairs.
    for (const auto& [from, to] : scan.moved)
        moved.append(QJsonArray{from, to});
    outcome.json.insert(QStringLiteral("entries"), itemsJson(scan.entries));
    outcome.json.insert(QStringLiteral("deleted"), QJsonArray::fromStringList(scan.deleted));
    outcome.json.insert(QStringLiteral("moved"), moved);

    outcome.text = QStringLiteral("%1 plan(s) listed\n").arg(scan.entries.size());
    for (const ClassItemVO* item : scan.entries)
        outcome.text += CourseJson::itemText(*item);
    const QString verb = apply ? QStringLiteral("deleted") : QStringLiteral("would delete");
    for (const QString& path : scan.deleted)
        outcome.text += QStringLiteral("%1 %2\n").arg(verb, path);
    for (const auto& [from, to] : scan.moved)
        outcome.text += QStringLiteral("%1 %2 to %3\n")
                            .arg(apply ? QStringLiteral("moved") : QStringLiteral("would move"), from, to);
    if (!apply && (!scan.deleted.isEmpty() || !scan.moved.isEmpty()))
        outcome.text += QStringLiteral("(nothing was changed; --apply runs the scan)\n");
    return outcome;
}

// Decodes the body directly, without a View or handler, so the event name in the output is written
// here and not received. An empty list still counts as success with "0 plan(s)"; only a null
// result is a failure.
Outcome courseList(const QByteArray& answer, const Clock& clock)
{
    HttpAnswer http;
    http.body = answer;
    QObject parent;
    // As in detail, the zone matters only when a time is fixed; otherwise the overload without a
    // clock is called.
    ObservableList* list = clock.now ? CourseListAnswer::decode(http.text(), *clock.now, clock.zone, &parent)
                                     : CourseListAnswer::decode(http.text(), &parent);
    Outcome outcome;
    if (!list) {
        outcome.exitCode = 1;
        outcome.json.insert(QStringLiteral("event"), QJsonValue::Null);
        outcome.text = QStringLiteral("no event: the answer does not decode to a JSON object\n");
        return outcome;
    }
    outcome.json.insert(QStringLiteral("event"), QStringLiteral("courseList"));
    outcome.json.insert(QStringLiteral("data"), itemsJson(list->itemsAs<ClassItemVO>()));
    outcome.text =
        QStringLiteral("event courseList with %1 plan(s)\n").arg(list->count()) + CourseJson::itemsText(list);
    return outcome;
}

// Compares the version file with appVersion. A version that is not newer is a valid answer and
// keeps the default exit code; only a file that gives no result at all sets it to 1.
Outcome version(const QByteArray& file, const QString& appVersion)
{
    HttpAnswer http;
    http.body = file;
    const std::optional<QVariantList> result = CheckUpdateHttpResult::evaluate(http.text(), appVersion);
    Outcome outcome;
    if (!result) {
        outcome.exitCode = 1;
        outcome.json.insert(QStringLiteral("event"), QJsonValue::Null);
        outcome.text = QStringLiteral("no event: not a JSON object with verNum\n");
        return outcome;
    }
    outcome.json.insert(QStringLiteral("event"), QStringLiteral("checkUpdate"));
    outcome.json.insert(QStringLiteral("data"), QJsonArray::fromVariantList(*result));
    // The result is a positional list: the comparison first, then the update text, then the
    // address. QList::value yields an empty QVariant for a missing position, so a short list
    // prints blanks.
    const bool newer = result->value(0).toInt() == CheckUpdateHttpResult::Newer;
    outcome.text = QStringLiteral("event checkUpdate: %1 than %2\n  updateContent  %3\n  updateUrl      %4\n")
                       .arg(newer ? QStringLiteral("newer") : QStringLiteral("not newer"), appVersion,
                            result->value(1).toString(), result->value(2).toString());
    if (newer)
        outcome.text += QStringLiteral("  the screens show the update panel and copy the address\n");
    return outcome;
}

// Extracts the package through the real handler, waits for the end of the extraction, and then
// walks the lists from channels to subjects, text books and grades. JSON null for "channels" means
// that no data event came, while an empty array means that the event came but no channel was
// found.
Outcome baseData(const QByteArray& zip)
{
    // A private folder of its own: the package is extracted there as on the device, and the
    // folder is removed with whatever the package made in it.
    QTemporaryDir privateFolder;
    // Removal is left to the object on the next line, so QTemporaryDir must not delete the folder
    // as well.
    privateFolder.setAutoRemove(false);
    const TemporaryFolderRemoval removal(privateFolder.path());
    Settings settings = Platform::settings();
    // The settings belong to the whole process, so the old ones are kept for both returns below; a
    // further return after the swap would have to restore them too.
    const Settings previous = settings;
    settings.dataDir = privateFolder.path();
    Platform::setSettings(settings);

    View view(QStringLiteral("tavoro-inspect"));
    QObject owner;
    bool received = false;
    QEventLoop loop;
    view.addEventListener(ServiceResultEvent::BaseDataStatus, &owner, ListenerKey, [&](ServiceResultEvent&) {
        received = true;
        loop.quit();
    });
    // The listener above hears only of success. This second way out ends the wait when the
    // extraction stops without a data event, and received then stays false.
    QObject::connect(GetBaseDataHttpResult::notifier(), &BaseDataExtractionNotifier::extractionEnded, &loop,
                     &QEventLoop::quit);
    {
        // The handler lives only in this block and is gone before the wait begins, while the view,
        // the listener's owner and the loop stay alive to take the event.
        GetBaseDataHttpResult handler(&view);
        HttpAnswer http;
        http.format = AnswerFormat::Bytes;
        http.httpStatus = 200;
        http.body = zip;
        handler.httpResult(http);
    }
    // An event sent during httpResult has already called quit, which has no effect on a loop that
    // is not running yet; entering exec then would wait for nothing. The loop is therefore entered
    // only while the event is outstanding and work is going on, and for at most 120000 ms, two
    // minutes.
    if (!received && GetBaseDataHttpResult::isExtracting()) {
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    Outcome outcome;
    if (!received) {
        Platform::setSettings(previous);
        outcome.exitCode = 1;
        outcome.json.insert(QStringLiteral("channels"), QJsonValue::Null);
        outcome.text =
            QStringLiteral("no baseData: the package is not a readable ZIP archive, or it cannot be "
                           "extracted\n");
        return outcome;
    }

    // Every list file is read and shown once: the lists below a code are shown with the first
    // record of that code, and a later record of the same code is marked "repeated" (the screens
    // would show the same lists for it). Read again for every repetition, lists whose records repeat
    // one code would multiply through the four levels.
    const NativeData data(privateFolder.path());
    QSet<QString> shownLists;
    const QString repeatedText = QStringLiteral(" (repeated: its lists are shown above)");
    // Tells whether a code path is new and, if not, marks the record as repeated. The NUL after
    // each code keeps paths apart: "1" with "23" and "12" with "3" would both join to "123". It
    // also separates the levels, since a channel key has one NUL, a subject key two and a text
    // book key three.
    auto firstTime = [&shownLists](QJsonObject& record, std::initializer_list<QString> codes) {
        QString key;
        for (const QString& code : codes)
            key += code + QChar(0);
        if (!shownLists.contains(key)) {
            shownLists.insert(key);
            return true;
        }
        record.insert(QStringLiteral("repeated"), true);
        return false;
    };
    // Passed to every list getter below and declared outside the loops, so it outlives all the
    // records they walk through.
    QObject lists;
    QJsonArray channels;
    for (const ChannelVO* channel : data.getChannelList(&lists)->itemsAs<ChannelVO>()) {
        QJsonObject c =
            CourseJson::record(*channel, {QStringLiteral("channelCode"), QStringLiteral("channelName")});
        const bool channelFirst = firstTime(c, {channel->channelCode()});
        outcome.text +=
            QStringLiteral("%1 (%2)%3\n")
                .arg(channel->channelName(), channel->channelCode(), channelFirst ? QString() : repeatedText);
        // A repeated record is still output, but without its "subjects" key, and the walk does not
        // go below it.
        if (!channelFirst) {
            channels.append(c);
            continue;
        }
        QJsonArray subjects;
        for (const SubjectVO* subject :
             data.getSubjectList(channel->channelCode(), &lists)->itemsAs<SubjectVO>()) {
            QJsonObject s =
                CourseJson::record(*subject, {QStringLiteral("subjectID"), QStringLiteral("subjectName"),
                                              QStringLiteral("channelCode")});
            // The key includes the channel, so the same subject under two channels is shown in
            // full under each of them.
            const bool subjectFirst = firstTime(s, {channel->channelCode(), subject->subjectID()});
            outcome.text += QStringLiteral("  %1 (%2)%3\n")
                                .arg(CourseJson::shown(subject->subjectName()), subject->subjectID(),
                                     subjectFirst ? QString() : repeatedText);
            if (!subjectFirst) {
                subjects.append(s);
                continue;
            }
            QJsonArray textBooks;
            for (const TextBookVO* textBook :
                 data.getTextBookList(channel->channelCode(), subject->subjectID(), &lists)
                     ->itemsAs<TextBookVO>()) {
                QJsonObject t = CourseJson::record(
                    *textBook, {QStringLiteral("textBookID"), QStringLiteral("textBookName"),
                                QStringLiteral("subjectID"), QStringLiteral("channelCode")});
                // The check comes before the grade list is read, so a repeated text book costs no
                // further reading; its text line is written here because the normal one needs the
                // grades.
                if (!firstTime(t, {channel->channelCode(), subject->subjectID(), textBook->textBookID()})) {
                    textBooks.append(t);
                    outcome.text += QStringLiteral("    %1 (%2)%3\n")
                                        .arg(textBook->textBookName(), textBook->textBookID(), repeatedText);
                    continue;
                }
                QJsonArray grades;
                QStringList gradeTexts;
                // Grades are the last level and have no lists below them, so they are not checked
                // for repetition and duplicates appear as they stand.
                for (const GradeVO* grade : data.getGradeList(channel->channelCode(), subject->subjectID(),
                                                              textBook->textBookID(), &lists)
                                                ->itemsAs<GradeVO>()) {
                    grades.append(CourseJson::record(
                        *grade, {QStringLiteral("gradeCode"), QStringLiteral("gradeName"),
                                 QStringLiteral("channelCode"), QStringLiteral("subjectID"),
                                 QStringLiteral("textBookID")}));
                    gradeTexts << QStringLiteral("%1 (%2)").arg(grade->gradeName(), grade->gradeCode());
                }
                // Children are attached before the record is appended, because append stores a
                // copy and later changes to the local object would not reach the array. Subjects
                // and channels follow the same order below.
                t.insert(QStringLiteral("grades"), grades);
                textBooks.append(t);
                outcome.text +=
                    QStringLiteral("    %1 (%2): %3\n")
                        .arg(textBook->textBookName(), textBook->textBookID(),
                             gradeTexts.isEmpty() ? QStringLiteral("no volumes") : gradeTexts.join(u", "));
            }
            s.insert(QStringLiteral("textBooks"), textBooks);
            subjects.append(s);
        }
        c.insert(QStringLiteral("subjects"), subjects);
        channels.append(c);
    }
    // The extraction itself succeeded here, so the exit code stays as it is and only the text
    // mentions the absent channels.
    if (channels.isEmpty())
        outcome.text += QStringLiteral("no stages: BaseData/CHANNEL.json is missing or unreadable\n");
    outcome.json.insert(QStringLiteral("channels"), channels);
    // Restored only after the last list has been read, so the whole walk runs under the temporary
    // settings.
    Platform::setSettings(previous);
    return outcome;
}

} // namespace Commands
