// The store file round trip: the input is the content of "userData.store.json" as a run left it.
// A file the store cannot read is kept aside unchanged; one it reads is written back, and that
// writing read and written again gives the same bytes.
#include "FuzzSupport.h"
#include "TestStores.h"

#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the store as a new run does and writes it back; the file's content after.
QByteArray openAndWrite(const QString& path)
{
    TestStores::resetAll();
    LocalStore* store = LocalStore::open(QStringLiteral("userData"));
    FUZZ_CHECK(store && store->filePath() == path,
               QStringLiteral("store at ") + (store ? store->filePath() : "?"));
    UserVO::registerTypeTags(store);
    static_cast<void>(store->readAs<UserVO>(QStringLiteral("user")));
    FUZZ_CHECK(store->write(), QStringLiteral("a store read from its file could not be written"));
    const QByteArray written = contentOf(path);
    TestStores::resetAll();
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256 * 1024)
        return 0;
    fuzz::ensureApplication();
    fuzz::Folders folders;
    const QByteArray input = fuzz::bytesOf(data, size);
    const QString path = folders.privateFolder() + QStringLiteral("/userData.store.json");
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(input) == input.size(), path);
    }

    TestStores::resetAll();
    LocalStore* store = LocalStore::open(QStringLiteral("userData"));
    UserVO::registerTypeTags(store);
    static_cast<void>(store->read(QStringLiteral("user")));
    const QStringList aside =
        QDir(folders.privateFolder())
            .entryList({QStringLiteral("userData.store.json.unreadable-*")}, QDir::Files);
    TestStores::resetAll();
    if (!aside.isEmpty()) {
        FUZZ_CHECK(aside.size() == 1 && !QFile::exists(path),
                   QStringLiteral("kept aside: ") + aside.join(", "));
        FUZZ_CHECK(contentOf(folders.privateFolder() + u'/' + aside.first()) == input,
                   QStringLiteral("the file kept aside is not the file as it was"));
        return 0;
    }
    FUZZ_CHECK(contentOf(path) == input, QStringLiteral("reading changed the file"));

    const QByteArray once = openAndWrite(path);
    const QByteArray twice = openAndWrite(path);
    FUZZ_CHECK(once == twice, QStringLiteral("written:\n%1\nread and written again:\n%2")
                                  .arg(QString::fromUtf8(once), QString::fromUtf8(twice)));
    return 0;
}
