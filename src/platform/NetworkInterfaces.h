#pragma once

#include <QList>
#include <QString>

struct NetworkInterfaceInfo
{
    // The kind of connection: "wifi", "mobile", or the interface's own name.
    QString name;
    // The system's own name of the interface.
    QString displayName;
    bool active = false;
};

// The device's list of network interfaces, in the platform's order, read at the moment of the call.
class NetworkInterfaces
{
public:
    virtual ~NetworkInterfaces() = default;
    virtual QList<NetworkInterfaceInfo> interfaces() const = 0;
};

// Reads Qt's interface list. Wireless interfaces are named "wifi", cellular ones (wwan*) "mobile",
// every other by its own name; loopback is never reported, it is no usable network.
class QtNetworkInterfaces : public NetworkInterfaces
{
public:
    QList<NetworkInterfaceInfo> interfaces() const override;
};
