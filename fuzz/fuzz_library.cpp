// The offline library's scan over a folder tree that the input describes. One line per item:
//
//   d PATH            a folder
//   f PATH<TAB>TEXT   a file holding TEXT ("\n" in it stands for a line break)
//   l PATH<TAB>TARGET a symbolic link; a TARGET beginning with "@" points into a folder outside
//                     the documents folder ("@/plan" is its plan-like folder)
//
// PATH is relative to the documents folder (the library is ".learnPlanDocs", its staging area
// ".learnPlanStaging"). The scan must change nothing without `apply`; with it, nothing outside the
// library and its staging area; it must do what the dry run said; and a second scan finds nothing
// more to do.
#include "FuzzSupport.h"

#include "Dao/DownloadDataObtain.h"
#include "model/vo/ClassItemVO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace {

// Accepts only relative paths of at most 200 UTF-16 units and 8 segments. Empty segments are
// refused, which rules out "a//b" and a trailing slash, and so are "." and "..", which would step
// out of the plain tree, and NUL, which would cut the name short in system calls.
bool plainPath(const QString& path)
{
    if (path.isEmpty() || path.size() > 200 || path.startsWith(u'/'))
        return false;
    const QStringList segments = path.split(u'/');
    if (segments.size() > 8)
        return false;
    for (const QString& s : segments) {
        if (s.isEmpty() || s == u"." || s == u".." || s.contains(QChar(0)))
            return false;
    }
    return true;
}

// Creates missing parent folders first. Opening truncates, so a later line for the same path
// replaces the content; a path that cannot be opened, such as an existing folder, is left as it
// is.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// Builds the tree line by line. Lines that make no sense are passed over instead of ending the
// input, so a mutated description still yields a tree from its other lines.
void build(const QByteArray& description, const QString& documents, const QString& outside)
{
    int items = 0;
    for (const QByteArray& line : description.split('\n')) {
        // The shortest item is a letter, a space and one byte of path. The counter is raised only
        // once the first two tests pass, so malformed lines do not use up the 64 items, but a line
        // with a refused path does.
        if (line.size() < 3 || line[1] != ' ' || ++items > 64)
            continue;
        const int tab = line.indexOf('\t');
        // For "f a/b<TAB>x" the tab is at 5, so mid(2, 3) gives "a/b"; without a tab, -1 takes the
        // rest of the line.
        const QString path = QString::fromUtf8(line.mid(2, tab < 0 ? -1 : tab - 2));
        QByteArray rest = tab < 0 ? QByteArray() : line.mid(tab + 1);
        if (!plainPath(path))
            continue;
        const QString at = documents + u'/' + path;
        switch (line[0]) {
        case 'd':
            QDir().mkpath(at);
            break;
        case 'f':
            // Real line breaks separate items, so content has to spell them as a backslash and an
            // n.
            writeFile(at, rest.replace("\\n", "\n"));
            break;
        case 'l': {
            QString target = QString::fromUtf8(rest);
            // "@/plan" becomes the outside folder plus "/plan"; "@" alone is the outside folder
            // itself.
            if (target.startsWith(u'@'))
                target = outside + target.mid(1);
            QDir().mkpath(QFileInfo(at).path());
            // The target need not exist, so dangling links are possible too. Where the path is
            // already taken, symlink fails and the earlier item stays.
            static_cast<void>(
                ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()));
            break;
        }
        default:
            break;
        }
    }
}

// Takes over the entries: it deletes them and clears the list, so it can be called just once per
// scan result.
QStringList idsOf(QList<ClassItemVO*>& entries)
{
    QStringList ids;
    for (ClassItemVO* entry : entries)
        ids << entry->id();
    qDeleteAll(entries);
    entries.clear();
    return ids;
}

QString pairs(const QList<QPair<QString, QString>>& moved)
{
    QStringList out;
    for (const auto& [from, to] : moved)
        out << from + QStringLiteral(" -> ") + to;
    return out.join(QStringLiteral(", "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16 * 1024)
        return 0;
    fuzz::ensureApplication();
    fuzz::Folders folders;
    const QString documents = folders.documentsFolder();
    // Beside the documents folder but under the same root, so the pictures cover it and it is
    // removed with the rest.
    const QString outside = folders.root() + QStringLiteral("/outside");
    const QByteArray plan = "<learnPlan ID=\"plan\"><learnPlanName>outside</learnPlanName></learnPlan>";
    writeFile(outside + QStringLiteral("/secret.txt"), "not the library's");
    writeFile(outside + QStringLiteral("/plan/plan.xml"), plan);
    writeFile(outside + QStringLiteral("/plan_m/plan.xml"), plan);
    build(fuzz::bytesOf(data, size), documents, outside);

    // Fixed, so that an input gives the same result on every replay.
    static const QDateTime now(QDate(2024, 9, 1), QTime(8, 0), Qt::UTC);
    const QStringList areas = {QStringLiteral("documents/.learnPlanDocs"),
                               QStringLiteral("documents/.learnPlanStaging")};
    // Taken after build, so that whatever the description created counts as the starting state.
    const fuzz::TreePicture before = fuzz::pictureOf(folders.root());

    // Must run before the applying scan, while the disk is still in the state it is to predict
    // from.
    DownloadDataObtain::ScanResult dry = DownloadDataObtain::scanLibrary(documents, false, nullptr, now);
    const QString dryChange = fuzz::differenceOf(before, fuzz::pictureOf(folders.root()));
    FUZZ_CHECK(dryChange.isEmpty(), QStringLiteral("the dry run changed the disk: ") + dryChange);

    DownloadDataObtain::ScanResult applied = DownloadDataObtain::scanLibrary(documents, true, nullptr, now);
    fuzz::TreePicture beforeOutside = before;
    // The first picture was taken whole for the dry run. Dropping the two areas here, by the same
    // whole-name rule as pictureOf's skipped list, makes it comparable with a picture that leaves
    // them out; otherwise their entries would be reported as "gone".
    for (auto it = beforeOutside.begin(); it != beforeOutside.end();) {
        const bool inside = std::any_of(areas.begin(), areas.end(), [&it](const QString& a) {
            return it.key() == a || it.key().startsWith(a + u'/');
        });
        // erase returns the following entry, so the iterator stays valid without a separate step.
        it = inside ? beforeOutside.erase(it) : std::next(it);
    }
    const QString change = fuzz::differenceOf(beforeOutside, fuzz::pictureOf(folders.root(), areas));
    FUZZ_CHECK(change.isEmpty(), QStringLiteral("the scan changed something outside the library: ") + change);

    // These are list comparisons, so the order of deletions, moves and entries has to agree as
    // well.
    FUZZ_CHECK(dry.deleted == applied.deleted,
               QStringLiteral("dry run would delete [%1], the scan deleted [%2]")
                   .arg(dry.deleted.join(", "), applied.deleted.join(", ")));
    FUZZ_CHECK(dry.moved == applied.moved, QStringLiteral("dry run would move [%1], the scan moved [%2]")
                                               .arg(pairs(dry.moved), pairs(applied.moved)));
    const QStringList dryIds = idsOf(dry.entries);
    const QStringList ids = idsOf(applied.entries);
    FUZZ_CHECK(dryIds == ids, QStringLiteral("dry run would list [%1], the scan listed [%2]")
                                  .arg(dryIds.join(", "), ids.join(", ")));

    // Runs on what the applying scan left behind: it may neither delete nor move anything and must
    // list the same ids in the same order.
    DownloadDataObtain::ScanResult again = DownloadDataObtain::scanLibrary(documents, true, nullptr, now);
    FUZZ_CHECK(again.deleted.isEmpty() && again.moved.isEmpty(),
               QStringLiteral("a second scan still deletes [%1] and moves [%2]")
                   .arg(again.deleted.join(", "), pairs(again.moved)));
    const QStringList againIds = idsOf(again.entries);
    FUZZ_CHECK(
        againIds == ids,
        QStringLiteral("a second scan lists [%1], the first [%2]").arg(againIds.join(", "), ids.join(", ")));
    return 0;
}
