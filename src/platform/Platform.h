#pragma once

#include "platform/Settings.h"

#include <QString>

class Device;
class NetworkInterfaces;

// Where the application finds the device facilities and the settings of this run. The shell
// installs the real ones at start; tests install doubles. Nothing here owns what it is given.
class Platform
{
public:
    static Device* device();
    static void setDevice(Device* device);

    static NetworkInterfaces* networkInterfaces();
    static void setNetworkInterfaces(NetworkInterfaces* interfaces);

    static const Settings& settings();
    static void setSettings(const Settings& settings);

    // The private application folder and the device documents folder, created on first use.
    static QString privateFolder();
    static QString documentsFolder();
};
