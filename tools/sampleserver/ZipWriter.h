#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes a ZIP archive in memory, entries in the order given, as an archiver would: folder entries
// (names ending in "/") without content, media stored as they are, text deflated.
class ZipWriter
{
public:
    struct Entry
    {
        QString name;
        QByteArray content;
    };

    // The archive, or an empty array when libzip refused (which never happens for sane names).
    static QByteArray write(const QList<Entry>& entries);

    // Whether an entry of this name is kept as it is rather than deflated (already compressed).
    static bool isStored(const QString& name);
};
