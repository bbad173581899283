/*
 * Tests the way of the base data from a zip answer to the lists a caller reads. The package goes
 * into GetBaseDataHttpResult, which extracts it in the background and signals extractionEnded;
 * NativeData then reads the JSON files below BaseData in the private folder. Some tests skip the
 * package and write those files directly, and the last one fetches the package over HTTP through
 * TavoroService. Every test creates its TestFolders first. Whether an extraction is running is
 * static state shared by all handlers, so a test that starts one also waits for its end.
 */
#include "Dao/HttpConnect.h"
#include "Dao/NativeData.h"
#include "LibraryFixture.h"
#include "RecordingServer.h"
#include "ScreenProbe.h"
#include "TestFolders.h"
#include "ZipFixture.h"
#include "dataOperation/ToastLabelComponent.h"
#include "httpresult/GetBaseDataHttpResult.h"
#include "model/vo/ChannelVO.h"
#include "model/vo/GradeVO.h"
#include "model/vo/SubjectVO.h"
#include "model/vo/TextBookVO.h"
#include "platform/FreeSpace.h"
#include "service/TavoroService.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QtTest>
#include <memory>

using namespace LibraryFixture;

namespace {

// GB18030 contains all of GBK, so these bytes stand for the GBK files of the real package. Text
// that cannot be encoded stops the run with qFatal, as replacement bytes would later look like a
// mistake of the reader.
QByteArray gbk(const QString& text)
{
    QStringEncoder encoder(QByteArrayLiteral("GB18030"));
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        qFatal("not encodable");
    return bytes;
}

// "field=value|field=value" for every record of a list, fields in declaration order.
QStringList dump(const ObservableList* list)
{
    QStringList out;
    for (const QObject* record : list->elements()) {
        QStringList fields;
        const QMetaObject* meta = record->metaObject();
        // Starting at QObject's own property count leaves out objectName, which would otherwise
        // open every record.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QString value = meta->property(i).read(record).toString();
            // A null value prints as <unset> and an empty one as nothing after the equals sign. An
            // expected text such as "channelCode=" therefore demands an empty string that is not
            // null.
            fields << QString::fromLatin1(meta->property(i).name()) + u'=' +
                          (value.isNull() ? "<unset>" : value);
        }
        out << fields.join(u'|');
    }
    return out;
}

// Six elements that give five records: the bare text is dropped, the numeric code 3 is read as the
// text "3", and the record without a code stays with an empty one. C0001 stands twice, which the
// name lookup needs to show which one wins.
const QString kChannels = QStringLiteral(R"([{"ChannelCode":"C0001","ChannelName":"小学","Other":1},
                                             {"ChannelCode":"C0002","ChannelName":"初中喆"},
                                             {"ChannelCode":3,"ChannelName":"数字"},
                                             "not an object",
                                             {"ChannelName":"无代码"},
                                             {"ChannelCode":"C0001","ChannelName":"小学（新）"}])");

// A complete small package: every list of one stage, one subject and one edition.
ZipFixture basePackage()
{
    // Returned by value, so a test can chain further entries before bytes() packs them. The
    // grade's TextBookID, 20038.5, differs from its folder 20038 on purpose of nothing but the
    // data: the list is found by its folder, whatever the record says.
    return ZipFixture()
        .file("BaseData/CHANNEL.json", gbk(kChannels))
        .file("BaseData/C0001/SUBJECT.json",
              gbk(R"([{"SubjectID":"10002","SubjectName":"小学数学","ChannelCode":"C0001"},
                      {"SubjectID":10003,"SubjectName":"语文","ChannelCode":"C0001"},
                      {"SubjectID":"10004","SubjectName":"英","ChannelCode":"C0001"}])"))
        .file(
            "BaseData/C0001/10002/TEXTBOOK.json",
            gbk(R"([{"TextBookID":"20038","TextBookName":"人教版","SubjectID":"10002","ChannelCode":"C0001"}])"))
        .file("BaseData/C0001/10002/20038/GRADELEVEL.json",
              gbk(R"([{"GradeCode":"GO004","GradeName":"四年级上册","ChannelCode":"C0001","SubjectID":"10002",
                       "TextBookID":20038.5}])"));
}

// Other kinds of popup are skipped, so comparing this list says nothing about them.
QStringList toasts(const View& view)
{
    QStringList out;
    for (QObject* e : view.popups()->elements()) {
        if (auto* t = qobject_cast<ToastLabelComponent*>(e))
            out << t->toastStr();
    }
    return out;
}

// Runs one package through a handler of its own. The return value tells whether an extraction
// started and ended in time, while ok tells whether it succeeded. On a false return ok keeps its
// old value, so callers preset it to the opposite of what they expect.
bool extract(View& view, const QByteArray& package, bool* ok)
{
    // Connected before the answer is handed over, so that no signal of this extraction is missed.
    QSignalSpy ended(GetBaseDataHttpResult::notifier(), &BaseDataExtractionNotifier::extractionEnded);
    GetBaseDataHttpResult handler(&view);
    HttpAnswer answer;
    answer.format = AnswerFormat::Bytes;
    answer.body = package;
    handler.httpResult(answer);
    // With no extraction running there is no signal to wait for, so this fails at once instead of
    // sitting out the 20 seconds.
    if (!GetBaseDataHttpResult::isExtracting())
        return false;
    if (!ended.wait(20000))
        return false;
    *ok = ended.first().first().toBool();
    return true;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration; a slot with a _data twin runs
// once for each row the twin adds.
class TestBaseData : public QObject
{
    Q_OBJECT
private slots:
    void listsFromGbkText();
    void unreadableListsAreEmpty_data();
    void unreadableListsAreEmpty();
    void codesThatAreNoFolderNames_data();
    void codesThatAreNoFolderNames();
    void nameLookups();
    void packageExtractedThenAnnounced();
    void lastEntryFolderOrEmpty_data();
    void lastEntryFolderOrEmpty();
    void screenAskingDuringExtractionWaits();
    void unreadableAnswer();
    void cutShortExtractionIsFetchedAgain();
    void hostileNamesStayInside();
    void packageBeyondTheFreeSpaceIsRefused();
    void entryInflatingPastItsDeclaredSizeFails();
    void packageStreamsIntoThePrivateFolder();
};

// Writes the list file of each level, one folder deeper each time (stage, subject, edition), and
// compares every field read back. The records mix texts, numbers, booleans, nulls and absent
// fields to pin down how each becomes a string.
void TestBaseData::listsFromGbkText()
{
    TestFolders folders;
    const QString base = folders.privateFolder() + "/BaseData";
    // "喆" is GBK but not GB2312: a strict GB2312 decoder would damage it.
    QVERIFY(write(base + "/CHANNEL.json", gbk(kChannels)));
    NativeData data;
    std::unique_ptr<ObservableList> channels(data.getChannelList());
    QCOMPARE(channels->elementType(), &ChannelVO::staticMetaObject);
    QCOMPARE(dump(channels.get()), (QStringList{
                                       QStringLiteral("channelCode=C0001|channelName=小学"),
                                       QStringLiteral("channelCode=C0002|channelName=初中喆"),
                                       QStringLiteral("channelCode=3|channelName=数字"),
                                       QStringLiteral("channelCode=|channelName=无代码"),
                                       QStringLiteral("channelCode=C0001|channelName=小学（新）"),
                                   }));

    // Subject names lose their first two characters: "小学数学" becomes "数学". The two characters of
    // "语文" leave nothing, and neither the single "英" nor an absent name may fail; all three give
    // an empty, non-null name.
    QVERIFY(write(base + "/C0001/SUBJECT.json",
                  gbk(R"([{"SubjectID":"10002","SubjectName":"小学数学","ChannelCode":"C0001"},
                          {"SubjectID":10003,"SubjectName":"语文","ChannelCode":"C0001"},
                          {"SubjectID":"10004","SubjectName":"英","ChannelCode":"C0001"},
                          {"SubjectID":"10005","ChannelCode":"C0001"}])")));
    std::unique_ptr<ObservableList> subjects(data.getSubjectList("C0001"));
    QCOMPARE(dump(subjects.get()), (QStringList{
                                       QStringLiteral("subjectID=10002|subjectName=数学|channelCode=C0001"),
                                       QStringLiteral("subjectID=10003|subjectName=|channelCode=C0001"),
                                       QStringLiteral("subjectID=10004|subjectName=|channelCode=C0001"),
                                       QStringLiteral("subjectID=10005|subjectName=|channelCode=C0001"),
                                   }));

    // 12345678901234567 lies above 2^53, where a double no longer holds every integer and would
    // give ...568. The expected text keeps the last digit, so whole numbers must not pass through
    // a double. Null and absent fields both become empty.
    QVERIFY(write(
        base + "/C0001/10002/TEXTBOOK.json",
        gbk(R"([{"TextBookID":"20038","TextBookName":"人教版","SubjectID":"10002","ChannelCode":"C0001"},
                          {"TextBookID":12345678901234567,"TextBookName":true,"SubjectID":null}])")));
    std::unique_ptr<ObservableList> books(data.getTextBookList("C0001", "10002"));
    QCOMPARE(dump(books.get()),
             (QStringList{
                 QStringLiteral("textBookID=20038|textBookName=人教版|subjectID=10002|channelCode=C0001"),
                 QStringLiteral("textBookID=12345678901234567|textBookName=true|subjectID=|channelCode="),
             }));

    // Fractions keep their shortest form, 20038.5 and 0.1, and 1e21 comes out in exponent form as
    // 1e+21.
    QVERIFY(
        write(base + "/C0001/10002/20038/GRADELEVEL.json",
              gbk(R"([{"GradeCode":"GO004","GradeName":"四年级上册","ChannelCode":"C0001","SubjectID":"10002",
                           "TextBookID":20038.5},
                          {"GradeCode":-7,"GradeName":0.1,"ChannelCode":1e21}])")));
    std::unique_ptr<ObservableList> grades(data.getGradeList("C0001", "10002", "20038"));
    QCOMPARE(
        dump(grades.get()),
        (QStringList{
            QStringLiteral(
                "gradeCode=GO004|gradeName=四年级上册|channelCode=C0001|textBookID=20038.5|subjectID=10002"),
            QStringLiteral("gradeCode=-7|gradeName=0.1|channelCode=1e+21|textBookID=|subjectID="),
        }));

    // No cache: every call reads the file as it is now.
    QVERIFY(write(base + "/CHANNEL.json", gbk(R"([{"ChannelCode":"C9","ChannelName":"高中"}])")));
    std::unique_ptr<ObservableList> again(data.getChannelList());
    QCOMPARE(dump(again.get()), QStringList{QStringLiteral("channelCode=C9|channelName=高中")});
}

void TestBaseData::unreadableListsAreEmpty_data()
{
    // Each row is the complete content of CHANNEL.json.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("[{\"ChannelCode\":");
    // Valid JSON holding a proper record, but outside an array: it must give no records rather
    // than a list of one.
    QTest::newRow("an object") << QByteArray("{\"ChannelCode\":\"C1\",\"ChannelName\":\"x\"}");
    QTest::newRow("a text") << QByteArray("\"C1\"");
    QTest::newRow("empty file") << QByteArray();
    // A lead byte without its second byte is no GB18030 text.
    QTest::newRow("not decodable") << QByteArray("[{\"ChannelCode\":\"C1\",\"ChannelName\":\"\xB0\"}]");
}

// Whatever goes wrong, the caller gets an empty list and not null, so it can be counted without a
// check. A missing file and an unknown stage are tried first, while nothing has been written yet,
// and then the content of the row.
void TestBaseData::unreadableListsAreEmpty()
{
    QFETCH(QByteArray, content);
    TestFolders folders;
    NativeData data;
    std::unique_ptr<ObservableList> missing(data.getChannelList());
    QCOMPARE(missing->count(), 0);
    std::unique_ptr<ObservableList> noStage(data.getSubjectList("C0404"));
    QCOMPARE(noStage->count(), 0);
    QVERIFY(write(folders.privateFolder() + "/BaseData/CHANNEL.json", content));
    std::unique_ptr<ObservableList> channels(data.getChannelList());
    QCOMPARE(channels->count(), 0);
}

// The rows with subject "x" test the stage code, and the test recognises them by that "x". The
// others pair a good stage code with a subject code that climbs up or holds a backslash, which is
// a path separator on Windows.
void TestBaseData::codesThatAreNoFolderNames_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("subject");
    QTest::newRow("parent") << ".."
                            << "x";
    QTest::newRow("dot") << "."
                         << "x";
    QTest::newRow("path") << "C0001/../.."
                          << "x";
    QTest::newRow("empty") << ""
                           << "x";
    QTest::newRow("subject parent") << "C0001"
                                    << "..";
    QTest::newRow("subject backslash") << "C0001"
                                       << "a\\b";
}

void TestBaseData::codesThatAreNoFolderNames()
{
    QFETCH(QString, channel);
    QFETCH(QString, subject);
    TestFolders folders;
    // One record carries the fields of a subject and of a text book, so the same bytes would show
    // up as a record from either file name. With stage "..", for instance, the subject list would
    // come from /SUBJECT.json and the books of "x" from /x/TEXTBOOK.json, one folder above
    // BaseData.
    const QByteArray list =
        gbk(R"([{"SubjectID":"S","SubjectName":"xx名","TextBookID":"T","TextBookName":"n"}])");
    // Files where the codes would lead if they were used as paths.
    for (const char* path :
         {"/SUBJECT.json", "/BaseData/SUBJECT.json", "/TEXTBOOK.json", "/BaseData/TEXTBOOK.json",
          "/BaseData/C0001/TEXTBOOK.json", "/BaseData/x/TEXTBOOK.json", "/x/TEXTBOOK.json"})
        QVERIFY(write(folders.privateFolder() + path, list));
    NativeData data;
    // In the other rows the stage is the valid C0001 and the bad subject plays no part in this
    // call.
    if (subject == "x") {
        std::unique_ptr<ObservableList> subjects(data.getSubjectList(channel));
        QCOMPARE(subjects->count(), 0);
    }
    std::unique_ptr<ObservableList> books(data.getTextBookList(channel, subject));
    QCOMPARE(books->count(), 0);
    std::unique_ptr<ObservableList> grades(data.getGradeList(channel, subject, ".."));
    QCOMPARE(grades->count(), 0);
}

// Looks names up by code, first without any file and then with only CHANNEL.json written, so the
// subject, text book and grade lookups have no list to find their code in. A lookup without a
// match gives an empty string.
void TestBaseData::nameLookups()
{
    TestFolders folders;
    NativeData data;
    QCOMPARE(data.getChannelNameByChannelCode("C0001"), QStringLiteral(""));
    QVERIFY(write(folders.privateFolder() + "/BaseData/CHANNEL.json", gbk(kChannels)));
    // The last stage with the code counts.
    QCOMPARE(data.getChannelNameByChannelCode("C0001"), QStringLiteral("小学（新）"));
    QCOMPARE(data.getChannelNameByChannelCode("3"), QStringLiteral("数字"));
    const QString none = data.getChannelNameByChannelCode("C0404");
    QCOMPARE(none, QStringLiteral(""));
    // QCOMPARE takes a null QString and an empty one as equal, so being non-null needs its own
    // check.
    QVERIFY(!none.isNull());
    QVERIFY(!data.getSubjectNameBySubjectID("10002").isNull());
    QCOMPARE(data.getSubjectNameBySubjectID("10002"), QStringLiteral(""));
    QCOMPARE(data.getTextBookNameByTextBookID("20038"), QStringLiteral(""));
    QCOMPARE(data.getGradeLevelByGradeLevelCode("GO004"), QStringLiteral(""));
}

// Follows one good package from the answer to the finished folder: httpResult returns while the
// extraction still runs, nothing is announced until it ends, and then exactly one BaseDataStatus
// event reaches the screen.
void TestBaseData::packageExtractedThenAnnounced()
{
    TestFolders folders;
    const QString priv = folders.privateFolder();
    // What an extraction cut short by the end of the application left behind.
    QVERIFY(write(priv + "/.BaseData.partial-dead00/BaseData/CHANNEL.json", "[]"));
    // Sits beside BaseData, and the package brings an entry of the same name. Its content must
    // still be "{}" at the end.
    QVERIFY(write(priv + "/userData.json", "{}"));
    View view("preferences");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    QSignalSpy ended(GetBaseDataHttpResult::notifier(), &BaseDataExtractionNotifier::extractionEnded);
    GetBaseDataHttpResult handler(&view);
    HttpAnswer answer;
    answer.body = basePackage().file("userData.json", "overwritten?").file("Other/x.txt", "x").bytes();
    handler.httpResult(answer);
    QVERIFY(GetBaseDataHttpResult::isExtracting());
    // Sampled now, because after the wait the folder is expected to be there.
    const bool placedDuringExtraction = NativeData::isPresent();
    QCOMPARE(events.count(), 0);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.first().first().toBool(), true);
    QVERIFY(!placedDuringExtraction);
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.first().first().toString(), ServiceResultEvent::BaseDataStatus);
    QVERIFY(NativeData::isPresent());
    QVERIFY(!GetBaseDataHttpResult::isExtracting());

    // The exact listing also shows that Other/x.txt, which lies outside BaseData in the package,
    // was not extracted.
    QCOMPARE(
        tree(priv),
        (QStringList{"BaseData/", "BaseData/C0001/", "BaseData/C0001/10002/", "BaseData/C0001/10002/20038/",
                     "BaseData/C0001/10002/20038/GRADELEVEL.json", "BaseData/C0001/10002/TEXTBOOK.json",
                     "BaseData/C0001/SUBJECT.json", "BaseData/CHANNEL.json", "userData.json"}));
    QFile record(priv + "/userData.json");
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), QByteArray("{}"));
    NativeData data;
    std::unique_ptr<ObservableList> grades(data.getGradeList("C0001", "10002", "20038"));
    QCOMPARE(grades->count(), 1);
    QCOMPARE(grades->atAs<GradeVO>(0)->gradeName(), QStringLiteral("四年级上册"));
}

// Packages whose last entry carries no content. An extraction that recognised its end only by
// bytes written for the last entry would never finish on these.
void TestBaseData::lastEntryFolderOrEmpty_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::newRow("folder last") << basePackage().folder("BaseData/C0002").bytes();
    QTest::newRow("empty file last") << basePackage().file("BaseData/C0002/SUBJECT.json", "", true).bytes();
    QTest::newRow("folder entries") << ZipFixture()
                                           .folder("BaseData")
                                           .folder("BaseData/C0001")
                                           .file("BaseData/CHANNEL.json", gbk(kChannels))
                                           .folder("BaseData/C0001/10002")
                                           .bytes();
}

void TestBaseData::lastEntryFolderOrEmpty()
{
    QFETCH(QByteArray, package);
    TestFolders folders;
    View view("preferences");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    bool ok = false;
    QVERIFY(extract(view, package, &ok));
    QVERIFY(ok);
    QCOMPARE(events.count(), 1);
    QVERIFY(NativeData::isPresent());
    // An empty entry leaves no file, yet the extraction counts as a success. For the row without
    // this entry the check holds anyway.
    QVERIFY(!QFile::exists(folders.privateFolder() + "/BaseData/C0002/SUBJECT.json"));
    std::unique_ptr<ObservableList> channels(NativeData().getChannelList());
    QCOMPARE(channels->count(), 5);
}

// Three screens share one extraction: the first starts it, the second asks to wait, and the third
// brings an answer of its own while it runs. Each must get one event from the one extraction.
void TestBaseData::screenAskingDuringExtractionWaits()
{
    TestFolders folders;
    View first("preferences");
    View second("courses");
    QSignalSpy firstEvents(&first, &EventDispatcher::eventDispatched);
    QSignalSpy secondEvents(&second, &EventDispatcher::eventDispatched);
    // With nothing running the screen is not queued, and false tells the caller so.
    QVERIFY(!GetBaseDataHttpResult::addWaitingScreen(&second));

    QSignalSpy ended(GetBaseDataHttpResult::notifier(), &BaseDataExtractionNotifier::extractionEnded);
    GetBaseDataHttpResult handler(&first);
    HttpAnswer answer;
    answer.body = basePackage().bytes();
    handler.httpResult(answer);
    QVERIFY(GetBaseDataHttpResult::addWaitingScreen(&second));
    // Asking twice must not queue the screen twice: it keeps one pending request and later gets
    // one event.
    QVERIFY(GetBaseDataHttpResult::addWaitingScreen(&second));
    QCOMPARE(second.pendingRequests(), 1);
    // A second answer that arrives meanwhile joins the running extraction instead of starting one.
    View third("late");
    QSignalSpy thirdEvents(&third, &EventDispatcher::eventDispatched);
    GetBaseDataHttpResult late(&third);
    late.httpResult(answer);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(firstEvents.count(), 1);
    QCOMPARE(secondEvents.count(), 1);
    QCOMPARE(thirdEvents.count(), 1);
    QCOMPARE(second.pendingRequests(), 0);
    QVERIFY(!GetBaseDataHttpResult::addWaitingScreen(&second));

    // An answer after the package was placed changes nothing and is announced at once.
    QVERIFY(write(folders.privateFolder() + "/BaseData/marker", "kept"));
    GetBaseDataHttpResult later(&third);
    later.httpResult(answer);
    QVERIFY(!GetBaseDataHttpResult::isExtracting());
    // One event came from the shared extraction and one from this answer. Nothing is waited for in
    // between, so the second must be dispatched within httpResult itself.
    QCOMPARE(thirdEvents.count(), 2);
    QVERIFY(QFile::exists(folders.privateFolder() + "/BaseData/marker"));
}

// An error page and an empty body both start an extraction that ends in failure. The screen gets
// no event, keeps no pending request, and the private folder stays empty.
void TestBaseData::unreadableAnswer()
{
    TestFolders folders;
    View view("preferences");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    for (const QByteArray& answer : {QByteArray("<html>404</html>"), QByteArray()}) {
        bool ok = true;
        QVERIFY(extract(view, answer, &ok));
        QVERIFY(!ok);
    }
    QCOMPARE(events.count(), 0);
    QCOMPARE(view.pendingRequests(), 0);
    QVERIFY(!NativeData::isPresent());
    QCOMPARE(tree(folders.privateFolder()), QStringList());
}

// The damaged entry is added after the good ones, so files that extract well must be discarded
// with it. The second half shows that the failure leaves nothing behind that blocks a new attempt
// from the same screen.
void TestBaseData::cutShortExtractionIsFetchedAgain()
{
    TestFolders folders;
    const QByteArray content = "[{\"GradeCode\":\"GO001\",\"GradeName\":\"damaged on the way\"}]";
    const QByteArray damaged = ZipFixture::corruptContent(
        basePackage().file("BaseData/C0002/10009/20001/GRADELEVEL.json", content, true).bytes(), content);
    View view("preferences");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    bool ok = true;
    QVERIFY(extract(view, damaged, &ok));
    QVERIFY(!ok);
    QCOMPARE(events.count(), 0);
    // Not present: the next screen that asks fetches it again.
    QVERIFY(!NativeData::isPresent());
    QCOMPARE(tree(folders.privateFolder()), QStringList());
    QCOMPARE(view.pendingRequests(), 0);

    QVERIFY(extract(view, basePackage().bytes(), &ok));
    QVERIFY(ok);
    QCOMPARE(events.count(), 1);
    QVERIFY(NativeData::isPresent());
}

// Entries that name a place outside BaseData are left out, while the rest of the package is
// extracted and reported as a success.
void TestBaseData::hostileNamesStayInside()
{
    TestFolders folders;
    // The parent of the private folder, where "BaseData/../../evil.txt" would land.
    // "BaseData/../evil2.txt" would end up one level lower, in the private folder itself.
    const QString root = QFileInfo(folders.privateFolder()).absolutePath();
    View view("preferences");
    bool ok = false;
    QVERIFY(extract(view,
                    basePackage()
                        .file("BaseData/../../evil.txt", "x")
                        .file("BaseData/../evil2.txt", "x")
                        .file("/BaseData/abs.txt", "x")
                        .symlink("BaseData/link", "/")
                        .file("BaseData/link/planted.txt", "p")
                        .bytes(),
                    &ok));
    QVERIFY(ok);
    QVERIFY(!QFile::exists(root + "/evil.txt"));
    QVERIFY(!QFile::exists(folders.privateFolder() + "/evil2.txt"));
    // The link entry creates no link; the folder exists because planted.txt lies in it. Had the
    // link to "/" been made, planted.txt would have been written to the root of the file system.
    QVERIFY(QFileInfo(folders.privateFolder() + "/BaseData/link").isDir());
    QVERIFY(!QFileInfo(folders.privateFolder() + "/BaseData/link").isSymLink());
    QCOMPARE(tree(root),
             (QStringList{"documents/", "private/", "private/BaseData/", "private/BaseData/C0001/",
                          "private/BaseData/C0001/10002/", "private/BaseData/C0001/10002/20038/",
                          "private/BaseData/C0001/10002/20038/GRADELEVEL.json",
                          "private/BaseData/C0001/10002/TEXTBOOK.json", "private/BaseData/C0001/SUBJECT.json",
                          "private/BaseData/CHANNEL.json", "private/BaseData/link/",
                          "private/BaseData/link/planted.txt"}));
}

void TestBaseData::packageBeyondTheFreeSpaceIsRefused()
{
    TestFolders folders;
    // Entries of one byte declaring 4 GiB each, more in all than the file system has free.
    const quint32 declared = 0xFFFFFFFEu;
    // The division drops the remainder, one more entry makes up for it, and the second adds a
    // margin. With 10 GiB free, 10737418240 / 4294967294 gives 2, so 4 entries declare about 16
    // GiB.
    const qint64 count = qint64(FreeSpace::ofPath(folders.privateFolder())->availableBytes) / declared + 2;
    ZipFixture fixture = basePackage();
    for (qint64 i = 0; i < count; ++i)
        fixture.file(QString("BaseData/big/e%1.bin").arg(i), "x", true);
    // The declared sizes are rewritten after packing, since the entries themselves hold a single
    // byte.
    QByteArray package = fixture.bytes();
    for (qint64 i = 0; i < count; ++i)
        package =
            ZipFixture::withDeclaredSize(package, QString("BaseData/big/e%1.bin").arg(i).toUtf8(), declared);
    View view("preferences");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    bool ok = true;
    QVERIFY(extract(view, package, &ok));
    QVERIFY(!ok);
    QCOMPARE(events.count(), 0);
    QCOMPARE(toasts(view), QStringList{GetBaseDataHttpResult::NoSpaceToast});
    QVERIFY(!NativeData::isPresent());
    QCOMPARE(tree(folders.privateFolder()), QStringList());
    QCOMPARE(view.pendingRequests(), 0);
}

// 8 << 20 is 8388608 zero bytes, declared as 1000. So small a declared size gives no reason to
// refuse the package for lack of space, and the excess shows only while inflating; the toast must
// therefore be the one for damage.
void TestBaseData::entryInflatingPastItsDeclaredSizeFails()
{
    TestFolders folders;
    const QByteArray package = ZipFixture::withDeclaredSize(
        basePackage().file("BaseData/bomb.bin", QByteArray(8 << 20, '\0')).bytes(), "BaseData/bomb.bin",
        1000);
    View view("preferences");
    QSignalSpy events(&view, &EventDispatcher::eventDispatched);
    bool ok = true;
    QVERIFY(extract(view, package, &ok));
    QVERIFY(!ok);
    QCOMPARE(events.count(), 0);
    QCOMPARE(toasts(view), QStringList{GetBaseDataHttpResult::DamagedToast});
    QVERIFY(!NativeData::isPresent());
    QCOMPARE(tree(folders.privateFolder()), QStringList());
}

// Fetches the package over HTTP from a server that sends it slowly, to show that the answer goes
// to a file as it arrives instead of being collected in memory first.
void TestBaseData::packageStreamsIntoThePrivateFolder()
{
    TestFolders folders;
    const QString privateFolder = folders.privateFolder();
    RecordingServer server;
    Settings s = Platform::settings();
    s.baseUrl = server.baseUrl();
    Platform::setSettings(s);
    // 600 KiB of pseudo-random bytes hardly compress, so the package stays large enough to be
    // caught halfway. The fixed start value gives the same bytes on every run; it must not be
    // zero, because the shifts and XORs would then yield only zeros.
    QByteArray pad(600 * 1024, Qt::Uninitialized);
    quint32 x = 88172645u;
    for (char& c : pad) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    const QByteArray package = basePackage().file("BaseData/pad.bin", pad).bytes();
    server.setAnswer(TavoroService::BaseDataPath,
                     RecordingServer::Answer::bytes(package, "application/zip").trickled(6, 150));
    View view("login");
    TavoroService service(&view);
    ScreenProbe probe(&view, {ServiceResultEvent::BaseDataStatus});
    // The name starts with a dot, which hides the file on Unix, so the listing needs QDir::Hidden.
    auto packageFiles = [&] {
        return QDir(privateFolder).entryList({".BaseData.partial-*.zip"}, QDir::Files | QDir::Hidden);
    };

    service.getBaseData();
    // While the answer is still arriving, what came of it is already in its file.
    qint64 seen = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QStringList files = packageFiles();
            if (files.size() == 1)
                seen = QFileInfo(privateFolder + u'/' + files.first()).size();
            return seen > 0;
        },
        5000));
    // A file smaller than the package proves that the write began before the answer was complete.
    QVERIFY2(seen < package.size(), qPrintable(QString::number(seen)));
    QCOMPARE(probe.count(), 0);
    QCOMPARE(HttpConnect::requestsInFlight(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(probe.count(), 1, 20000);
    QVERIFY(NativeData::isPresent());
    QCOMPARE(QFileInfo(privateFolder + "/BaseData/pad.bin").size(), pad.size());
    // Polled, because the temporary file and the request may still be winding up when the event
    // arrives.
    QTRY_COMPARE(packageFiles(), QStringList());
    QTRY_COMPARE(HttpConnect::requestsInFlight(), 0);
}

// Runs on a QCoreApplication: the event loop that signals and network need is there, but no
// display is required.
QTEST_GUILESS_MAIN(TestBaseData)
#include "tst_basedata.moc"
