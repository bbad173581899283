// tavoro-inspect as its users run it: the built tool on content files made here, its JSON read
// back. Expected values come from the specified rules, relative dates from the application's own
// DateStringDispose with the same instant and time zone.
#include "LibraryFixture.h"
#include "ZipFixture.h"

#include "dataOperation/DateStringDispose.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifndef TAVORO_INSPECT_PATH
#error "TAVORO_INSPECT_PATH names the tool under test"
#endif

namespace {

// What one run of the tool left behind. The tests compare the exit code first and then look into
// the parsed JSON or the raw output.
struct Run
{
    // Stays -1 when the tool does not start, runs too long or crashes. No test accepts that value,
    // so such a run cannot pass for a result.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Empty when the standard output is not a JSON object, as in runs without --json.
    QJsonObject json;
};

// `tmpDir`, when given, is the tool's folder for temporary files (TMPDIR).
Run inspect(const QStringList& args, const QString& tz = QStringLiteral("UTC"),
            const QString& tmpDir = QString())
{
    QProcess process;
    // Starts from the inherited environment, so that the tool still finds its libraries; just the
    // variables below are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The time zone is always set, or the relative dates would depend on the machine that runs the
    // test.
    env.insert(QStringLiteral("TZ"), tz);
    if (!tmpDir.isEmpty())
        env.insert(QStringLiteral("TMPDIR"), tmpDir);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TAVORO_INSPECT_PATH), args);
    Run run;
    // This is also false when the program could not be started. After kill() the second wait lets
    // the process end before the QProcess object is destroyed, and the untouched Run with exit
    // code -1 is returned.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // QProcess::exitCode() means something only after a normal exit, so a crash is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // Text that is no JSON gives a null document, whose object() is empty; no error is raised
    // here.
    run.json = QJsonDocument::fromJson(run.out).object();
    return run;
}

// Returns the full path so that the call can stand inside an argument list. The file goes away
// with the QTemporaryDir, which therefore has to outlive the run.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    LibraryFixture::write(path, content);
    return path;
}

// A detail answer as the server sends it: the JSON text wrapped in one character at each end (its
// escaped form is the text itself as long as it holds no "%").
QByteArray detailAnswer(const QString& planxml, const QString& resource = QStringLiteral("http://r/P1"))
{
    // The plan travels as XML text inside a JSON string; QJsonDocument takes care of escaping its
    // quotes.
    const QJsonObject answer{{QStringLiteral("resource"), resource},
                             {QStringLiteral("planurl"), QStringLiteral("http://p/P1.zip")},
                             {QStringLiteral("planxml"), planxml}};
    return "(" + QJsonDocument(answer).toJson(QJsonDocument::Compact) + ")";
}

// A plan with five periods, which the tests address by position: video, radio question, checkbox
// interaction, web page and a period of type "Video" with a capital V. The header leaves out
// elements such as the type on purpose. Other tests rely on the release date and on the capital V
// being the single problem, so a change here reaches further than the first test.
const QString PlanXml = QStringLiteral(
    "<plan ID=\"P1\" imgSource=\"/c.png\" versionName=\"1.0.2\">"
    "<info><learnPlanName>Functions</learnPlanName><teacher>Li</teacher><playCounts>12.7</playCounts>"
    "<releaseDate>2024-03-03 20:00:00.0</releaseDate></info>"
    "<segment name=\"S\"><activity name=\"A\">"
    "<period ID=\"v1\" name=\"V\" type=\"video\" links=\"/m.mp4\" imgSource=\"/v.png\"/>"
    "<period ID=\"q1\" name=\"Q\" type=\"question\" questionType=\"radio\" questionTypeName=\"辨析\" "
    "links=\"/q\"/>"
    "<period ID=\"i1\" name=\"I\" type=\"interaction\" questionType=\"checkbox\" resourceID=\"R1\" "
    "optionCount=\"7\" "
    "links=\"/i.png\"/>"
    "<period ID=\"w1\" name=\"W\" type=\"webpage\" links=\"http://x/y.mp4\"/>"
    "<period ID=\"x1\" name=\"X\" type=\"Video\"/>"
    "</activity></segment></plan>");

// Gives the member names in sorted order, so a comparison tells which members exist and fails on
// an added one as well as on a dropped one.
QStringList keys(const QJsonObject& o)
{
    QStringList k = o.keys();
    k.sort();
    return k;
}

// Everything about a folder tree that a change would show: names, kinds, sizes, times, contents.
QStringList snapshot(const QString& root)
{
    QStringList lines;
    // Hidden is needed because the library folder .learnPlanDocs begins with a dot; without it the
    // snapshot would miss the very files the tests watch. System adds entries such as broken
    // links.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray hash;
        // Folders and files that cannot be opened keep an empty hash; their name, size and time
        // still count.
        if (info.isFile()) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly))
                hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        }
        // Paths are relative to the root. The time in milliseconds reveals a file that was written
        // again with the same content, which the hash alone would not show.
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(QDir(root).relativeFilePath(info.filePath()))
                     .arg(info.isDir() ? u'd' : u'f')
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch())
                     .arg(QString::fromLatin1(hash));
    }
    // QDirIterator gives no fixed order, so two snapshots can be compared only after sorting.
    lines.sort();
    return lines;
}

// Encodes text as the base data files hold it. GB18030 contains GBK, so characters from GBK such
// as 喆 get their two GBK bytes.
QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

} // namespace

// Each test makes its input in a temporary folder, runs the tool as a process of its own and
// compares what comes back. The exit codes expected here are 0 for a result, 1 for content that
// gives none and 2 for wrong arguments. Slots whose name ends in _data fill the table for the slot
// with the same name before it.
class TestInspect : public QObject
{
    Q_OBJECT

private slots:
    void detailReadsThePlanAsTheApplicationDoes();
    void detailTellsRefusalsAndFaults_data();
    void detailTellsRefusalsAndFaults();
    void relativeDatesFollowNowAndTheTimeZone();
    void courseListAnswers_data();
    void courseListAnswers();
    void versionFiles_data();
    void versionFiles();
    void baseDataPackageAsNativeDataReadsIt();
    void packageWritesSkipsAndProblems();
    void packageThatCannotBeExtracted_data();
    void packageThatCannotBeExtracted();
    void libraryScanChangesNothingWithoutApply();
    void offlineReadingChangesNothing();
    void usageErrors_data();
    void usageErrors();
    void packagesLeaveNoTemporaryFiles_data();
    void packagesLeaveNoTemporaryFiles();
    void baseDataOutputGrowsLinearly();
    void detailListsWhatIsNotShown();
    void offlineListsWhatIsNotShown();

private:
    // A documents folder with every case of the scan.
    void makeLibrary(const QString& documents);
};

void TestInspect::detailReadsThePlanAsTheApplicationDoes()
{
    QTemporaryDir dir;
    const Run run = inspect({QStringLiteral("--json"), QStringLiteral("detail"),
                             writeFile(dir, QStringLiteral("detail.txt"), detailAnswer(PlanXml))});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json.value(u"event").toString(), QStringLiteral("courseData"));
    const QJsonObject course = run.json.value(u"course").toObject();
    // The complete set of names is compared, so a new member of the course has to be entered here
    // too.
    QCOMPARE(keys(course),
             (QStringList{"channel", "downloadUrl", "grade", "id", "imgSource", "introduction", "isDownload",
                          "isDownloading", "knowledge", "periods", "playCounts", "releaseDate", "shareLevel",
                          "size", "subject", "teacher", "textBook", "title", "type"}));
    QCOMPARE(course.value(u"id").toString(), QStringLiteral("P1"));
    QCOMPARE(course.value(u"title").toString(), QStringLiteral("Functions"));
    // The plan says 12.7: the fraction is cut off, not rounded to 13.
    QCOMPARE(course.value(u"playCounts").toInt(), 12);
    // An absent header element is an empty text, not an unset one.
    QVERIFY(course.value(u"type").isString());
    QCOMPARE(course.value(u"type").toString(), QString());
    QCOMPARE(course.value(u"imgSource").toString(), QStringLiteral("http://r/P1/c.png"));
    QCOMPARE(course.value(u"downloadUrl").toString(), QStringLiteral("http://p/P1.zip"));
    QCOMPARE(course.value(u"isDownload").toBool(), false);

    const QJsonArray periods = course.value(u"periods").toArray();
    QCOMPARE(periods.size(), 5);
    // The members that a plain period shows; question classes add the six names below.
    const QStringList base{"activityOrder", "belongActivity", "belongSegment", "class",     "id",
                           "imgSource",     "isDownload",     "periodOrder",   "periodUrl", "picLink",
                           "segmentOrder",  "title"};
    QStringList question =
        base + QStringList{"answerUrl", "questionTypeName", "resourceID", "selectNum", "typeID", "typeName"};
    // The concatenated list is no longer in order, while keys() returns sorted names.
    question.sort();

    const QJsonObject video = periods[0].toObject();
    QCOMPARE(keys(video), base);
    QCOMPARE(video.value(u"class").toString(), QStringLiteral("VideoVO"));
    QCOMPARE(video.value(u"periodUrl").toString(), QStringLiteral("http://r/P1/m.mp4"));
    QCOMPARE(video.value(u"imgSource").toString(), QStringLiteral("http://r/P1/v.png"));
    // A period without a picture link has null here, which is not the same as the empty text
    // expected for an absent header element.
    QVERIFY(video.value(u"picLink").isNull());
    QCOMPARE(video.value(u"periodOrder").toInt(), 0);

    const QJsonObject page = periods[1].toObject();
    QCOMPARE(keys(page), question);
    QCOMPARE(page.value(u"class").toString(), QStringLiteral("RadioQVO"));
    QCOMPARE(page.value(u"periodUrl").toString(), QStringLiteral("http://r/P1/q/q1Show.html"));
    QCOMPARE(page.value(u"answerUrl").toString(), QStringLiteral("http://r/P1/q/q1Answer.html"));
    QCOMPARE(page.value(u"questionTypeName").toString(), QStringLiteral("辨析"));
    QCOMPARE(page.value(u"resourceID").toString(), QString());
    // toString() also gives an empty text for null, so the kind of the value needs a check of its
    // own.
    QVERIFY(page.value(u"resourceID").isString());
    // The question has no optionCount, and 4 is what it gets then; the interaction below states 7
    // and keeps it.
    QCOMPARE(page.value(u"selectNum").toInt(), 4);
    QCOMPARE(page.value(u"typeName").toString(), QStringLiteral("单项选择题"));
    // No picture named: the resource prefix alone.
    QCOMPARE(page.value(u"imgSource").toString(), QStringLiteral("http://r/P1"));

    const QJsonObject interaction = periods[2].toObject();
    QCOMPARE(interaction.value(u"class").toString(), QStringLiteral("CheckboxQVO"));
    QCOMPARE(interaction.value(u"resourceID").toString(), QStringLiteral("R1"));
    QCOMPARE(interaction.value(u"selectNum").toInt(), 7);
    // For an interaction the link is the page itself, so no "Show.html" is added and there is no
    // answer address.
    QCOMPARE(interaction.value(u"periodUrl").toString(), QStringLiteral("http://r/P1/i.png"));
    QVERIFY(interaction.value(u"answerUrl").isNull());

    const QJsonObject link = periods[3].toObject();
    QCOMPARE(keys(link), base);
    QCOMPARE(link.value(u"class").toString(), QStringLiteral("WeblinkVO"));
    // The link is absolute and stays as it is, without the resource in front. Its ending .mp4 does
    // not turn the period into a video, because the type decides.
    QCOMPARE(link.value(u"periodUrl").toString(), QStringLiteral("http://x/y.mp4"));

    // The type is compared with regard to case: "Video" is not "video", so the period stays a
    // plain PeriodVO.
    QCOMPARE(periods[4].toObject().value(u"class").toString(), QStringLiteral("PeriodVO"));

    // The same plan for people.
    const Run text = inspect({QStringLiteral("detail"), dir.filePath(QStringLiteral("detail.txt"))});
    QCOMPARE(text.exitCode, 0);
    // The wording for people is checked only at two points, the title and one class name, so the
    // layout can change freely.
    QVERIFY(text.out.contains("Functions"));
    QVERIFY(text.out.contains("CheckboxQVO"));
}

void TestInspect::detailTellsRefusalsAndFaults_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QJsonObject>("expected");

    // The last part of the message, 3D, is the plan's versionDiscribe.
    const QString message =
        QStringLiteral("您当前的学案版本比我能识别的版本高，请您升级系统。\n新版本增加的功能：3D");
    // The document's version, 2.1, comes back in eventStatus next to the message. The versionName
    // of 1.1 does not appear in the result.
    QTest::newRow("newer format")
        << detailAnswer(
               QStringLiteral("<plan ID=\"P\" versionName=\"1.1\" version=\"2.1\" versionDiscribe=\"3D\"/>"))
        << QJsonObject{{"event", "newVersion"}, {"eventStatus", QJsonArray{0, "2.1", message}}};
    // The element a is not closed. The JSON around it is fine, so this is a fault of the course
    // file and comes with a message for the user, unlike the two rows below.
    QTest::newRow("not well formed") << detailAnswer(QStringLiteral("<plan><a></plan>"))
                                     << QJsonObject{{"event", QJsonValue::Null},
                                                    {"toast",
                                                     QStringLiteral("本次课程文件有错误，请联系授课老师。")}};
    QTest::newRow("not JSON") << QByteArray("(not json)") << QJsonObject{{"event", QJsonValue::Null}};
    // The text parses, but an array has no members to read a plan from, so it ends like text that
    // is no JSON.
    QTest::newRow("JSON but no object") << QByteArray("([1,2])") << QJsonObject{{"event", QJsonValue::Null}};
}

void TestInspect::detailTellsRefusalsAndFaults()
{
    QFETCH(QByteArray, answer);
    QFETCH(QJsonObject, expected);
    QTemporaryDir dir;
    const Run run = inspect({QStringLiteral("--json"), QStringLiteral("detail"),
                             writeFile(dir, QStringLiteral("detail.txt"), answer)});
    // A refusal for a newer format has an event and still counts as 1, because no course was read.
    QCOMPARE(run.exitCode, 1);
    // The whole object is compared, so an unexpected extra member fails too.
    QCOMPARE(run.json, expected);
}

void TestInspect::relativeDatesFollowNowAndTheTimeZone()
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("detail.txt"), detailAnswer(PlanXml));
    // Must be the same text as the releaseDate in PlanXml, since the tool reads it from there.
    const QString released = QStringLiteral("2024-03-03 20:00:00.0");
    QStringList texts;
    for (const char* tz : {"UTC", "Asia/Shanghai"}) {
        const QTimeZone zone(tz);
        // The same clock time in both zones, and so two different instants; this matches the --now
        // text below, which names no zone.
        const QDateTime now(QDate(2024, 3, 4), QTime(9, 0), zone);
        // The application's function gets the zone as an argument while the tool must find it
        // through TZ. Equal texts show that both take the same way.
        const QString expected = DateStringDispose::dateStringDisposed(released, now, zone);
        const Run run = inspect({QStringLiteral("--json"), QStringLiteral("--now"),
                                 QStringLiteral("2024-03-04 09:00:00"), QStringLiteral("detail"), file},
                                QString::fromLatin1(tz));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json.value(u"course").toObject().value(u"releaseDate").toString(), expected);
        texts << expected;
    }
    // Eight hours apart, the release falls on another day: the zone is the environment's.
    QVERIFY(texts[0] != texts[1]);
}

void TestInspect::courseListAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QJsonValue>("data"); // null: no event

    const QTimeZone zone("Asia/Shanghai");
    // Zone and instant must agree with the TZ and --now values that courseListAnswers() passes, or
    // the expected dates would be worked out for another moment.
    const QDateTime now(QDate(2024, 3, 4), QTime(9, 0), zone);
    const QString date1 = QStringLiteral("2024-03-01 08:00:00.0");
    // Five days after the set time, so the second plan has a release date that still lies ahead.
    const QString date2 = QStringLiteral("2024-03-09 08:00:00.0");
    // "%u51FD%u6570" is 函数; the wrapping characters are escaped too, as the server sends them.
    const QByteArray list =
        "%22{\"learnplanlist\":[{\"LearnPlanId\":\"A\",\"LearnPlanName\":\"%u51FD%u6570\","
        "\"imgSource\":\"/A/c.png\",\"startDate\":\"" +
        date1.toUtf8() +
        "\"},{\"LearnPlanId\":\"B\",\"LearnPlanName\":\"B\",\"imgSource\":\"/B/c.png\","
        "\"startDate\":\"" +
        date2.toUtf8() + "\"}],\"resource\":\"http://s/resource\"}%22";
    // Builds one expected entry. The captured time and zone are used at once, while the rows are
    // made, so capturing by reference is enough.
    auto item = [&](const char* id, const QString& title, const char* img, const QString& date) {
        return QJsonObject{{"id", id},
                           {"title", title},
                           {"imgSource", QString::fromLatin1(img)},
                           {"releaseDate", DateStringDispose::dateStringDisposed(date, now, zone)},
                           {"size", QJsonValue::Null}};
    };
    QTest::newRow("two plans") << list << 0
                               << QJsonValue(QJsonArray{
                                      item("A", QStringLiteral("函数"), "http://s/resource/A/c.png", date1),
                                      item("B", QStringLiteral("B"), "http://s/resource/B/c.png", date2)});
    // An empty list is a valid answer: the event is sent with an empty array and the exit code is
    // 0.
    QTest::newRow("empty list") << QByteArray("({\"learnplanlist\":[],\"resource\":\"x\"})") << 0
                                << QJsonValue(QJsonArray());
    // A missing list member is treated like an empty list and not as an error.
    QTest::newRow("no list member") << QByteArray("({\"resource\":\"x\"})") << 0 << QJsonValue(QJsonArray());
    // The null value marks a row without an event; an empty array could not serve for that, as it
    // is a real result above.
    QTest::newRow("not JSON") << QByteArray("(oops)") << 1 << QJsonValue(QJsonValue::Null);
}

void TestInspect::courseListAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    QFETCH(QJsonValue, data);
    QTemporaryDir dir;
    // Here --now is joined to its value with an equals sign, while the date test passes it as two
    // arguments, so both spellings are covered.
    const Run run =
        inspect({QStringLiteral("--json"), QStringLiteral("--now=2024-03-04 09:00:00"),
                 QStringLiteral("courselist"), writeFile(dir, QStringLiteral("list.txt"), answer)},
                QStringLiteral("Asia/Shanghai"));
    QCOMPARE(run.exitCode, exitCode);
    // Without an event the object must hold nothing but the null event; the checks below would not
    // apply.
    if (data.isNull()) {
        QCOMPARE(run.json, (QJsonObject{{"event", QJsonValue::Null}}));
        return;
    }
    QCOMPARE(run.json.value(u"event").toString(), QStringLiteral("courseList"));
    QCOMPARE(run.json.value(u"data"), data);
}

void TestInspect::versionFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<QJsonValue>("data");

    auto file = [](const char* ver) {
        return QByteArray("{\"verNum\":\"") + ver +
               "\",\"updateContent\":\"新\",\"updateUrl\":\"http://u/\"}";
    };
    // The first element is 0 when the file names a newer version than the application's and 1 when
    // it does not.
    auto data = [](int newer) { return QJsonValue(QJsonArray{newer, QStringLiteral("新"), "http://u/"}); };
    // The parts are compared as numbers: 10 is more than 9, although "1.0.10" sorts before "1.0.9"
    // as text.
    QTest::newRow("1.0.10 vs 1.0.9") << file("1.0.10") << "1.0.9" << data(0);
    QTest::newRow("2.0.0 vs 1.9.9") << file("2.0.0") << "1.9.9" << data(0);
    // With equal leading parts the shorter version is the older one, so 1.1 brings no update for
    // 1.1.5.
    QTest::newRow("1.1 vs 1.1.5") << file("1.1") << "1.1.5" << data(1);
    // Equal versions are not an update either.
    QTest::newRow("equal") << file("1.0.0") << "1.0.0" << data(1);
    // Without a version number there is nothing to compare, and the file counts as unreadable even
    // though it is valid JSON.
    QTest::newRow("no verNum") << QByteArray("{\"updateUrl\":\"x\"}") << "1.0.0"
                               << QJsonValue(QJsonValue::Null);
    QTest::newRow("not JSON") << QByteArray("<html>") << "1.0.0" << QJsonValue(QJsonValue::Null);
}

void TestInspect::versionFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, appVersion);
    QFETCH(QJsonValue, data);
    QTemporaryDir dir;
    // The option follows the file name here, so the tool has to accept options behind the
    // positional arguments.
    const Run run = inspect({QStringLiteral("--json"), QStringLiteral("version"),
                             writeFile(dir, QStringLiteral("version.json"), file),
                             QStringLiteral("--app-version"), appVersion});
    if (data.isNull()) {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.json, (QJsonObject{{"event", QJsonValue::Null}}));
    } else {
        QCOMPARE(run.exitCode, 0);
        // Comparing the whole object also checks that no further member appears.
        QCOMPARE(run.json, (QJsonObject{{"event", "checkUpdate"}, {"data", data}}));
    }
}

void TestInspect::baseDataPackageAsNativeDataReadsIt()
{
    QTemporaryDir dir;
    ZipFixture zip;
    // The folders are named after the codes of the levels above: the grades of channel C1, subject
    // 10001 and textbook T1 lie in BaseData/C1/10001/T1. Channel C2 has no folder at all.
    zip.folder("BaseData/")
        .file("BaseData/CHANNEL.json",
              gbk(QStringLiteral("[{\"ChannelCode\":\"C1\",\"ChannelName\":\"小学\"},"
                                 "{\"ChannelCode\":\"C2\",\"ChannelName\":\"初中\"}]")))
        // A subject ID written as a number, a name whose stage prefix goes.
        .file("BaseData/C1/SUBJECT.json",
              gbk(QStringLiteral(
                  "[{\"SubjectID\":10001,\"SubjectName\":\"小学数学\",\"ChannelCode\":\"C1\"}]")))
        // 喆 is GBK, outside GB2312.
        .file(
            "BaseData/C1/10001/TEXTBOOK.json",
            gbk(QStringLiteral("[{\"TextBookID\":\"T1\",\"TextBookName\":\"明喆版\",\"SubjectID\":\"10001\","
                               "\"ChannelCode\":\"C1\"}]")))
        .file("BaseData/C1/10001/T1/GRADELEVEL.json",
              gbk(QStringLiteral(
                  "[{\"GradeCode\":\"GO004\",\"GradeName\":\"三年级上册\",\"ChannelCode\":\"C1\","
                  "\"SubjectID\":\"10001\",\"TextBookID\":\"T1\"}]")));
    const QString path = writeFile(dir, QStringLiteral("BaseData.zip"), zip.bytes());
    const Run run = inspect({QStringLiteral("--json"), QStringLiteral("basedata"), path});
    QCOMPARE(run.exitCode, 0);
    // The expected tree is put together from the innermost level outwards, as the outer objects
    // contain the inner ones.
    const QJsonObject grade{{"gradeCode", "GO004"},
                            {"gradeName", QStringLiteral("三年级上册")},
                            {"channelCode", "C1"},
                            {"subjectID", "10001"},
                            {"textBookID", "T1"}};
    const QJsonObject textBook{{"textBookID", "T1"},
                               {"textBookName", QStringLiteral("明喆版")},
                               {"subjectID", "10001"},
                               {"channelCode", "C1"},
                               {"grades", QJsonArray{grade}}};
    // The ID, a number in the file, is shown as text. The name 小学数学 loses the leading 小学, which is
    // the name of its channel.
    const QJsonObject subject{{"subjectID", "10001"},
                              {"subjectName", QStringLiteral("数学")},
                              {"channelCode", "C1"},
                              {"textBooks", QJsonArray{textBook}}};
    // C2 has no subject list in the package and gets an empty array; that is no error.
    const QJsonObject expected{{"channels", QJsonArray{QJsonObject{{"channelCode", "C1"},
                                                                   {"channelName", QStringLiteral("小学")},
                                                                   {"subjects", QJsonArray{subject}}},
                                                       QJsonObject{{"channelCode", "C2"},
                                                                   {"channelName", QStringLiteral("初中")},
                                                                   {"subjects", QJsonArray()}}}}};
    QCOMPARE(run.json, expected);

    // The bytes begin with the signature of a ZIP entry, but no archive follows, so a check of the
    // first four bytes alone would not be enough.
    const Run broken = inspect({QStringLiteral("--json"), QStringLiteral("basedata"),
                                writeFile(dir, QStringLiteral("broken.zip"), "PK\x03\x04 not really")});
    QCOMPARE(broken.exitCode, 1);
    // Null says that no package was read, whereas a package without channels would be an empty
    // array.
    QCOMPARE(broken.json, (QJsonObject{{"channels", QJsonValue::Null}}));
}

void TestInspect::packageWritesSkipsAndProblems()
{
    // One period for each case: v1 has its movie but not its picture, q1 has the question page but
    // not the answer page, i1 has no file, w1 points to another host and f1 has a type that is not
    // known.
    const QString doc =
        QStringLiteral("<plan ID=\"P1\" imgSource=\"/c.png\"><segment name=\"S\"><activity name=\"A\">"
                       "<period ID=\"v1\" name=\"V\" type=\"video\" links=\"/m.mp4\" imgSource=\"/v.png\"/>"
                       "<period ID=\"q1\" name=\"Q\" type=\"question\" questionType=\"judge\" links=\"/q\"/>"
                       "<period ID=\"i1\" name=\"I\" type=\"interaction\" questionType=\"radio\" "
                       "resourceID=\"R\" optionCount=\"3\" "
                       "links=\"/i.png\"/>"
                       "<period ID=\"w1\" name=\"W\" type=\"webpage\" links=\"http://elsewhere/x.html\"/>"
                       "<period ID=\"f1\" name=\"F\" type=\"flash\" links=\"/old.swf\"/>"
                       "</activity></segment></plan>");
    // Beside good files the archive holds a folder entry, an empty file, a name that climbs out of
    // the target folder and a symbolic link. None of these four may be written.
    ZipFixture zip;
    zip.folder("q/")
        .file("c.png", "cover")
        .file("m.mp4", "movie", true)
        .file("q/q1Show.html", "<p>?</p>")
        .file("empty.txt", QByteArray(), true)
        .file("../evil.txt", "out")
        .symlink("link", "/etc/passwd")
        .file("P1.xml", doc.toUtf8());
    QTemporaryDir dir;
    const Run run = inspect({QStringLiteral("--json"), QStringLiteral("package"),
                             writeFile(dir, QStringLiteral("P1.zip"), zip.bytes()), QStringLiteral("--id"),
                             QStringLiteral("P1")});
    QCOMPARE(run.exitCode, 0);
    // The names are expected in the order of the archive, not sorted.
    QCOMPARE(run.json.value(u"written").toArray(), (QJsonArray{"c.png", "m.mp4", "q/q1Show.html", "P1.xml"}));
    QStringList skipped;
    for (const QJsonValue& s : run.json.value(u"skipped").toArray())
        skipped << s.toObject().value(u"name").toString();
    // Only the names are compared here; why an entry was skipped is left to the problems below.
    QCOMPARE(skipped, (QStringList{"q/", "empty.txt", "../evil.txt", "link"}));
    QStringList where;
    for (const QJsonValue& p : run.json.value(u"problems").toArray()) {
        // The wording of a problem is free, but it must say something.
        QVERIFY(!p.toObject().value(u"what").toString().isEmpty());
        where << p.toObject().value(u"where").toString();
    }
    where.sort();
    // The folder entry is no problem; every other skip, each missing file and the unknown kind is.
    QStringList expected{"empty.txt",
                         "../evil.txt",
                         "link",
                         "/v.png",
                         "/q/q1Answer.html",
                         "/i.png",
                         QStringLiteral("f1 \"F\"")};
    // Both lists are sorted because this test does not fix the order in which problems are
    // reported.
    expected.sort();
    // Seven problems: three skipped entries, three missing files and the unknown type. The web
    // page w1 is not among them, since its address lies outside the package.
    QCOMPARE(where, expected);

    // The document's ID must be the plan's: under another ID the plan document is missing.
    const Run other =
        inspect({QStringLiteral("--json"), QStringLiteral("package"), dir.filePath(QStringLiteral("P1.zip")),
                 QStringLiteral("--id"), QStringLiteral("P2")});
    // A missing plan document is a problem in the report, not a failure of the run, so the exit
    // code stays 0.
    QCOMPARE(other.exitCode, 0);
    bool noDocument = false;
    for (const QJsonValue& p : other.json.value(u"problems").toArray())
        noDocument = noDocument || p.toObject().value(u"where").toString() == u"P2.xml";
    QVERIFY(noDocument);
}

void TestInspect::packageThatCannotBeExtracted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("id");
    QTest::newRow("not a ZIP archive") << QByteArray("<html>404</html>") << QStringLiteral("P1");
    // In this row and the next the archive itself is good, so the failure must come from the ID.
    // Joined to a path, ".." or "a/b" would name a place other than a folder directly below the
    // target.
    QTest::newRow("ID leads outside") << ZipFixture().file("a.xml", "<a/>").bytes() << QStringLiteral("..");
    QTest::newRow("ID with a slash") << ZipFixture().file("a.xml", "<a/>").bytes() << QStringLiteral("a/b");
}

void TestInspect::packageThatCannotBeExtracted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, id);
    QTemporaryDir dir;
    const Run run = inspect({QStringLiteral("--json"), QStringLiteral("package"),
                             writeFile(dir, QStringLiteral("p.zip"), bytes), QStringLiteral("--id"), id});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.json.value(u"written").toArray(), QJsonArray());
    // Exactly one problem is expected: the run stops at the cause and does not go on to list
    // missing files.
    QCOMPARE(run.json.value(u"problems").toArray().size(), 1);
}

// A is complete except for its picture /gone.png and its answer page. B lies in B_m and has to be
// moved. C has its document one folder too deep, D has the extension in capitals and stray.txt is
// a loose file; these three are to be deleted. E has broken XML and is kept but not listed.
void TestInspect::makeLibrary(const QString& documents)
{
    using LibraryFixture::planXml;
    using LibraryFixture::write;
    const QString lib = documents + QStringLiteral("/.learnPlanDocs/");
    // Only A gets this question; offlineReadingChangesNothing() uses it to check the links on
    // disk.
    const QString body = QStringLiteral("<segment name=\"S\"><activity name=\"A\">"
                                        "<period ID=\"q1\" name=\"Q\" type=\"question\" "
                                        "questionType=\"radio\" links=\"/q\" imgSource=\"/gone.png\"/>"
                                        "</activity></segment>");
    write(lib + QStringLiteral("A/A.xml"),
          planXml(QStringLiteral("A"), QStringLiteral("Plan A"), QStringLiteral("/c.png"), body));
    write(lib + QStringLiteral("A/c.png"), "cover");
    write(lib + QStringLiteral("A/q/q1Show.html"), "<p>?</p>");
    write(lib + QStringLiteral("B_m/B.xml"),
          planXml(QStringLiteral("B"), QStringLiteral("Plan B"), QStringLiteral("/c.png")));
    write(lib + QStringLiteral("B_m/c.png"), "cover");
    write(lib + QStringLiteral("stray.txt"), "x");
    write(lib + QStringLiteral("C/sub/C.xml"), planXml(QStringLiteral("C"), QStringLiteral("C")));
    write(lib + QStringLiteral("D/D.XML"), planXml(QStringLiteral("D"), QStringLiteral("D")));
    write(lib + QStringLiteral("E/E.xml"), "<plan ID=\"E\"><unclosed>");
}

void TestInspect::libraryScanChangesNothingWithoutApply()
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("documents"));
    makeLibrary(documents);
    // Taken before the first run; later snapshots must equal this one, times included.
    const QStringList before = snapshot(documents);

    // Without --apply the scan reports what it would do and leaves the folder alone.
    const Run dry = inspect({QStringLiteral("--json"), QStringLiteral("library"), documents});
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(snapshot(documents), before);
    QStringList ids;
    for (const QJsonValue& e : dry.json.value(u"entries").toArray()) {
        QCOMPARE(keys(e.toObject()), (QStringList{"id", "imgSource", "releaseDate", "size", "title"}));
        ids << e.toObject().value(u"id").toString();
    }
    // The order is part of the check. E is not listed because its document cannot be parsed.
    QCOMPARE(ids, (QStringList{"A", "B"}));
    QStringList deleted;
    for (const QJsonValue& d : dry.json.value(u"deleted").toArray())
        deleted << d.toString();
    // The order of deletions is not fixed, so it is taken out of the comparison.
    deleted.sort();
    QCOMPARE(deleted, (QStringList{".learnPlanDocs/C", ".learnPlanDocs/D", ".learnPlanDocs/stray.txt"}));
    // A move is a pair of the old and the new path, both relative to the documents folder.
    QCOMPARE(dry.json.value(u"moved").toArray(),
             (QJsonArray{QJsonArray{".learnPlanDocs/B_m", ".learnPlanDocs/B"}}));
    // Entry B already names the folder it is listed from after the move.
    QCOMPARE(dry.json.value(u"entries").toArray()[1].toObject().value(u"imgSource").toString(),
             QUrl::fromLocalFile(documents + QStringLiteral("/.learnPlanDocs/B/c.png")).toString());

    const Run applied =
        inspect({QStringLiteral("--json"), QStringLiteral("library"), documents, QStringLiteral("--apply")});
    QCOMPARE(applied.exitCode, 0);
    // The real run must report exactly what the dry one announced, so the dry report can serve as
    // a preview.
    QCOMPARE(applied.json, dry.json);
    // C, D and stray.txt are gone and B_m has become B. E is still there: a document that cannot
    // be parsed does not cost the user the folder.
    QCOMPARE(LibraryFixture::tree(documents + QStringLiteral("/.learnPlanDocs")),
             (QStringList{"A/", "A/A.xml", "A/c.png", "A/q/", "A/q/q1Show.html", "B/", "B/B.xml", "B/c.png",
                          "E/", "E/E.xml"}));

    // A documents folder without a library: the dry scan does not even make the library folder.
    const QString bare = dir.filePath(QStringLiteral("bare"));
    QDir().mkpath(bare);
    const Run empty = inspect({QStringLiteral("--json"), QStringLiteral("library"), bare});
    QCOMPARE(empty.exitCode, 0);
    // toArray() would also be empty for a missing member; the exit code above is what shows that
    // the scan worked.
    QCOMPARE(empty.json.value(u"entries").toArray(), QJsonArray());
    QCOMPARE(LibraryFixture::tree(bare), QStringList());
}

void TestInspect::offlineReadingChangesNothing()
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("documents"));
    makeLibrary(documents);
    const QStringList before = snapshot(documents);
    // Built with QUrl so that special characters in the temporary path are encoded as the tool
    // encodes them.
    const QString planA = QUrl::fromLocalFile(documents + QStringLiteral("/.learnPlanDocs/A")).toString();

    const Run a =
        inspect({QStringLiteral("--json"), QStringLiteral("offline"), documents, QStringLiteral("A")});
    QCOMPARE(a.exitCode, 0);
    const QJsonObject course = a.json.value(u"course").toObject();
    QCOMPARE(course.value(u"id").toString(), QStringLiteral("A"));
    // A plan read from the library counts as downloaded, and so there is no address to download it
    // from.
    QCOMPARE(course.value(u"isDownload").toBool(), true);
    QVERIFY(course.value(u"downloadUrl").isNull());
    QCOMPARE(course.value(u"imgSource").toString(), planA + QStringLiteral("/c.png"));
    const QJsonObject q = course.value(u"periods").toArray()[0].toObject();
    QCOMPARE(q.value(u"periodUrl").toString(), planA + QStringLiteral("/q/q1Show.html"));
    QCOMPARE(q.value(u"answerUrl").toString(), QString()); // no Answer.html on disk
    // The plan names /gone.png, which is not on disk, so the question gets the application's own
    // picture instead of a dead link.
    QCOMPARE(q.value(u"imgSource").toString(), QStringLiteral("assets/questionImg.jpg"));
    QCOMPARE(q.value(u"isDownload").toBool(), true);

    // B is listed once the scan has moved "B_m": its URLs name the folder it will be read from.
    const Run b =
        inspect({QStringLiteral("--json"), QStringLiteral("offline"), documents, QStringLiteral("B")});
    QCOMPARE(b.exitCode, 0);
    // On disk the picture is still in B_m at this moment; the address already uses the later name.
    QCOMPARE(b.json.value(u"course").toObject().value(u"imgSource").toString(),
             QUrl::fromLocalFile(documents + QStringLiteral("/.learnPlanDocs/B/c.png")).toString());

    // Three reasons with the same outcome: E cannot be parsed, C has its document one folder too
    // deep and the last ID has no folder.
    for (const char* id : {"E", "C", "nothere"}) {
        const Run none = inspect(
            {QStringLiteral("--json"), QStringLiteral("offline"), documents, QString::fromLatin1(id)});
        QCOMPARE(none.exitCode, 1);
        QCOMPARE(none.json, (QJsonObject{{"course", QJsonValue::Null}}));
    }
    // One comparison at the end covers all the runs above, including the ones that failed and the
    // plan in B_m.
    QCOMPARE(snapshot(documents), before);
}

// The file names used in these rows are not created by the test, so exit code 2 has to come from
// the arguments themselves and not from reading a file.
void TestInspect::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no command") << QStringList{"--json"};
    QTest::newRow("unknown command") << QStringList{"explain", "x"};
    QTest::newRow("package without --id") << QStringList{"package", "p.zip"};
    // The command needs two arguments, the documents folder and the ID of a plan.
    QTest::newRow("offline with one argument") << QStringList{"offline", "/tmp"};
    QTest::newRow("bad --now") << QStringList{"--now", "yesterday", "detail", "x"};
    QTest::newRow("unknown option") << QStringList{"detail", "x", "--verbose"};
    // --apply is a known option, but it goes with the library command and must be refused here
    // instead of being ignored.
    QTest::newRow("--apply elsewhere") << QStringList{"detail", "x", "--apply"};
}

void TestInspect::usageErrors()
{
    QFETCH(QStringList, args);
    const Run run = inspect(args);
    // The separate code 2 lets a script tell a wrong call from content that cannot be used, which
    // gives 1.
    QCOMPARE(run.exitCode, 2);
    // The hint belongs on the error output, so that the standard output stays free for results.
    QVERIFY(run.err.contains("usage"));
}

void TestInspect::packagesLeaveNoTemporaryFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("zip");
    // Becomes a path of 2100 folders: 2100 * 2 + 5 = 4205 characters, more than the 4096 of
    // PATH_MAX on Linux. The single names are short, so the limit is passed only by the whole
    // path, which makes deleting such a tree by its full path fail.
    QByteArray deep;
    for (int i = 0; i < 2100; ++i)
        deep += "d/";
    deep += "f.txt";
    const QByteArray plan = "<plan ID=\"P1\"><segment name=\"S\"></segment></plan>";
    QTest::newRow("package") << "package" << ZipFixture().file("P1.xml", plan).bytes();
    QTest::newRow("package nested past PATH_MAX")
        << "package" << ZipFixture().file("P1.xml", plan).file(deep, "deep").bytes();
    // Used twice below: as the content of x.bin and to tell corruptContent which bytes to damage.
    // The archive's structure stays readable, so the run fails while it is already working on the
    // entries.
    const QByteArray content = "a stored entry whose bytes get damaged on the way";
    QTest::newRow("package that fails")
        << "package"
        << ZipFixture::corruptContent(ZipFixture().file("P1.xml", plan).file("x.bin", content, true).bytes(),
                                      content);
    // The smallest package of base data: a channel list without records.
    QTest::newRow("basedata") << "basedata" << ZipFixture().file("BaseData/CHANNEL.json", "[]").bytes();
    QTest::newRow("basedata nested past PATH_MAX")
        << "basedata"
        << ZipFixture().file("BaseData/CHANNEL.json", "[]").file("BaseData/" + deep, "deep").bytes();
}

// The tool writes only into temporary folders of its own and removes them, whatever the package.
void TestInspect::packagesLeaveNoTemporaryFiles()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, zip);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("in.zip"), zip);
    // A second folder, apart from the input, so that each of the two can be compared with an exact
    // list at the end.
    QTemporaryDir tmp;
    QStringList args{QStringLiteral("--json"), command, path};
    // Only the package command needs an ID; the file P1.xml in the archives fits it.
    if (command == QLatin1String("package"))
        args << QStringLiteral("--id") << QStringLiteral("P1");
    const Run run = inspect(args, QStringLiteral("UTC"), tmp.path());
    // The table mixes good and damaged packages, so 0 and 1 are both fine. A crash, a timeout or a
    // usage error is not, because then the empty folder below would prove nothing.
    QVERIFY2(run.exitCode == 0 || run.exitCode == 1, run.err.constData());
    // Hidden and system entries are included, or a leftover whose name begins with a dot would go
    // unnoticed.
    QCOMPARE(
        QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList());
    // The input must be the only file in its folder: nothing may be unpacked beside it.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{"in.zip"});
}

// Lists whose records repeat one code: every list file is read and shown once, so twice the records
// give about twice the output, not sixteen times (the lists nest four deep).
void TestInspect::baseDataOutputGrowsLinearly()
{
    // Builds a package in which each of the four lists holds the same record n times. All the
    // records of a list lead to the same file below it, which is what could multiply the output.
    auto package = [](int n) {
        auto list = [n](const QString& record) {
            QStringList records;
            for (int i = 0; i < n; ++i)
                records << record;
            // Joins the copies to a JSON array in the encoding of the base data.
            return gbk(u'[' + records.join(u',') + u']');
        };
        return ZipFixture()
            .file("BaseData/CHANNEL.json",
                  list(QStringLiteral("{\"ChannelCode\":\"C1\",\"ChannelName\":\"小学\"}")))
            .file("BaseData/C1/SUBJECT.json",
                  list(QStringLiteral(
                      "{\"SubjectID\":\"S1\",\"SubjectName\":\"小学数学\",\"ChannelCode\":\"C1\"}")))
            .file("BaseData/C1/S1/TEXTBOOK.json",
                  list(QStringLiteral("{\"TextBookID\":\"T1\",\"TextBookName\":\"人教版\"}")))
            .file("BaseData/C1/S1/T1/GRADELEVEL.json",
                  list(QStringLiteral("{\"GradeCode\":\"G1\",\"GradeName\":\"一年级\"}")))
            .bytes();
    };
    QTemporaryDir dir;
    // First index: the run with 8 or 16 records; second index: JSON or the text for people.
    qint64 sizes[2][2] = {};
    for (int i = 0; i < 2; ++i) {
        // Gives 8 and then 16. If the lists were repeated under each record, the grades alone
        // would grow from 8^4 = 4096 to 16^4 = 65536 entries.
        const int n = 8 << i;
        const QString path = writeFile(dir, QStringLiteral("b%1.zip").arg(n), package(n));
        const Run json = inspect({QStringLiteral("--json"), QStringLiteral("basedata"), path});
        QCOMPARE(json.exitCode, 0);
        const Run text = inspect({QStringLiteral("basedata"), path});
        QCOMPARE(text.exitCode, 0);
        sizes[i][0] = json.out.size();
        sizes[i][1] = text.out.size();
        // Every record is there; the lists below a code are shown with its first record.
        const QJsonArray channels = json.json.value("channels").toArray();
        // The small size must not come from dropping records that look alike, so the count is
        // checked on all four levels, going down through the first record.
        QCOMPARE(channels.size(), n);
        const QJsonArray subjects = channels.at(0).toObject().value("subjects").toArray();
        QCOMPARE(subjects.size(), n);
        const QJsonArray textBooks = subjects.at(0).toObject().value("textBooks").toArray();
        QCOMPARE(textBooks.size(), n);
        QCOMPARE(textBooks.at(0).toObject().value("grades").toArray().size(), n);
    }
    // Doubling the input should about double the output. The limit of 3 leaves room for fixed
    // parts and still catches a single repeated level, which would tend towards a factor of 4.
    for (int kind = 0; kind < 2; ++kind)
        QVERIFY2(sizes[1][kind] < 3 * sizes[0][kind],
                 qPrintable(QStringLiteral("%1 then %2 bytes").arg(sizes[0][kind]).arg(sizes[1][kind])));
}

void TestInspect::detailListsWhatIsNotShown()
{
    // Periods that are never read or cannot play, and links the application refuses.
    const QString xml =
        QStringLiteral("<plan ID=\"P1\"><period ID=\"o1\" name=\"Out\" type=\"video\"/>"
                       "<segment name=\"S\"><activity name=\"A\">"
                       "<period ID=\"d1\" name=\"Doc\" type=\"document\" links=\"/etc/passwd\"/>"
                       "<period ID=\"w1\" name=\"W\" type=\"webpage\" links=\"file:///etc/passwd\"/>"
                       "<period ID=\"w2\" name=\"Swf\" type=\"webpage\" links=\"http://x/a.swf\"/>"
                       "<period ID=\"w3\" name=\"Ok\" type=\"webpage\" links=\"https://x/a.html\"/>"
                       "<period ID=\"u1\" name=\"U\" type=\"Video\"/>"
                       "</activity></segment></plan>");
    QTemporaryDir dir;
    const QString file =
        writeFile(dir, QStringLiteral("detail.txt"), detailAnswer(xml, QStringLiteral("file://")));
    const Run run = inspect({QStringLiteral("--json"), QStringLiteral("detail"), file});
    // Refused links are listed in the report; the plan itself was read, so the exit code is 0.
    QCOMPARE(run.exitCode, 0);
    QStringList found;
    // Puts reason and place into one text, so that a difference shows both at once.
    for (const QJsonValue& p : run.json.value(u"problems").toArray())
        found << p[u"what"].toString() + QStringLiteral(" | ") + p[u"where"].toString();
    // The order counts here. The period outside comes first, then the type that cannot be played,
    // then the links in plan order; u1 therefore stands before d1 although the plan names it last.
    // The https link of w3 must not appear.
    QCOMPARE(found,
             (QStringList{
                 "period outside an activity of a segment: never read | period o1 \"Out\"",
                 "period of a type the application does not play (\"Video\"): it shows nothing | period "
                 "u1 \"U\"",
                 "link from the server is not an http or https address: refused | period d1 \"Doc\": "
                 "file:///etc/passwd",
                 "web link is not an http or https address: refused | period w1 \"W\": file:///etc/passwd",
                 "web link to an swf movie: refused | period w2 \"Swf\": http://x/a.swf"}));
    const Run text = inspect({QStringLiteral("detail"), file});
    // The text form shows the same entries, indented by two spaces under a heading, with a colon
    // between reason and place.
    QVERIFY(text.out.contains("problems:\n  period outside an activity of a segment: never read: period o1 "
                              "\"Out\"\n"));
    QVERIFY(text.out.contains("\n  link from the server is not an http or https address: refused: period d1 "
                              "\"Doc\": file:///etc/passwd\n"));

    // A plan with nothing to object to says so.
    const Run clean = inspect({QStringLiteral("--json"), QStringLiteral("detail"),
                               writeFile(dir, QStringLiteral("clean.txt"), detailAnswer(PlanXml))});
    // A missing member would also give an empty array through toArray(), so its presence is
    // checked separately.
    QVERIFY(clean.json.value(u"problems").isArray());
    QCOMPARE(clean.json.value(u"problems").toArray().size(), 1); // the "Video" period x1
    // The heading must also appear in the text for people; its entries are not checked again here.
    QVERIFY(
        inspect({QStringLiteral("detail"), writeFile(dir, QStringLiteral("c.txt"), detailAnswer(PlanXml))})
            .out.contains("problems:\n"));
}

void TestInspect::offlineListsWhatIsNotShown()
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("documents"));
    // The folder already has its final name, so no move by the scan plays a part in this test.
    const QString plan = documents + QStringLiteral("/.learnPlanDocs/B");
    // d1 climbs out of the plan folder, d2 stays inside and has its file, q1 has no pages on disk
    // and q2 points to a neighbouring folder.
    LibraryFixture::write(
        plan + QStringLiteral("/B.xml"),
        "<plan ID=\"B\"><segment name=\"S\"><activity name=\"A\">"
        "<period ID=\"d1\" name=\"Up\" type=\"document\" links=\"/../../../etc/hostname\"/>"
        "<period ID=\"d2\" name=\"In\" type=\"document\" links=\"/doc/a.html\"/>"
        "<period ID=\"q1\" name=\"Q\" type=\"question\" questionType=\"judge\" links=\"/q\"/>"
        "<period ID=\"q2\" name=\"Q2\" type=\"question\" links=\"/../B2\"/>"
        "</activity></segment></plan>");
    // Because this file exists, d2 must not turn up among the problems.
    LibraryFixture::write(plan + QStringLiteral("/doc/a.html"), "<html/>");
    // q2's pages lie beside the plan, not in it.
    LibraryFixture::write(documents + QStringLiteral("/.learnPlanDocs/B2/q2Show.html"), "<html/>");
    const Run run =
        inspect({QStringLiteral("--json"), QStringLiteral("offline"), documents, QStringLiteral("B")});
    // The course is still read and shown; what is refused or missing appears only as problems.
    QCOMPARE(run.exitCode, 0);
    const QString planUrl = QUrl::fromLocalFile(plan).toString();
    QStringList found;
    for (const QJsonValue& p : run.json.value(u"problems").toArray())
        found << p[u"what"].toString() + QStringLiteral(" | ") + p[u"where"].toString();
    // The address of q2 begins with the plan folder as text. Only once the ".." is resolved does
    // it lead to .learnPlanDocs/B2, and even that path begins with the letters of
    // .learnPlanDocs/B, so a check has to compare whole folder names. The report keeps the
    // addresses as they were joined, with the ".." steps in them.
    QCOMPARE(found,
             (QStringList{"link leads outside the plan folder: refused | period d1 \"Up\": " + planUrl +
                              "/../../../etc/hostname",
                          "question page is missing: the question shows no page | period q1 \"Q\"",
                          "link leads outside the plan folder: refused | period q2 \"Q2\": " + planUrl +
                              "/../B2/q2Show.html"}));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestInspect)
#include "tst_inspect.moc"
