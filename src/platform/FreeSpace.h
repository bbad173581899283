#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The free and total bytes of the file system that holds a folder or an open file, as the kernel
// tells them (statvfs). Read from the file system itself rather than from the mount table, which
// may name other file systems than the ones this process sees (a chroot, a container).
struct FreeSpace
{
    quint64 availableBytes = 0; // what an unprivileged writer may still use
    quint64 totalBytes = 0;

    static std::optional<FreeSpace> ofPath(const QString& path);
    static std::optional<FreeSpace> ofDescriptor(int fd);
};
