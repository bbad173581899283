#pragma once

#include "platform/NetworkInterfaces.h"

// A fixed interface list: the network a test needs, whatever the machine's own interfaces are.
class FixedNetworkInterfaces : public NetworkInterfaces
{
public:
    explicit FixedNetworkInterfaces(QList<NetworkInterfaceInfo> list = {}) : list(std::move(list)) {}
    QList<NetworkInterfaceInfo> interfaces() const override { return list; }
    QList<NetworkInterfaceInfo> list;
};
