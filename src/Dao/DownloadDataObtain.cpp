#include "Dao/DownloadDataObtain.h"

#include "Dao/PackageExtractor.h"
#include "Dao/PlanEntryReader.h"
#include "Dao/PlanExtractions.h"
#include "dataOperation/DateStringDispose.h"
#include "model/vo/DocumentVO.h"
#include "model/vo/MediaVO.h"
#include "model/vo/PaperVO.h"
#include "model/vo/PictureVO.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/VideoVO.h"
#include "model/vo/WeblinkVO.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QDir::Filters AllItems = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool isRealFolder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

// A plan folder: one of its direct items is named "….xml" (exactly, letter case counts).
bool holdsXml(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(AllItems, QDir::Unsorted);
    for (const QString& name : names) {
        if (name.section(u'.', -1) == u"xml")
            return true;
    }
    return false;
}

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

// What opening a file found: whether there is an item of that name that could be opened at all,
// and the bytes when it is a regular file.
struct FileRead
{
    bool opened = false;
    std::optional<QByteArray> bytes;
};

// Reads a regular file whole with as few system calls as the kernel allows (open, fstat, one
// read, close): the scan reads thousands of documents on the user-interface thread. Never blocks
// on a special file. Without `followLinks` a link is not opened at all.
FileRead readRegularFile(const QString& path, bool followLinks)
{
    FileRead result;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0'))
        return result;
    const int fd =
        ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return result;
    result.opened = true;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        QByteArray bytes;
        // One byte more than the file holds: a read that fills less is at the end of the file.
        qsizetype capacity = qsizetype(st.st_size) + 1;
        qsizetype used = 0;
        bool ok = true;
        for (;;) {
            bytes.resize(capacity);
            const ssize_t n = ::read(fd, bytes.data() + used, size_t(capacity - used));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            used += n;
            if (n == 0 || used < capacity)
                break;
            capacity *= 2;
        }
        if (ok) {
            bytes.resize(used);
            result.bytes = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

// A regular file, or a link to one (as QFileInfo::isFile), with one stat call.
bool isFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    return !native.isEmpty() && !native.contains('\0') && ::stat(native.constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

std::optional<PlanEntryHeader> readEntryHeader(const QString& file)
{
    const FileRead read = readRegularFile(file, true);
    if (!read.bytes)
        return std::nullopt;
    return PlanEntryReader::read(*read.bytes);
}

// The items directly in `folder`, in name order (as QDir::Name sorts), each with whether it is a
// folder and no link. The kinds come from the listing itself where the file system gives them.
struct Item
{
    QString name;
    bool realFolder;
};

QList<Item> listFolder(const QString& folder)
{
    QList<Item> items;
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return items;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool realFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            realFolder = ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        items.append({QFile::decodeName(name), realFolder});
    }
    ::closedir(dir);
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.name < b.name; });
    return items;
}

// Builds the entry of the plan folder named `name` whose files are (now) in `folder`, from its
// document's header; `urlFolder` is where they are once the scan is done. The document's ID must
// be the folder's name: the plan is opened and deleted through that name.
ClassItemVO* createClassItem(const std::optional<PlanEntryHeader>& header, const QString& folder,
                             const QString& name, const QString& urlFolder, const QDateTime& now,
                             const QTimeZone& zone, QObject* parent)
{
    if (!header || header->id != name)
        return nullptr;
    auto* item = new ClassItemVO(parent);
    item->setId(header->id);
    item->setTitle(header->learnPlanName);
    item->setReleaseDate(DateStringDispose::dateStringDisposed(header->releaseDate, now, zone));
    item->setSize(header->size);
    if (!header->imgSource.isEmpty() && isFile(folder + header->imgSource))
        item->setImgSource(fileUrl(urlFolder + header->imgSource));
    else
        item->setImgSource(DownloadDataObtain::DefaultCover);
    return item;
}

QString asideName(const QString& area)
{
    static int counter = 0;
    return area + QStringLiteral("/replaced-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++counter);
}

// A folder kept in the library while listing it: its name, and its entry's header when the
// listing read it already.
struct Kept
{
    QString name;
    std::optional<std::optional<PlanEntryHeader>> header; // unset: read it at the end
};

// A folder name as it is after the moves, with where its files are now, and the header read
// while listing when the folder is still the one listed.
struct Listed
{
    QString name;
    QString folder;
    std::optional<std::optional<PlanEntryHeader>> header;
};

// One scan of the library of a documents folder, step by step: the links planted in place of our
// folders, the leftovers of the staging area, the library's items, the "_m" moves, the entries.
// Without `apply` nothing on disk changes; what would be done is recorded all the same.
class LibraryScan
{
public:
    LibraryScan(const QString& documentsFolder, bool apply)
        : library(DownloadDataObtain::libraryFolder(documentsFolder)),
          area(DownloadDataObtain::stagingArea(documentsFolder)), m_documents(documentsFolder), m_apply(apply)
    {
    }

    // The library and its staging area are our folders inside a shared one: a link planted in
    // the place of either is removed as a link and never looked through.
    void removeLinkedOwnFolders()
    {
        for (auto [own, linked] : {std::pair{&library, &m_linkedLibrary}, std::pair{&area, &m_linkedArea}}) {
            *linked = QFileInfo(*own).isSymLink();
            if (*linked)
                remove(*own);
        }
    }

    // What a package extraction or a replacing move left behind when the application ended
    // in the middle of it. The folders of extractions still running are theirs.
    void removeLeftovers()
    {
        const QStringList active = PlanExtractions::activeStagingFolders();
        const QFileInfoList leftovers = m_linkedArea && (!m_apply || QFileInfo(area).isSymLink())
                                            ? QFileInfoList()
                                            : QDir(area).entryInfoList(AllItems, QDir::Name);
        for (const QFileInfo& info : leftovers) {
            const QString path = info.absoluteFilePath();
            const bool running = std::any_of(active.begin(), active.end(), [&path](const QString& staging) {
                return path == staging || path == staging + QStringLiteral(".old");
            });
            if (!running)
                remove(path);
        }
    }

    // Keeps the library's plan folders and removes everything else. A folder that holds
    // "{name}.xml" as a file of its own is a plan folder, and that file is the document its entry
    // is read from: opening it tells both, without listing the folder (the scan reads thousands
    // of them). Its header is read here, once; a link or anything else leaves the decision to the
    // listing and the reading to the end, after the deletions and moves, as always.
    QList<Kept> keepPlanFolders()
    {
        QList<Kept> kept;
        // A library that was a link and still is (a dry run) is not looked through.
        const bool lookThrough = !m_linkedLibrary || (m_apply && !QFileInfo(library).isSymLink());
        for (const Item& item : lookThrough ? listFolder(library) : QList<Item>()) {
            const QString path = library + u'/' + item.name;
            // A link is removed as a link, whatever it points to.
            if (!item.realFolder) {
                remove(path);
                continue;
            }
            FileRead document;
            if (!item.name.endsWith(QStringLiteral("_m")))
                document = readRegularFile(path + u'/' + item.name + QStringLiteral(".xml"), false);
            if (document.opened) {
                kept.append({item.name, document.bytes ? std::optional(PlanEntryReader::read(*document.bytes))
                                                       : std::optional(std::optional<PlanEntryHeader>())});
            } else if (holdsXml(path)) {
                kept.append({item.name, std::nullopt});
            } else {
                remove(path);
            }
        }
        return kept;
    }

    // Moves each "{ID}_m" (a replacement that a download left) onto "{ID}", and gives the folders
    // as they are afterwards, in name order.
    QList<Listed> settleMoves(const QList<Kept>& kept)
    {
        QList<Listed> listed;
        QHash<QString, qsizetype> listedAt;
        // A later folder of the same name (a move onto a kept one) takes its place in the list.
        auto list = [&listed, &listedAt](const QString& name, const QString& folder,
                                         const std::optional<std::optional<PlanEntryHeader>>& header) {
            const auto at = listedAt.constFind(name);
            if (at != listedAt.cend()) {
                listed[*at].folder = folder;
                listed[*at].header = header;
                return;
            }
            listedAt.insert(name, listed.size());
            listed.append({name, folder, header});
        };
        for (const Kept& k : kept) {
            const QString& name = k.name;
            if (!name.endsWith(QStringLiteral("_m"))) {
                list(name, library + u'/' + name, k.header);
                continue;
            }
            const QString target = name.chopped(2);
            // "_m" alone, "._m" and ".._m" would be moved onto the library or its parent: left as they are.
            if (!PackageExtractor::isPlainSegment(target))
                continue;
            const QString from = library + u'/' + name;
            const QString to = library + u'/' + target;
            if (m_apply) {
                QDir().mkpath(area);
                if (!StagedExtraction::replaceByRename(from, to, asideName(area)))
                    continue;
                list(target, to, std::nullopt);
            } else {
                list(target, from, std::nullopt);
            }
            result.moved.append({relative(from), relative(to)});
        }
        std::sort(listed.begin(), listed.end(),
                  [](const Listed& a, const Listed& b) { return a.name < b.name; });
        return listed;
    }

    // The entries of the listed folders whose document names them; the headers not read while
    // listing are read now.
    void makeEntries(const QList<Listed>& listed, QObject* entryParent, const QDateTime& now)
    {
        // One instant and one zone for the release texts of the whole list.
        const QDateTime instant = now.isValid() ? now : QDateTime::currentDateTimeUtc();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        for (const Listed& l : listed) {
            const std::optional<PlanEntryHeader> header =
                l.header ? *l.header : readEntryHeader(l.folder + u'/' + l.name + QStringLiteral(".xml"));
            if (ClassItemVO* item = createClassItem(header, l.folder, l.name, library + u'/' + l.name,
                                                    instant, zone, entryParent))
                result.entries << item;
        }
    }

    const QString library;
    const QString area;
    DownloadDataObtain::ScanResult result;

private:
    QString relative(const QString& path) const { return m_documents.relativeFilePath(path); }

    // Removes `path` (only records it in a dry run); what could not be removed is not recorded.
    void remove(const QString& path)
    {
        if (!m_apply || StagedExtraction::removePath(path))
            result.deleted << relative(path);
    }

    const QDir m_documents;
    const bool m_apply;
    bool m_linkedLibrary = false;
    bool m_linkedArea = false;
};

} // namespace

DownloadDataObtain::DownloadDataObtain(View* view, QObject* parent)
    : QObject(parent ? parent : view), m_view(view),
      m_list(new ObservableList(&ClassItemVO::staticMetaObject, this))
{
    const ScanResult scan = scanLibrary(Platform::documentsFolder(), true, nullptr);
    // One insertion for the whole list: a library holds thousands of plans.
    m_list->appendAll(QList<QObject*>(scan.entries.cbegin(), scan.entries.cend()));
}

QString DownloadDataObtain::libraryFolder()
{
    return libraryFolder(Platform::documentsFolder());
}

QString DownloadDataObtain::libraryFolder(const QString& documentsFolder)
{
    return documentsFolder + u'/' + downPlanListUrl.chopped(1);
}

QString DownloadDataObtain::stagingArea()
{
    return stagingArea(Platform::documentsFolder());
}

QString DownloadDataObtain::stagingArea(const QString& documentsFolder)
{
    return documentsFolder + u'/' + StagingFolderName;
}

bool DownloadDataObtain::isPlanPresent(const QString& id)
{
    if (!PackageExtractor::isPlainSegment(id))
        return false;
    // Only a plan that the library lists counts: a folder it cannot list (no readable document,
    // or one naming another plan) can never be opened or deleted, so it must not keep the plan
    // from being downloaded again. The new package then replaces it.
    const QString folder = libraryFolder() + u'/' + id;
    if (!isRealFolder(QFileInfo(folder)))
        return false;
    const std::optional<PlanEntryHeader> header =
        readEntryHeader(folder + u'/' + id + QStringLiteral(".xml"));
    return header && header->id == id;
}

bool DownloadDataObtain::isPlanPresentOrExtracting(const QString& id)
{
    return PackageExtractor::isPlainSegment(id) && (isPlanPresent(id) || PlanExtractions::isExtracting(id));
}

DownloadDataObtain::ScanResult DownloadDataObtain::scanLibrary(const QString& documentsFolder, bool apply,
                                                               QObject* entryParent, const QDateTime& now)
{
    LibraryScan scan(documentsFolder, apply);
    scan.removeLinkedOwnFolders();
    if (apply)
        QDir().mkpath(scan.library);
    scan.removeLeftovers();
    const QList<Kept> kept = scan.keepPlanFolders();
    const QList<Listed> listed = scan.settleMoves(kept);
    scan.makeEntries(listed, entryParent, now);
    return std::move(scan.result);
}

std::unique_ptr<CourseVO> DownloadDataObtain::readPlan(const QString& documentsFolder, const QString& id,
                                                       const QDateTime& now)
{
    if (!PackageExtractor::isPlainSegment(id))
        return nullptr;
    const QString folder = libraryFolder(documentsFolder) + u'/' + id;
    QFile file(folder + u'/' + id + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    OfflineCoursePolicy policy(folder);
    if (now.isValid())
        policy.setClock(now, QTimeZone::systemTimeZone());
    CourseDocumentReader::Result read = CourseDocumentReader::read(QString::fromUtf8(file.readAll()), policy);
    if (read.outcome != CourseDocumentReader::Outcome::Read)
        return nullptr;
    return std::move(read.course);
}

CourseVO* DownloadDataObtain::getDownloadCourseData(const QString& id)
{
    const auto entries = m_list->itemsAs<ClassItemVO>();
    const bool listed = std::any_of(entries.begin(), entries.end(),
                                    [&id](const ClassItemVO* item) { return item->id() == id; });
    if (!listed)
        return nullptr;
    std::unique_ptr<CourseVO> course = readPlan(Platform::documentsFolder(), id);
    if (!course)
        return nullptr;
    CourseVO* taken = course.release();
    if (m_view)
        taken->hold(m_view);
    return taken;
}

void DownloadDataObtain::deleteLearnPlan(const QList<ClassItemVO*>& plans)
{
    // The IDs first: `plans` may be (a part of) our own list, whose entries go below.
    QStringList ids;
    for (const ClassItemVO* plan : plans) {
        if (plan)
            ids << plan->id();
    }
    for (const QString& id : ids) {
        ClassItemVO* entry = nullptr;
        for (ClassItemVO* item : m_list->itemsAs<ClassItemVO>()) {
            if (item->id() == id) {
                entry = item;
                break;
            }
        }
        if (!entry || !PackageExtractor::isPlainSegment(id))
            continue;
        const QString folder = libraryFolder() + u'/' + id;
        const QFileInfo info(folder);
        if ((info.exists() || info.isSymLink()) && !StagedExtraction::removePath(folder))
            continue;
        m_list->remove(entry);
    }
}

void DownloadDataObtain::deleteLearnPlan(const ObservableList* plans)
{
    if (plans)
        deleteLearnPlan(plans->itemsAs<ClassItemVO>());
}

OfflineCoursePolicy::OfflineCoursePolicy(QString planFolder) : m_planFolder(std::move(planFolder)) {}

QString OfflineCoursePolicy::documentUrl(QStringView path) const
{
    return fileUrl(m_planFolder + path.toString());
}

QString OfflineCoursePolicy::periodImage(const PeriodVO& record, QStringView imgSource) const
{
    const QString path = m_planFolder + imgSource.toString();
    if (!imgSource.isEmpty() && QFileInfo(path).isFile())
        return fileUrl(path);
    return defaultPicture(record);
}

QString OfflineCoursePolicy::questionPage(QStringView links, const QString& periodId, QStringView page) const
{
    const QString path = m_planFolder + links.toString() + u'/' + periodId + page.toString();
    if (QFileInfo(path).isFile())
        return fileUrl(path);
    return QStringLiteral("");
}

QString OfflineCoursePolicy::defaultPicture(const PeriodVO& record)
{
    if (qobject_cast<const QuestionVO*>(&record))
        return QStringLiteral("assets/questionImg.jpg");
    if (qobject_cast<const PictureVO*>(&record))
        return QStringLiteral("assets/picImg.jpg");
    if (qobject_cast<const VideoVO*>(&record))
        return QStringLiteral("assets/videoImg.jpg");
    if (qobject_cast<const MediaVO*>(&record))
        return QStringLiteral("assets/mediaImg.jpg");
    if (qobject_cast<const DocumentVO*>(&record))
        return QStringLiteral("assets/documentImg.jpg");
    if (qobject_cast<const PaperVO*>(&record))
        return QStringLiteral("assets/paperImg.jpg");
    if (qobject_cast<const WeblinkVO*>(&record))
        return QStringLiteral("assets/linkImg.jpg");
    return QString();
}
