/*
 * Feeds made-up lists of network interfaces to NetConnectionDetection::checkConnction and compares
 * the word it answers: wifi, mobile, usb or failure. The table's rows go through the overload that
 * takes a list and then through the one without arguments, which asks the interface source
 * installed in Platform. That source is shared state pointing at a local object of the test, so
 * cleanup() resets it afterwards. A last test uses the machine's real interfaces and checks that
 * loopback is left out.
 */
#include "FixedNetworkInterfaces.h"
#include "com/networkDetection/NetConnectionDetection.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Platform.h"

#include <QNetworkInterface>
#include <QtTest>

using Interfaces = QList<NetworkInterfaceInfo>;

namespace {
// An active interface. Both parameters are strings, so swapped arguments compile; the name comes
// first and is what gets matched against wifi and mobile.
NetworkInterfaceInfo on(const QString& name, const QString& displayName)
{
    return {name, displayName, true};
}

NetworkInterfaceInfo off(const QString& name, const QString& displayName)
{
    return {name, displayName, false};
}
} // namespace

class TestNetConnectionDetection : public QObject
{
    Q_OBJECT
private slots:
    void checkConnction_data();
    void checkConnction();
    void asksThePlatformEachTime();
    void realInterfacesNeverReportLoopback();
    void cleanup();
};

void TestNetConnectionDetection::checkConnction_data()
{
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<QString>("expected");

    // The expected words come from the class itself; asksThePlatformEachTime() compares with
    // literals, so a changed constant shows up there.
    const QString wifi = NetConnectionDetection::Wifi, mobile = NetConnectionDetection::Mobile,
                  usb = NetConnectionDetection::Usb, failure = NetConnectionDetection::Failure;

    QTest::newRow("no interfaces") << Interfaces{} << failure;
    QTest::newRow("inactive only") << Interfaces{off("wifi", "wlan0"), off("mobile", "rmnet0"),
                                                 off("eth0", "eth0")}
                                   << failure;
    QTest::newRow("wifi") << Interfaces{on("wifi", "wlan0")} << wifi;
    // The name is matched without regard to case.
    QTest::newRow("WIFI") << Interfaces{on("WIFI", "wlan0")} << wifi;
    QTest::newRow("WiFi") << Interfaces{on("WiFi", "wlan0")} << wifi;
    QTest::newRow("Mobile") << Interfaces{on("Mobile", "rmnet0")} << mobile;
    // There is no ranking between wifi and mobile: the first active entry that is not excluded
    // decides, as this row and the next show.
    QTest::newRow("mobile before wifi") << Interfaces{on("mobile", "rmnet0"), on("wifi", "wlan0")} << mobile;
    QTest::newRow("wifi before mobile") << Interfaces{on("wifi", "wlan0"), on("mobile", "rmnet0")} << wifi;
    // An active interface with another name answers usb at once, although wifi follows.
    QTest::newRow("other before wifi") << Interfaces{on("eth0", "eth0"), on("wifi", "wlan0")} << usb;
    QTest::newRow("inactive wifi then active other")
        << Interfaces{off("wifi", "wlan0"), on("eth0", "eth0")} << usb;
    QTest::newRow("inactive other then wifi") << Interfaces{off("eth0", "eth0"), on("wifi", "wlan0")} << wifi;
    // An excluded entry is passed over and the search goes on, unlike eth0 above.
    QTest::newRow("excluded then wifi") << Interfaces{on("usb0", "rndis0"), on("wifi", "wlan0")} << wifi;

    // Excluded display names never decide; "ti0" and "ppp0" are ordinary ones.
    QTest::newRow("rndis0") << Interfaces{on("usb0", "rndis0")} << failure;
    QTest::newRow("RNDIS0") << Interfaces{on("usb0", "RNDIS0")} << failure;
    QTest::newRow("asix0") << Interfaces{on("usb1", "asix0")} << failure;
    QTest::newRow("ecm0") << Interfaces{on("usb2", "ecm0")} << failure;
    QTest::newRow("vmware") << Interfaces{on("vmnet1", "vmware")} << failure;
    // vmware and pseudo exclude a display name that merely contains them, whereas rndis0 must be
    // the whole of it, as the rndis01 row shows.
    QTest::newRow("VMware inside") << Interfaces{on("vmnet8", "VMware Network Adapter VMnet8")} << failure;
    QTest::newRow("VMWARE") << Interfaces{on("vmnet8", "VMWARE")} << failure;
    QTest::newRow("pseudo") << Interfaces{on("lo1", "Teredo Tunneling Pseudo-Interface")} << failure;
    QTest::newRow("all excluded") << Interfaces{on("a", "rndis0"), on("b", "asix0"), on("c", "ecm0"),
                                                on("d", "vmware"), on("e", "pseudo")}
                                  << failure;
    QTest::newRow("rndis0 only as part") << Interfaces{on("usb0", "rndis01")} << usb;
    QTest::newRow("ti0") << Interfaces{on("ti0", "ti0")} << usb;
    QTest::newRow("ppp0") << Interfaces{on("ppp0", "ppp0")} << usb;
    QTest::newRow("empty display name") << Interfaces{on("eth0", "")} << usb;

    // The name decides before the display name.
    QTest::newRow("wifi named rndis0") << Interfaces{on("wifi", "rndis0")} << wifi;
    QTest::newRow("wifi named vmware") << Interfaces{on("wifi", "VMware Wireless")} << wifi;
    QTest::newRow("mobile named pseudo") << Interfaces{on("mobile", "pseudo0")} << mobile;
    // The name must be wifi as a whole; wifi0 counts as an ordinary interface and gives usb.
    QTest::newRow("name contains wifi") << Interfaces{on("wifi0", "wlan0")} << usb;
}

void TestNetConnectionDetection::checkConnction()
{
    QFETCH(Interfaces, interfaces);
    QFETCH(QString, expected);

    QCOMPARE(NetConnectionDetection::checkConnction(interfaces), expected);
    // The installed object lives on the stack. A failing QCOMPARE returns early, so the pointer is
    // taken back in cleanup() and not at the end of this function.
    FixedNetworkInterfaces platform(interfaces);
    Platform::setNetworkInterfaces(&platform);
    QCOMPARE(NetConnectionDetection::checkConnction(), expected);
}

void TestNetConnectionDetection::asksThePlatformEachTime()
{
    FixedNetworkInterfaces platform({on("wifi", "wlan0")});
    Platform::setNetworkInterfaces(&platform);
    QCOMPARE(NetConnectionDetection::checkConnction(), QStringLiteral("wifi"));
    // The list changes inside the installed object without a new setNetworkInterfaces call, so an
    // answer kept from the first call would fail here.
    platform.list = {off("wifi", "wlan0"), on("mobile", "rmnet0")};
    QCOMPARE(NetConnectionDetection::checkConnction(), QStringLiteral("mobile"));
    platform.list.clear();
    QCOMPARE(NetConnectionDetection::checkConnction(), QStringLiteral("failure"));
}

// The loopback interface is always up, so if it were reported every machine would seem online.
void TestNetConnectionDetection::realInterfacesNeverReportLoopback()
{
    QStringList loopbackNames;
    // Either mark is enough, the flag or the type, and the names are collected in the form that
    // the display names below are compared with.
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack) ||
            iface.type() == QNetworkInterface::Loopback)
            loopbackNames << iface.humanReadableName();
    // Without a loopback interface the loop below could not fail, so the test is skipped rather
    // than passed.
    if (loopbackNames.isEmpty())
        QSKIP("this machine has no loopback interface");

    const QList<NetworkInterfaceInfo> reported = QtNetworkInterfaces().interfaces();
    for (const NetworkInterfaceInfo& info : reported)
        QVERIFY2(!loopbackNames.contains(info.displayName), qPrintable(info.displayName));

    // The default platform, with nothing installed, is the real one.
    Platform::setNetworkInterfaces(nullptr);
    // Only the number of entries is compared, which is enough to tell the real platform from an
    // empty stand-by.
    QCOMPARE(Platform::networkInterfaces()->interfaces().size(), reported.size());
    const QString now = NetConnectionDetection::checkConnction();
    // The answer depends on the machine, so the test asks only that it is one of the four known
    // words.
    QVERIFY2(QStringList({"wifi", "mobile", "usb", "failure"}).contains(now), qPrintable(now));
}

// Qt Test calls this after each test function and each data row, also after a failure, so no test
// starts with the list of the one before.
void TestNetConnectionDetection::cleanup()
{
    Platform::setNetworkInterfaces(nullptr);
}

QTEST_GUILESS_MAIN(TestNetConnectionDetection)
#include "tst_netconnectiondetection.moc"
