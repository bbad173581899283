#include "Dao/PackageExtractor.h"

#include "Dao/AnswerFile.h"
#include "Dao/TreeRemoval.h"
#include "platform/FreeSpace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUuid>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Big enough that writing is not dominated by system calls, small enough to keep memory flat.
constexpr zip_uint64_t SliceBytes = zip_uint64_t(256) * 1024;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports the result: a delayed write error of the file system shows up here.
    int closeChecked()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd);
    }

private:
    int m_fd;
};

QString systemError(const char* what, const QString& path)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromLatin1(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Opens the folder `dirs` below `root`, creating the missing ones; never follows a link, so a
// path inside the target cannot be turned into one outside it.
FileDescriptor openFolders(int rootFd, const QStringList& dirs, QString* error)
{
    FileDescriptor current(::dup(rootFd));
    if (!current.valid()) {
        *error = systemError("dup", QString());
        return FileDescriptor();
    }
    for (const QString& dir : dirs) {
        const QByteArray name = dir.toUtf8();
        if (::mkdirat(current.get(), name.constData(), 0755) != 0 && errno != EEXIST) {
            *error = systemError("mkdir", dir);
            return FileDescriptor();
        }
        FileDescriptor next(
            ::openat(current.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            *error = systemError("open folder", dir);
            return FileDescriptor();
        }
        current = std::move(next);
    }
    return current;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Why the entry `index` (raw name `raw`, normalised path `path`) is not written; nothing when it is.
std::optional<PackageExtractor::SkipReason> skipReasonOf(zip_t* archive, zip_uint64_t index,
                                                         const QByteArray& raw, const zip_stat_t& st,
                                                         const std::optional<QString>& path,
                                                         const QString& prefix)
{
    using SkipReason = PackageExtractor::SkipReason;
    if (raw.endsWith('/'))
        return SkipReason::FolderEntry;
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size == 0)
        return SkipReason::Empty;
    if (!path)
        return SkipReason::OutsideTarget;
    if (!prefix.isEmpty() && !path->startsWith(prefix))
        return SkipReason::OutsidePrefix;
    // Only an archiver of a Unix system records the file's type; other entries are plain files.
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX) {
        const zip_uint32_t type = (attributes >> 16) & S_IFMT;
        if (type == S_IFLNK)
            return SkipReason::SymbolicLink;
        if (type == S_IFDIR)
            return SkipReason::FolderEntry;
        if (type != 0 && type != S_IFREG)
            return SkipReason::NotRegularFile;
    }
    if (path->count(u'/') + 1 > PackageExtractor::MaxDepth)
        return SkipReason::TooDeep;
    if (path->toUtf8().size() > PackageExtractor::MaxPathBytes)
        return SkipReason::PathTooLong;
    return std::nullopt;
}

// The folder that checking the space and extracting both start from; invalid, with why in `report`,
// when there is no archive or the folder cannot be opened.
FileDescriptor openTarget(bool hasArchive, const QString& targetDir, PackageExtractor::Report& report)
{
    if (!hasArchive) {
        report.error = QStringLiteral("no archive");
        report.failure = PackageExtractor::Failure::NoArchive;
        return FileDescriptor();
    }
    FileDescriptor root(::open(QFile::encodeName(targetDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) {
        report.error = systemError("open target", targetDir);
        report.failure = PackageExtractor::Failure::WriteError;
    }
    return root;
}

// A write that fails for lack of space is told apart from other refusals of the file system.
PackageExtractor::Failure writeFailure()
{
    return errno == ENOSPC || errno == EDQUOT ? PackageExtractor::Failure::NoSpace
                                              : PackageExtractor::Failure::WriteError;
}

// Why one entry could not be written.
struct EntryFailure
{
    PackageExtractor::Failure failure = PackageExtractor::Failure::None;
    QString error;

    bool set(PackageExtractor::Failure why, QString text)
    {
        failure = why;
        error = std::move(text);
        return false;
    }
};

// Creates the file `path` below the folder `rootFd`, with the folders it needs; invalid, with why
// in `why`, when the file system refuses.
FileDescriptor createEntryFile(int rootFd, const QString& path, EntryFailure& why)
{
    QStringList dirs = path.split(u'/');
    const QString leaf = dirs.takeLast();
    QString folderError;
    const FileDescriptor folder = openFolders(rootFd, dirs, &folderError);
    if (!folder.valid()) {
        why.set(writeFailure(), folderError);
        return FileDescriptor();
    }
    FileDescriptor out(::openat(folder.get(), leaf.toUtf8().constData(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.valid())
        why.set(writeFailure(), systemError("create", path));
    return out;
}

// Copies the open entry `in` of `declared` bytes into `outFd` slice by slice; the bytes copied go
// into `total`. False, with why, when cancelled, when the entry cannot be read or inflates past
// its declared size, or when the file cannot be written.
bool copyContent(zip_file_t* in, int outFd, const QString& path, zip_uint64_t declared,
                 std::vector<char>& buffer, const std::atomic<bool>& cancel, zip_uint64_t& total,
                 EntryFailure& why)
{
    for (;;) {
        if (cancel)
            return why.set(PackageExtractor::Failure::Cancelled, QStringLiteral("cancelled"));
        // The CRC is checked by libzip at the end of the entry: a damaged entry fails here.
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0)
            return why.set(
                PackageExtractor::Failure::Damaged,
                QStringLiteral("read %1: %2").arg(path, QString::fromLocal8Bit(zip_file_strerror(in))));
        if (n == 0)
            return true;
        // libzip would only notice at the end of the entry, after writing all of it.
        if (zip_uint64_t(n) > declared - total)
            return why.set(
                PackageExtractor::Failure::Damaged,
                QStringLiteral("read %1: inflates past its declared %2 bytes").arg(path).arg(declared));
        if (!writeAll(outFd, buffer.data(), n))
            return why.set(writeFailure(), systemError("write", path));
        total += zip_uint64_t(n);
    }
}

// Writes the entry `index` of `archive`, `declared` bytes long, as the file `path` below the
// folder `rootFd`; false, with why, when it cannot.
bool writeEntry(zip_t* archive, int rootFd, zip_uint64_t index, const QString& path, zip_uint64_t declared,
                std::vector<char>& buffer, const std::atomic<bool>& cancel, EntryFailure& why)
{
    if (cancel)
        return why.set(PackageExtractor::Failure::Cancelled, QStringLiteral("cancelled"));
    FileDescriptor out = createEntryFile(rootFd, path, why);
    if (!out.valid())
        return false;
    zip_file_t* in = zip_fopen_index(archive, index, 0);
    if (!in)
        return why.set(
            PackageExtractor::Failure::Damaged,
            QStringLiteral("open entry %1: %2").arg(path, QString::fromLocal8Bit(zip_strerror(archive))));
    zip_uint64_t total = 0;
    const bool copied = copyContent(in, out.get(), path, declared, buffer, cancel, total, why);
    // Closed in any case; its verdict counts only when the copying itself went well.
    const int closeError = zip_fclose(in);
    if (!copied)
        return false;
    if (closeError != 0)
        return why.set(PackageExtractor::Failure::Damaged,
                       QStringLiteral("read %1: error %2").arg(path).arg(closeError));
    if (total != declared)
        return why.set(PackageExtractor::Failure::Damaged,
                       QStringLiteral("read %1: %2 of %3 bytes").arg(path).arg(total).arg(declared));
    // A delayed write error of the file system shows up only here.
    if (out.closeChecked() != 0)
        return why.set(writeFailure(), systemError("close", path));
    return true;
}

} // namespace

PackageExtractor::PackageExtractor(QObject* parent) : QObject(parent) {}

PackageExtractor::~PackageExtractor()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
    }
    close();
}

void PackageExtractor::close()
{
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
}

bool PackageExtractor::open(const QByteArray& bytes)
{
    if (m_thread)
        return false;
    m_bytes = bytes;
    m_path.clear();
    return openHeld();
}

bool PackageExtractor::openFile(const QString& path)
{
    if (m_thread)
        return false;
    m_bytes.clear();
    m_path = path;
    return openHeld();
}

void PackageExtractor::openFileAsync(const QString& path, const QString& spaceFolder)
{
    if (m_thread)
        return;
    m_bytes.clear();
    m_path = path;
    m_spaceCheck = Report();
    runOnWorker(Work::Opening, [this, spaceFolder] {
        if (openHeld() && !spaceFolder.isEmpty())
            m_spaceCheck = checkSpace(spaceFolder);
    });
}

void PackageExtractor::openAsync(const QByteArray& bytes, const QString& spaceFolder)
{
    if (m_thread)
        return;
    m_bytes = bytes;
    m_path.clear();
    m_spaceCheck = Report();
    runOnWorker(Work::Opening, [this, spaceFolder] {
        if (openHeld() && !spaceFolder.isEmpty())
            m_spaceCheck = checkSpace(spaceFolder);
    });
}

bool PackageExtractor::openHeld()
{
    close();
    if (!m_path.isEmpty()) {
        // libzip takes an empty file for an archive without entries; an empty answer is none.
        if (QFileInfo(m_path).size() <= 0)
            return false;
        int errorCode = 0;
        m_zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
        return m_zip != nullptr;
    }
    // libzip would take no bytes at all for an archive without entries; an empty answer is none.
    if (m_bytes.isEmpty())
        return false;
    zip_error_t error;
    zip_error_init(&error);
    // The source only borrows the bytes; m_bytes keeps them alive as long as the archive is open.
    zip_source_t* source =
        zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip)
        zip_source_free(source);
    zip_error_fini(&error);
    return m_zip != nullptr;
}

int PackageExtractor::entryCount() const
{
    return m_zip ? int(zip_get_num_entries(m_zip, 0)) : 0;
}

std::optional<QString> PackageExtractor::decodeName(const QByteArray& raw)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb(QByteArrayLiteral("GB18030"), QStringConverter::Flag::Stateless);
    if (!gb.isValid())
        return std::nullopt;
    text = gb.decode(raw);
    if (gb.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> PackageExtractor::safeRelativePath(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return std::nullopt;
    // "C:x" would name another drive where drive letters exist.
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter() && name.at(0).unicode() < 128)
        return std::nullopt;
    QStringList parts;
    for (const QString& part : name.split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..")
            return std::nullopt;
        parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u'/');
}

bool PackageExtractor::isPlainSegment(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

QString PackageExtractor::skipReasonText(SkipReason why)
{
    switch (why) {
    case SkipReason::FolderEntry:
        return QStringLiteral("folder entry");
    case SkipReason::Empty:
        return QStringLiteral("compressed size 0");
    case SkipReason::OutsideTarget:
        return QStringLiteral("name leads outside the target");
    case SkipReason::OutsidePrefix:
        return QStringLiteral("outside the package folder");
    case SkipReason::SymbolicLink:
        return QStringLiteral("symbolic link");
    case SkipReason::NotRegularFile:
        return QStringLiteral("not a regular file");
    case SkipReason::TooDeep:
        return QStringLiteral("more than %1 levels deep").arg(MaxDepth);
    case SkipReason::PathTooLong:
        return QStringLiteral("path longer than %1 bytes").arg(MaxPathBytes);
    }
    return QString();
}

bool PackageExtractor::fitsInFreeSpace(quint64 needed, quint64 availableBytes, quint64 totalBytes)
{
    const quint64 reserve = std::max(ReserveBytes, totalBytes / 100 * ReservePercent);
    return availableBytes >= reserve && needed <= availableBytes - reserve;
}

bool PackageExtractor::planEntries(Report& report, std::vector<Planned>& planned) const
{
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char* rawName = zip_get_name(m_zip, index, ZIP_FL_ENC_RAW);
        zip_stat_t st;
        zip_stat_init(&st);
        if (!rawName || zip_stat_index(m_zip, index, ZIP_FL_ENC_RAW, &st) != 0) {
            report.error = QStringLiteral("entry %1 unreadable").arg(i);
            report.failure = Failure::Damaged;
            return false;
        }
        const QByteArray raw(rawName);
        const std::optional<QString> decoded = decodeName(raw);
        const std::optional<QString> path = decoded ? safeRelativePath(*decoded) : std::nullopt;
        if (const std::optional<SkipReason> why = skipReasonOf(m_zip, index, raw, st, path, m_prefix)) {
            report.skipped.append({decoded.value_or(QString::fromLatin1(raw)), *why});
            continue;
        }
        // Without a declared size the entry could inflate to anything: it is taken as damaged.
        if (!(st.valid & ZIP_STAT_SIZE)) {
            report.error = QStringLiteral("entry %1 declares no size").arg(*path);
            report.failure = Failure::Damaged;
            return false;
        }
        // Saturates: entries declaring nearly 2^64 bytes each must not wrap around to a small sum.
        if (__builtin_add_overflow(report.declaredBytes, st.size, &report.declaredBytes))
            report.declaredBytes = std::numeric_limits<quint64>::max();
        planned.push_back({index, *path, st.size});
    }
    return true;
}

bool PackageExtractor::checkSpaceOf(int fd, const QString& targetDir, Report& report)
{
    const std::optional<FreeSpace> space = FreeSpace::ofDescriptor(fd);
    if (!space) {
        report.error = systemError("statvfs", targetDir);
        report.failure = Failure::WriteError;
        return false;
    }
    const quint64 available = space->availableBytes;
    const quint64 total = space->totalBytes;
    if (fitsInFreeSpace(report.declaredBytes, available, total))
        return true;
    report.error = QStringLiteral("%1 bytes declared, %2 of %3 free in %4")
                       .arg(report.declaredBytes)
                       .arg(available)
                       .arg(total)
                       .arg(targetDir);
    report.failure = Failure::NoSpace;
    return false;
}

PackageExtractor::Report PackageExtractor::checkSpace(const QString& targetDir) const
{
    Report report;
    const FileDescriptor root = openTarget(m_zip != nullptr, targetDir, report);
    if (!root.valid())
        return report;
    std::vector<Planned> planned;
    report.ok = planEntries(report, planned) && checkSpaceOf(root.get(), targetDir, report);
    return report;
}

PackageExtractor::Report PackageExtractor::extractTo(const QString& targetDir)
{
    Report report;
    const FileDescriptor root = openTarget(m_zip != nullptr, targetDir, report);
    if (!root.valid())
        return report;
    std::vector<Planned> planned;
    if (!planEntries(report, planned) || !checkSpaceOf(root.get(), targetDir, report))
        return report;
    const std::vector<char> written = writeEntries(root.get(), planned, report);
    for (size_t i = 0; i < planned.size(); ++i) {
        if (written[i])
            report.written << planned[i].path;
    }
    report.ok = report.failure == Failure::None;
    return report;
}

// What the writing threads of one extraction share: the next entry to take, whether to stop,
// and the failure that is told.
struct PackageExtractor::WriteQueue
{
    explicit WriteQueue(size_t count) : written(count, 0) {}

    // The failure of the earliest entry is the one told, as if they were written in order.
    void fail(size_t i, Failure failure, QString error, Report& report)
    {
        stop = true;
        const std::lock_guard lock(failureMutex);
        if (i < failedIndex) {
            failedIndex = i;
            report.failure = failure;
            report.error = std::move(error);
        }
    }

    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    size_t failedIndex = std::numeric_limits<size_t>::max();
    // Which entries are written, by index (a byte each, so that threads never share one).
    std::vector<char> written;
};

int PackageExtractor::writerCount(const std::vector<Planned>& planned)
{
    // An archive naming one path twice is written in order by one thread, so the last one wins.
    QSet<QString> paths;
    for (const Planned& entry : planned)
        paths.insert(entry.path);
    const size_t mostThreads = paths.size() == qsizetype(planned.size())
                                   ? size_t(std::clamp(QThread::idealThreadCount(), 1, MaxWriters))
                                   : 1;
    // A thread for fewer than eight entries costs more than it saves.
    return int(std::clamp<size_t>(planned.size() / 8, 1, mostThreads));
}

std::vector<char> PackageExtractor::writeEntries(int rootFd, const std::vector<Planned>& planned,
                                                 Report& report) const
{
    // The entries are written by a few threads at once, each with an archive handle of its own:
    // the time goes to the kernel (making files, taking pages, copying), which then runs on
    // several cores. Each takes the next entry not yet taken; the first failure stops them all.
    WriteQueue queue(planned.size());
    const int threads = writerCount(planned);
    std::vector<zip_t*> handles;
    for (int t = 1; t < threads; ++t) {
        if (zip_t* other = openAnother())
            handles.push_back(other);
    }
    std::vector<std::thread> writers;
    writers.reserve(handles.size());
    for (zip_t* other : handles)
        writers.emplace_back([&, other] { writeTaken(other, rootFd, planned, queue, report); });
    writeTaken(m_zip, rootFd, planned, queue, report);
    for (std::thread& w : writers)
        w.join();
    for (zip_t* other : handles)
        zip_discard(other);
    return std::move(queue.written);
}

void PackageExtractor::writeTaken(zip_t* archive, int rootFd, const std::vector<Planned>& planned,
                                  WriteQueue& queue, Report& report) const
{
    std::vector<char> buffer(SliceBytes);
    for (;;) {
        const size_t i = queue.next.fetch_add(1);
        if (i >= planned.size() || queue.stop)
            return;
        const Planned& entry = planned[i];
        EntryFailure why;
        if (!writeEntry(archive, rootFd, entry.index, entry.path, entry.size, buffer, m_cancel, why)) {
            queue.fail(i, why.failure, std::move(why.error), report);
            return;
        }
        queue.written[i] = 1;
    }
}

zip_t* PackageExtractor::openAnother() const
{
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = nullptr;
    if (!m_path.isEmpty()) {
        int errorCode = 0;
        archive = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &errorCode);
    } else if (zip_source_t* source =
                   zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error)) {
        archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    return archive;
}

void PackageExtractor::start(const QString& targetDir)
{
    if (m_thread)
        return;
    runOnWorker(Work::Extracting, [this, targetDir] { m_report = extractTo(targetDir); });
}

void PackageExtractor::runOnWorker(Work work, std::function<void()> job)
{
    m_work = work;
    m_thread.reset(QThread::create(std::move(job)));
    // Queued: the worker's end is delivered on this object's own thread.
    connect(m_thread.get(), &QThread::finished, this, &PackageExtractor::workerDone, Qt::QueuedConnection);
    m_thread->start();
}

void PackageExtractor::workerDone()
{
    if (!m_thread)
        return;
    m_thread->wait();
    m_thread.reset();
    const Work done = std::exchange(m_work, Work::None);
    if (done == Work::Opening)
        emit opened(isOpen());
    else if (done == Work::Extracting)
        emit finished(m_report.ok);
}

StagedExtraction::StagedExtraction(QByteArray package, std::unique_ptr<PackageExtractor> archive,
                                   QString stagingDir, QString placedDir, QString finalPath)
    : QObject(QCoreApplication::instance()), m_package(std::move(package)), m_archive(std::move(archive)),
      m_stagingDir(std::move(stagingDir)), m_placedDir(std::move(placedDir)),
      m_finalPath(std::move(finalPath))
{
    m_archive->setParent(nullptr);
    connect(m_archive.get(), &PackageExtractor::opened, this, &StagedExtraction::onOpened);
    connect(m_archive.get(), &PackageExtractor::finished, this, &StagedExtraction::onExtracted);
}

StagedExtraction::~StagedExtraction()
{
    // Cancels and waits for a running worker before its staging folder goes.
    m_archive.reset();
    // The package's file goes once nothing reads it any more.
    m_packageFile.reset();
    // A clean-up under way on the pool finishes on its own.
    if (!m_done && !m_settling)
        removePath(m_stagingDir);
    // Giving a package of hundreds of megabytes back to the system takes tens of milliseconds (seen:
    // 15 to 45 ms for 200 MB): a pool thread does it, not the user-interface thread.
    if (m_package.size() > (1 << 20) && !QCoreApplication::closingDown()) {
        auto* package = new QByteArray(std::move(m_package));
        QThreadPool::globalInstance()->start([package] { delete package; });
    }
}

StagedExtraction::StagedExtraction(std::shared_ptr<AnswerFile> package,
                                   std::unique_ptr<PackageExtractor> archive, QString stagingDir,
                                   QString placedDir, QString finalPath)
    : StagedExtraction(QByteArray(), std::move(archive), std::move(stagingDir), std::move(placedDir),
                       std::move(finalPath))
{
    m_packageFile = std::move(package);
}

QString StagedExtraction::newStagingPath(const QString& prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

void StagedExtraction::start()
{
    // Made on a pool thread: right after a package has streamed to disk, making a folder waits
    // for the file system's journal too.
    QPointer<StagedExtraction> self(this);
    QThreadPool::globalInstance()->start([self, stagingDir = m_stagingDir] {
        const bool made = QDir().mkpath(stagingDir);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, made] {
            if (self)
                self->openPackage(made);
        });
    });
}

void StagedExtraction::openPackage(bool stagingMade)
{
    if (!stagingMade)
        onOpened(false);
    else if (m_packageFile)
        m_archive->openFileAsync(m_packageFile->path(), m_stagingDir);
    else
        m_archive->openAsync(m_package, m_stagingDir);
}

void StagedExtraction::onOpened(bool ok)
{
    if (!ok) {
        m_failure = PackageExtractor::Failure::NoArchive;
    } else if (!m_archive->spaceCheck().ok) {
        // Checked on the worker right after opening, before anything is written.
        m_failure = m_archive->spaceCheck().failure;
        ok = false;
    }
    QPointer<StagedExtraction> alive(this);
    emit opened(ok);
    if (!alive)
        return;
    if (ok)
        m_archive->start(m_stagingDir);
    else
        finish(false, false);
}

void StagedExtraction::onExtracted(bool ok)
{
    if (!ok)
        m_failure = m_archive->report().failure;
    finish(ok, ok && !m_archive->report().written.isEmpty());
}

void StagedExtraction::finish(bool ok, bool place)
{
    // Renaming and removing folders right after hundreds of megabytes were written waits for the
    // file system's journal (seen: 40 to 680 ms for one rename): a pool thread does it, and the
    // end is told back here.
    m_settling = true;
    QPointer<StagedExtraction> self(this);
    QThreadPool::globalInstance()->start(
        [self, ok, place, placedDir = m_placedDir, finalPath = m_finalPath, stagingDir = m_stagingDir] {
            bool placed = ok;
            if (place && QFileInfo(placedDir).isDir()) {
                QDir().mkpath(QFileInfo(finalPath).absolutePath());
                placed = replaceByRename(placedDir, finalPath, stagingDir + QStringLiteral(".old"));
            }
            removePath(stagingDir);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, ok, placed] {
                if (self)
                    self->settled(ok, placed);
            });
        });
}

void StagedExtraction::settled(bool ok, bool placed)
{
    m_settling = false;
    if (ok && !placed)
        m_failure = PackageExtractor::Failure::WriteError;
    m_done = true;
    emit ended(placed);
    deleteLater();
}

bool StagedExtraction::replaceByRename(const QString& from, const QString& to, const QString& aside)
{
    const QByteArray fromPath = QFile::encodeName(from);
    const QByteArray toPath = QFile::encodeName(to);
    const QByteArray asidePath = QFile::encodeName(aside);
    struct stat st;
    const bool existed = ::lstat(toPath.constData(), &st) == 0;
    if (existed && ::rename(toPath.constData(), asidePath.constData()) != 0)
        return false;
    if (::rename(fromPath.constData(), toPath.constData()) != 0) {
        if (existed)
            ::rename(asidePath.constData(), toPath.constData());
        return false;
    }
    if (existed)
        removePath(aside);
    return true;
}

bool StagedExtraction::removePath(const QString& path)
{
    return TreeRemoval::remove(path);
}
