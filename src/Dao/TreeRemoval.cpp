/*
 * Deletes a tree depth first with an explicit stack in place of recursion. remove opens the parent
 * folder and handles a missing path, a file or a link itself; for a folder it hands a descriptor
 * to removeContents. That one unlinks the files of each folder as it enters it, then descends into
 * the listed subfolders and removes each by name from its parent after climbing back. ENOENT
 * counts as success nearly throughout, since an entry that vanished meanwhile is what was wanted.
 */
#include "Dao/TreeRemoval.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// O_NOFOLLOW makes the open fail if a folder was swapped for a link after it was listed.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One folder on the way down: its name in the folder above, the identity of that folder (to check
// the way back) and the folders inside it still to be removed.
struct Level
{
    QByteArray name;
    dev_t parentDevice = 0;
    ino_t parentInode = 0;
    std::vector<QByteArray> folders;
};

bool isDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes everything but the folders directly inside the folder `fd` and lists those.
bool removeFilesIn(int fd, std::vector<QByteArray>* folders)
{
    // closedir also closes the descriptor it was given, so the stream gets a duplicate and `fd`
    // stays usable for the caller.
    const int streamFd = ::dup(fd);
    if (streamFd < 0)
        return false;
    DIR* dir = ::fdopendir(streamFd);
    if (!dir) {
        ::close(streamFd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        if (isDot(entry->d_name))
            continue;
        bool folder = entry->d_type == DT_DIR;
        // Some file systems don't report the type in the entry; it is then asked for without
        // following a link, so a link to a folder is unlinked like a file.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue;
                ok = false;
                break;
            }
            folder = S_ISDIR(st.st_mode);
        }
        if (folder) {
            folders->emplace_back(entry->d_name);
        } else if (::unlinkat(fd, entry->d_name, 0) != 0 && errno != ENOENT) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

// Empties the folder `top` (a descriptor that this takes over) of everything inside it.
bool removeContents(int top)
{
    int current = top;
    // levels[0] stands for `top` itself and has no name; its parent fields are never read, because
    // the loop returns before climbing out of it.
    std::vector<Level> levels(1);
    if (!removeFilesIn(current, &levels.back().folders)) {
        ::close(current);
        return false;
    }
    for (;;) {
        Level& level = levels.back();
        if (!level.folders.empty()) {
            QByteArray name = std::move(level.folders.back());
            level.folders.pop_back();
            struct stat here;
            if (::fstat(current, &here) != 0)
                break;
            const int child = ::openat(current, name.constData(), FolderFlags);
            if (child < 0) {
                if (errno == ENOENT)
                    continue;
                break;
            }
            ::close(current);
            current = child;
            // `here` was taken before the descent, so it identifies the parent to be found again.
            // push_back may move the stack's storage, so `level` must not be used after this.
            levels.push_back({std::move(name), here.st_dev, here.st_ino, {}});
            if (!removeFilesIn(current, &levels.back().folders))
                break;
            continue;
        }
        if (levels.size() == 1) {
            ::close(current);
            return true;
        }
        const Level done = std::move(levels.back());
        levels.pop_back();
        const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0)
            break;
        struct stat st;
        // Device and inode together identify a folder. On a mismatch `done.name` would be unlinked
        // in the wrong place, so the walk stops.
        if (::fstat(parent, &st) != 0 || st.st_dev != done.parentDevice || st.st_ino != done.parentInode) {
            ::close(parent);
            break;
        }
        ::close(current);
        current = parent;
        if (::unlinkat(current, done.name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            break;
    }
    ::close(current);
    // Each break leaves `current` open, to be closed here once.
    return false;
}

} // namespace

bool TreeRemoval::remove(const QString& path)
{
    QByteArray full = QFile::encodeName(path);
    // "a/b//" becomes "a/b", while "/" stays and is refused below for its empty name.
    while (full.size() > 1 && full.endsWith('/'))
        full.chop(1);
    if (full.isEmpty())
        return false;
    const qsizetype slash = full.lastIndexOf('/');
    // "x" gives parent "." and name "x"; "/x" gives "/" and "x"; "a/b/x" gives "a/b" and "x".
    const QByteArray parentPath = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : full.left(slash);
    const QByteArray name = full.mid(slash + 1);
    if (name.isEmpty() || isDot(name.constData()))
        return false;

    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return errno == ENOENT;
    bool removed = false;
    struct stat st;
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        removed = errno == ENOENT;
    } else if (!S_ISDIR(st.st_mode)) {
        removed = ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT;
    } else {
        const int top = ::openat(parent, name.constData(), FolderFlags);
        // The folder itself goes last, as AT_REMOVEDIR works only on an empty one.
        removed = top >= 0 && removeContents(top) &&
                  (::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT);
    }
    ::close(parent);
    return removed;
}
