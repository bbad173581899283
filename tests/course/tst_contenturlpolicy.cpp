/*
 * Checks which URLs a content policy lets through, using a real folder tree so that a symbolic
 * link truly leads out of the plan folder. initTestCase() builds the tree and sets the plan path.
 * content() and pageLoads() then take rows from their _data functions, turn "@" into that path and
 * ask a server policy or a plan-folder policy, as the row says. The last test works without the
 * tree and hands over folders that must not open up the file system.
 */
#include "dataOperation/ContentUrlPolicy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where a plan's content may come from, and what its pages may load, on the real file system.
class TestContentUrlPolicy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void content_data();
    void content();
    void pageLoads_data();
    void pageLoads();
    void noFolderIsTheRoot();

private:
    QString file(const QString& path) const { return QUrl::fromLocalFile(path).toString(); }

    QTemporaryDir dir;
    // Absolute path of the plan folder, without a slash at its end. The "@0" rows depend on that:
    // adding 0 to LP1 gives the neighbour LP10.
    QString plan;
};

void TestContentUrlPolicy::initTestCase()
{
    QVERIFY(dir.isValid());
    plan = dir.path() + QStringLiteral("/.learnPlanDocs/LP1");
    QVERIFY(QDir().mkpath(plan + QStringLiteral("/doc")));
    // LP10 begins with the same characters as LP1, so a comparison of bare text prefixes would
    // take its files for the plan's own.
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/.learnPlanDocs/LP10")));
    QFile page(plan + QStringLiteral("/doc/a.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // A link inside the plan folder that leads out of it.
    QVERIFY(QFile::link(QStringLiteral("/etc/hostname"), plan + QStringLiteral("/doc/out.html")));
}

void TestContentUrlPolicy::content_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("http") << false << "http://127.0.0.1:8080/res/a.html" << true;
    QTest::newRow("https") << false << "https://lesson.example/a.html" << true;
    QTest::newRow("empty") << false << "" << true;
    QTest::newRow("server file") << false << "file:///etc/passwd" << false;
    QTest::newRow("server path") << false << "/etc/passwd" << false;
    QTest::newRow("server ftp") << false << "ftp://files.example/a.html" << false;
    QTest::newRow("server data") << false << "data:text/html,<script>1</script>" << false;
    // The scheme alone is not enough: with three slashes the host is empty and the rest is a path.
    QTest::newRow("http without host") << false << "http:///etc/passwd" << false;

    QTest::newRow("inside") << true << "@/doc/a.html" << true;
    // The verdict is about where the file would lie, not whether it exists.
    QTest::newRow("inside, missing file") << true << "@/doc/none.html" << true;
    // Three steps up from LP1 pass .learnPlanDocs and the temporary folder and end in that
    // folder's parent, outside the plan.
    QTest::newRow("dot-dot out") << true << "@/../../../etc/hostname" << false;
    QTest::newRow("dot-dot back in") << true << "@/doc/../doc/a.html" << true;
    QTest::newRow("encoded dot-dot") << true << "@/%2e%2e/%2e%2e/%2e%2e/etc/hostname" << false;
    QTest::newRow("sibling with the same prefix") << true << "@0/a.html" << false;
    QTest::newRow("the folder itself") << true << "@" << false;
    QTest::newRow("link leading out") << true << "@/doc/out.html" << false;
    QTest::newRow("offline http") << true << "http://127.0.0.1/a.html" << false;
    QTest::newRow("file with a host") << true << "file://evil/@/doc/a.html" << false;
}

void TestContentUrlPolicy::content()
{
    QFETCH(bool, offline);
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    // "@" stands for the plan folder's file URL.
    url.replace(QStringLiteral("file://evil/@"), QStringLiteral("file://evil") + plan);
    // Must come after the replacement above. Otherwise the row with a host would get a whole file
    // URL pasted behind "evil/" instead of a plain path.
    url.replace(QLatin1Char('@'), file(plan));
    const ContentUrlPolicy policy = offline ? ContentUrlPolicy::planFolder(plan) : ContentUrlPolicy::server();
    QCOMPARE(policy.allowsContent(url), allowed);
    // The refusal text has to agree with the verdict: empty exactly when the URL is allowed.
    QCOMPARE(policy.refusalOf(url, false).isEmpty(), allowed);
}

void TestContentUrlPolicy::pageLoads_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("server page, file") << false << "file:///etc/hostname" << false;
    QTest::newRow("server page, plan file") << false << "@/doc/a.html" << false;
    QTest::newRow("server page, http") << false << "http://127.0.0.1/x.png" << true;
    // A page may embed data it carries itself, although the same scheme is refused as content in
    // content_data().
    QTest::newRow("server page, data") << false << "data:image/png;base64,AA==" << true;
    QTest::newRow("plan page, own file") << true << "@/doc/a.html" << true;
    QTest::newRow("plan page, outside") << true << "file:///etc/hostname" << false;
    QTest::newRow("plan page, other plan") << true << "@0/a.html" << false;
    // QUrl lower-cases the scheme while parsing, so capitals must not get round the file rule.
    QTest::newRow("plan page, FILE scheme") << true << "FILE:///etc/hostname" << false;
    QTest::newRow("plan page, http") << true << "http://127.0.0.1/x.png" << true;
}

void TestContentUrlPolicy::pageLoads()
{
    QFETCH(bool, offline);
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    url.replace(QLatin1Char('@'), file(plan));
    const ContentUrlPolicy policy = offline ? ContentUrlPolicy::planFolder(plan) : ContentUrlPolicy::server();
    QCOMPARE(policy.allowsPageLoad(QUrl(url)), allowed);
}

void TestContentUrlPolicy::noFolderIsTheRoot()
{
    // A plan folder of "/" (or an empty or relative one) would let every file through.
    for (const QString& folder :
         {QStringLiteral("/"), QString(), QStringLiteral("docs/LP1"), QStringLiteral("/..")}) {
        // "/.." is the root in another spelling, and a relative folder would depend on the working
        // directory. Such a policy must refuse files altogether.
        const ContentUrlPolicy policy = ContentUrlPolicy::planFolder(folder);
        QVERIFY2(!policy.allowsContent(QStringLiteral("file:///etc/hostname")), qPrintable(folder));
        QVERIFY(!policy.allowsPageLoad(QUrl(QStringLiteral("file:///etc/hostname"))));
    }
    QVERIFY(ContentUrlPolicy::allowsWebLink(QStringLiteral("https://www.example.org/")));
    QVERIFY(!ContentUrlPolicy::allowsWebLink(QStringLiteral("file:///etc/passwd")));
    QVERIFY(!ContentUrlPolicy::allowsWebLink(QStringLiteral("javascript:alert(1)")));
}

QTEST_GUILESS_MAIN(TestContentUrlPolicy)
#include "tst_contenturlpolicy.moc"
