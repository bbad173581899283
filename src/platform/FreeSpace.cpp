/*
 * Reports a file system's available and total bytes, by path or open descriptor, or nullopt when
 * the system call fails.
 */
#include "FreeSpace.h"

#include <QFile>

#include <sys/statvfs.h>

namespace {

FreeSpace fromStat(const struct statvfs& fs)
{
    // Block counts are in f_frsize units, with f_bsize standing in for zero: 1000 blocks of 4096
    // give 4096000 bytes.
    const quint64 unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    return {quint64(fs.f_bavail) * unit, quint64(fs.f_blocks) * unit};
}

} // namespace

std::optional<FreeSpace> FreeSpace::ofPath(const QString& path)
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return std::nullopt;
    return fromStat(fs);
}

std::optional<FreeSpace> FreeSpace::ofDescriptor(int fd)
{
    struct statvfs fs;
    if (::fstatvfs(fd, &fs) != 0)
        return std::nullopt;
    return fromStat(fs);
}
