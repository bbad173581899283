#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the application object, a failed check, folders of its own and
// pictures of folder trees to tell what a step changed.
namespace fuzz {

// A QCoreApplication for the whole process, made on first use and never ended.
void ensureApplication();

// Ends the process with the check that failed: libFuzzer keeps the input, a replay run fails.
[[noreturn]] void fail(const char* check, const char* file, int line, const QString& detail);

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::fuzz::fail(#condition, __FILE__, __LINE__, (detail));                                          \
    } while (false)

// A fresh, empty folder for one input with "private" and "documents" inside, installed as the
// platform's folders while it lives.
class Folders
{
public:
    Folders();
    ~Folders();
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    QString root() const { return m_root.path(); }
    QString privateFolder() const;
    QString documentsFolder() const;

private:
    QTemporaryDir m_root;
};

// Every entry below `root` (links not followed) by relative path: its kind, a link's target, a
// file's size and content hash. Entries below `skipped` (relative paths) are left out.
using TreePicture = QMap<QString, QString>;
TreePicture pictureOf(const QString& root, const QStringList& skipped = {});
// The first difference between two pictures, for the failure text; empty when equal.
QString differenceOf(const TreePicture& before, const TreePicture& after);

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz
