#include "platform/Platform.h"
#include "platform/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void precedence_data();
    void precedence();
    void defaults();
    void foldersAreSettable();
};

void TestSettings::precedence_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<int>("port");

    QTest::newRow("command line wins") << QStringList{"--base-url=http://a/x", "--xmpp-port", "5300"}
                                       << QStringList{"TAVORO_BASE_URL=http://b/", "TAVORO_XMPP_PORT=6000"}
                                       << "base-url=http://c/\nxmpp-port=7000\n"
                                       << "http://a/x/" << 5300;
    QTest::newRow("environment before file") << QStringList{} << QStringList{"TAVORO_BASE_URL=https://b/"}
                                             << "base-url=http://c/\nxmpp-port=7000\n"
                                             << "https://b/" << 7000;
    QTest::newRow("file alone") << QStringList{} << QStringList{} << "base-url=http://c/srv\n"
                                << "http://c/srv/" << 5222;
    QTest::newRow("bad port keeps default") << QStringList{"--xmpp-port=abc"} << QStringList{} << ""
                                            << "http://127.0.0.1:8765/" << 5222;
}

void TestSettings::precedence()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QFETCH(QString, ini);
    QFETCH(QString, baseUrl);
    QFETCH(int, port);

    QTemporaryDir dir;
    const QString iniPath = dir.filePath("tavoro.ini");
    QFile f(iniPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    f.close();

    QProcessEnvironment environment;
    for (const QString& kv : env)
        environment.insert(kv.section('=', 0, 0), kv.section('=', 1));
    QStringList arguments{"tavoro", "--config", iniPath};
    arguments += args;

    const Settings s = Settings::load(arguments, environment);
    QCOMPARE(s.baseUrl, baseUrl);
    QCOMPARE(s.xmppPort, port);
}

void TestSettings::defaults()
{
    const Settings s = Settings::load({"tavoro", "--config", "/nonexistent/tavoro.ini"}, QProcessEnvironment());
    QCOMPARE(s.xmppPort, 5222);
    QCOMPARE(s.requestStallTimeoutMs, 30000);
    QVERIFY(s.baseUrl.endsWith('/'));
    QCOMPARE(s.effectiveXmppDomain(), s.xmppHost);
    Settings d = s;
    d.xmppDomain = "school.example";
    QCOMPARE(d.effectiveXmppDomain(), QString("school.example"));
}

void TestSettings::foldersAreSettable()
{
    QTemporaryDir dir;
    Settings s = Platform::settings();
    s.dataDir = dir.filePath("p/q");
    s.documentsDir = dir.filePath("docs");
    Platform::setSettings(s);
    QCOMPARE(Platform::privateFolder(), QDir::cleanPath(dir.filePath("p/q")));
    QVERIFY(QFileInfo(Platform::privateFolder()).isDir());
    QVERIFY(QFileInfo(Platform::documentsFolder()).isDir());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
