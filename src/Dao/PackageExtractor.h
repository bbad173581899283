#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct zip;
class AnswerFile;

// Extracts a ZIP package, in a file or held in memory, into a folder of our own (a staging folder that nobody
// else looks into), so that the caller can move the finished result into place in one rename.
//
// The work runs on a worker thread (the entries written by a few threads at once):
// a package of thousands of entries, some of tens of megabytes, would either freeze the screens or,
// at one entry per 1 ms tick, spend seconds waiting for ticks; since nothing outside the staging
// folder can see an entry before the final rename, the pace of the writing is invisible anyway.
// Entries are streamed in slices, never read whole into memory.
//
// Entries that are skipped: folder entries (a name ending in "/"), entries of compressed size 0,
// names that would lead outside the target (absolute, "..", a backslash, a drive letter, not
// decodable), names outside the required prefix, everything that is not a regular file (symbolic
// links and devices are never created, not even as plain files), and paths deeper than MaxDepth
// levels or longer than MaxPathBytes (such a tree could not be handled by path afterwards).
// Everything else is written as a regular file; if one of them cannot be written completely
// (storage full, a read or CRC error, a name the file system refuses), the extraction fails as a
// whole.
//
// An archive cannot fill the phone's storage: before anything is written, the sizes that the
// entries to be written declare must fit in the free space of the target's file system, keeping
// a reserve free for everybody else (`fitsInFreeSpace`); while writing, an entry whose content
// inflates past its declared size fails the extraction at once, before the excess is written.
class PackageExtractor : public QObject
{
    Q_OBJECT
public:
    enum class SkipReason
    {
        FolderEntry,
        Empty,
        OutsideTarget,
        OutsidePrefix,
        SymbolicLink,
        NotRegularFile,
        TooDeep,
        PathTooLong
    };
    Q_ENUM(SkipReason)

    // Why an extraction failed.
    enum class Failure
    {
        None,
        // No archive is open.
        NoArchive,
        // The entries do not fit in the free space with the reserve, or the storage ran full.
        NoSpace,
        // An entry cannot be read as it declares itself: unreadable, a CRC error, inflating past
        // its declared size, or shorter than it.
        Damaged,
        // The file system refused to create or write a file (other than for lack of space).
        WriteError,
        Cancelled
    };
    Q_ENUM(Failure)

    // Entries with more path levels (folders and the file) than this are skipped.
    static constexpr int MaxDepth = 64;
    // Entries whose relative path is longer than this many bytes (UTF-8) are skipped.
    static constexpr int MaxPathBytes = 1024;
    // What must stay free on the target's file system: the larger of these two.
    static constexpr quint64 ReserveBytes = quint64(64) << 20;
    static constexpr int ReservePercent = 5;
    // At most this many threads write the entries of one extraction.
    static constexpr int MaxWriters = 4;

    struct Skipped
    {
        QString name;
        SkipReason why;
    };

    struct Report
    {
        bool ok = false;
        // Paths relative to the target, in archive order.
        QStringList written;
        QList<Skipped> skipped;
        // Why the extraction failed, for diagnostics; never shown to the user.
        QString error;
        Failure failure = Failure::None;
        // The sum of the sizes that the entries to be written declare.
        quint64 declaredBytes = 0;
    };

    explicit PackageExtractor(QObject* parent = nullptr);
    // A running extraction is cancelled and waited for; what it wrote stays where it is.
    ~PackageExtractor() override;

    // Reads the archive in `bytes` (shared, not copied) and checks its structure. False when it is
    // not a readable ZIP archive (an empty answer is none either).
    bool open(const QByteArray& bytes);
    // The same on a worker thread: checking the structure of thousands of entries takes a while.
    // `opened` follows on this object's thread. With `spaceFolder`, the worker then checks the free
    // space for it as `checkSpace` does; `spaceCheck` holds the result.
    void openAsync(const QByteArray& bytes, const QString& spaceFolder = QString());
    // The same for the archive in the file `path`, read from there as the entries are written (a
    // package of any size takes no more memory than a small one).
    bool openFile(const QString& path);
    void openFileAsync(const QString& path, const QString& spaceFolder = QString());
    const Report& spaceCheck() const { return m_spaceCheck; }
    bool isOpen() const { return m_zip != nullptr; }
    int entryCount() const;

    // Only entries whose name starts with `prefix` are written, the prefix included in their path;
    // the others are skipped. Empty (the default): every entry.
    void setRequiredPrefix(const QString& prefix) { m_prefix = prefix; }

    // Extracts into the existing folder `targetDir`, blocking the calling thread. Checks the free
    // space first, as `checkSpace` does.
    Report extractTo(const QString& targetDir);

    // Writes nothing: which entries would be skipped, the bytes the others declare, and whether
    // these fit in the free space of the file system of `targetDir` (ok; failure NoSpace if not).
    Report checkSpace(const QString& targetDir) const;
    // `needed` bytes fit on a file system of `totalBytes` with `availableBytes` free when the larger
    // of ReserveBytes and ReservePercent of its size stays free after them.
    static bool fitsInFreeSpace(quint64 needed, quint64 availableBytes, quint64 totalBytes);

    // Extracts into `targetDir` on a worker thread and returns at once; `finished` follows on this
    // object's thread, after the last entry.
    void start(const QString& targetDir);
    // Opening or extracting on the worker thread.
    bool isRunning() const { return m_thread != nullptr; }
    // Complete once `finished` has been emitted.
    const Report& report() const { return m_report; }

    // The entry name as text: UTF-8 when it is valid UTF-8, else GB18030 (old archivers store the
    // local code page and never set the UTF-8 flag). Nothing when neither decodes.
    static std::optional<QString> decodeName(const QByteArray& raw);
    // The normalised relative path of an entry name, or nothing when the name would lead outside.
    static std::optional<QString> safeRelativePath(const QString& name);
    // True when `name` can be used as one folder or file name: not empty, no "/", "\" or NUL, not
    // "." or "..".
    static bool isPlainSegment(const QString& name);

    static QString skipReasonText(SkipReason why);

signals:
    void opened(bool ok);
    void finished(bool ok);

private:
    enum class Work
    {
        None,
        Opening,
        Extracting
    };

    struct Planned
    {
        quint64 index;
        QString path;
        quint64 size;
    };

    void close();
    bool openHeld();
    // The entries to be written, in archive order; the skipped ones go into `report`. False (with
    // the failure in `report`) when an entry cannot even be described.
    bool planEntries(Report& report, std::vector<Planned>& planned) const;
    // One more handle on the same archive, for another writing thread; nothing on failure.
    zip* openAnother() const;
    struct WriteQueue;
    // How many threads write `planned`: one for a few entries or when a path repeats.
    static int writerCount(const std::vector<Planned>& planned);
    // Writes `planned` below the folder `rootFd`; which were written, by index. The first
    // failure stops the writing and goes into `report`.
    std::vector<char> writeEntries(int rootFd, const std::vector<Planned>& planned, Report& report) const;
    // One writing thread: takes the next entry from `queue` until none is left or one failed.
    void writeTaken(zip* archive, int rootFd, const std::vector<Planned>& planned, WriteQueue& queue,
                    Report& report) const;
    // Whether `report.declaredBytes` fit on the file system of the folder `fd`.
    static bool checkSpaceOf(int fd, const QString& targetDir, Report& report);
    void runOnWorker(Work work, std::function<void()> job);
    void workerDone();

    QByteArray m_bytes;
    // The archive's file, when it is read from one.
    QString m_path;
    zip* m_zip = nullptr;
    QString m_prefix;
    Report m_report;
    Report m_spaceCheck;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel{false};
    Work m_work = Work::None;
};

// One extraction that must never be seen half done: the package is written into `stagingDir`, a
// new folder of its own beside the place where the result belongs, and only when every entry has
// been written is `placedDir` (the staging folder itself, or a folder inside it) moved onto
// `finalPath` in one rename, replacing what stood there. When nothing was written, nothing is
// placed. An extraction that fails, or is cut short by the end of the application, removes its
// staging folder and places nothing.
//
// It lives on its own, independent of the result handler that started it: it deletes itself
// after `ended`, and goes with the application object when the application ends first.
class StagedExtraction : public QObject
{
    Q_OBJECT
public:
    // `archive` is not open yet: `start` opens it on the worker thread.
    StagedExtraction(QByteArray package, std::unique_ptr<PackageExtractor> archive, QString stagingDir,
                     QString placedDir, QString finalPath);
    // The package in a file, which is held (and so kept) until the extraction has ended.
    StagedExtraction(std::shared_ptr<AnswerFile> package, std::unique_ptr<PackageExtractor> archive,
                     QString stagingDir, QString placedDir, QString finalPath);
    ~StagedExtraction() override;

    // Makes the staging folder when it is missing, opens the package, then (when it could be read)
    // extracts it. A staging folder that cannot be made counts as a package that cannot be read.
    void start();
    // A new, unique path for a staging folder: `prefix` and a random name (nothing is made yet).
    static QString newStagingPath(const QString& prefix);
    const QString& stagingDir() const { return m_stagingDir; }
    const QString& finalPath() const { return m_finalPath; }
    const PackageExtractor::Report& report() const { return m_archive->report(); }
    // Why the extraction ended without its result in place; None while it runs or when it succeeded.
    PackageExtractor::Failure failure() const { return m_failure; }

    // Moves `from` onto `to` in one rename; an existing `to` is first moved aside to `aside` and
    // deleted after, or put back when the rename fails.
    static bool replaceByRename(const QString& from, const QString& to, const QString& aside);
    // Removes a folder with its contents without following links; a link or file is just removed.
    static bool removePath(const QString& path);

signals:
    // The package has been read as a ZIP archive and what it declares fits in the free space of
    // the staging folder's file system (true); or it is none, or it does not fit (false, `failure`
    // tells which, and `ended` follows at once). Nothing has been written yet.
    void opened(bool ok);
    // After the last entry: true when the result is in place (or there was nothing to place).
    void ended(bool ok);

private:
    void openPackage(bool stagingMade);
    void onOpened(bool ok);
    void onExtracted(bool ok);
    // Places the result (when `place`) and removes the staging folder off this thread, then ends.
    void finish(bool ok, bool place);
    void settled(bool ok, bool placed);

    QByteArray m_package;
    std::shared_ptr<AnswerFile> m_packageFile;

    std::unique_ptr<PackageExtractor> m_archive;
    QString m_stagingDir;
    QString m_placedDir;
    QString m_finalPath;
    bool m_done = false;
    bool m_settling = false;
    PackageExtractor::Failure m_failure = PackageExtractor::Failure::None;
};
