#include "Dao/PackageExtractor.h"
#include "ZipFixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

using Reason = PackageExtractor::SkipReason;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every item below `root`, relative, with "@" marking links, sorted.
QStringList tree(const QString& root)
{
    QStringList items;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString name = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            name += u'@';
        else if (info.isDir())
            name += u'/';
        items << name;
    }
    items.sort();
    return items;
}

QStringList skippedNames(const PackageExtractor::Report& report)
{
    QStringList names;
    for (const auto& s : report.skipped)
        names << s.name + u'=' + PackageExtractor::skipReasonText(s.why);
    return names;
}

} // namespace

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
    void damagedEntryFailsTheExtraction();
    void namesInTheLocalCodePage();
    void requiredPrefix();
    void largeEntryLeavesTheThreadFree();
};

void TestPackageExtractor::orderAndSkipRules()
{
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
    QCOMPARE(extractor.entryCount(), 8);
    QTemporaryDir target;
    const PackageExtractor::Report report = extractor.extractTo(target.path());
    QVERIFY2(report.ok, qPrintable(report.error));
    QCOMPARE(report.written, (QStringList{"first.txt", "dir/b.txt", "x/y/z.txt", "dot/c.txt", "first.txt"}));
    QCOMPARE(skippedNames(report),
             (QStringList{"dir/=folder entry", "empty-stored.txt=compressed size 0", "last/=folder entry"}));
    QCOMPARE(tree(target.path()),
             (QStringList{"dir/", "dir/b.txt", "dot/", "dot/c.txt", "first.txt", "x/", "x/y/", "x/y/z.txt"}));
    QCOMPARE(readFile(target.filePath("first.txt")), QByteArray("replaced"));
    QCOMPARE(readFile(target.filePath("x/y/z.txt")), QByteArray("deep"));
}

void TestPackageExtractor::hostileNamesWriteNothingOutside_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("parent") << QByteArray("../evil");
    QTest::newRow("parent deep") << QByteArray("../../../../../../tmp/evil");
    QTest::newRow("absolute") << QByteArray("/abs");
    QTest::newRow("absolute into sandbox") << QByteArray("//sandbox/evil");
    QTest::newRow("parent in the middle") << QByteArray("a/../../x");
    QTest::newRow("trailing parent") << QByteArray("a/..");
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
    const QString target = sandbox.filePath("target");
    QVERIFY(QDir().mkpath(target));
    PackageExtractor extractor;
    QVERIFY(extractor.open(ZipFixture().file(name, "evil").file("ok.txt", "fine").bytes()));
    const PackageExtractor::Report report = extractor.extractTo(target);
    QVERIFY2(report.ok, qPrintable(report.error));
    QCOMPARE(report.written, QStringList{"ok.txt"});
    QCOMPARE(report.skipped.size(), 1);
    QCOMPARE(report.skipped.first().why, Reason::OutsideTarget);
    QCOMPARE(tree(sandbox.path()), (QStringList{"target/", "target/ok.txt"}));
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
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("leading dots") << "..a" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("null") << QString() << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("trailing slash") << "a/" << false;
    QTest::newRow("backslash") << "a\\b" << false;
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
    QTest::newRow("cut short") << good.left(good.size() - 10);
    QTest::newRow("first half") << good.left(good.size() / 2);
    QByteArray badDirectory = good;
    // The central directory's first record ("PK\1\2") points at a local header that is not there.
    const qsizetype central = badDirectory.indexOf("PK\x01\x02");
    QVERIFY(central > 0);
    badDirectory[central + 42] = char(badDirectory[central + 42] + 7);
    QTest::newRow("central directory wrong") << badDirectory;
}

void TestPackageExtractor::unreadableArchives()
{
    QFETCH(QByteArray, bytes);
    PackageExtractor extractor;
    QVERIFY(!extractor.open(bytes));
    QTemporaryDir target;
    QVERIFY(!extractor.extractTo(target.path()).ok);
    QVERIFY(tree(target.path()).isEmpty());
}

void TestPackageExtractor::damagedEntryFailsTheExtraction()
{
    const QByteArray content = "the stored content of the second entry, long enough to be found";
    const QByteArray archive = ZipFixture::corruptContent(
        ZipFixture().file("a.txt", "fine").file("b.txt", content, true).bytes(), content);
    PackageExtractor extractor;
    // The structure is intact: the damage shows only when the entry is read.
    QVERIFY(extractor.open(archive));
    QTemporaryDir target;
    QSignalSpy finished(&extractor, &PackageExtractor::finished);
    extractor.start(target.path());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!extractor.report().ok);
    QCOMPARE(extractor.report().written, QStringList{"a.txt"});
    QVERIFY2(extractor.report().error.contains("b.txt"), qPrintable(extractor.report().error));
}

void TestPackageExtractor::namesInTheLocalCodePage()
{
    const QString chinese = QStringLiteral("数学/第一课.txt");
    QStringEncoder gbk(QByteArrayLiteral("GB18030"));
    const QByteArray gbkName = gbk.encode(chinese);
    QVERIFY(QStringDecoder(QStringConverter::Utf8).decode(gbkName) != chinese);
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
    quint32 x = 12345;
    for (qsizetype i = 0; i < big.size(); ++i) {
        x = x * 1103515245u + 12345u;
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
    connect(&tick, &QTimer::timeout, this, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    extractor.start(target.path());
    QVERIFY(extractor.isRunning());
    QVERIFY(finished.wait(60000));
    tick.stop();
    QVERIFY2(extractor.report().ok, qPrintable(extractor.report().error));
    QCOMPARE(extractor.report().written, (QStringList{"small.txt", "big.bin", "after.txt"}));
    QCOMPARE(QFileInfo(target.filePath("big.bin")).size(), qint64(50 * 1024 * 1024));
    // Writing 50 MB on this thread would stall it for well over 100 ms.
    QVERIFY2(longest < 50'000'000, qPrintable(QString("longest gap %1 ms").arg(longest / 1e6)));
}

QTEST_GUILESS_MAIN(TestPackageExtractor)
#include "tst_packageextractor.moc"
