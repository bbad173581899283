/*
 * Exercises PackageExtractor against ZIP archives built in memory, and TreeRemoval against a
 * folder tree on disk. An extraction test typically chains entries on a ZipFixture, hands the
 * bytes to open(), unpacks into a QTemporaryDir, and then compares the report's written and
 * skipped lists with what really lies in the folder. extractTo() gives back its report directly,
 * while start() returns at once and needs an event loop until finished arrives, after which
 * report() holds the result. Damage and false sizes are patched into the finished archive bytes,
 * so the fixture itself builds sound archives first. No state is shared between tests: they create
 * their own extractor and folders.
 */
#include "Dao/PackageExtractor.h"
#include "Dao/TreeRemoval.h"
#include "ZipFixture.h"

#include "platform/FreeSpace.h"
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Reason = PackageExtractor::SkipReason;

// A file that can't be opened yields "<missing>" and not an empty array, so a comparison can tell
// an absent file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every item below `root`, relative, with "@" marking links, sorted.
QStringList tree(const QString& root)
{
    QStringList items;
    // Hidden and System bring in dot files and dangling links, so a stray item can't escape the
    // comparison. Subdirectories without FollowSymlinks lists a link but does not descend into it.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString name = QDir(root).relativeFilePath(info.filePath());
        // The link test has to come first: isDir() looks through a link, so a link to a folder
        // would otherwise be marked "/" and pass for a real folder.
        if (info.isSymLink())
            name += u'@';
        else if (info.isDir())
            name += u'/';
        items << name;
    }
    // The iterator's order depends on the file system; sorting makes the list comparable with a
    // literal one.
    items.sort();
    return items;
}

// Joins entry name and reason, as in "link=symbolic link", in the report's order. Tests that use
// it therefore also pin the wording of skipReasonText(), so rewording a reason means changing them
// too.
QStringList skippedNames(const PackageExtractor::Report& report)
{
    QStringList names;
    for (const auto& s : report.skipped)
        names << s.name + u'=' + PackageExtractor::skipReasonText(s.why);
    return names;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data runs before
// its namesake and fills a table, and the namesake then runs once per row, reading the row with
// QFETCH. A failed QVERIFY or QCOMPARE returns from the current function, so the lines after it
// can rely on the condition.
class TestPackageExtractor : public QObject
{
    Q_OBJECT
private slots:
    void orderAndSkipRules();
    void hostileNamesWriteNothingOutside_data();
    void hostileNamesWriteNothingOutside();
    void linksAndSpecialEntriesAreNeverCreated();
    void plainSegments_data();
    void plainSegments();
    void unreadableArchives_data();
    void unreadableArchives();
    void manyEntriesAreWrittenWhole_data();
    void manyEntriesAreWrittenWhole();
    void damagedEntryFailsTheExtraction();
    void namesInTheLocalCodePage();
    void requiredPrefix();
    void largeEntryLeavesTheThreadFree();
    void entryInflatingPastItsDeclaredSizeStops_data();
    void entryInflatingPastItsDeclaredSizeStops();
    void declaredSizesBeyondTheFreeSpaceWriteNothing();
    void reserveThatStaysFree_data();
    void reserveThatStaysFree();
    void deepAndLongPathsAreSkipped();
    void removalAtAnyDepthNeverFollowsLinks();
};

void TestPackageExtractor::orderAndSkipRules()
{
    // The third argument of file() asks for a stored entry. It matters for the empty file: deflate
    // turns even no content into a few bytes, whereas a stored empty entry really has compressed
    // size 0, which is the case to be skipped.
    const QByteArray archive = ZipFixture()
                                   .file("first.txt", "one")
                                   .folder("dir")
                                   .file("dir/b.txt", "bee")
                                   .file("empty-stored.txt", "", true)
                                   .file("x/y/z.txt", "deep")
                                   .file("./dot/c.txt", "see")
                                   .file("./first.txt", "replaced")
                                   .folder("last")
                                   .bytes();
    PackageExtractor extractor;
    QVERIFY(extractor.open(archive));
    // Counts folder entries and skipped entries too: six files and two folders.
    QCOMPARE(extractor.entryCount(), 8);
    QTemporaryDir target;
    const PackageExtractor::Report report = extractor.extractTo(target.path());
    QVERIFY2(report.ok, qPrintable(report.error));
    // Entries are written in archive order with "./" dropped from the name. "./first.txt" thus
    // becomes a second "first.txt", which is listed twice, and the later content wins on disk.
    QCOMPARE(report.written, (QStringList{"first.txt", "dir/b.txt", "x/y/z.txt", "dot/c.txt", "first.txt"}));
    QCOMPARE(skippedNames(report),
             (QStringList{"dir/=folder entry", "empty-stored.txt=compressed size 0", "last/=folder entry"}));
    // "last/" is absent because folder entries create nothing. "dir/" exists just because
    // "dir/b.txt" needed a parent, and "x/y/" came about without any folder entry.
    QCOMPARE(tree(target.path()),
             (QStringList{"dir/", "dir/b.txt", "dot/", "dot/c.txt", "first.txt", "x/", "x/y/", "x/y/z.txt"}));
    QCOMPARE(readFile(target.filePath("first.txt")), QByteArray("replaced"));
    QCOMPARE(readFile(target.filePath("x/y/z.txt")), QByteArray("deep"));
}

void TestPackageExtractor::hostileNamesWriteNothingOutside_data()
{
    // The name is a byte array so that the fixture receives exactly these bytes, backslashes
    // included.
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("parent") << QByteArray("../evil");
    QTest::newRow("parent deep") << QByteArray("../../../../../../tmp/evil");
    QTest::newRow("absolute") << QByteArray("/abs");
    QTest::newRow("absolute into sandbox") << QByteArray("//sandbox/evil");
    QTest::newRow("parent in the middle") << QByteArray("a/../../x");
    // Resolves to the target folder itself, so there is no file name left to write. "./." below
    // ends the same way.
    QTest::newRow("trailing parent") << QByteArray("a/..");
    // Backslashes and drive letters are ordinary characters in a Linux file name, yet these rows
    // expect the same refusal, so the outcome does not depend on the platform's own path rules.
    QTest::newRow("backslash parent") << QByteArray("..\\evil");
    QTest::newRow("backslash inside") << QByteArray("a\\..\\..\\x");
    QTest::newRow("drive letter") << QByteArray("C:/evil");
    QTest::newRow("drive relative") << QByteArray("C:evil");
    QTest::newRow("only dots") << QByteArray("./.");
}

void TestPackageExtractor::hostileNamesWriteNothingOutside()
{
    QFETCH(QByteArray, name);
    QTemporaryDir sandbox;
    // The target lies one level below the temporary folder, so a file written by "../evil" would
    // land in the sandbox and show up in the tree() comparison.
    const QString target = sandbox.filePath("target");
    QVERIFY(QDir().mkpath(target));
    PackageExtractor extractor;
    // The harmless second entry shows that a refused name is skipped and does not end the
    // extraction: report.ok stays true and "ok.txt" is still written.
    QVERIFY(extractor.open(ZipFixture().file(name, "evil").file("ok.txt", "fine").bytes()));
    const PackageExtractor::Report report = extractor.extractTo(target);
    QVERIFY2(report.ok, qPrintable(report.error));
    QCOMPARE(report.written, QStringList{"ok.txt"});
    QCOMPARE(report.skipped.size(), 1);
    QCOMPARE(report.skipped.first().why, Reason::OutsideTarget);
    QCOMPARE(tree(sandbox.path()), (QStringList{"target/", "target/ok.txt"}));
    // An absolute name would leave the sandbox altogether, where tree() can't see it, hence this
    // separate look.
    QVERIFY(!QFile::exists("/abs"));
}

void TestPackageExtractor::linksAndSpecialEntriesAreNeverCreated()
{
    QTemporaryDir sandbox;
    const QString target = sandbox.filePath("target");
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QDir().mkpath(sandbox.filePath("outside")));
    // Were "link" made a link, "link/planted.txt" would land in the outside folder.
    const QByteArray archive = ZipFixture()
                                   .symlink("link", sandbox.filePath("outside").toUtf8())
                                   .symlink("dir/up", "../..")
                                   .file("link/planted.txt", "x")
                                   .file("dir/up/planted.txt", "y")
                                   .bytes();
    PackageExtractor extractor;
    QVERIFY(extractor.open(archive));
    const PackageExtractor::Report report = extractor.extractTo(target);
    QVERIFY2(report.ok, qPrintable(report.error));
    QCOMPARE(skippedNames(report), (QStringList{"link=symbolic link", "dir/up=symbolic link"}));
    // With the links skipped, "link" and "dir/up" come into being as real folders, made as parents
    // of the planted files. "outside/" stays empty. Had "dir/up" become a link, "../.." seen from
    // target/dir would have led to the sandbox itself.
    QCOMPARE(tree(sandbox.path()),
             (QStringList{"outside/", "target/", "target/dir/", "target/dir/up/", "target/dir/up/planted.txt",
                          "target/link/", "target/link/planted.txt"}));
}

void TestPackageExtractor::plainSegments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("id") << "LP2013050601" << true;
    QTest::newRow("chinese") << QStringLiteral("导学案") << true;
    // Two dots are harmless inside a longer name; the rows below show that just the whole segments
    // "." and ".." are refused.
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("leading dots") << "..a" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("null") << QString() << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("trailing slash") << "a/" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    // Built from pieces because a plain C string literal would end at the NUL. C file functions
    // would stop there as well and see "a" in place of the full name, so such a segment is not
    // plain.
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
}

void TestPackageExtractor::plainSegments()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(PackageExtractor::isPlainSegment(name), plain);
}

void TestPackageExtractor::unreadableArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = ZipFixture().file("a.txt", "aaaa").file("b.txt", "bbbb").bytes();
    QTest::newRow("empty answer") << QByteArray();
    QTest::newRow("text") << QByteArray("<html>502 Bad Gateway</html>");
    // A ZIP file ends with its end of central directory record, 22 bytes when there is no comment.
    // Cutting 10 bytes leaves that record incomplete although both entries are still whole.
    QTest::newRow("cut short") << good.left(good.size() - 10);
    QTest::newRow("first half") << good.left(good.size() / 2);
    QByteArray badDirectory = good;
    // The central directory's first record ("PK\1\2") points at a local header that is not there.
    const qsizetype central = badDirectory.indexOf("PK\x01\x02");
    // Local headers precede the central directory, so a match at 0 would be as wrong as none at
    // all (-1). It also guards the index used below.
    QVERIFY(central > 0);
    // Bytes 42 to 45 of a central directory record hold the offset of the entry's local header,
    // lowest byte first. Changing the lowest byte by 7 moves the pointer off the header.
    badDirectory[central + 42] = char(badDirectory[central + 42] + 7);
    QTest::newRow("central directory wrong") << badDirectory;
}

void TestPackageExtractor::unreadableArchives()
{
    QFETCH(QByteArray, bytes);
    PackageExtractor extractor;
    QVERIFY(!extractor.open(bytes));
    QTemporaryDir target;
    // Extracting after a failed open() must report failure too, and leave the target empty.
    QVERIFY(!extractor.extractTo(target.path()).ok);
    QVERIFY(tree(target.path()).isEmpty());
}

void TestPackageExtractor::damagedEntryFailsTheExtraction()
{
    const QByteArray content = "the stored content of the second entry, long enough to be found";
    // The second entry is stored, not deflated, so its content appears verbatim in the archive and
    // corruptContent() can locate it by those bytes.
    const QByteArray archive = ZipFixture::corruptContent(
        ZipFixture().file("a.txt", "fine").file("b.txt", content, true).bytes(), content);
    PackageExtractor extractor;
    // The structure is intact: the damage shows only when the entry is read.
    QVERIFY(extractor.open(archive));
    QTemporaryDir target;
    // The spy must be connected before start(), or the signal could be missed.
    QSignalSpy finished(&extractor, &PackageExtractor::finished);
    extractor.start(target.path());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!extractor.report().ok);
    // The sound entry before the damaged one stays in the report: a failure does not take back
    // what was already written.
    QCOMPARE(extractor.report().written, QStringList{"a.txt"});
    QVERIFY2(extractor.report().error.contains("b.txt"), qPrintable(extractor.report().error));
}

void TestPackageExtractor::namesInTheLocalCodePage()
{
    const QString chinese = QStringLiteral("数学/第一课.txt");
    QStringEncoder gbk(QByteArrayLiteral("GB18030"));
    const QByteArray gbkName = gbk.encode(chinese);
    // Makes sure the sample is meaningful: if the GB18030 bytes also read as the right name in
    // UTF-8, the test would pass without the code page ever mattering.
    QVERIFY(QStringDecoder(QStringConverter::Utf8).decode(gbkName) != chinese);
    // One archive mixes both encodings, so the encoding has to be settled entry by entry and not
    // once for the archive.
    const QByteArray archive =
        ZipFixture().file(gbkName, "gbk").file(QStringLiteral("语文/课.txt"), "utf8").bytes();
    PackageExtractor extractor;
    QVERIFY(extractor.open(archive));
    QTemporaryDir target;
    const PackageExtractor::Report report = extractor.extractTo(target.path());
    QVERIFY2(report.ok, qPrintable(report.error));
    QCOMPARE(report.written, (QStringList{chinese, QStringLiteral("语文/课.txt")}));
    QCOMPARE(readFile(target.filePath(chinese)), QByteArray("gbk"));
}

void TestPackageExtractor::requiredPrefix()
{
    PackageExtractor extractor;
    QVERIFY(extractor.open(ZipFixture()
                               .file("BaseData/CHANNEL.json", "[]")
                               .file("Other/x", "x")
                               .file("BaseDataX/y", "y")
                               .bytes()));
    // The slash is part of the prefix: "BaseDataX/y" begins with "BaseData" but not with
    // "BaseData/", so it is skipped. The prefix selects entries and is not cut from the path, as
    // the written list shows.
    extractor.setRequiredPrefix("BaseData/");
    QTemporaryDir target;
    const PackageExtractor::Report report = extractor.extractTo(target.path());
    QVERIFY(report.ok);
    QCOMPARE(report.written, QStringList{"BaseData/CHANNEL.json"});
    QCOMPARE(skippedNames(report),
             (QStringList{"Other/x=outside the package folder", "BaseDataX/y=outside the package folder"}));
}

void TestPackageExtractor::largeEntryLeavesTheThreadFree()
{
    // 50 MB that deflate can squeeze, but not to nothing.
    QByteArray big(50 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run.
    quint32 x = 12345;
    for (qsizetype i = 0; i < big.size(); ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16 and 17 choose one of four letters. The lowest bits of such a generator repeat
        // after a few steps; these two repeat after 262,144, far beyond deflate's 32 KB window. At
        // two random bits a byte, the 50 MB can't shrink much below 12.5 MB, which leaves real
        // work for the extraction.
        big[i] = char('a' + ((x >> 16) % 4));
    }
    const QByteArray archive =
        ZipFixture().file("small.txt", "s").file("big.bin", big).file("after.txt", "a").bytes();
    big.clear();
    big.squeeze();

    PackageExtractor extractor;
    QVERIFY(extractor.open(archive));
    QTemporaryDir target;
    QSignalSpy finished(&extractor, &PackageExtractor::finished);

    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    // Records the longest pause between two ticks. The timer fires in this thread's event loop, so
    // anything that blocks the thread shows up as one long gap.
    connect(&tick, &QTimer::timeout, this, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    // The clock starts before the timer because the first tick already reads it.
    clock.start();
    tick.start();
    extractor.start(target.path());
    // start() must return while the work is still going on; finished.wait() then runs the event
    // loop that delivers both the ticks and the signal.
    QVERIFY(extractor.isRunning());
    QVERIFY(finished.wait(60000));
    tick.stop();
    QVERIFY2(extractor.report().ok, qPrintable(extractor.report().error));
    QCOMPARE(extractor.report().written, (QStringList{"small.txt", "big.bin", "after.txt"}));
    QCOMPARE(QFileInfo(target.filePath("big.bin")).size(), qint64(50 * 1024 * 1024));
    // Writing 50 MB on this thread would stall it for well over 100 ms.
    QVERIFY2(longest < 50'000'000, qPrintable(QString("longest gap %1 ms").arg(longest / 1e6)));
}

void TestPackageExtractor::entryInflatingPastItsDeclaredSizeStops_data()
{
    QTest::addColumn<bool>("stored");
    // Both ways of reading an entry need the limit. Deflated, the 8 MB of zeros shrink to some 8
    // KB and grow only while being read; stored, the surplus bytes lie in the archive as they are.
    QTest::newRow("deflated") << false;
    QTest::newRow("stored") << true;
}

void TestPackageExtractor::entryInflatingPastItsDeclaredSizeStops()
{
    QFETCH(bool, stored);
    // 8 MB that the headers declare as 1,000 bytes.
    const QByteArray archive =
        ZipFixture::withDeclaredSize(ZipFixture()
                                         .file("a.txt", "fine")
                                         .file("bomb.bin", QByteArray(8 * 1024 * 1024, '\0'), stored)
                                         .bytes(),
                                     "bomb.bin", 1000);
    PackageExtractor extractor;
    QVERIFY(extractor.open(archive));
    QTemporaryDir target;
    const PackageExtractor::Report report = extractor.extractTo(target.path());
    QVERIFY(!report.ok);
    QVERIFY2(report.error.contains("bomb.bin"), qPrintable(report.error));
    QCOMPARE(report.failure, PackageExtractor::Failure::Damaged);
    // Never more than declared reached the disk.
    const QFileInfo bomb(target.filePath("bomb.bin"));
    // Accepts either outcome on disk: no file, or a partial one that stops at the declared 1,000
    // bytes.
    QVERIFY2(!bomb.exists() || bomb.size() <= 1000, qPrintable(QString::number(bomb.size())));
}

void TestPackageExtractor::declaredSizesBeyondTheFreeSpaceWriteNothing()
{
    QTemporaryDir target;
    // Entries of one byte that declare 4 GiB each, together more than the file system has free.
    const quint32 declared = 0xFFFFFFFEu;
    // The division rounds down, so one more entry would already exceed the free space and the
    // second adds a margin of nearly 4 GiB. With 100 GiB free, the quotient is 25 and count is 27,
    // declaring about 108 GiB.
    const qint64 count = qint64(FreeSpace::ofPath(target.path())->availableBytes) / declared + 2;
    ZipFixture fixture;
    for (qint64 i = 0; i < count; ++i)
        fixture.file(QString("e%1.bin").arg(i), "x", true);
    QByteArray archive = fixture.bytes();
    for (qint64 i = 0; i < count; ++i)
        archive = ZipFixture::withDeclaredSize(archive, QString("e%1.bin").arg(i).toUtf8(), declared);
    QVERIFY(archive.size() < 1024 * 1024);
    PackageExtractor extractor;
    QVERIFY(extractor.open(archive));
    // checkSpace() adds up the declared sizes without extracting. extractTo() below must come to
    // the same verdict by itself, before it writes the first entry.
    const PackageExtractor::Report check = extractor.checkSpace(target.path());
    QVERIFY(!check.ok);
    QCOMPARE(check.failure, PackageExtractor::Failure::NoSpace);
    // Both factors are widened to 64 bits first; in 32 bits the product would wrap.
    QCOMPARE(check.declaredBytes, quint64(declared) * quint64(count));
    const PackageExtractor::Report report = extractor.extractTo(target.path());
    QVERIFY(!report.ok);
    QCOMPARE(report.failure, PackageExtractor::Failure::NoSpace);
    QCOMPARE(report.written, QStringList());
    QCOMPARE(tree(target.path()), QStringList());
}

void TestPackageExtractor::reserveThatStaysFree_data()
{
    QTest::addColumn<quint64>("needed");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<bool>("fits");
    const quint64 MB = 1 << 20;
    const quint64 GB = quint64(1) << 30;
    // Below 1,280 MB of size, 64 MB stay free; above, 5 % of the size.
    QTest::newRow("small system, just fits") << 36 * MB << 100 * MB << 1000 * MB << true;
    QTest::newRow("small system, one byte too many") << 36 * MB + 1 << 100 * MB << 1000 * MB << false;
    // Even an archive that needs nothing is refused when the reserve is already eaten into.
    QTest::newRow("less free than the reserve") << quint64(0) << 63 * MB << 1000 * MB << false;
    QTest::newRow("nothing needed, reserve free") << quint64(0) << 64 * MB << 1000 * MB << true;
    // 5 % of 100 GB is 5 GB, so 5 GB of the 10 GB available may be used.
    QTest::newRow("large system, 5 % stays free") << 5 * GB << 10 * GB << 100 * GB << true;
    QTest::newRow("large system, into the 5 %") << 5 * GB + 1 << 10 * GB << 100 * GB << false;
    // Guards against overflow: adding the 5 GB reserve to the largest quint64 would wrap to just
    // under 5 GB, which would seem to fit into 10 GB.
    QTest::newRow("largest declaration")
        << std::numeric_limits<quint64>::max() << 10 * GB << 100 * GB << false;
}

void TestPackageExtractor::reserveThatStaysFree()
{
    QFETCH(quint64, needed);
    QFETCH(quint64, available);
    QFETCH(quint64, total);
    QFETCH(bool, fits);
    QCOMPARE(PackageExtractor::fitsInFreeSpace(needed, available, total), fits);
}

void TestPackageExtractor::deepAndLongPathsAreSkipped()
{
    // Builds a path of `levels` segments with the file name counted as one: chain(64) is 63 times
    // "d/" and then "f.txt".
    auto chain = [](int levels) {
        QByteArray name;
        for (int i = 0; i < levels - 1; ++i)
            name += "d/";
        return name + "f.txt";
    };
    QByteArray folders;
    // 250 bytes keep each folder name within the usual limit of 255 per name, so the total length
    // alone decides.
    for (int i = 0; i < 4; ++i)
        folders += QByteArray(250, 'n') + '/';
    // 1,004 bytes of folders and a name of 20 or 21.
    const QByteArray atTheLimit = folders + QByteArray(20, 'x');
    const QByteArray longPath = folders + QByteArray(21, 'y');
    PackageExtractor extractor;
    QVERIFY(extractor.open(ZipFixture()
                               .file(chain(2100), "2100")
                               .file(chain(65), "65")
                               .file(chain(64), "64")
                               .file(longPath, "long")
                               .file(atTheLimit, "1024 bytes")
                               .bytes()));
    QTemporaryDir target;
    const PackageExtractor::Report report = extractor.extractTo(target.path());
    QVERIFY2(report.ok, qPrintable(report.error));
    // The limit of 1,024 bytes applies to the entry's own path, not to the full path with the
    // target in front. Exactly 64 levels and exactly 1,024 bytes are still allowed.
    QCOMPARE(report.written, (QStringList{QString::fromUtf8(chain(64)), QString::fromUtf8(atTheLimit)}));
    // chain(2100) is 4,203 bytes long and breaks both limits, yet the depth is what gets reported,
    // so that rule takes precedence.
    QCOMPARE(skippedNames(report),
             (QStringList{QString::fromUtf8(chain(2100)) + "=more than 64 levels deep",
                          QString::fromUtf8(chain(65)) + "=more than 64 levels deep",
                          QString::fromUtf8(longPath) + "=path longer than 1024 bytes"}));
    QCOMPARE(readFile(target.filePath(chain(64))), QByteArray("64"));
}

void TestPackageExtractor::removalAtAnyDepthNeverFollowsLinks()
{
    QTemporaryDir root;
    const QString outside = root.filePath("outside");
    QVERIFY(QDir().mkpath(outside));
    // This file is the witness: it would vanish if removal went through one of the links to its
    // folder.
    QFile keep(outside + "/keep.txt");
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    // Hides the helper tree() for the rest of this function.
    const QString tree = root.filePath("tree");
    QVERIFY(QDir().mkpath(tree));
    // 2,100 levels of "level/", some 12,600 bytes of path, with links and files on the way.
    int fd = ::open(QFile::encodeName(tree).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    for (int i = 0; i < 2100; ++i) {
        QCOMPARE(::mkdirat(fd, "level", 0755), 0);
        // True at 21 levels, from 0 to 2000, which gives removal a link, a file and an empty
        // folder to deal with beside the next level.
        if (i % 100 == 0) {
            QCOMPARE(::symlinkat(QFile::encodeName(outside).constData(), fd, "link"), 0);
            const int f = ::openat(fd, "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(f >= 0);
            ::close(f);
            QCOMPARE(::mkdirat(fd, "side", 0755), 0);
        }
        // The next level is opened before the current one is closed, as it can be reached only
        // through that descriptor. At most two descriptors are open at a time.
        const int next = ::openat(fd, "level", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        QVERIFY(next >= 0);
        fd = next;
    }
    ::close(fd);
    QVERIFY(TreeRemoval::remove(tree));
    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(QFileInfo::exists(outside + "/keep.txt"));
    // A link given itself is removed as a link.
    const QString link = root.filePath("link");
    QVERIFY(QFile::link(outside, link));
    // With a trailing slash, the system would resolve the path to the folder behind the link. The
    // link itself must go and its target must stay.
    QVERIFY(TreeRemoval::remove(link + "/"));
    // Asks isSymLink() because exists() looks through a link and would describe the target
    // instead.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(outside + "/keep.txt"));
    // Nothing there counts as removed.
    QVERIFY(TreeRemoval::remove(root.filePath("missing")));
}

void TestPackageExtractor::manyEntriesAreWrittenWhole_data()
{
    QTest::addColumn<int>("damaged"); // the index of the entry whose stored content is damaged; -1: none
    QTest::newRow("all sound") << -1;
    // Index 97 has sound entries before and after it.
    QTest::newRow("one damaged in the middle") << 97;
}

void TestPackageExtractor::manyEntriesAreWrittenWhole()
{
    // Enough entries, in shared folders, for several writing threads; every one of them whole.
    QFETCH(int, damaged);
    ZipFixture zip;
    QStringList names;
    QList<QByteArray> contents;
    for (int i = 0; i < 200; ++i) {
        // Five outer folders with three inner ones each make 15 shared folders, so different
        // entries need the same parents. The index in the file name keeps all names distinct.
        const QString name = QStringLiteral("f%1/g%2/e%3.bin").arg(i % 5).arg(i % 3).arg(i);
        // Sizes vary with the index: entry 0 holds its text once, entry 97 holds it 1 + 3589 %
        // 2000 = 1,590 times, or 14,310 bytes.
        QByteArray content = QStringLiteral("entry %1 ").arg(i).toUtf8().repeated(1 + i * 37 % 2000);
        names << name;
        contents << content;
        // Just the entry to be damaged is stored, so that corruptContent() finds its bytes in the
        // archive. With -1, no index matches and all are deflated.
        zip.file(name, content, i == damaged);
    }
    QByteArray archive = zip.bytes();
    if (damaged >= 0)
        archive = ZipFixture::corruptContent(archive, contents.at(damaged));
    PackageExtractor extractor;
    QVERIFY(extractor.open(archive));
    QTemporaryDir target;
    const PackageExtractor::Report report = extractor.extractTo(target.path());
    if (damaged >= 0) {
        QVERIFY(!report.ok);
        QCOMPARE(report.failure, PackageExtractor::Failure::Damaged);
        QVERIFY2(report.error.contains(names.at(damaged)), qPrintable(report.error));
        // The damaged entry must not be listed as written. Nothing is claimed about the other
        // entries, since how far they got may vary from run to run.
        QVERIFY(!report.written.contains(names.at(damaged)));
        return;
    }
    QVERIFY2(report.ok, qPrintable(report.error));
    // The list has to follow archive order, whichever entry was finished first.
    QCOMPARE(report.written, names);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(readFile(target.filePath(names.at(i))), contents.at(i));
}

// Supplies main() with a QCoreApplication, which gives the asynchronous tests their event loop
// without needing a display. The .moc file is included because a class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestPackageExtractor)
#include "tst_packageextractor.moc"
