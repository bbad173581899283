#include "com/networkDetection/NetConnectionDetection.h"

#include "platform/Platform.h"

namespace {
// Virtual adapters and tethering helpers that carry no network of the device's own.
bool isExcludedDisplayName(const QString& displayName)
{
    const QString name = displayName.toLower();
    return name.contains(QLatin1String("vmware")) || name.contains(QLatin1String("pseudo")) ||
           name == QLatin1String("asix0") || name == QLatin1String("rndis0") || name == QLatin1String("ecm0");
}
} // namespace

QString NetConnectionDetection::checkConnction()
{
    return checkConnction(Platform::networkInterfaces()->interfaces());
}

QString NetConnectionDetection::checkConnction(const QList<NetworkInterfaceInfo>& interfaces)
{
    // The first interface in the platform's order that passes a check decides, so an active
    // interface listed before the wifi one wins; a wifi or mobile interface is taken whatever its
    // display name.
    for (const NetworkInterfaceInfo& iface : interfaces) {
        if (!iface.active)
            continue;
        const QString name = iface.name.toLower();
        if (name == Wifi)
            return Wifi;
        if (name == Mobile)
            return Mobile;
        if (!isExcludedDisplayName(iface.displayName))
            return Usb;
    }
    return Failure;
}
