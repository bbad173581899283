/*
 * Gives the fuzz targets one Qt application, an abort for failed checks, a throwaway folder tree
 * per input, and text snapshots of folder trees. A target creates a Folders, which redirects the
 * process-wide platform settings into a temporary folder, then takes pictureOf before and after
 * the step under test. differenceOf turns the two pictures into one line of text that is empty
 * when nothing changed, and that text becomes the detail of a failed check.
 */
#include "FuzzSupport.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does;
    // hence the static storage.
    static int argc = 1;
    static char name[] = "tavoro-fuzz";
    static char* argv[] = {name, nullptr};
    // Never deleted: targets run until the process ends.
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    Q_UNUSED(app)
}

void fail(const char* check, const char* file, int line, const QString& detail)
{
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n  %s\n", file, line, check,
                 detail.toUtf8().constData());
    std::fflush(stderr);
    // abort runs no destructors, so the folder of the failing input stays on disk.
    std::abort();
}

Folders::Folders()
{
    // Starts from the current settings so that only the two folders change.
    Settings settings = Platform::settings();
    settings.dataDir = m_root.filePath(QStringLiteral("private"));
    settings.documentsDir = m_root.filePath(QStringLiteral("documents"));
    QDir().mkpath(settings.dataDir);
    QDir().mkpath(settings.documentsDir);
    Platform::setSettings(settings);
}

Folders::~Folders()
{
    // Whatever a target left, links included, goes with the folder; a link is never followed.
    m_root.remove();
}

QString Folders::privateFolder() const
{
    return m_root.filePath(QStringLiteral("private"));
}

QString Folders::documentsFolder() const
{
    return m_root.filePath(QStringLiteral("documents"));
}

TreePicture pictureOf(const QString& root, const QStringList& skipped)
{
    TreePicture picture;
    const QDir base(root);
    // Hidden is needed for names that start with a dot, System for links whose target is missing.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString path = base.relativeFilePath(info.filePath());
        bool skip = false;
        // The added slash keeps the match to whole names: "private/BaseData" skips
        // "private/BaseData/x" but not "private/BaseData2".
        for (const QString& s : skipped)
            skip = skip || path == s || path.startsWith(s + u'/');
        if (skip)
            continue;
        QString what;
        // Must come before isDir(), which follows links and would report a link to a folder as a
        // folder.
        if (info.isSymLink()) {
            what = QStringLiteral("link to ") + info.symLinkTarget();
        } else if (info.isDir()) {
            what = QStringLiteral("folder");
        } else {
            QFile file(info.filePath());
            QByteArray hash = "unreadable";
            if (file.open(QIODevice::ReadOnly))
                hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
            what = QStringLiteral("file %1 bytes %2").arg(info.size()).arg(QString::fromLatin1(hash));
        }
        picture.insert(path, what);
    }
    return picture;
}

QString differenceOf(const TreePicture& before, const TreePicture& after)
{
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (!after.contains(it.key()))
            return QStringLiteral("gone: ") + it.key();
        if (after.value(it.key()) != it.value())
            return QStringLiteral("changed: ") + it.key() + u' ' + it.value() + QStringLiteral(" -> ") +
                   after.value(it.key());
    }
    // Entries in both pictures were compared above, so only additions are left to find.
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (!before.contains(it.key()))
            return QStringLiteral("new: ") + it.key() + u' ' + it.value();
    }
    return {};
}

} // namespace fuzz
