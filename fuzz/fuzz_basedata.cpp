// The base data package (the input is the ZIP archive) extracted as the preferences fetch it: its
// "BaseData/" folder staged in the private folder and renamed into place, then every list read as
// the preferences screen reads them. Nothing may be written outside "BaseData" and the staging
// folder; a failed extraction places nothing; the lists read whatever the files hold.
#include "Extraction.h"
#include "FuzzSupport.h"

#include "Dao/NativeData.h"
#include "model/vo/ChannelVO.h"
#include "model/vo/GradeVO.h"
#include "model/vo/SubjectVO.h"
#include "model/vo/TextBookVO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// At most this many of each list are followed further down, however many the files hold.
constexpr int Fanout = 4;

// Walks channel, subject, text book and grade, feeding the codes read at one level into the query
// for the next. The values are thrown away: what counts is that reading them survives any file
// content. With a Fanout of 4 there are at most 4 * 4 * 4 = 64 grade queries, while each grade
// list is read to its end. Items are used only while the unique_ptr of their list is alive.
void readAll(const NativeData& data)
{
    const std::unique_ptr<ObservableList> channels(data.getChannelList());
    for (int c = 0; c < std::min(channels->count(), Fanout); ++c) {
        const QString channel = channels->atAs<ChannelVO>(c)->channelCode();
        static_cast<void>(data.getChannelNameByChannelCode(channel));
        const std::unique_ptr<ObservableList> subjects(data.getSubjectList(channel));
        for (int s = 0; s < std::min(subjects->count(), Fanout); ++s) {
            const QString subject = subjects->atAs<SubjectVO>(s)->subjectID();
            const std::unique_ptr<ObservableList> books(data.getTextBookList(channel, subject));
            for (int b = 0; b < std::min(books->count(), Fanout); ++b) {
                const QString book = books->atAs<TextBookVO>(b)->textBookID();
                const std::unique_ptr<ObservableList> grades(data.getGradeList(channel, subject, book));
                for (int g = 0; g < grades->count(); ++g)
                    static_cast<void>(grades->atAs<GradeVO>(g)->gradeName());
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray package = fuzz::bytesOf(data, size);
    // Checked before any folder is made, so a small archive that declares a huge content costs
    // nothing.
    if (size > 1024 * 1024 || fuzz::declaredSize(package) > 32 * 1024 * 1024)
        return 0;
    fuzz::ensureApplication();
    fuzz::Folders folders;
    const QString privateFolder = folders.privateFolder();
    // A file that exists before the extraction, outside the two skipped folders, so that
    // overwriting or removing it shows up in the comparison.
    QFile store(privateFolder + QStringLiteral("/userData.store.json"));
    if (store.open(QIODevice::WriteOnly))
        store.write("{\"format\":1,\"entries\":{}}");
    // Closing writes out the buffered bytes; the picture taken below must hash the complete file.
    store.close();
    const QString staging = privateFolder + QStringLiteral("/.BaseData.partial-fuzz");
    QDir().mkpath(staging);
    const QString finalPath = privateFolder + u'/' + NativeData::BaseDataFolderName;

    // Relative to folders.root(), as pictureOf compares them. Without the staging entry, its
    // expected removal would be reported as "gone".
    const QStringList ours = {QStringLiteral("private/BaseData"),
                              QStringLiteral("private/.BaseData.partial-fuzz")};
    const fuzz::TreePicture before = fuzz::pictureOf(folders.root(), ours);
    const fuzz::ExtractionOutcome outcome =
        fuzz::extractStaged(package, NativeData::BaseDataFolderName + u'/', staging,
                            staging + u'/' + NativeData::BaseDataFolderName, finalPath);

    const QString change = fuzz::differenceOf(before, fuzz::pictureOf(folders.root(), ours));
    FUZZ_CHECK(change.isEmpty(), QStringLiteral("written outside BaseData: ") + change);
    // Holds for failed extractions too, so it comes before the outcome is looked at.
    FUZZ_CHECK(!QFileInfo::exists(staging), QStringLiteral("the staging folder stayed behind"));
    if (!outcome.ok || outcome.report.written.isEmpty()) {
        // exists() follows links and is false for one that dangles, so a link left at this place
        // needs its own test.
        FUZZ_CHECK(!QFileInfo(finalPath).exists() && !QFileInfo(finalPath).isSymLink(),
                   QStringLiteral("%1 extraction placed BaseData (%2)")
                       .arg(outcome.ok ? "an empty" : "a failed", outcome.report.error));
        return 0;
    }
    QStringList expected;
    for (const QString& path : outcome.report.written) {
        FUZZ_CHECK(path.startsWith(NativeData::BaseDataFolderName + u'/'),
                   QStringLiteral("written outside the prefix: ") + path);
        // Reported paths start with the folder name, while the picture below is relative to that
        // folder: "BaseData/a/b.xml" becomes "a/b.xml".
        expected << path.mid(NativeData::BaseDataFolderName.size() + 1);
    }
    expected.sort();
    // An archive can name the same path twice, yet the disk holds one file for it.
    expected.removeDuplicates();
    const fuzz::TreePicture placed = fuzz::pictureOf(finalPath);
    QStringList files;
    // Folders are passed over, since only files are compared with the report; a link fails at
    // once.
    for (auto it = placed.constBegin(); it != placed.constEnd(); ++it) {
        FUZZ_CHECK(!it.value().startsWith(QStringLiteral("link")),
                   QStringLiteral("a link was placed: ") + it.key());
        if (it.value().startsWith(QStringLiteral("file")))
            files << it.key();
    }
    files.sort();
    FUZZ_CHECK(files == expected,
               QStringLiteral("placed [%1], reported [%2]").arg(files.join(", "), expected.join(", ")));
    // Comes last, when the files on disk are known to match the report.
    readAll(NativeData(privateFolder));
    return 0;
}
