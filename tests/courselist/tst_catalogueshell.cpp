#include "../library/ZipFixture.h"
#include "CatalogFixture.h"
#include "ShellHarness.h"

#include "views/LoginView.h"

#include <QtTest>

using Answer = RecordingServer::Answer;

// The real shell with Main.qml and the real pages: a signed-in student starts on the course list,
// opens a plan, downloads it and goes back, all by taps on the controls.
class TestCatalogueShell : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openAndDownloadAPlan();

private:
    // The plan card of `id` on the page shown now.
    QQuickItem* card(const QString& id) const
    {
        for (QQuickItem* item : shell->findItems("classItem")) {
            if (item->property("element").value<QObject*>()->property("id").toString() == id)
                return item;
        }
        return nullptr;
    }

    std::unique_ptr<CatalogFixture> f;
    std::unique_ptr<ShellHarness> shell;
    UserVO* user = nullptr;
};

void TestCatalogueShell::init()
{
    f = std::make_unique<CatalogFixture>();
    user = f->storeUser();
    CatalogFixture::addCombination(user, "C0001", "10002", "数学");
    LocalStore::open("userData")->write();
    LoginView::STATIC_CONSENT_EXPS = 1;
    f->servePages();
    QVERIFY(f->servePictures());
    f->server.setAnswer(TavoroService::CourseDataPath,
                        Answer::text(f->detailAnswer(CatalogFixture::planXml("a1-1"))));
    const QByteArray zip = ZipFixture()
                               .file("a1-1.xml", CatalogFixture::planXml("a1-1").toUtf8())
                               .file("cover.jpg", QByteArray(2000, 'c'))
                               .bytes();
    f->server.setAnswer(TavoroService::DownloadDataPath, Answer::bytes(zip));
    shell = std::make_unique<ShellHarness>();
}

void TestCatalogueShell::cleanup()
{
    shell.reset();
    f.reset();
}

void TestCatalogueShell::openAndDownloadAPlan()
{
    QVERIFY(shell->start());
    // A record in use goes straight on to the course list.
    QVERIFY(shell->waitForScreen("TavoroView"));
    QVERIFY(shell->waitUntil([this] { return shell->findItems("classItem").size() == 2; }));

    QQuickItem* first = card("a1-1");
    QVERIFY(first);
    shell->tap(first);
    QVERIFY(shell->waitForScreen("PrepareClassView"));
    QCOMPARE(user->currentClass()->id(), QStringLiteral("a1-1"));
    QCOMPARE(shell->findItem("courseText")->property("text").toString(), QStringLiteral("分数的加法"));

    QQuickItem* download = shell->findItem("downloadCourseBtn");
    QCOMPARE(download->property("text").toString(), QStringLiteral("下载"));
    shell->tap(download);
    QVERIFY(shell->waitUntil(
        [download] { return download->property("text").toString() == QStringLiteral("已下载"); }));
    QVERIFY(f->settle());
    QVERIFY(QFileInfo::exists(f->folders.documentsFolder() + "/.learnPlanDocs/a1-1/a1-1.xml"));

    // Back: the course list, made anew; back there ends the application.
    shell->key(Qt::Key_Escape);
    QVERIFY(shell->waitForScreen("TavoroView"));
    QVERIFY(shell->waitUntil([this] { return shell->findItems("classItem").size() == 2; }));

    // The plan now opens from the offline library, without asking the server.
    f->server.clearRequests();
    first = card("a1-1");
    QVERIFY(first);
    shell->tap(first);
    QVERIFY(shell->waitForScreen("PrepareClassView"));
    QVERIFY(shell->currentAs<PrepareClassView>()->course()->isDownload());
    QCOMPARE(shell->findItem("downloadCourseBtn")->property("text").toString(), QStringLiteral("已下载"));
    QVERIFY(f->server.requestsTo(TavoroService::CourseDataPath).isEmpty());
    shell->key(Qt::Key_Escape);
    QVERIFY(shell->waitForScreen("TavoroView"));

    shell->key(Qt::Key_Escape);
    QCOMPARE(shell->device().exitCodes, QList<int>{0});
}

QTEST_MAIN(TestCatalogueShell)
#include "tst_catalogueshell.moc"
