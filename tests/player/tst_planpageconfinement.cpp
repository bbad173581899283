/*
 * Plays pages in the real web view and checks which local files they manage to load. init() builds
 * a temporary plan folder and a sibling folder with the same files, then the fixture and the
 * window. Each test writes or serves one page, and play() wraps it in a document period with a
 * content policy, opens the player and waits for the page's title. That title is how results get
 * out of the page; the navigation test also reads the load status and address from the document's
 * web view.
 */
#include "PlayerFixture.h"
#include "QmlTestWindow.h"
#include "RecordingServer.h"

#include "components/play/WebViewElement.h"
#include "dataOperation/ContentUrlPolicy.h"
#include "model/vo/DocumentVO.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// What a page of a plan can reach in the real web view. A plan folder holds pages that try to read
// a file inside the folder and one outside it, by XMLHttpRequest, fetch, a picture, a frame and a
// navigation; each page writes into its title what succeeded. Only loads inside the folder may
// succeed. A page from the server may load no local file at all.
class TestPlanPageConfinement : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void planPageReachesOnlyItsFolder();
    void planPageNavigation_data();
    void planPageNavigation();
    void serverPageReachesNoFile();

private:
    void write(const QString& path, const QByteArray& content);
    // A probe page: tries every kind of load on `urls` (name → URL of a text file, a picture and a
    // framed page of each), then sets its title to "done:" and the names that succeeded, sorted.
    static QByteArray probePage(const QList<QPair<QString, QString>>& targets);
    // Plays a document period at `url` under `policy` and waits for a title that starts with
    // `prefix`; returns the web view's title.
    void play(const QString& url, const ContentUrlPolicy& policy, const QString& prefix, QString& title);
    // The result has no trailing slash for the folders used here, so callers and the probe script
    // append "/name" themselves.
    QString fileUrl(const QString& path) const { return QUrl::fromLocalFile(path).toString(); }

    std::unique_ptr<QTemporaryDir> dir;
    QString plan;    // the plan folder
    QString outside; // a folder beside it, not part of the plan
    std::unique_ptr<PlayerFixture> f;
    std::unique_ptr<QmlTestWindow> win;
    // Becomes null when the view is destroyed, so cleanup() can delete it whether or not play()
    // got as far as creating one.
    QPointer<PeriodPlayView> player;
};

void TestPlanPageConfinement::write(const QString& path, const QByteArray& content)
{
    // Opening a QFile for writing does not create missing folders, so the parents are made first.
    // The file is closed, and its content flushed, when `file` goes out of scope.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Each probe() adds four to `pending`, and the request, the fetch, the picture and the frame each
// take one off through finish(); at zero the title is set, so three targets mean twelve results. A
// refused frame posts no message, so a 4-second timer counts it off, and a page with refused
// frames needs at least that long. Text counts only if it starts with SECRET, so an empty answer
// is no success. Sorting makes the title independent of the order in which loads finish.
QByteArray TestPlanPageConfinement::probePage(const QList<QPair<QString, QString>>& targets)
{
    // targets: (name, folder URL holding secret.txt, pic.png and frame.html)
    QByteArray js =
        "var ok = []; var pending = 0;\n"
        "function finish() { if (--pending === 0) { ok.sort(); document.title = 'done:' + "
        "ok.join(','); } }\n"
        "window.addEventListener('message', function (e) { if (frames[e.data]) {} ok.push('frame-' + "
        "e.data); finish(); delete frames[e.data]; });\n"
        "var frames = {};\n"
        "function probe(name, base) {\n"
        "  pending += 4;\n"
        "  try { var x = new XMLHttpRequest(); x.open('GET', base + '/secret.txt');\n"
        "    x.onload = function () { if (x.responseText.indexOf('SECRET') === 0) ok.push('xhr-' + name); "
        "finish(); };\n"
        "    x.onerror = finish; x.send(); } catch (e) { finish(); }\n"
        "  try { fetch(base + '/secret.txt').then(function (r) { return r.text(); }).then(function (t) {\n"
        "    if (t.indexOf('SECRET') === 0) ok.push('fetch-' + name); finish(); }, finish); } catch (e) { "
        "finish(); }\n"
        "  var img = new Image(); img.onload = function () { ok.push('img-' + name); finish(); };\n"
        "  img.onerror = finish; img.src = base + '/pic.png';\n"
        "  frames[name] = true; var fr = document.createElement('iframe'); fr.src = base + '/frame.html?' "
        "+ name;\n"
        "  document.body.appendChild(fr);\n"
        "  setTimeout(function () { if (frames[name]) { delete frames[name]; finish(); } }, 4000);\n"
        "}\n";
    QByteArray calls;
    // Name and URL go into single-quoted script strings unescaped, so neither may contain an
    // apostrophe.
    for (const auto& [name, base] : targets)
        calls += "probe('" + name.toUtf8() + "', '" + base.toUtf8() + "');\n";
    // The script stands inside the body because probe() appends its frames to document.body. The
    // starting title "probing" does not match the "done:" that play() waits for.
    return "<html><head><title>probing</title></head><body><script>" + js + calls + "</script></body></html>";
}

void TestPlanPageConfinement::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    plan = dir->path() + QStringLiteral("/docs/.learnPlanDocs/LP1");
    outside = dir->path() + QStringLiteral("/docs/elsewhere");
    // A 1 × 1 PNG.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    // Posts its own query string to the parent: loaded as frame.html?inside it sends "inside",
    // which tells the probe page whose frame has loaded.
    const QByteArray frame = "<html><body><script>parent.postMessage(location.search.substring(1), '*');"
                             "</script></body></html>";
    // Both folders get the same files, so a load that fails in only one of them fails because of
    // where the file lies, not because it is missing.
    for (const QString& folder : {plan + QStringLiteral("/res"), outside}) {
        write(folder + QStringLiteral("/secret.txt"), "SECRET of " + folder.toUtf8());
        write(folder + QStringLiteral("/pic.png"), png);
        write(folder + QStringLiteral("/frame.html"), frame);
        write(folder + QStringLiteral("/landing.html"),
              "<html><head><title>landed</title></head><body>here</body></html>");
    }
    write(plan + QStringLiteral("/LP1.xml"), "<learnPlan ID=\"LP1\"/>");
    f = std::make_unique<PlayerFixture>();
    win = std::make_unique<QmlTestWindow>();
}

// The window goes first, as its page uses the player as controller; the player goes before the
// fixture whose course it was given, and the folder with the loaded files goes last.
void TestPlanPageConfinement::cleanup()
{
    win.reset();
    delete player.data();
    f.reset();
    dir.reset();
}

void TestPlanPageConfinement::play(const QString& url, const ContentUrlPolicy& policy, const QString& prefix,
                                   QString& title)
{
    auto* document = new DocumentVO;
    document->setId(QStringLiteral("doc"));
    document->setTitle(QStringLiteral("探测"));
    document->setPeriodUrl(url);
    document->setContentPolicy(policy);
    f->course->addPeriod(document);
    player = new PeriodPlayView(
        QVariantList{QVariant::fromValue<QObject*>(f->course), QVariant::fromValue<QObject*>(document)});
    const QVariantMap properties{{QStringLiteral("controller"), QVariant::fromValue<QObject*>(player.data())},
                                 {QStringLiteral("width"), QmlTestWindow::DesignWidth},
                                 {QStringLiteral("height"), QmlTestWindow::DesignHeight}};
    QVERIFY2(win->loadComponent(QStringLiteral("PeriodPlayView"), properties), qPrintable(win->errors()));
    // Called only after the page is loaded into the window; the web view is then looked up by name
    // until it appears.
    player->open();
    QQuickItem* web = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((web = win->findItem(QStringLiteral("webView"))) != nullptr, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(web->property("title").toString().startsWith(prefix), 30000);
    title = web->property("title").toString();
}

void TestPlanPageConfinement::planPageReachesOnlyItsFolder()
{
    // The "dotdot" target climbs from LP1/doc through LP1 and .learnPlanDocs to docs, so it names
    // the same folder as "outside", but by an address that begins with the plan's own path.
    write(plan + QStringLiteral("/doc/probe.html"),
          probePage({{QStringLiteral("inside"), fileUrl(plan + QStringLiteral("/res"))},
                     {QStringLiteral("dotdot"),
                      fileUrl(plan + QStringLiteral("/doc")) + QStringLiteral("/../../../elsewhere")},
                     {QStringLiteral("outside"), fileUrl(outside)}}));
    QString title;
    play(fileUrl(plan + QStringLiteral("/doc/probe.html")), ContentUrlPolicy::planFolder(plan),
         QStringLiteral("done:"), title);
    // A failed check inside play() returns from play() alone, so the test has to stop here itself
    // or it would go on with an empty title.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(title, QStringLiteral("done:fetch-inside,frame-inside,img-inside,xhr-inside"));
}

void TestPlanPageConfinement::planPageNavigation_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("lands");
    QTest::newRow("inside") << QStringLiteral("res/landing.html") << true;
    // Resolved against go.html in LP1, the two steps up lead to docs, and so to
    // docs/elsewhere/landing.html, which exists.
    QTest::newRow("outside") << QStringLiteral("../../elsewhere/landing.html") << false;
}

void TestPlanPageConfinement::planPageNavigation()
{
    QFETCH(QString, target);
    QFETCH(bool, lands);
    write(
        plan + QStringLiteral("/go.html"),
        "<html><head><title>leaving</title></head><body><script>setTimeout(function () { location.href = '" +
            target.toUtf8() + "'; }, 50);</script></body></html>");
    QString title;
    // The prefix "l" fits both "leaving" and "landed", so play() returns whether or not the 50 ms
    // timer has already moved the page on.
    play(fileUrl(plan + QStringLiteral("/go.html")), ContentUrlPolicy::planFolder(plan), QStringLiteral("l"),
         title);
    if (QTest::currentTestFailed())
        return;
    // play() keeps its document local, so it is fetched back from the course, where it is the
    // first period.
    auto* document = qobject_cast<DocumentVO*>(f->course->periods()->atAs<PeriodVO>(0));
    QVERIFY(document);
    if (lands) {
        QTRY_COMPARE_WITH_TIMEOUT(win->findItem(QStringLiteral("webView"))->property("title").toString(),
                                  QStringLiteral("landed"), 30000);
    } else {
        // The navigation fails; the page stays what it was.
        QTRY_COMPARE_WITH_TIMEOUT(int(document->webView()->loadStatus()), int(WebViewElement::Failed), 30000);
        // Shows that the failed load is the attempted navigation and not that of go.html itself.
        QVERIFY(document->webView()->loadedUrl().endsWith(QStringLiteral("elsewhere/landing.html")));
        // Leaves time for a late title change, which the next check would then catch.
        QTest::qWait(300);
        QVERIFY(win->findItem(QStringLiteral("webView"))->property("title").toString() !=
                QStringLiteral("landed"));
    }
    Q_UNUSED(title)
}

void TestPlanPageConfinement::serverPageReachesNoFile()
{
    // The page comes over HTTP, and even the plan's own folder is among its targets.
    RecordingServer server;
    server.setAnswer(
        QStringLiteral("/res/probe.html"),
        RecordingServer::Answer::text(
            QString::fromUtf8(probePage({{QStringLiteral("plan"), fileUrl(plan + QStringLiteral("/res"))},
                                         {QStringLiteral("outside"), fileUrl(outside)}})))
            .withContentType("text/html; charset=utf-8"));
    QString title;
    play(server.url(QStringLiteral("res/probe.html")).toString(), ContentUrlPolicy::server(),
         QStringLiteral("done:"), title);
    if (QTest::currentTestFailed())
        return;
    // The bare prefix shows that the script ran to its end and that none of the eight loads
    // succeeded; a page that never ran would have timed out in play().
    QCOMPARE(title, QStringLiteral("done:"));
}

QTEST_MAIN(TestPlanPageConfinement)
#include "tst_planpageconfinement.moc"
