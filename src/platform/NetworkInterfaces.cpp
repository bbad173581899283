/*
 * Turns Qt's current interface list into short connection kinds with an active flag, skipping
 * loopback and asking sysfs where Qt's interface type does not reveal a wireless adapter.
 */
#include "platform/NetworkInterfaces.h"

#include <QFileInfo>
#include <QNetworkInterface>

namespace {
bool isWireless(const QNetworkInterface& iface)
{
    if (iface.type() == QNetworkInterface::Wifi || iface.type() == QNetworkInterface::Ieee80211)
        return true;
    // Linux reports wireless adapters as Ethernet; sysfs tells them apart.
    const QString sys = QStringLiteral("/sys/class/net/") + iface.name();
    // Either entry is enough, since not every wireless driver provides both.
    return QFileInfo::exists(sys + QStringLiteral("/wireless")) ||
           QFileInfo::exists(sys + QStringLiteral("/phy80211"));
}
} // namespace

QList<NetworkInterfaceInfo> QtNetworkInterfaces::interfaces() const
{
    QList<NetworkInterfaceInfo> result;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : all) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || iface.type() == QNetworkInterface::Loopback)
            continue;
        NetworkInterfaceInfo info;
        if (isWireless(iface))
            info.name = QStringLiteral("wifi");
        else if (iface.name().startsWith(QLatin1String("wwan")))
            info.name = QStringLiteral("mobile");
        else
            info.name = iface.name();
        info.displayName = iface.humanReadableName();
        // Both flags are needed: an enabled Ethernet port without a cable is typically up but not
        // running.
        info.active = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
        result.append(info);
    }
    return result;
}
