#pragma once

#include "platform/NetworkInterfaces.h"

#include <QList>
#include <QString>

// What kind of network the device is on now, from the platform's interface list at the moment of
// the call. Keeps no state: callers ask again whenever they need to know.
class NetConnectionDetection
{
public:
    static inline const QString Wifi = QStringLiteral("wifi");
    static inline const QString Mobile = QStringLiteral("mobile");
    // Any other active interface; every caller treats it like Wifi.
    static inline const QString Usb = QStringLiteral("usb");
    // No active interface qualified: no usable network.
    static inline const QString Failure = QStringLiteral("failure");

    static QString checkConnction();
    // The same over a given list, in the platform's order.
    static QString checkConnction(const QList<NetworkInterfaceInfo>& interfaces);
};
