/*
 * Holds the process-wide device, network interface source and settings in file-level state, which
 * the setters replace without taking ownership. The folder getters consult the current settings on
 * each call, so newly installed settings apply from the next call on.
 */
#include "platform/Platform.h"

#include "platform/NetworkInterfaces.h"

#include <QDir>
#include <QStandardPaths>

namespace {
Device* g_device = nullptr;
NetworkInterfaces* g_interfaces = nullptr;

Settings& current()
{
    static Settings s;
    return s;
}

// An empty setting selects the standard location. The result is absolute and cleaned, and is
// returned even if creating the folder fails.
QString ensured(const QString& configured, QStandardPaths::StandardLocation fallback)
{
    QString path = configured.isEmpty() ? QStandardPaths::writableLocation(fallback) : configured;
    path = QDir::cleanPath(QDir(path).absolutePath());
    QDir().mkpath(path);
    return path;
}
} // namespace

Device* Platform::device()
{
    return g_device;
}

void Platform::setDevice(Device* device)
{
    g_device = device;
}

NetworkInterfaces* Platform::networkInterfaces()
{
    // Passing nullptr to the setter brings this built-in source back.
    if (!g_interfaces) {
        static QtNetworkInterfaces qtInterfaces;
        return &qtInterfaces;
    }
    return g_interfaces;
}

void Platform::setNetworkInterfaces(NetworkInterfaces* interfaces)
{
    g_interfaces = interfaces;
}

const Settings& Platform::settings()
{
    return current();
}

void Platform::setSettings(const Settings& settings)
{
    current() = settings;
}

QString Platform::privateFolder()
{
    return ensured(current().dataDir, QStandardPaths::AppDataLocation);
}

QString Platform::documentsFolder()
{
    return ensured(current().documentsDir, QStandardPaths::DocumentsLocation);
}
