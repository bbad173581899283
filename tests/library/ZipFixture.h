#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Builds real ZIP archives for the tests with libzip's writing API, hostile ones included: names
// are written as the raw bytes given, links as entries with Unix link attributes.
class ZipFixture
{
public:
    // A file entry; `stored` keeps it uncompressed (an empty stored file has compressed size 0).
    ZipFixture& file(const QByteArray& name, const QByteArray& content, bool stored = false);
    ZipFixture& file(const char* name, const QByteArray& content, bool stored = false)
    {
        return file(QByteArray(name), content, stored);
    }
    ZipFixture& file(const QString& name, const QByteArray& content, bool stored = false)
    {
        return file(name.toUtf8(), content, stored);
    }
    // A folder entry ("name/").
    ZipFixture& folder(const QByteArray& name);
    // A symbolic link entry whose content is the link target.
    ZipFixture& symlink(const QByteArray& name, const QByteArray& target);

    // The archive's bytes.
    QByteArray bytes() const;

    // `archive` with one byte of the stored content `content` changed: its CRC no longer matches.
    static QByteArray corruptContent(QByteArray archive, const QByteArray& content);
    // `archive` with the uncompressed size of the entry `name` declared as `size`, in its local
    // header and in the central directory alike; the content stays as it is.
    static QByteArray withDeclaredSize(QByteArray archive, const QByteArray& name, quint32 size);

private:
    enum class Kind
    {
        File,
        Folder,
        Symlink
    };
    struct Entry
    {
        Kind kind;
        QByteArray name;
        QByteArray content;
        bool stored;
    };
    QList<Entry> m_entries;
};
