/*
 * Exercises the library of downloaded plans against real folders, real ZIP archives and a local
 * HTTP server. A DownloadDataObtain cleans, moves and lists the plan folders while it is being
 * constructed, so a test lays out its files first and then compares the IDs listed and the exact
 * tree left on disk. Packages go to a GetDownloadDataHttpResult, which announces them on the view,
 * unpacks them in a staging area and places the finished plan in the library, where a new scan
 * finds it. The last step needs a running event loop, so waiting is done with signal spies. Two
 * tests go below the scan and hold the quick reading of plan headers against the general XML
 * reader.
 */
#include "Dao/DownloadDataObtain.h"
#include "Dao/HttpConnect.h"
#include "Dao/PackageExtractor.h"
#include "Dao/PlanEntryReader.h"
#include "LibraryFixture.h"
#include "RecordingServer.h"
#include "TestFolders.h"
#include "ZipFixture.h"
#include "dataOperation/DateStringDispose.h"
#include "dataOperation/ToastLabelComponent.h"
#include "httpresult/GetDownloadDataHttpResult.h"
#include "model/vo/QuestionVO.h"
#include "platform/FreeSpace.h"
#include "service/TavoroService.h"

#include <QSignalSpy>
#include <QUrl>
#include <QtTest>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LibraryFixture;

namespace {

// Keeps the list's own order and any repeats, so one comparison with the result checks sorting,
// duplicates and membership together.
QStringList ids(const ObservableList* list)
{
    QStringList out;
    for (const ClassItemVO* item : list->itemsAs<ClassItemVO>())
        out << item->id();
    return out;
}

// Expected addresses go through QUrl because the records hold file URLs, not bare paths; comparing
// with the path itself would fail on the scheme alone.
QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

// Collects the texts in the order the popups hold them and skips popups of other types. Toasts
// stay in the view between steps of a test, so a test with several packages sees the earlier ones
// again at the front.
QStringList toasts(const View& view)
{
    QStringList out;
    for (QObject* e : view.popups()->elements()) {
        if (auto* t = qobject_cast<ToastLabelComponent*>(e))
            out << t->toastStr();
    }
    return out;
}

// A small file system over a folder, for storage that runs full; unmounted when it goes.
class SmallFileSystem
{
public:
    // Mounting over a folder hides whatever it held, so fixtures have to be written after this.
    // The mount needs privileges; a failure is only recorded, and the caller asks mounted() and
    // skips. Declare the object after the TestFolders it covers, so that it is unmounted before
    // that folder is cleared away.
    SmallFileSystem(const QString& path, const char* options) : m_path(QFile::encodeName(path))
    {
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options) == 0;
    }
    // MNT_DETACH takes the file system out of the tree at once even if a file on it is still open;
    // a plain unmount would then fail as busy and leave the mount behind. Nothing is unmounted
    // when the mount failed, as that could hit a mount made by somebody else.
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    // The encoded path is kept because both system calls need a pointer into it, the second one
    // only in the destructor.
    QByteArray m_path;
    bool m_mounted = false;
};

// Runs `handler` on `answer` and waits for the end of the extraction it started, if any.
bool extractAndWait(GetDownloadDataHttpResult& handler, const QByteArray& answer, bool* ok = nullptr)
{
    // The spy has to exist before the answer is handed over, or an early signal would be missed.
    // The return value says only that an extraction started and ended; whether it succeeded is in
    // `ok`. For an unreadable archive the function returns true with `ok` false.
    QSignalSpy ended(GetDownloadDataHttpResult::notifier(), &PlanExtractionNotifier::extractionEnded);
    HttpAnswer a;
    a.format = AnswerFormat::Bytes;
    a.body = answer;
    handler.httpResult(a);
    // With an invalid plan ID nothing is started, so no signal would ever come; returning here
    // saves the full 20 seconds of waiting.
    if (!GetDownloadDataHttpResult::isExtracting(handler.planId()))
        return false;
    // wait() runs the event loop, which the extraction needs to place its plan; sleeping here
    // instead would hold it up until the time ran out.
    if (!ended.wait(20000))
        return false;
    // The signal carries the plan ID first and the success flag second. `ok` is left untouched on
    // the early returns, so callers preset it to the opposite of what they expect.
    if (ok)
        *ok = ended.first().at(1).toBool();
    return true;
}

// One period for each rule that offlineReading checks: a picture that is on disk, one that is not,
// a question with a page, an interaction with a resource, a web address, and a type without a
// default picture. That test reads them by position, so a new period belongs at the end, and its
// count of 6 has to follow.
const QString kPeriods = QStringLiteral(
    "<segment name=\"S\"><activity name=\"A\">"
    "<period ID=\"v1\" name=\"video\" type=\"video\" links=\"/media/v1.mp4\" imgSource=\"/img/v1.jpg\"/>"
    "<period ID=\"v2\" name=\"video without picture\" type=\"video\" links=\"/media/v2.mp4\" "
    "imgSource=\"/img/missing.jpg\"/>"
    "<period ID=\"q1\" name=\"page question\" type=\"question\" questionType=\"radio\" "
    "questionTypeName=\"单选\" links=\"/q\"/>"
    "<period ID=\"c1\" name=\"interaction\" type=\"interaction\" questionType=\"checkbox\" resourceID=\"R7\" "
    "optionCount=\"3\" links=\"/res/c1.png\"/>"
    "<period ID=\"w1\" name=\"web\" type=\"webpage\" links=\"http://example.org/page\"/>"
    "<period ID=\"x1\" name=\"plain\" type=\"unknown\" links=\"/x\"/>"
    "</activity></segment>");

} // namespace

// Qt Test runs the private slots in this order and calls each one once per row of the matching
// `_data` slot, if there is one. The slots that touch the disk make their own TestFolders, so none
// relies on files left by another.
class TestLibrary : public QObject
{
    Q_OBJECT
private slots:
    void scanWithoutLibraryFolder();
    void scanCleansAndLists();
    void scanDoesNotFollowLinks();
    void scanDoesNotFollowALinkedLibraryOrStagingArea_data();
    void scanDoesNotFollowALinkedLibraryOrStagingArea();
    void dryRunChangesNothing();
    void offlineReading();
    void defaultPictures_data();
    void defaultPictures();
    void courseOnlyForListedPlans();
    void deletion();
    void deletionOfInvalidIds_data();
    void deletionOfInvalidIds();
    void packageOrderOfAnnouncements();
    void scanDuringExtraction();
    void hostilePackageWritesNothingOutside();
    void invalidPlanIdExtractsNothing_data();
    void invalidPlanIdExtractsNothing();
    void unreadableAnswer();
    void damagedEntryLeavesNoPlan();
    void storageFullLeavesNoPlan();
    void packageWithoutFilesMakesNoFolder();
    void extractionReplacesAnExistingFolder();
    void packageBeyondTheFreeSpaceIsRefused();
    void packageInflatingPastItsDeclaredSizeFails();
    void deletionAtAnyDepth();
    void entriesTooDeepOrTooLongAreNotPlaced();
    void folderThatCannotBeListedDoesNotBlock();
    void entryReadsTheWholeDocument_data();
    void entryReadsTheWholeDocument();
    void quickPassAgreesWithTheXmlReader();
    void scanReadsWholeDocumentsAfterTheCleaning();
    void packageStreamsIntoTheStagingArea();
    void brokenTransferLeavesNoPackageFile_data();
    void brokenTransferLeavesNoPackageFile();
};

// Constructing the library is enough to create its missing folder. The view becomes its parent
// although both live on the stack: declared later, the library is destroyed first and leaves the
// view's children, so it is not deleted twice. The other tests that build one keep the same order.
void TestLibrary::scanWithoutLibraryFolder()
{
    TestFolders folders;
    View view("offline");
    DownloadDataObtain library(&view);
    QVERIFY(QFileInfo(folders.documentsFolder() + "/.learnPlanDocs").isDir());
    QCOMPARE(library.getDownPlanClassItemList()->count(), 0);
    QCOMPARE(library.parent(), &view);
}

// One scan over every kind of folder the cleaning tells apart. What decides about deletion is
// whether a folder has a file ending in lower-case ".xml" directly inside it; whether it is listed
// depends further on the name and content of that document.
void TestLibrary::scanCleansAndLists()
{
    TestFolders folders;
    const QString lib = folders.documentsFolder() + "/.learnPlanDocs";
    // These four go: a loose file, a folder without a document, one whose only document ends in
    // ".XML", and one whose document lies a level too deep. None of them shows up in the tree
    // compared at the end.
    QVERIFY(write(lib + "/stray.txt", "x"));
    QVERIFY(write(lib + "/noxml/a.txt", "x"));
    QVERIFY(write(lib + "/capital/capital.XML", planXml("capital", "C")));
    QVERIFY(write(lib + "/nested/sub/nested.xml", planXml("nested", "N")));
    // Three cases for the cover: named and present gives its file URL, named but absent (P2) and
    // not named at all (P4) both give the default cover.
    QVERIFY(write(lib + "/P1/P1.xml", planXml("P1", QStringLiteral("第一课"), "/img/cover.jpg")));
    QVERIFY(write(lib + "/P1/img/cover.jpg", "jpg"));
    QVERIFY(write(lib + "/P2/P2.xml", planXml("P2", "no cover file", "/img/gone.jpg")));
    QVERIFY(write(lib + "/P4/P4.xml", planXml("P4", "no cover named")));
    // Kept on disk but not listed: a document that is not well formed, a folder "other" without an
    // other.xml, and a document whose ID is not the name of its folder. Each has an .xml at its
    // top level, which is enough to protect it from the cleaning.
    QVERIFY(write(lib + "/bad/bad.xml", "<learnPlan ID=\"bad\"><unclosed></learnPlan>"));
    QVERIFY(write(lib + "/other/something.xml", planXml("other", "O")));
    QVERIFY(write(lib + "/mismatch/mismatch.xml", planXml("elsewhere", "M")));
    // A folder "X_m" takes the place of "X". P3 shows that it replaces and does not merge, since
    // old-only.txt must vanish; P5 shows the same move with nothing there to replace.
    QVERIFY(write(lib + "/P3/P3.xml", planXml("P3", "old")));
    QVERIFY(write(lib + "/P3/old-only.txt", "old"));
    QVERIFY(write(lib + "/P3_m/P3.xml", planXml("P3", "new")));
    QVERIFY(write(lib + "/P5_m/P5.xml", planXml("P5", "moved")));
    // Without the suffix these names would be empty and "..", which stand for the library folder
    // itself and its parent. A move onto either would be disastrous, so both folders stay as they
    // are and are not listed.
    QVERIFY(write(lib + "/_m/x.xml", planXml("", "lone suffix")));
    QVERIFY(write(lib + "/.._m/x.xml", planXml("..", "parent")));
    QVERIFY(write(folders.documentsFolder() + "/keep.txt", "mine"));

    View view("offline");
    DownloadDataObtain library(&view);
    ObservableList* list = library.getDownPlanClassItemList();
    // Folder name order; the moved P3 once, with its new document.
    QCOMPARE(ids(list), (QStringList{"P1", "P2", "P3", "P4", "P5"}));

    auto* p1 = list->atAs<ClassItemVO>(0);
    QCOMPARE(p1->title(), QStringLiteral("第一课"));
    // Size and date were not passed to planXml above, so these are the values it fills in for
    // every document.
    QCOMPARE(p1->size(), QStringLiteral("12.5M"));
    QCOMPARE(p1->releaseDate(), DateStringDispose::dateStringDisposed("2013-05-06 10:20:30.0"));
    // If the date conversion gave an empty string, the comparison before this would still hold,
    // with both sides empty; this line rules that out.
    QVERIFY(!p1->releaseDate().isEmpty());
    QCOMPARE(p1->imgSource(), fileUrl(lib + "/P1/img/cover.jpg"));
    QCOMPARE(list->atAs<ClassItemVO>(1)->imgSource(), DownloadDataObtain::DefaultCover);
    QCOMPARE(list->atAs<ClassItemVO>(2)->title(), QStringLiteral("new"));
    QCOMPARE(list->atAs<ClassItemVO>(3)->imgSource(), DownloadDataObtain::DefaultCover);

    // Comparing the whole tree catches files deleted by mistake as well as files left over.
    // Folders end in a slash, and the order is by character code: '.' comes before capitals, then
    // '_', then small letters.
    QCOMPARE(tree(lib), (QStringList{".._m/",   ".._m/x.xml",         "P1/",       "P1/P1.xml",
                                     "P1/img/", "P1/img/cover.jpg",   "P2/",       "P2/P2.xml",
                                     "P3/",     "P3/P3.xml",          "P4/",       "P4/P4.xml",
                                     "P5/",     "P5/P5.xml",          "_m/",       "_m/x.xml",
                                     "bad/",    "bad/bad.xml",        "mismatch/", "mismatch/mismatch.xml",
                                     "other/",  "other/something.xml"}));
    QVERIFY(QFile::exists(folders.documentsFolder() + "/keep.txt"));
    // What the replacing move set aside is gone too.
    QCOMPARE(tree(DownloadDataObtain::stagingArea()), QStringList());
}

// Links are removed as links, at the top level as well as inside a folder being deleted. The
// target holds outside.xml, so that a check which followed a link would take it for a folder with
// a document and keep it.
void TestLibrary::scanDoesNotFollowLinks()
{
    TestFolders folders;
    const QString lib = folders.documentsFolder() + "/.learnPlanDocs";
    const QString outside = folders.documentsFolder() + "/outside";
    QVERIFY(write(outside + "/precious.txt", "keep"));
    QVERIFY(write(outside + "/outside.xml", planXml("outside", "looks like a plan")));
    QVERIFY(QDir().mkpath(lib + "/junk"));
    // Reached only while the junk folder is being deleted: a recursive deletion that entered this
    // link would empty the folder outside.
    QVERIFY(QFile::link(outside, lib + "/junk/inner-link"));
    QVERIFY(QFile::link(outside, lib + "/top-link"));
    // Has the suffix of a folder to be moved, so following it would bring the outside folder into
    // the library as "linked".
    QVERIFY(QFile::link(outside, lib + "/linked_m"));
    // QFileInfo::exists() is false for a link whose target is missing, so a cleaning that relied
    // on it would pass over this one and leave it in place.
    QVERIFY(QFile::link(outside + "/gone", lib + "/broken"));

    View view("offline");
    DownloadDataObtain library(&view);
    QCOMPARE(library.getDownPlanClassItemList()->count(), 0);
    QCOMPARE(tree(lib), QStringList());
    QCOMPARE(tree(outside), (QStringList{"outside.xml", "precious.txt"}));
}

void TestLibrary::scanDoesNotFollowALinkedLibraryOrStagingArea_data()
{
    // The value is the name of the library's own folder that is replaced by a link to a folder
    // elsewhere.
    QTest::addColumn<QString>("linked");
    QTest::newRow("library") << ".learnPlanDocs";
    QTest::newRow("staging area") << ".learnPlanStaging";
}

// The documents folder is shared: the library's own folders may be links planted there.
void TestLibrary::scanDoesNotFollowALinkedLibraryOrStagingArea()
{
    QFETCH(QString, linked);
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    // Beside the documents folder and not in it, so that only the planted link leads there.
    const QString outside = QFileInfo(docs).path() + "/outside";
    QVERIFY(write(outside + "/precious.txt", "keep"));
    QVERIFY(write(outside + "/P/P.xml", planXml("P", "outside")));
    // Bait for the scan: if the link were followed, P_m would be moved over P, and precious.txt
    // would go as a loose file.
    QVERIFY(write(outside + "/P_m/P.xml", planXml("P", "outside too")));
    const QStringList before = tree(outside);
    QVERIFY(QFile::link(outside, docs + '/' + linked));

    QObject owner;
    // With false the scan only reports what it would do. The link itself is the single thing to
    // delete, named relative to the documents folder, and nothing behind it is reported or listed.
    const DownloadDataObtain::ScanResult dry = DownloadDataObtain::scanLibrary(docs, false, &owner);
    QCOMPARE(tree(outside), before);
    QCOMPARE(dry.deleted, QStringList{linked});
    QVERIFY(dry.entries.isEmpty());

    View view("offline");
    DownloadDataObtain library(&view);
    QCOMPARE(library.getDownPlanClassItemList()->count(), 0);
    QCOMPARE(tree(outside), before);
    // The link is gone, not what it pointed to.
    QVERIFY(!QFileInfo(docs + '/' + linked).isSymLink());
}

// The scan with false has to predict the applied one exactly: same deletions, same moves, same
// entries. It is run first and must leave the tree untouched, then the applied run is compared
// with it.
void TestLibrary::dryRunChangesNothing()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    const QString lib = docs + "/.learnPlanDocs";
    QVERIFY(write(lib + "/stray.txt", "x"));
    QVERIFY(write(lib + "/A/A.xml", planXml("A", "old")));
    // The new document and its cover exist only in A_m. A dry run therefore has to read from A_m
    // and still describe the plan as "A"; reading A would give the title "old".
    QVERIFY(write(lib + "/A_m/A.xml", planXml("A", "new", "/c.jpg")));
    QVERIFY(write(lib + "/A_m/c.jpg", "jpg"));
    const QStringList before = tree(docs);

    QObject owner;
    const DownloadDataObtain::ScanResult dry = DownloadDataObtain::scanLibrary(docs, false, &owner);
    QCOMPARE(tree(docs), before);
    QCOMPARE(dry.deleted, QStringList{".learnPlanDocs/stray.txt"});
    QCOMPARE(dry.moved.size(), 1);
    QCOMPARE(dry.moved.first(), qMakePair(QString(".learnPlanDocs/A_m"), QString(".learnPlanDocs/A")));
    // One entry and not two: A and A_m are the same plan once the move is done.
    QCOMPARE(dry.entries.size(), 1);
    QCOMPARE(dry.entries.first()->title(), QStringLiteral("new"));
    // The picture as it will be after the move.
    QCOMPARE(dry.entries.first()->imgSource(), fileUrl(lib + "/A/c.jpg"));

    const DownloadDataObtain::ScanResult applied = DownloadDataObtain::scanLibrary(docs, true, &owner);
    QCOMPARE(applied.deleted, dry.deleted);
    QCOMPARE(applied.moved, dry.moved);
    QCOMPARE(applied.entries.first()->imgSource(), dry.entries.first()->imgSource());
    QCOMPARE(tree(lib), (QStringList{"A/", "A/A.xml", "A/c.jpg"}));
}

// Reads a listed plan from disk with no server involved and checks how each kind of period gets
// its addresses. Those that start with a slash are resolved against the plan's own folder, so
// "/media/v1.mp4" becomes a file URL below LP1.
void TestLibrary::offlineReading()
{
    TestFolders folders;
    const QString plan = folders.documentsFolder() + "/.learnPlanDocs/LP1";
    QVERIFY(write(plan + "/LP1.xml", planXml("LP1", "offline", "/cover-missing.jpg", kPeriods)));
    QVERIFY(write(plan + "/img/v1.jpg", "jpg"));
    QVERIFY(write(plan + "/q/q1Show.html", "<html/>"));

    View view("list");
    DownloadDataObtain library(&view);
    CourseVO* course = library.getDownloadCourseData("LP1");
    QVERIFY(course);
    // The version gate is not applied; the cover is a file URL even when the file is missing.
    QCOMPARE(course->title(), QStringLiteral("offline"));
    QCOMPARE(course->imgSource(), fileUrl(plan + "/cover-missing.jpg"));
    // The course and all of its periods count as downloaded, and the address for downloading it is
    // null, since the plan is already here.
    QVERIFY(course->isDownload());
    QVERIFY(course->downloadUrl().isNull());

    const QList<PeriodVO*> periods = course->periods()->itemsAs<PeriodVO>();
    QCOMPARE(periods.size(), 6);
    for (const PeriodVO* p : periods)
        QVERIFY2(p->isDownload(), qPrintable(p->id()));
    QCOMPARE(periods[0]->imgSource(), fileUrl(plan + "/img/v1.jpg"));
    QCOMPARE(periods[0]->periodUrl(), fileUrl(plan + "/media/v1.mp4"));
    // A period falls back to the default picture of its type when its file is missing, unlike the
    // cover of the course above, which keeps its file URL.
    QCOMPARE(periods[1]->imgSource(), QStringLiteral("assets/videoImg.jpg"));

    auto* page = qobject_cast<QuestionVO*>(periods[2]);
    QVERIFY(page);
    // The page's address is made from the links and the ID of the period: "/q" and "q1" give
    // "/q/q1Show.html" in the plan folder.
    QCOMPARE(page->periodUrl(), fileUrl(plan + "/q/q1Show.html"));
    QCOMPARE(page->answerUrl(), QStringLiteral(""));
    // Comparing strings treats null and empty as equal, so the previous line cannot tell them
    // apart. Here the answer address is empty but not null, while for the interaction below it has
    // to be null.
    QVERIFY(!page->answerUrl().isNull());
    // The document does give a questionTypeName for this question; reading offline leaves it empty
    // all the same.
    QVERIFY(page->questionTypeName().isEmpty());

    auto* interaction = qobject_cast<QuestionVO*>(periods[3]);
    QVERIFY(interaction);
    // The class is compared by name because the type of the object is chosen at run time from
    // questionType="checkbox". The 3 expected below is the optionCount of that period.
    QCOMPARE(QString(interaction->metaObject()->className()), QStringLiteral("CheckboxQVO"));
    QCOMPARE(interaction->selectNum(), 3);
    QCOMPARE(interaction->resourceID(), QStringLiteral("R7"));
    QCOMPARE(interaction->periodUrl(), fileUrl(plan + "/res/c1.png"));
    QVERIFY(interaction->answerUrl().isNull());

    // An absolute web address is passed on as it stands; putting the plan folder in front of it
    // would break the link.
    QCOMPARE(periods[4]->periodUrl(), QStringLiteral("http://example.org/page"));
    QVERIFY(periods[5]->imgSource().isNull());

    // Read anew at each call: a new course, and the library's screen holds it.
    CourseVO* again = library.getDownloadCourseData("LP1");
    // Comparing the two pointers means something only because the first course is still alive; had
    // it been freed, the second could have been given the same address.
    QVERIFY(again && again != course);
}

// The attributes are pasted into every period of the test document. A null picture means that the
// type has no default.
void TestLibrary::defaultPictures_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("picture");
    QTest::newRow("video") << "type=\"video\""
                           << "assets/videoImg.jpg";
    QTest::newRow("media") << "type=\"media\""
                           << "assets/mediaImg.jpg";
    QTest::newRow("picture") << "type=\"picture\""
                             << "assets/picImg.jpg";
    QTest::newRow("document") << "type=\"document\""
                              << "assets/documentImg.jpg";
    QTest::newRow("paper") << "type=\"paper\""
                           << "assets/paperImg.jpg";
    QTest::newRow("webpage") << "type=\"webpage\""
                             << "assets/linkImg.jpg";
    QTest::newRow("question") << "type=\"question\""
                              << "assets/questionImg.jpg";
    QTest::newRow("judge") << "type=\"question\" questionType=\"judge\""
                           << "assets/questionImg.jpg";
    QTest::newRow("interaction radio") << "type=\"interaction\" questionType=\"radio\" resourceID=\"r\""
                                       << "assets/questionImg.jpg";
    // Types are matched with their case: "Video" is not "video" and gets no default picture.
    QTest::newRow("plain") << "type=\"Video\"" << QString();
}

// Each row is tried on three periods: no picture named, one named but missing, and one that is
// there. The first two have to give the default, the third its own file. arg() replaces every %1
// in the text, so one call fills all three.
void TestLibrary::defaultPictures()
{
    QFETCH(QString, attributes);
    QFETCH(QString, picture);
    TestFolders folders;
    const QString plan = folders.documentsFolder() + "/.learnPlanDocs/D";
    const QString body = QStringLiteral("<segment><activity><period ID=\"p\" %1 links=\"/l\"/>"
                                        "<period ID=\"q\" %1 links=\"/l\" imgSource=\"/missing.png\"/>"
                                        "<period ID=\"r\" %1 links=\"/l\" imgSource=\"/here.png\"/>"
                                        "</activity></segment>")
                             .arg(attributes);
    QVERIFY(write(plan + "/D.xml", planXml("D", "d", QString(), body)));
    QVERIFY(write(plan + "/here.png", "png"));
    // readPlan needs neither a view nor a scan before it, and the caller owns the course it
    // returns.
    std::unique_ptr<CourseVO> course = DownloadDataObtain::readPlan(folders.documentsFolder(), "D");
    QVERIFY(course);
    const QList<PeriodVO*> periods = course->periods()->itemsAs<PeriodVO>();
    QCOMPARE(periods.size(), 3);
    QCOMPARE(periods[0]->imgSource(), picture);
    // Tells a null picture from an empty one, which the comparison before it treats as equal; it
    // matters for the row without a default.
    QCOMPARE(periods[0]->imgSource().isNull(), picture.isNull());
    QCOMPARE(periods[1]->imgSource(), picture);
    QCOMPARE(periods[2]->imgSource(), fileUrl(plan + "/here.png"));
}

// The list made by the scan decides which plans can be opened, but the document is read from disk
// at the moment of the call. So C is refused though its file is there, and A and B are refused
// though they are still listed.
void TestLibrary::courseOnlyForListedPlans()
{
    TestFolders folders;
    const QString lib = folders.documentsFolder() + "/.learnPlanDocs";
    QVERIFY(write(lib + "/A/A.xml", planXml("A", "a")));
    QVERIFY(write(lib + "/B/B.xml", planXml("B", "b")));
    View view("list");
    DownloadDataObtain library(&view);
    // On disk after the scan, but not listed.
    QVERIFY(write(lib + "/C/C.xml", planXml("C", "c")));
    QVERIFY(!library.getDownloadCourseData("C"));
    QVERIFY(!library.getDownloadCourseData("Z"));
    // Taken as a path below the library, this would lead out of it; the ID is not in the list, so
    // it gets no course.
    QVERIFY(!library.getDownloadCourseData("../A"));
    // Listed, but its document has gone or changed into something unreadable since.
    QVERIFY(QFile::remove(lib + "/A/A.xml"));
    QVERIFY(!library.getDownloadCourseData("A"));
    QVERIFY(write(lib + "/B/B.xml", "<learnPlan"));
    QVERIFY(!library.getDownloadCourseData("B"));
}

// Deletion goes by the IDs of the records it is given, restricted to plans in the list. It removes
// the folder and the list entry together.
void TestLibrary::deletion()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    const QString lib = docs + "/.learnPlanDocs";
    for (const QString id : {"A", "B", "C", "D"})
        QVERIFY(write(lib + "/" + id + "/" + id + ".xml", planXml(id, id)));
    QVERIFY(write(docs + "/outside/precious.txt", "keep"));
    // Deleting C has to remove this link without touching the folder it points to.
    QVERIFY(QFile::link(docs + "/outside", lib + "/C/link-out"));

    View view("delete");
    DownloadDataObtain library(&view);
    QCOMPARE(ids(library.getDownPlanClassItemList()), (QStringList{"A", "B", "C", "D"}));
    // Not listed: its folder, made after the scan, is not touched.
    QVERIFY(write(lib + "/Z/Z.xml", planXml("Z", "z")));

    // Other records with the same IDs, as a screen that keeps its own choice passes them.
    ClassItemVO a, c, z;
    // The records hold nothing but an ID, so a match by pointer would find none of them. They are
    // passed out of list order and with the unlisted Z between the others, which must not stop A
    // from being deleted.
    a.setId("A");
    c.setId("C");
    z.setId("Z");
    library.deleteLearnPlan(QList<ClassItemVO*>{&c, &z, &a});
    QCOMPARE(ids(library.getDownPlanClassItemList()), (QStringList{"B", "D"}));
    QCOMPARE(tree(lib), (QStringList{"B/", "B/B.xml", "D/", "D/D.xml", "Z/", "Z/Z.xml"}));
    QCOMPARE(tree(docs + "/outside"), QStringList{"precious.txt"});

    // The library's own list: every entry goes; a folder that vanished meanwhile is no failure.
    QVERIFY(QDir(lib + "/D").removeRecursively());
    // The list passed in is the very one that shrinks with each deletion, so a plain walk over it
    // would skip entries or run past its end. Both B and D have to go in a single call.
    library.deleteLearnPlan(library.getDownPlanClassItemList());
    QCOMPARE(library.getDownPlanClassItemList()->count(), 0);
    QCOMPARE(tree(lib), (QStringList{"Z/", "Z/Z.xml"}));
}

// Joined to the library path, the empty ID and "." name the library itself, and ".." names the
// documents folder. The backslash is an ordinary character in Unix file names but has to be
// harmless here too.
void TestLibrary::deletionOfInvalidIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("parent") << "..";
    QTest::newRow("parent path") << "../outside";
    QTest::newRow("absolute") << "/tmp";
    QTest::newRow("backslash") << "..\\outside";
}

void TestLibrary::deletionOfInvalidIds()
{
    QFETCH(QString, id);
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    QVERIFY(write(docs + "/outside/precious.txt", "keep"));
    QVERIFY(write(docs + "/.learnPlanDocs/A/A.xml", planXml("A", "a")));
    View view("delete");
    DownloadDataObtain library(&view);
    // Taken after the library was constructed, so that folders made by the scan do not count as a
    // change.
    const QStringList before = tree(docs);
    ClassItemVO item;
    item.setId(id);
    library.deleteLearnPlan(QList<ClassItemVO*>{&item});
    QCOMPARE(tree(docs), before);
    QCOMPARE(ids(library.getDownPlanClassItemList()), QStringList{"A"});
    // For the empty ID or "." the joined path is a folder that does exist, so a bare check for
    // existence would answer true.
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting(id));
}

// Fixes the order of events: the toast first, then the event, and only after that the files. The
// listener takes a snapshot at the moment of the event, and the one string it records is compared
// later.
void TestLibrary::packageOrderOfAnnouncements()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    // The archive also has folder entries and an empty file. None of them leaves a trace: "last"
    // and "q" are missing from the tree expected below, and "img" is there only because cover.jpg
    // needs it.
    const QByteArray package = ZipFixture()
                                   .folder("img")
                                   .file("img/cover.jpg", "jpg")
                                   .file("LP7.xml", planXml("LP7", "seven", "/img/cover.jpg"))
                                   .file("q/empty.html", "", true)
                                   .folder("last")
                                   .bytes();
    View view("detail");
    QStringList seen;
    view.addEventListener(ServiceResultEvent::DownloadDataStatus, &view, "probe", [&](ServiceResultEvent& e) {
        // Nothing written yet, not even in the staging folder.
        QStringList staged = tree(DownloadDataObtain::stagingArea());
        // A single item in the staging area, named "partial-…" and ending in a slash, means one
        // folder with nothing in it yet. Formatted by arg(), the two booleans come out as 1 or 0.
        seen << QString("data=%1 toasts=%2 files=%3 staged=%4")
                    .arg(e.data.toBool())
                    .arg(toasts(view).join(','))
                    .arg(tree(docs + "/.learnPlanDocs").size())
                    .arg(staged.size() == 1 && staged.first().startsWith("partial-") &&
                         staged.first().endsWith('/'));
        // The plan already counts as present before its files exist, so a screen that asks from
        // within the announcement gets yes. QVERIFY in a lambda returns from the lambda only, but
        // the failure is still recorded.
        QVERIFY(DownloadDataObtain::isPlanPresentOrExtracting("LP7"));
    });
    GetDownloadDataHttpResult handler(&view, "LP7");
    // Constructing a handler claims nothing; the ID counts only from the moment an answer is
    // accepted.
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("LP7"));
    bool ok = false;
    QVERIFY(extractAndWait(handler, package, &ok));
    QVERIFY(ok);
    // One string in the list also proves that the event was dispatched exactly once.
    QCOMPARE(seen, QStringList{QStringLiteral("data=1 toasts=下载完毕！ files=0 staged=1")});
    QCOMPARE(tree(docs + "/.learnPlanDocs"),
             (QStringList{"LP7/", "LP7/LP7.xml", "LP7/img/", "LP7/img/cover.jpg"}));
    QCOMPARE(tree(DownloadDataObtain::stagingArea()), QStringList());
    QVERIFY(!GetDownloadDataHttpResult::isExtracting("LP7"));
    QVERIFY(DownloadDataObtain::isPlanPresentOrExtracting("LP7"));

    DownloadDataObtain library(&view);
    QCOMPARE(ids(library.getDownPlanClassItemList()), QStringList{"LP7"});
    QCOMPARE(library.getDownPlanClassItemList()->atAs<ClassItemVO>(0)->imgSource(),
             fileUrl(docs + "/.learnPlanDocs/LP7/img/cover.jpg"));
}

// A scan that runs while a package is being unpacked must neither list the unfinished plan nor
// delete its files, yet still clear away staging folders that no extraction is using.
void TestLibrary::scanDuringExtraction()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    // What an extraction cut short by the end of the application left behind.
    QVERIFY(write(DownloadDataObtain::stagingArea() + "/partial-dead00/old.bin", "x"));
    // The document comes last, so a scan in the middle would find a folder without it.
    QByteArray big(4 * 1024 * 1024, 'z');
    const QByteArray package = ZipFixture()
                                   .file("media/a.bin", big)
                                   .file("media/b.bin", big)
                                   .file("LP8.xml", planXml("LP8", "eight"))
                                   .bytes();

    View view("detail");
    GetDownloadDataHttpResult handler(&view, "LP8");
    QSignalSpy ended(GetDownloadDataHttpResult::notifier(), &PlanExtractionNotifier::extractionEnded);
    HttpAnswer answer;
    answer.body = package;
    handler.httpResult(answer);
    // httpResult() has returned while the plan is still being extracted: the ID is registered at
    // once, the writing goes on elsewhere.
    QVERIFY(GetDownloadDataHttpResult::isExtracting("LP8"));
    const QStringList staging = GetDownloadDataHttpResult::activeStagingFolders();
    QCOMPARE(staging.size(), 1);

    // The staging folder is made on a pool thread; waiting for it without the event loop keeps
    // the extraction from going on, since the plan is placed from the event loop only, so this
    // scan runs while it is being written.
    QDeadlineTimer made(10000);
    // Sleeps instead of calling QTest::qWait(), which would run the event loop and let the plan be
    // placed before the scan below.
    while (!QFileInfo(staging.first()).isDir() && !made.hasExpired())
        QThread::msleep(5);
    DownloadDataObtain during(&view);
    QCOMPARE(during.getDownPlanClassItemList()->count(), 0);
    QVERIFY(!during.getDownloadCourseData("LP8"));
    // The two staging folders fare differently: the one in use survives the scan, the one left
    // behind is deleted. Both have the same "partial-" prefix, so the name alone cannot decide it.
    QVERIFY(QFileInfo(staging.first()).isDir());
    QVERIFY(!QFile::exists(DownloadDataObtain::stagingArea() + "/partial-dead00"));
    QVERIFY(DownloadDataObtain::isPlanPresentOrExtracting("LP8"));

    // Only now does the event loop run again, and the plan moves into the library.
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.first(), (QVariantList{"LP8", true}));
    DownloadDataObtain after(&view);
    QCOMPARE(ids(after.getDownPlanClassItemList()), QStringList{"LP8"});
    QCOMPARE(QFileInfo(docs + "/.learnPlanDocs/LP8/media/b.bin").size(), big.size());
    QVERIFY(!QFileInfo::exists(staging.first()));
}

// Entries that would lead out of the plan folder, and links of every kind, are left out; the rest
// of the package is still installed and counts as a success.
void TestLibrary::hostilePackageWritesNothingOutside()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    // Covers a way out at the start of a name, an absolute name, one that climbs out halfway, and
    // backslashes as separators. The link "up" comes before "up/planted.txt": if the link were
    // created, the file would be written through it to a place outside.
    const QByteArray package = ZipFixture()
                                   .file("../evil.txt", "x")
                                   .file("../../../../evil2.txt", "x")
                                   .file("/abs-evil.txt", "x")
                                   .file("a/../../evil3.txt", "x")
                                   .file("..\\evil4.txt", "x")
                                   .symlink("up", "../..")
                                   .symlink("root", "/")
                                   .file("up/planted.txt", "p")
                                   .file("H.xml", planXml("H", "h"))
                                   .bytes();
    View view("detail");
    GetDownloadDataHttpResult handler(&view, "H");
    bool ok = false;
    QVERIFY(extractAndWait(handler, package, &ok));
    QVERIFY(ok);
    // "up" appears as a real folder holding planted.txt, which shows that the link entry was
    // dropped and the path made from scratch. The staging area remains, but empty.
    QCOMPARE(tree(docs),
             (QStringList{".learnPlanDocs/", ".learnPlanDocs/H/", ".learnPlanDocs/H/H.xml",
                          ".learnPlanDocs/H/up/", ".learnPlanDocs/H/up/planted.txt", ".learnPlanStaging/"}));
    // An absolute name would land outside the documents folder, where the tree comparison cannot
    // see it.
    QVERIFY(!QFile::exists("/abs-evil.txt"));
}

void TestLibrary::invalidPlanIdExtractsNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("parent") << "..";
    QTest::newRow("parent path") << "../x";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("backslash") << "a\\b";
    // The null character is added separately because a QString built from a C string ends at the
    // first one. Passed to a system call, this ID would be cut short to "a".
    QTest::newRow("nul") << QString("a") + QChar(0);
}

// The package itself is fine, so the ID is the only reason for refusal. It has to come before
// anything visible happens: no event, no popup, and not even a staging area on disk.
void TestLibrary::invalidPlanIdExtractsNothing()
{
    QFETCH(QString, id);
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    View view("detail");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    GetDownloadDataHttpResult handler(&view, id);
    QVERIFY(!extractAndWait(handler, ZipFixture().file("x.xml", planXml("x", "x")).bytes()));
    QCOMPARE(events.count(), 0);
    QCOMPARE(view.popups()->count(), 0);
    QCOMPARE(tree(docs), QStringList());
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting(id));
}

// An answer that is no ZIP archive fails before the announcement, so the screen gets neither an
// event nor a toast, only the end signal with false. The empty staging area is the one thing left
// on disk.
void TestLibrary::unreadableAnswer()
{
    TestFolders folders;
    View view("detail");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    GetDownloadDataHttpResult handler(&view, "U");
    bool ok = true;
    QVERIFY(extractAndWait(handler, "<html>not found</html>", &ok));
    QVERIFY(!ok);
    QCOMPARE(events.count(), 0);
    QCOMPARE(view.popups()->count(), 0);
    QCOMPARE(tree(folders.documentsFolder()), QStringList{".learnPlanStaging/"});
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("U"));
}

void TestLibrary::damagedEntryLeavesNoPlan()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    const QByteArray content = "a stored entry whose bytes get damaged on the way";
    // The entry is stored uncompressed so that its content can be found in the archive and
    // altered. No length changes, so the damage shows only in the CRC, once the entry is read.
    // K.xml comes first and is intact, yet it must not stay behind without the rest.
    const QByteArray package = ZipFixture::corruptContent(
        ZipFixture().file("K.xml", planXml("K", "k")).file("media/k.bin", content, true).bytes(), content);
    View view("detail");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    GetDownloadDataHttpResult handler(&view, "K");
    bool ok = true;
    QVERIFY(extractAndWait(handler, package, &ok));
    QVERIFY(!ok);
    // Announced (the archive could be read), but nothing of it is in the library.
    QCOMPARE(events.count(), 1);
    QCOMPARE(tree(docs), (QStringList{".learnPlanStaging/"}));
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("K"));
}

// Storage can run out at two points: a check before the announcement that goes by the declared
// sizes, and the writing itself. Both have to end in the same toast and leave the existing plan A
// alone.
void TestLibrary::storageFullLeavesNoPlan()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    // Room for 16 MB beside the 64 MB that always stay free.
    SmallFileSystem small(docs, "size=80m");
    // Skipping is not failing: without the rights to mount, the test reports why and the others go
    // on.
    if (!small.mounted())
        QSKIP("cannot mount a small file system here (needs root)");
    QVERIFY(write(docs + "/.learnPlanDocs/A/A.xml", planXml("A", "already there")));
    View view("detail");
    bool ok = true;
    {
        // Declares more than the room there is: refused before anything is written.
        const QByteArray package = ZipFixture()
                                       .file("F.xml", planXml("F", "full"))
                                       .file("media/f.bin", QByteArray(20 * 1024 * 1024, 'f'))
                                       .bytes();
        // Twenty megabytes of one repeated byte shrink to almost nothing. The refusal therefore
        // comes from the 20 MB the entries declare against the 16 MB of room, not from the size of
        // the package.
        QVERIFY(package.size() < 256 * 1024);
        GetDownloadDataHttpResult handler(&view, "F");
        QVERIFY(extractAndWait(handler, package, &ok));
        QVERIFY(!ok);
        QCOMPARE(toasts(view), QStringList{GetDownloadDataHttpResult::NoSpaceToast});
    }
    {
        // Fits when it is announced; another writer then takes the room before its entry is written.
        const QString filler = docs + "/filler.bin";
        // The announcement comes after the check of the free space and before the first file is
        // written, which makes it the moment to use up the room. All but 256 KB of what is
        // available is filled, too little for the 3 MB entry.
        view.addEventListener(
            ServiceResultEvent::DownloadDataStatus, &view, "fill", [&](ServiceResultEvent&) {
                QFile f(filler);
                if (f.open(QIODevice::WriteOnly))
                    f.write(QByteArray(qint64(FreeSpace::ofPath(docs)->availableBytes) - 256 * 1024, 'x'));
            });
        const QByteArray package = ZipFixture()
                                       .file("F.xml", planXml("F", "full"))
                                       .file("media/f.bin", QByteArray(3 * 1024 * 1024, 'f'))
                                       .bytes();
        GetDownloadDataHttpResult handler(&view, "F");
        QVERIFY(extractAndWait(handler, package, &ok));
        QVERIFY(!ok);
        // The first toast is left from the block above. This package adds two: the finished
        // download, then the failure while writing.
        QCOMPARE(toasts(view),
                 (QStringList{GetDownloadDataHttpResult::NoSpaceToast, GetDownloadDataHttpResult::DoneToast,
                              GetDownloadDataHttpResult::NoSpaceToast}));
        // The listener refers to `filler`, which ends with this block, and the announcement of
        // package G further down would call it again. It has to be removed here, not at the end of
        // the test.
        view.removeEventListener(ServiceResultEvent::DownloadDataStatus, &view, "fill");
        // The file counts against the space G needs, and it would also appear in the tree compared
        // next.
        QVERIFY(QFile::remove(filler));
    }
    QCOMPARE(tree(docs), (QStringList{".learnPlanDocs/", ".learnPlanDocs/A/", ".learnPlanDocs/A/A.xml",
                                      ".learnPlanStaging/"}));
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("F"));
    // The space is free again: the next package fits.
    GetDownloadDataHttpResult again(&view, "G");
    QVERIFY(extractAndWait(again, ZipFixture().file("G.xml", planXml("G", "g")).bytes(), &ok));
    QVERIFY(ok);
    DownloadDataObtain library(&view);
    QCOMPARE(ids(library.getDownPlanClassItemList()), (QStringList{"A", "G"}));
}

// A package with only folders and empty files is announced and ends as a success, but there is no
// plan afterwards. So success of an extraction does not by itself mean that the plan is present.
void TestLibrary::packageWithoutFilesMakesNoFolder()
{
    TestFolders folders;
    const QByteArray package = ZipFixture().folder("only").file("only/empty.txt", "", true).bytes();
    View view("detail");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    GetDownloadDataHttpResult handler(&view, "E");
    bool ok = false;
    QVERIFY(extractAndWait(handler, package, &ok));
    QVERIFY(ok);
    QCOMPARE(events.count(), 1);
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("E"));
}

// An extraction swaps the whole plan folder: stale.txt, which the new package lacks, must not
// survive beside the new document.
void TestLibrary::extractionReplacesAnExistingFolder()
{
    TestFolders folders;
    const QString lib = folders.documentsFolder() + "/.learnPlanDocs";
    QVERIFY(write(lib + "/R/R.xml", planXml("R", "old")));
    QVERIFY(write(lib + "/R/stale.txt", "old"));
    View view("detail");
    GetDownloadDataHttpResult handler(&view, "R");
    bool ok = false;
    QVERIFY(extractAndWait(handler, ZipFixture().file("R.xml", planXml("R", "new")).bytes(), &ok));
    QVERIFY(ok);
    QCOMPARE(tree(lib), (QStringList{"R/", "R/R.xml"}));
    DownloadDataObtain library(&view);
    QCOMPARE(library.getDownPlanClassItemList()->atAs<ClassItemVO>(0)->title(), QStringLiteral("new"));
}

void TestLibrary::packageBeyondTheFreeSpaceIsRefused()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    QVERIFY(write(docs + "/.learnPlanDocs/A/A.xml", planXml("A", "already there")));
    // A small package whose entries declare 4 GiB each, more in all than the documents' file system
    // has free.
    const quint32 declared = 0xFFFFFFFEu;
    // Rounded down and then two more, so the sum is above the free space whatever the remainder.
    // With 10 GiB free the division gives 2, so 4 entries declare about 16 GiB.
    const qint64 count = qint64(FreeSpace::ofPath(docs)->availableBytes) / declared + 2;
    ZipFixture fixture;
    fixture.file("B.xml", planXml("B", "bomb"));
    // Each entry really holds one byte; only the declared size is large. This way the test needs
    // hardly any space on any machine.
    for (qint64 i = 0; i < count; ++i)
        fixture.file(QString("media/e%1.bin").arg(i), "x", true);
    QByteArray package = fixture.bytes();
    // The sizes are altered in the finished archive, one entry per call, each call working on the
    // result of the one before.
    for (qint64 i = 0; i < count; ++i)
        package = ZipFixture::withDeclaredSize(package, QString("media/e%1.bin").arg(i).toUtf8(), declared);
    View view("detail");
    QVariantList data;
    view.addEventListener(ServiceResultEvent::DownloadDataStatus, &view, "record",
                          [&data](ServiceResultEvent& event) { data << event.data; });
    GetDownloadDataHttpResult handler(&view, "B");
    bool ok = true;
    QVERIFY(extractAndWait(handler, package, &ok));
    QVERIFY(!ok);
    QCOMPARE(toasts(view), QStringList{QStringLiteral("存储空间不足，无法保存该课程！")});
    // No announcement of a finished download: the screen hears that the plan is not downloaded.
    QCOMPARE(data, QVariantList{false});
    QCOMPARE(tree(docs), (QStringList{".learnPlanDocs/", ".learnPlanDocs/A/", ".learnPlanDocs/A/A.xml",
                                      ".learnPlanStaging/"}));
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("B"));
}

// The space check trusts the declared 1,000 bytes and lets the package through, although the entry
// inflates to 8 << 20 = 8,388,608. So the excess has to be noticed during the inflating, after the
// announcement has gone out.
void TestLibrary::packageInflatingPastItsDeclaredSizeFails()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    const QByteArray package =
        ZipFixture::withDeclaredSize(ZipFixture()
                                         .file("B.xml", planXml("B", "bomb"))
                                         .file("media/b.bin", QByteArray(8 << 20, '\0'))
                                         .bytes(),
                                     "media/b.bin", 1000);
    View view("detail");
    GetDownloadDataHttpResult handler(&view, "B");
    bool ok = true;
    QVERIFY(extractAndWait(handler, package, &ok));
    QVERIFY(!ok);
    // Announced when the archive was read; then the failure, once.
    QCOMPARE(toasts(view),
             (QStringList{QStringLiteral("下载完毕！"), QStringLiteral("课程包有误，无法保存该课程！")}));
    QCOMPARE(tree(docs), (QStringList{".learnPlanStaging/"}));
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("B"));
}

namespace {

// A chain of `levels` folders "d/d/…" below `root`, made one level at a time (the whole path is far
// longer than PATH_MAX), with a file at the bottom.
bool makeDeepChain(const QString& root, int levels)
{
    // Starts from a descriptor for the root, so that each later call names one short component and
    // no path ever reaches the length limit.
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    for (int i = 0; i < levels; ++i) {
        if (::mkdirat(fd, "d", 0755) != 0)
            return false;
        // The next folder is opened relative to the current one, which is closed right after. At
        // most two descriptors are open at a time, whatever the number of levels.
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        if (next < 0)
            return false;
        fd = next;
    }
    const int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::close(fd);
    if (file < 0)
        return false;
    ::close(file);
    return true;
}

} // namespace

// Both ways of deleting a folder, by the scan and by the user, have to cope with a tree too deep
// to be named by one path.
void TestLibrary::deletionAtAnyDepth()
{
    TestFolders folders;
    const QString lib = folders.documentsFolder() + "/.learnPlanDocs";
    QVERIFY(write(lib + "/D/D.xml", planXml("D", "deep")));
    QVERIFY(write(lib + "/E/E.xml", planXml("E", "kept")));
    // 2,100 levels of "/d" make 4,200 bytes, beyond the 4,096 of PATH_MAX on Linux. A deletion
    // that builds full paths fails before it gets to the bottom.
    QVERIFY(makeDeepChain(lib + "/D", 2100));
    // The same depth in a folder that is no plan: the scan deletes it.
    QVERIFY(QDir().mkpath(lib + "/junk"));
    QVERIFY(makeDeepChain(lib + "/junk", 2100));
    View view("offline");
    DownloadDataObtain library(&view);
    QVERIFY(!QFileInfo::exists(lib + "/junk"));
    QCOMPARE(ids(library.getDownPlanClassItemList()), (QStringList{"D", "E"}));
    // The record is the library's own and belongs to the entry being removed; index 0 is D, as the
    // list is in name order.
    library.deleteLearnPlan(QList<ClassItemVO*>{library.getDownPlanClassItemList()->atAs<ClassItemVO>(0)});
    QCOMPARE(ids(library.getDownPlanClassItemList()), QStringList{"E"});
    QCOMPARE(tree(lib), (QStringList{"E/", "E/E.xml"}));
}

// An entry beyond the limits is skipped and the package still succeeds. The limits are 64 levels
// and a path of 1,024 bytes, tested on both sides for the depth.
void TestLibrary::entriesTooDeepOrTooLongAreNotPlaced()
{
    TestFolders folders;
    const QString lib = folders.documentsFolder() + "/.learnPlanDocs";
    // The file name counts as a level: chain(64) is 63 times "d/" and then "f.txt".
    auto chain = [](int levels) {
        QByteArray name;
        for (int i = 0; i < levels - 1; ++i)
            name += "d/";
        return name + "f.txt";
    };
    // Five levels of 250 bytes each: every name fits the file system, the path does not fit 1,024.
    QByteArray longName;
    // Four times 251 bytes with the slash, and 250 at the end, make 1,254 bytes in only five
    // levels, so the length alone is what rules this entry out.
    for (int i = 0; i < 4; ++i)
        longName += QByteArray(250, char('k' + i)) + '/';
    longName += QByteArray(250, 'z');
    const QByteArray package = ZipFixture()
                                   .file("P.xml", planXml("P", "deep entries"))
                                   .file(chain(2100), "past PATH_MAX")
                                   .file(chain(65), "65 levels")
                                   .file(chain(64), "64 levels")
                                   .file(longName, "a long path")
                                   .bytes();
    View view("detail");
    GetDownloadDataHttpResult handler(&view, "P");
    bool ok = false;
    QVERIFY(extractAndWait(handler, package, &ok));
    QVERIFY(ok);
    QStringList expected{"P/", "P/P.xml"};
    QString folder = "P";
    // The 63 folders of chain(64). The entry with 65 levels needs one folder more, and its absence
    // here shows that a refused entry does not leave folders behind either.
    for (int i = 0; i < 63; ++i) {
        folder += "/d";
        expected << folder + "/";
    }
    expected << folder + "/f.txt";
    expected.sort();
    QCOMPARE(tree(lib), expected);
}

// A folder that exists but cannot be listed must not count as a downloaded plan, or the plan could
// neither be opened nor fetched again.
void TestLibrary::folderThatCannotBeListedDoesNotBlock()
{
    TestFolders folders;
    const QString lib = folders.documentsFolder() + "/.learnPlanDocs";
    // A folder whose document names another plan: never listed, opened or deleted under "P".
    QVERIFY(write(lib + "/P/P.xml", planXml("Q", "another plan")));
    QVERIFY(write(lib + "/P/old.txt", "old"));
    // And one whose document is not well formed.
    QVERIFY(write(lib + "/R/R.xml", "<learnPlan ID=\"R\"><info>"));
    {
        // The first library is gone at the end of the block, so the list checked later comes from
        // a fresh scan.
        View view("offline");
        DownloadDataObtain library(&view);
        QCOMPARE(ids(library.getDownPlanClassItemList()), QStringList());
    }
    // The answer depends on the document and not on the folder: P.xml names another plan, R.xml
    // breaks off.
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("P"));
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("R"));
    View view("detail");
    GetDownloadDataHttpResult handler(&view, "P");
    bool ok = false;
    QVERIFY(extractAndWait(handler, ZipFixture().file("P.xml", planXml("P", "new")).bytes(), &ok));
    QVERIFY(ok);
    // The new package takes over the folder completely; old.txt does not stay.
    QCOMPARE(tree(lib + "/P"), QStringList{"P.xml"});
    DownloadDataObtain library(&view);
    QCOMPARE(ids(library.getDownPlanClassItemList()), QStringList{"P"});
    QVERIFY(DownloadDataObtain::isPlanPresentOrExtracting("P"));
}

namespace {

// A plan document "E" around `inner` (what stands inside the root element).
QByteArray entryDocument(const QByteArray& inner,
                         const QByteArray& prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
{
    // The ID is always "E" because the scan test stores each document as E/E.xml and lists it only
    // when folder and ID agree. Callers pass an empty prolog when something else has to stand in
    // front of the root.
    return prolog + "<learnPlan ID=\"E\" imgSource=\"/c.png\" versionName=\"1.0.2\">" + inner +
           "</learnPlan>";
}

// Gives the title and the size "3M" that most rows of the table expect.
const QByteArray kHeader =
    "<info><learnPlanName>标题</learnPlanName><releaseDate>2013-05-06 10:20:30.0</releaseDate>"
    "<size>3M</size></info>";

// A body of `periods` periods.
QByteArray body(int periods)
{
    // Each period takes at least 85 bytes, so body(20000) is more than 1.7 MB and puts whatever
    // follows it far beyond any single small read.
    QByteArray out = "<segment name=\"S\"><activity name=\"A\">";
    for (int i = 0; i < periods; ++i)
        out += "<period ID=\"p" + QByteArray::number(i) + "\" name=\"课时\" type=\"video\" links=\"/m/" +
               QByteArray::number(i) + ".mp4\" imgSource=\"/img/t.png\"/>\n";
    return out + "</activity></segment>";
}

// The files (not folders) in the staging area, relative to it.
QStringList stagingFiles(const QString& docs)
{
    QStringList files;
    // tree() marks folders with a slash at the end. Leaving them out keeps an extraction's still
    // empty staging folder from being counted as a package file.
    for (const QString& item : tree(docs + "/.learnPlanStaging")) {
        if (!item.endsWith(u'/'))
            files << item;
    }
    return files;
}

// A package of `bytes` bytes of content that does not compress.
QByteArray largePackage(const QString& id, int bytes)
{
    // Left uninitialised because the loop below sets every byte.
    QByteArray noise(bytes, Qt::Uninitialized);
    // A xorshift generator with a fixed start, so every run builds the same package. The start
    // must not be zero, since zero shifted and combined with itself stays zero. The noise keeps
    // the archive about as large as its content, which the tests of slow and broken transfers
    // depend on.
    quint32 x = 2463534242u;
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return ZipFixture().file(id + ".xml", planXml(id, "large")).file("media/v.mp4", noise).bytes();
}

} // namespace

// The list needs only the header, but a document counts only when it is well formed to its end:
// the reading never stops after the header.
void TestLibrary::entryReadsTheWholeDocument_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("quick"); // read by the quick pass alone

    // In the rows, `quick` false with `listed` true means that the quick pass declines and the
    // general reader then accepts the document. A row that is not listed has no meaningful title
    // or size.
    const QString t = QStringLiteral("标题");
    QTest::newRow("plain") << entryDocument(kHeader + body(3)) << true << t << "3M" << true;
    QTest::newRow("fine header, unclosed element at the end")
        << entryDocument(kHeader + body(3) + "<segment>") << false << ""
        << "" << false;
    // The header is complete and correct before the mistake, so a reader that stopped after it
    // would list this plan.
    QTest::newRow("fine header, wrong end tag deep in the body")
        << entryDocument(kHeader + body(3).replace("</activity>", "</activiti>")) << false << ""
        << "" << false;
    // Cuts the last five bytes, so the document ends in "</learn".
    QTest::newRow("fine header, no end of the root")
        << entryDocument(kHeader + body(3)).chopped(5) << false << ""
        << "" << false;
    QTest::newRow("fine header, a second root after it")
        << entryDocument(kHeader) + "<learnPlan/>" << false << ""
        << "" << false;
    QTest::newRow("fine header, text after the root") << entryDocument(kHeader) + "x" << false << ""
                                                      << "" << false;
    // XML knows only five named entities by itself, and &nbsp; is not one of them; without a
    // document type it is an error.
    QTest::newRow("fine header, unknown entity later")
        << entryDocument(kHeader + "<introduction>&nbsp;</introduction>") << false << ""
        << "" << false;
    QTest::newRow("fine header, duplicate attribute later")
        << entryDocument(kHeader + "<period ID=\"a\" ID=\"b\"/>") << false << ""
        << "" << false;
    QTest::newRow("fine header, bare ampersand later")
        << entryDocument(kHeader + "<introduction>a & b</introduction>") << false << ""
        << "" << false;
    QTest::newRow("fine header, two dashes in a later comment")
        << entryDocument(kHeader + "<!-- a -- b -->") << false << ""
        << "" << false;
    QTest::newRow("fine header, control character later")
        << entryDocument(kHeader + "<introduction>\x01</introduction>") << false << ""
        << "" << false;
    QTest::newRow("fields in another order, after the body")
        << entryDocument(body(3) + "<size>3M</size><releaseDate>2013-05-06 10:20:30.0</releaseDate>"
                                   "<learnPlanName>标题</learnPlanName>")
        << true << t << "3M" << true;
    // Together with the next row this shows that size does not change the result: a header after
    // 20,000 periods is found, and a mistake after them still rejects the document.
    QTest::newRow("huge document, header at its end")
        << entryDocument(body(20000) + kHeader) << true << t << "3M" << true;
    QTest::newRow("huge document, malformed at its end")
        << entryDocument(kHeader + body(20000) + "<") << false << ""
        << "" << false;
    // When a field occurs twice, the first one counts.
    QTest::newRow("first of two counts")
        << entryDocument(kHeader + "<learnPlanName>second</learnPlanName>") << true << t << "3M" << true;
    // The fields are optional; an ID in the root of a well-formed document is enough to be listed,
    // with an empty title.
    QTest::newRow("no header elements") << entryDocument(body(2)) << true << ""
                                        << "" << true;
    QTest::newRow("empty root") << QByteArray("<learnPlan ID=\"E\"/>") << true << ""
                                << "" << true;
    QTest::newRow("no declaration, comments around")
        << "<!-- made by hand -->\n" + entryDocument(kHeader, "") + "\n<!-- end -->\n"
        << true << t << "3M" << true;
    // The pieces are joined in order: "A&" from the text, "B" from the child element, nothing from
    // the comment, "<" from the reference and "<C>" from the CDATA section. The spaces at both
    // ends are trimmed.
    QTest::newRow("text of child elements, references, CDATA, comments")
        << entryDocument(
               "<learnPlanName> A&amp;<b>B</b><!-- not text -->&lt;<![CDATA[<C>]]> </learnPlanName>")
        << true << "A&B<<C>"
        << "" << true;
    // The bytes E3 80 80 are U+3000, the wide space of Chinese text, which is trimmed like the
    // ASCII ones.
    QTest::newRow("white space trimmed, ideographic space included")
        << entryDocument("<learnPlanName>\n\t\xE3\x80\x80标题\xE3\x80\x80 \n</learnPlanName>") << true << t
        << "" << true;
    // Hexadecimal 6807 is 标 and decimal 39064 is 题, so the title is the same as in the plain rows.
    QTest::newRow("character reference")
        << entryDocument("<learnPlanName>&#x6807;&#39064;</learnPlanName>") << true << t << "" << false;
    // XML requires a carriage return followed by a line feed to be read as one line feed. The
    // quick pass leaves this to the general reader.
    QTest::newRow("line ends of Windows in a field")
        << entryDocument("<learnPlanName>a\r\nb</learnPlanName>") << true << "a\nb"
        << "" << false;
    QTest::newRow("document type with an entity")
        << "<!DOCTYPE learnPlan [<!ENTITY t \"标题\">]>" +
               entryDocument("<learnPlanName>&t;</learnPlanName>", "")
        << true << t << "" << false;
    QTest::newRow("declared namespace prefix")
        << QByteArray("<learnPlan xmlns:x=\"urn:x\" "
                      "ID=\"E\"><x:info/><learnPlanName>标题</learnPlanName></learnPlan>")
        << true << t << "" << false;
    // The byte FF never occurs in UTF-8. It becomes U+FFFD in the title instead of making the
    // document unreadable.
    QTest::newRow("malformed UTF-8 reads as replacement characters")
        << entryDocument("<learnPlanName>a\xFF</learnPlanName>") << true << QString::fromUtf8("a\xEF\xBF\xBD")
        << "" << false;
    QTest::newRow("U+FEFF at the start of a field is kept")
        << entryDocument("<learnPlanName>\xEF\xBB\xBF标题</learnPlanName>") << true
        << QString(QChar(0xFEFF)) + t << "" << false;
    QTest::newRow("empty file") << QByteArray() << false << ""
                                << "" << false;
    // An XML declaration may stand only at the very start; one space before it makes the document
    // malformed.
    QTest::newRow("declaration not at the start") << " " + entryDocument(kHeader) << false << ""
                                                  << "" << false;
}

void TestLibrary::entryReadsTheWholeDocument()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, listed);
    QFETCH(QString, title);
    QFETCH(QString, size);
    QFETCH(bool, quick);

    const std::optional<PlanEntryHeader> header = PlanEntryReader::read(document);
    QCOMPARE(header.has_value(), listed);
    // Whichever way read() takes, the result has to be that of the general reader, including the
    // case where there is none.
    QCOMPARE(PlanEntryReader::readGeneral(document), header);
    PlanEntryHeader quickHeader;
    // This pins down which documents take the short way. A change that made the quick pass decline
    // more would give correct results but fail here.
    QCOMPARE(PlanEntryReader::readQuick(document, quickHeader) == PlanEntryReader::Quick::Accepted, quick);
    if (listed) {
        QCOMPARE(header->id, QStringLiteral("E"));
        QCOMPARE(header->learnPlanName, title);
        QCOMPARE(header->size, size);
    }

    // The same through the scan of a real library folder.
    TestFolders folders;
    const QString lib = folders.documentsFolder() + "/.learnPlanDocs";
    QVERIFY(write(lib + "/E/E.xml", document));
    View view("offline");
    DownloadDataObtain library(&view);
    QCOMPARE(ids(library.getDownPlanClassItemList()), listed ? QStringList{"E"} : QStringList());
    if (listed)
        QCOMPARE(library.getDownPlanClassItemList()->atAs<ClassItemVO>(0)->title(), title);
    // A document the list cannot read leaves its folder where it is.
    QVERIFY(QFile::exists(lib + "/E/E.xml"));
}

// Documents near the plain ones, changed one byte or one snippet at a time: whatever the quick
// pass accepts, the XML reader accepts with the same fields, and every document reads as that
// reader reads it.
void TestLibrary::quickPassAgreesWithTheXmlReader()
{
    // The first base is a typical document, the second mixes comments, child elements, both kinds
    // of quotes and CDATA, the third has a different root name, a field nested in itself and an
    // empty field.
    const QList<QByteArray> bases = {
        entryDocument(kHeader + body(2)),
        entryDocument("<!-- c --><learnPlanName>a&amp;b<i>c</i></learnPlanName><x a='1' b=\"'\"/>"
                      "<![CDATA[ ]] > ]]><size> 1 </size>"),
        "<?xml version='1.0' encoding='utf-8' standalone='yes'?><r ID='E'><size><size>in</size>out</size>"
        "<learnPlanName/><releaseDate> &lt;&gt;&quot;&apos; </releaseDate></r><!-- end -->\n",
    };
    // Markup, references, line ends, bytes beyond ASCII (valid, malformed, special characters).
    const QList<QByteArray> snippets = {"<",
                                        ">",
                                        "&",
                                        "]]>",
                                        "--",
                                        "\"",
                                        "'",
                                        "/",
                                        "\r",
                                        "\n",
                                        "\t",
                                        "\x01",
                                        "\x7F",
                                        "=",
                                        " ",
                                        "a",
                                        ":",
                                        "!",
                                        "[",
                                        "]",
                                        "xmlns",
                                        "?>",
                                        "<?pi?>",
                                        "<!---->",
                                        "<![CDATA[x]]>",
                                        "<!DOCTYPE r>",
                                        "<b/>",
                                        "</b>",
                                        "<size>",
                                        "</size>",
                                        "&amp;",
                                        "&#65;",
                                        "\xC3",
                                        "\xC0\x80",
                                        "\xC2\x85",
                                        "\xE6\xA0\x87",
                                        "\xE3\x80\x80",
                                        "\xED\xA0\x80",
                                        "\xEF\xBB\xBF",
                                        "\xEF\xB7\x90",
                                        "\xEF\xBF\xBE",
                                        "\xF0\x9F\x98\x80",
                                        "\xF4\x90\x80\x80"};
    // The fixed seed makes every run produce the same documents, so a failure can be repeated.
    quint32 seed = 20240901;
    auto next = [&seed](quint32 bound) {
        // The low bits of such a generator repeat after a few steps, the lowest one after two;
        // shifting them out keeps the choice among three kinds of change from falling into a
        // pattern.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    int accepted = 0;
    int documents = 0;
    for (const QByteArray& base : bases) {
        for (int round = 0; round < 5000; ++round) {
            QByteArray doc = base;
            const int changes = 1 + int(next(2));
            for (int c = 0; c < changes; ++c) {
                // The size is never zero here: a document loses one byte per change at most, and
                // there are two changes at most, so the remainder in next() is always defined.
                const qsizetype at = next(quint32(doc.size()));
                switch (next(3)) {
                case 0:
                    doc.remove(at, 1);
                    break;
                case 1:
                    doc.insert(at, snippets[next(quint32(snippets.size()))]);
                    break;
                default:
                    doc.replace(at, 1, snippets[next(quint32(snippets.size()))]);
                    break;
                }
            }
            ++documents;
            const std::optional<PlanEntryHeader> general = PlanEntryReader::readGeneral(doc);
            PlanEntryHeader quick;
            if (PlanEntryReader::readQuick(doc, quick) == PlanEntryReader::Quick::Accepted) {
                ++accepted;
                // The check goes one way only. The quick pass may decline a document the general
                // reader accepts, but must not accept one it rejects or return other fields.
                if (!general || *general != quick)
                    QFAIL(qPrintable("the quick pass accepted differently: " +
                                     QString::fromUtf8(doc.toPercentEncoding())));
            }
            // Holds for declined documents too, where read() has to fall back on the general
            // reader.
            QCOMPARE(PlanEntryReader::read(doc), general);
        }
    }
    // Most changes keep a document well formed somewhere the quick pass reads (text, values).
    QVERIFY2(accepted > documents / 10, qPrintable(QString::number(accepted)));
}

// The entries are built once the cleaning and the moves are done: a cover found through a
// folder that the scan deletes is gone, a document that the move replaces is read anew, and a
// document behind a link is still read.
void TestLibrary::scanReadsWholeDocumentsAfterTheCleaning()
{
    TestFolders folders;
    const QString lib = folders.documentsFolder() + "/.learnPlanDocs";
    // From the folder A the cover leads to junk/c.png, which exists when the scan begins. The scan
    // then deletes junk, so an address worked out too early would point to nothing.
    QVERIFY(write(lib + "/A/A.xml", planXml("A", "cover in junk", "/../junk/c.png")));
    QVERIFY(write(lib + "/junk/c.png", "png"));
    QVERIFY(write(lib + "/B/B.xml", planXml("B", "old")));
    QVERIFY(write(lib + "/B_m/B.xml", planXml("B", "new")));
    QVERIFY(write(lib + "/C/real.xml", planXml("C", "behind a link")));
    // The target is relative, so it is looked up in the folder of the link and stays inside the
    // plan folder.
    QVERIFY(QFile::link("real.xml", lib + "/C/C.xml"));
    // A folder that has the name of the document: D cannot be listed, but is not cleaned away
    // either.
    QVERIFY(QDir().mkpath(lib + "/D/D.xml"));
    QVERIFY(write(lib + "/F/F.xml", planXml("F", "fine") + "<trailing/>"));

    View view("offline");
    DownloadDataObtain library(&view);
    const ObservableList* list = library.getDownPlanClassItemList();
    QCOMPARE(ids(list), (QStringList{"A", "B", "C"}));
    QCOMPARE(list->atAs<ClassItemVO>(0)->imgSource(), DownloadDataObtain::DefaultCover);
    QCOMPARE(list->atAs<ClassItemVO>(1)->title(), QStringLiteral("new"));
    QCOMPARE(list->atAs<ClassItemVO>(2)->title(), QStringLiteral("behind a link"));
    // A folder whose document is a folder, or not well formed, is a plan folder all the same.
    QVERIFY(QFileInfo(lib + "/D/D.xml").isDir());
    QVERIFY(QFile::exists(lib + "/F/F.xml"));
    QVERIFY(!QFile::exists(lib + "/junk"));
}

void TestLibrary::packageStreamsIntoTheStagingArea()
{
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    RecordingServer server;
    Settings s = Platform::settings();
    s.baseUrl = server.baseUrl();
    // The address of the local server has to be in the settings before the request is sent. The
    // other settings are kept as they were read.
    Platform::setSettings(s);
    const QByteArray package = largePackage("S", 600 * 1024);
    // The answer is sent in pieces with pauses, which gives the test time to look at the file
    // while it is still growing.
    server.setAnswer(TavoroService::DownloadDataPath,
                     RecordingServer::Answer::bytes(package, "application/zip").trickled(6, 150));
    View view("detail");
    TavoroService service(&view);
    QSignalSpy ended(GetDownloadDataHttpResult::notifier(), &PlanExtractionNotifier::extractionEnded);

    service.getDownloadData("S");
    // While the answer is still arriving, what came of it is already on disk in the staging area.
    qint64 seen = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QStringList files = stagingFiles(docs);
            // Exactly one file means that the package alone is there and nothing has been unpacked
            // yet.
            if (files.size() == 1)
                seen = QFileInfo(docs + "/.learnPlanStaging/" + files.first()).size();
            return seen > 0;
        },
        5000));
    // Less than the whole on disk proves that the data is written as it arrives and not in one go
    // at the end.
    QVERIFY2(seen < package.size(), qPrintable(QString::number(seen)));
    QVERIFY(toasts(view).isEmpty());
    QCOMPARE(HttpConnect::requestsInFlight(), 1);
    // The whole of it is extracted from there, and the package file goes after.
    QVERIFY(ended.wait(20000));
    QVERIFY(ended.first().at(1).toBool());
    QCOMPARE(toasts(view), QStringList{GetDownloadDataHttpResult::DoneToast});
    QCOMPARE(QFileInfo(docs + "/.learnPlanDocs/S/media/v.mp4").size(), 600 * 1024);
    // The end of the extraction is signalled before the clean-up has to be complete, so these two
    // checks retry for a while instead of looking once.
    QTRY_COMPARE(stagingFiles(docs), QStringList());
    QTRY_COMPARE(HttpConnect::requestsInFlight(), 0);
}

void TestLibrary::brokenTransferLeavesNoPackageFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("connection cut") << "cut";
    QTest::newRow("stall") << "stall";
    QTest::newRow("storage full while streaming") << "full";
}

// Whatever breaks the transfer, the outcome is the same: the failure callback, a single toast, no
// extraction, and no partial package left on disk.
void TestLibrary::brokenTransferLeavesNoPackageFile()
{
    QFETCH(QString, kind);
    TestFolders folders;
    const QString docs = folders.documentsFolder();
    std::unique_ptr<SmallFileSystem> small;
    if (kind == "full") {
        // One megabyte against a package of about three, so the storage fills while the answer is
        // being written.
        small = std::make_unique<SmallFileSystem>(docs, "size=1m");
        if (!small->mounted())
            QSKIP("cannot mount a small file system here (needs root)");
    }
    RecordingServer server;
    Settings s = Platform::settings();
    s.baseUrl = server.baseUrl();
    // Well below the pause of 3,000 used for the stalled answer, so the request is given up in the
    // middle of it.
    s.requestStallTimeoutMs = 400;
    Platform::setSettings(s);
    const QByteArray package = largePackage("B", 3 * 1024 * 1024);
    RecordingServer::Answer answer = RecordingServer::Answer::bytes(package, "application/zip");
    if (kind == "cut")
        answer = answer.cutAfterBytes(package.size() / 2);
    else if (kind == "stall")
        answer = answer.trickled(2, 3000);
    server.setAnswer(TavoroService::DownloadDataPath, answer);
    View view("detail");
    TavoroService service(&view);
    bool failed = false;
    QSignalSpy started(GetDownloadDataHttpResult::notifier(), &PlanExtractionNotifier::extractionStarted);

    service.getDownloadData("B", [&failed] { failed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(failed, 10000);
    // Also for full storage: during the transfer it is reported as a failed request, not with the
    // toast about missing space that an extraction shows.
    QCOMPARE(toasts(view), QStringList{HttpConnect::FailureToast});
    // A package that did not arrive whole must not reach the extraction at all.
    QCOMPARE(started.count(), 0);
    QTRY_COMPARE(HttpConnect::requestsInFlight(), 0);
    QTRY_COMPARE(stagingFiles(docs), QStringList());
    QVERIFY(!DownloadDataObtain::isPlanPresentOrExtracting("B"));
    QVERIFY(!QFileInfo::exists(docs + "/.learnPlanDocs/B"));
}

// Runs with a QCoreApplication, so there is an event loop for timers, sockets and spies but no
// display is needed. The moc output is included after it because the class with Q_OBJECT is
// declared in this source file.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
