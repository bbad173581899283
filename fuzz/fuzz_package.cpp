// A plan package (the input is the ZIP archive) extracted as the download does: into a staging
// folder beside the library, then moved into place. Nothing may be written outside the plan's
// folder and the staging area; a failed extraction places nothing and leaves no staging folder; a
// finished one holds exactly the files it reports, and never a link.
#include "Extraction.h"
#include "FuzzSupport.h"

#include "Dao/DownloadDataObtain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray package = fuzz::bytesOf(data, size);
    // Packages that claim more than this are the free-space check's matter, not this target's.
    if (size > 1024 * 1024 || fuzz::declaredSize(package) > 32 * 1024 * 1024)
        return 0;
    fuzz::ensureApplication();
    fuzz::Folders folders;
    const QString documents = folders.documentsFolder();
    const QString library = DownloadDataObtain::libraryFolder(documents);
    const QString area = DownloadDataObtain::stagingArea(documents);
    writeFile(library + QStringLiteral("/other/other.xml"), "<learnPlan ID=\"other\"/>");
    writeFile(folders.root() + QStringLiteral("/outside/secret.txt"), "not the plan's");
    writeFile(documents + QStringLiteral("/notes.txt"), "the student's");
    const QString staging = area + QStringLiteral("/partial-fuzz");
    QDir().mkpath(staging);
    const QString finalPath = library + QStringLiteral("/plan");

    const QStringList ours = {QStringLiteral("documents/.learnPlanDocs/plan"),
                              QStringLiteral("documents/.learnPlanStaging")};
    const fuzz::TreePicture before = fuzz::pictureOf(folders.root(), ours);
    const fuzz::ExtractionOutcome outcome =
        fuzz::extractStaged(package, QString(), staging, staging, finalPath);

    const QString change = fuzz::differenceOf(before, fuzz::pictureOf(folders.root(), ours));
    FUZZ_CHECK(change.isEmpty(), QStringLiteral("written outside the plan: ") + change);
    FUZZ_CHECK(!QFileInfo::exists(staging), QStringLiteral("the staging folder stayed behind"));
    if (!outcome.ok || outcome.report.written.isEmpty()) {
        FUZZ_CHECK(!QFileInfo(finalPath).exists() && !QFileInfo(finalPath).isSymLink(),
                   QStringLiteral("%1 extraction placed a plan (%2)")
                       .arg(outcome.ok ? "an empty" : "a failed", outcome.report.error));
        return 0;
    }
    const fuzz::TreePicture placed = fuzz::pictureOf(finalPath);
    QStringList files;
    for (auto it = placed.constBegin(); it != placed.constEnd(); ++it) {
        FUZZ_CHECK(!it.value().startsWith(QStringLiteral("link")),
                   QStringLiteral("a link was placed: ") + it.key());
        if (it.value().startsWith(QStringLiteral("file")))
            files << it.key();
    }
    QStringList written = outcome.report.written;
    written.sort();
    written.removeDuplicates();
    files.sort();
    FUZZ_CHECK(files == written,
               QStringLiteral("placed [%1], reported [%2]").arg(files.join(", "), written.join(", ")));
    return 0;
}
