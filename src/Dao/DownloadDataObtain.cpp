#include "Dao/DownloadDataObtain.h"

#include "Dao/PackageExtractor.h"
#include "dataOperation/DateStringDispose.h"
#include "httpresult/GetDownloadDataHttpResult.h"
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
#include <QTimeZone>
#include <QUrl>
#include <QXmlStreamReader>
#include <optional>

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

struct EntryHeader
{
    QString id;
    QString imgSource;
    QString learnPlanName;
    QString releaseDate;
    QString size;
};

// Reads what a list entry shows, in one pass over the whole document (a document that is not well
// formed to its end gives no entry). Header elements are found among all descendants of the root;
// the first of each name counts, with all the text inside it.
std::optional<EntryHeader> readEntryHeader(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(QString::fromUtf8(f.readAll()));
    EntryHeader header;
    struct Capture
    {
        QString* field;
        int depth;
        QString text;
    };
    QList<Capture> open;
    bool started[3] = {false, false, false};
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            if (depth == 1) {
                const QXmlStreamAttributes attributes = xml.attributes();
                header.id = attributes.value(QLatin1String("ID")).toString();
                header.imgSource = attributes.value(QLatin1String("imgSource")).toString();
                break;
            }
            const QStringView name = xml.qualifiedName();
            int which = -1;
            if (name == u"learnPlanName")
                which = 0;
            else if (name == u"releaseDate")
                which = 1;
            else if (name == u"size")
                which = 2;
            if (which >= 0 && !started[which]) {
                started[which] = true;
                QString* fields[3] = {&header.learnPlanName, &header.releaseDate, &header.size};
                open.append({fields[which], depth, QString()});
            }
            break;
        }
        case QXmlStreamReader::Characters:
            for (Capture& c : open)
                c.text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty() && open.last().depth == depth) {
                *open.last().field = open.last().text.trimmed();
                open.removeLast();
            }
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return header;
}

// Builds the entry of the plan folder named `name` whose files are (now) in `folder`; `urlFolder`
// is where they are once the scan is done. The document's ID must be the folder's name: the plan
// is opened and deleted through that name.
ClassItemVO* createClassItem(const QString& folder, const QString& name, const QString& urlFolder,
                             const QDateTime& now, QObject* parent)
{
    const std::optional<EntryHeader> header = readEntryHeader(folder + u'/' + name + QStringLiteral(".xml"));
    if (!header || header->id != name)
        return nullptr;
    auto* item = new ClassItemVO(parent);
    item->setId(header->id);
    item->setTitle(header->learnPlanName);
    item->setReleaseDate(now.isValid() ? DateStringDispose::dateStringDisposed(header->releaseDate, now,
                                                                               QTimeZone::systemTimeZone())
                                       : DateStringDispose::dateStringDisposed(header->releaseDate));
    item->setSize(header->size);
    if (!header->imgSource.isEmpty() && QFileInfo(folder + header->imgSource).isFile())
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

} // namespace

DownloadDataObtain::DownloadDataObtain(View* view, QObject* parent)
    : QObject(parent ? parent : view), m_view(view),
      m_list(new ObservableList(&ClassItemVO::staticMetaObject, this))
{
    const ScanResult scan = scanLibrary(Platform::documentsFolder(), true, nullptr);
    for (ClassItemVO* entry : scan.entries)
        m_list->append(entry);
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
    const std::optional<EntryHeader> header = readEntryHeader(folder + u'/' + id + QStringLiteral(".xml"));
    return header && header->id == id;
}

bool DownloadDataObtain::isPlanPresentOrExtracting(const QString& id)
{
    return PackageExtractor::isPlainSegment(id) &&
           (isPlanPresent(id) || GetDownloadDataHttpResult::isExtracting(id));
}

DownloadDataObtain::ScanResult DownloadDataObtain::scanLibrary(const QString& documentsFolder, bool apply,
                                                               QObject* entryParent, const QDateTime& now)
{
    ScanResult result;
    const QDir documents(documentsFolder);
    const QString library = libraryFolder(documentsFolder);
    const QString area = stagingArea(documentsFolder);
    auto relative = [&documents](const QString& path) { return documents.relativeFilePath(path); };
    auto remove = [&](const QString& path) {
        if (!apply || StagedExtraction::removePath(path))
            result.deleted << relative(path);
    };

    // The library and its staging area are our folders inside a shared one: a link planted in
    // the place of either is removed as a link and never looked through.
    bool linkedLibrary = false;
    bool linkedArea = false;
    for (auto [own, linked] : {std::pair{&library, &linkedLibrary}, std::pair{&area, &linkedArea}}) {
        *linked = QFileInfo(*own).isSymLink();
        if (*linked)
            remove(*own);
    }

    if (apply)
        QDir().mkpath(library);

    // What a package extraction or a replacing move left behind when the application ended
    // in the middle of it. The folders of extractions still running are theirs.
    const QStringList active = GetDownloadDataHttpResult::activeStagingFolders();
    const QFileInfoList leftovers = linkedArea && (!apply || QFileInfo(area).isSymLink())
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

    QStringList kept;
    const QFileInfoList items = linkedLibrary && (!apply || QFileInfo(library).isSymLink())
                                    ? QFileInfoList()
                                    : QDir(library).entryInfoList(AllItems, QDir::Name);
    for (const QFileInfo& info : items) {
        // A link is removed as a link, whatever it points to.
        if (!isRealFolder(info) || !holdsXml(info.absoluteFilePath()))
            remove(info.absoluteFilePath());
        else
            kept << info.fileName();
    }

    // Folder names as they are after the moves, each with where its files are now.
    QList<QPair<QString, QString>> listed;
    auto list = [&listed](const QString& name, const QString& folder) {
        for (auto& l : listed) {
            if (l.first == name) {
                l.second = folder;
                return;
            }
        }
        listed.append({name, folder});
    };
    for (const QString& name : kept) {
        if (!name.endsWith(QStringLiteral("_m"))) {
            list(name, library + u'/' + name);
            continue;
        }
        const QString target = name.chopped(2);
        // "_m" alone, "._m" and ".._m" would be moved onto the library or its parent: left as they are.
        if (!PackageExtractor::isPlainSegment(target))
            continue;
        const QString from = library + u'/' + name;
        const QString to = library + u'/' + target;
        if (apply) {
            QDir().mkpath(area);
            if (!StagedExtraction::replaceByRename(from, to, asideName(area)))
                continue;
            list(target, to);
        } else {
            list(target, from);
        }
        result.moved.append({relative(from), relative(to)});
    }
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [name, folder] : listed) {
        if (ClassItemVO* item = createClassItem(folder, name, library + u'/' + name, now, entryParent))
            result.entries << item;
    }
    return result;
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
