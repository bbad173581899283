/*
 * Checks where settings come from and which source wins: the command line, then the environment,
 * then the ini file, then built-in defaults. Settings::load() gets its arguments and environment
 * as parameters, so the tests build both by hand and point them at temporary folders, apart from
 * whatever is set on the machine. One group of tests covers the values, another the search for the
 * ini file along the XDG folders. The last test goes through Platform and checks the folders it
 * hands out.
 */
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
    void configFileLookup_data();
    void configFileLookup();
    void xdgDefaults();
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
    // The order holds for each setting by itself: the address comes from the environment, while
    // the port, which the environment does not set, is still 7000 from the file.
    QTest::newRow("environment before file") << QStringList{} << QStringList{"TAVORO_BASE_URL=https://b/"}
                                             << "base-url=http://c/\nxmpp-port=7000\n"
                                             << "https://b/" << 7000;
    // The file names no port, so the default 5222 stays.
    QTest::newRow("file alone") << QStringList{} << QStringList{} << "base-url=http://c/srv\n"
                                << "http://c/srv/" << 5222;
    // "abc" is not a number, so the port falls back to 5222 instead of 0. The file is empty, which
    // leaves the default address.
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
    // The first argument stands for the program's name, as in a real argument list. --config ties
    // the test to its own file.
    QStringList arguments{"tavoro", "--config", iniPath};
    arguments += args;

    const Settings s = Settings::load(arguments, environment);
    QCOMPARE(s.baseUrl, baseUrl);
    QCOMPARE(s.xmppPort, port);
}

void TestSettings::defaults()
{
    // A file given with --config that does not exist is no error; the defaults apply.
    const Settings s =
        Settings::load({"tavoro", "--config", "/nonexistent/tavoro.ini"}, QProcessEnvironment());
    QCOMPARE(s.xmppPort, 5222);
    QCOMPARE(s.requestStallTimeoutMs, 30000);
    QVERIFY(s.baseUrl.endsWith('/'));
    // With no domain set, the XMPP host serves as the domain. A domain that is set takes
    // precedence, as the changed copy shows.
    QCOMPARE(s.effectiveXmppDomain(), s.xmppHost);
    Settings d = s;
    d.xmppDomain = "school.example";
    QCOMPARE(d.effectiveXmppDomain(), QString("school.example"));
}

// Writes TEXT to DIR/RELATIVE, making the folders on the way.
static void writeFile(const QString& dir, const QString& relative, const QByteArray& text)
{
    const QString path = QDir(dir).filePath(relative);
    // mkpath() makes all missing folders on the way and also succeeds when they are already there,
    // so several files can share a folder.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void TestSettings::configFileLookup_data()
{
    // Folders are named relative to a temporary root: home/ is XDG_CONFIG_HOME, sys1/ and sys2/
    // are XDG_CONFIG_DIRS in that order, explicit.ini is the file given with --config or
    // TAVORO_CONFIG. A file listed in "files" holds base-url=http://<its folder>/.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("configFlag");
    QTest::addColumn<QString>("configEnv");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("chosen");

    const QString user = "home/tavoro/tavoro.ini";
    const QString sys1 = "sys1/tavoro/tavoro.ini";
    const QString sys2 = "sys2/tavoro/tavoro.ini";
    // The user's folder and sys1 hold no file, so the search has to go on to the last folder.
    QTest::newRow("system-wide file alone") << QStringList{sys2} << ""
                                            << ""
                                            << "http://sys2/" << sys2;
    // Only the first file found is used, so sys1 hides sys2.
    QTest::newRow("first system folder wins") << QStringList{sys1, sys2} << ""
                                              << ""
                                              << "http://sys1/" << sys1;
    QTest::newRow("user file before system") << QStringList{user, sys1} << ""
                                             << ""
                                             << "http://home/" << user;
    QTest::newRow("TAVORO_CONFIG before both") << QStringList{user, sys1, "explicit.ini"} << ""
                                               << "explicit.ini"
                                               << "http://explicit.ini/"
                                               << "explicit.ini";
    QTest::newRow("--config before both") << QStringList{user, sys1, "explicit.ini"} << "explicit.ini"
                                          << ""
                                          << "http://explicit.ini/"
                                          << "explicit.ini";
    QTest::newRow("no file: default") << QStringList{} << ""
                                      << ""
                                      << "http://127.0.0.1:8765/"
                                      << "";
}

void TestSettings::configFileLookup()
{
    QFETCH(QStringList, files);
    QFETCH(QString, configFlag);
    QFETCH(QString, configEnv);
    QFETCH(QString, baseUrl);
    QFETCH(QString, chosen);

    QTemporaryDir root;
    for (const QString& file : files)
        writeFile(root.path(), file, "base-url=http://" + file.section('/', 0, 0).toUtf8() + "/\n");
    QProcessEnvironment environment;
    // HOME names a folder that is never made, so a lookup that wrongly went there would find
    // nothing.
    environment.insert("HOME", root.filePath("nohome"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("home"));
    environment.insert("XDG_CONFIG_DIRS", root.filePath("sys1") + ':' + root.filePath("sys2"));
    if (!configEnv.isEmpty())
        environment.insert("TAVORO_CONFIG", root.filePath(configEnv));
    QStringList arguments{"tavoro"};
    if (!configFlag.isEmpty())
        arguments << "--config" << root.filePath(configFlag);

    const Settings s = Settings::load(arguments, environment);
    QCOMPARE(s.baseUrl, baseUrl);
    // configFile holds the full path of the file that was read and is empty when none was found.
    QCOMPARE(s.configFile, chosen.isEmpty() ? QString() : root.filePath(chosen));
}

void TestSettings::xdgDefaults()
{
    // Without the variables: ~/.config, then /etc/xdg, as the XDG base directory rules say.
    QProcessEnvironment environment;
    environment.insert("HOME", "/home/student");
    // The candidates are listed in the order of search, whether or not the files exist, so made-up
    // folders are enough here.
    QCOMPARE(Settings::configFileCandidates(environment),
             (QStringList{"/home/student/.config/tavoro/tavoro.ini", "/etc/xdg/tavoro/tavoro.ini"}));
    // Relative entries are ignored, as the rules ask.
    environment.insert("XDG_CONFIG_HOME", "relative");
    // The middle entry "rel" is dropped and the other two keep their order. The relative
    // XDG_CONFIG_HOME counts as unset, so ~/.config is used again.
    environment.insert("XDG_CONFIG_DIRS", "/school/xdg:rel:/etc/xdg");
    QCOMPARE(Settings::configFileCandidates(environment),
             (QStringList{"/home/student/.config/tavoro/tavoro.ini", "/school/xdg/tavoro/tavoro.ini",
                          "/etc/xdg/tavoro/tavoro.ini"}));
}

void TestSettings::foldersAreSettable()
{
    QTemporaryDir dir;
    // Starting from the current settings changes the two folders and leaves everything else as it
    // was.
    Settings s = Platform::settings();
    s.dataDir = dir.filePath("p/q");
    s.documentsDir = dir.filePath("docs");
    Platform::setSettings(s);
    QCOMPARE(Platform::privateFolder(), QDir::cleanPath(dir.filePath("p/q")));
    // Nothing in the test makes p/q or docs, so Platform has to create them, including the parent
    // folder p.
    QVERIFY(QFileInfo(Platform::privateFolder()).isDir());
    QVERIFY(QFileInfo(Platform::documentsFolder()).isDir());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
