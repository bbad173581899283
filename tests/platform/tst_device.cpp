/*
 * Tests QtDevice: keeping the screen awake over D-Bus, the application version, the density class
 * and the clipboard. The executable plays two parts. Started normally, it launches a private
 * session bus and runs the tests; started with --screensaver-service, it becomes the screen saver
 * on that bus. The child prints one line for each call it receives, and the test reads those lines
 * through the process's output, so it sees what really crossed the bus.
 */
#include "platform/Platform.h"
#include "platform/QtDevice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

// A screen saver on its own bus, in a child process: the real D-Bus traffic that keep-awake causes.
class ScreenSaverService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        Q_UNUSED(reason)
        printf("Inhibit %s\n", qPrintable(application));
        // Output to a pipe is buffered in blocks, so without the flush the parent would wait in
        // vain for the line.
        fflush(stdout);
        // The cookie must come back in UnInhibit, which is why the test expects "UnInhibit 42".
        return 42;
    }
    void UnInhibit(uint cookie)
    {
        printf("UnInhibit %u\n", cookie);
        fflush(stdout);
    }
};

static int runService(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[2]), "saver");
    ScreenSaverService service;
    // The object is registered before the name, so whoever sees the name on the bus can already
    // call the object. "ready" is printed only after both succeeded.
    if (!bus.registerObject("/org/freedesktop/ScreenSaver", &service, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.ScreenSaver"))
        return 3;
    printf("ready\n");
    fflush(stdout);
    return app.exec();
}

class TestQtDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs the slots in the order of declaration, so this one runs while no screen saver
    // is on the bus yet.
    void keepAwakeWithoutScreenSaverIsNoOp();
    void keepAwakeInhibitsScreenSaver();
    void versionDensityClipboard();

private:
    QProcess m_service;
    QString m_address;
};

static QProcess* g_bus = nullptr;

// Starts a private session bus and makes it the session bus of this process, before anything of
// Qt connects to one.
static QString startPrivateBus()
{
    g_bus = new QProcess;
    g_bus->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!g_bus->waitForStarted() || !g_bus->waitForReadyRead(5000))
        return {};
    const QString address = QString::fromUtf8(g_bus->readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    return address;
}

void TestQtDevice::initTestCase()
{
    m_address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    // Without an address there is no private bus, and all tests of the class are skipped.
    if (!g_bus || m_address.isEmpty())
        QSKIP("no private session bus (dbus-daemon missing?)");
}

void TestQtDevice::cleanupTestCase()
{
    for (QProcess* p : {&m_service, g_bus}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
    }
}

void TestQtDevice::keepAwakeWithoutScreenSaverIsNoOp()
{
    QtDevice device;
    device.setKeepAwake(true);
    // The state is remembered even though nobody on the bus answers the request.
    QVERIFY(device.keepAwake());
    device.setKeepAwake(false);
    QVERIFY(!device.keepAwake());
}

void TestQtDevice::keepAwakeInhibitsScreenSaver()
{
    m_service.start(QCoreApplication::applicationFilePath(), {"--screensaver-service", m_address});
    QVERIFY(m_service.waitForStarted());
    // canReadLine() waits for a whole line, and the polling keeps the event loop running so that
    // output from the child can arrive.
    QTRY_VERIFY(m_service.canReadLine());
    QCOMPARE(m_service.readLine().trimmed(), QByteArray("ready"));

    {
        QtDevice device;
        device.setKeepAwake(true);
        QTRY_VERIFY(m_service.canReadLine());
        QCOMPARE(m_service.readLine().trimmed(),
                 QByteArray("Inhibit ") + QCoreApplication::applicationName().toUtf8());
        device.setKeepAwake(true); // already on: nothing more
        device.setKeepAwake(false);
        QTRY_VERIFY(m_service.canReadLine());
        QCOMPARE(m_service.readLine().trimmed(), QByteArray("UnInhibit 42"));
        device.setKeepAwake(true);
        QTRY_VERIFY(m_service.canReadLine());
        // This takes the second Inhibit line out of the way, so the next line read is the one
        // caused by the device's destruction at the end of the block.
        m_service.readLine();
    }
    // A device that goes away gives the screen saver back.
    QTRY_VERIFY(m_service.canReadLine());
    QCOMPARE(m_service.readLine().trimmed(), QByteArray("UnInhibit 42"));
}

void TestQtDevice::versionDensityClipboard()
{
    QtDevice device;
    QCOMPARE(device.applicationVersion(), QString("1.0.0"));
    // The density class is a multiple of 80 whatever the screen, while an override is returned as
    // given.
    QCOMPARE(device.densityClass() % 80, 0);
    device.setDensityOverride(320);
    QCOMPARE(device.densityClass(), 320);
    device.setClipboardText("http://school.example/app");
    QCOMPARE(device.clipboardText(), QString("http://school.example/app"));
}

int main(int argc, char** argv)
{
    // The child branches off before startPrivateBus(), since it must join the bus named in argv[2]
    // and not start its own.
    if (argc >= 3 && qstrcmp(argv[1], "--screensaver-service") == 0)
        return runService(argc, argv);
    // This has to come before QGuiApplication, as the session bus address is read from the
    // environment when Qt first connects.
    startPrivateBus();
    QGuiApplication app(argc, argv);
    TestQtDevice test;
    const int status = QTest::qExec(&test, argc, argv);
    delete g_bus;
    return status;
}
#include "tst_device.moc"
