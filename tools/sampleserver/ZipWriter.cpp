/*
 * Builds a ZIP archive in a libzip memory buffer and copies the finished bytes out. One loop
 * queues the entries as folders or files; the archive is only written at zip_close, so the bytes
 * are read back after it. A refused entry or a failed close gives up the whole archive and returns
 * an empty array.
 */
#include "ZipWriter.h"

#include <zip.h>

#include <cstdio>
#include <ctime>

namespace {

// A fixed time for every entry, so that a package is the same bytes at every start.
constexpr time_t EntryTime = 1725177600; // 2024-09-01 08:00 UTC

QByteArray readAll(zip_source_t* source)
{
    QByteArray bytes;
    if (zip_source_open(source) < 0)
        return bytes;
    if (zip_source_seek(source, 0, SEEK_END) == 0) {
        // The position after seeking to the end is the size. A short read below clears the array,
        // so a caller never gets part of an archive.
        const zip_int64_t size = zip_source_tell(source);
        if (size > 0 && zip_source_seek(source, 0, SEEK_SET) == 0) {
            bytes.resize(qsizetype(size));
            if (zip_source_read(source, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
    }
    zip_source_close(source);
    return bytes;
}

} // namespace

bool ZipWriter::isStored(const QString& name)
{
    // The match is case-sensitive: "a.MP4" is stored, "a.PNG" is deflated.
    static const char* const packed[] = {".mp4", ".MP4", ".flv", ".mp3", ".png", ".jpg", ".zip", ".swf"};
    for (const char* suffix : packed) {
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}

QByteArray ZipWriter::write(const QList<Entry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return {};
    // The buffer must outlive zip_close, which writes the archive into it.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        // A failed open takes no ownership, so both references are dropped here: the one from
        // creation and the one from zip_source_keep.
        zip_source_free(buffer);
        zip_source_free(buffer);
        return {};
    }
    bool ok = true;
    for (const Entry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.name.endsWith(u'/')) {
            // zip_dir_add appends the slash itself, so "img/" is passed as "img".
            index = zip_dir_add(archive, name.chopped(1).constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The content stays alive (in `entries`) until zip_close has read it.
            zip_source_t* data =
                zip_source_buffer(archive, entry.content.constData(), zip_uint64_t(entry.content.size()), 0);
            if (data) {
                index = zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
                // libzip owns the source only once zip_file_add has succeeded.
                if (index < 0)
                    zip_source_free(data);
                else
                    zip_set_file_compression(archive, zip_uint64_t(index),
                                             isStored(entry.name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
            }
        }
        if (index < 0) {
            ok = false;
            break;
        }
        zip_file_set_mtime(archive, zip_uint64_t(index), EntryTime, 0);
    }
    if (!ok) {
        zip_discard(archive);
        zip_source_free(buffer);
        return {};
    }
    if (zip_close(archive) < 0) {
        // A failed zip_close leaves the archive open; discarding it drops its reference to the
        // buffer, and the free below drops ours.
        zip_discard(archive);
        zip_source_free(buffer);
        return {};
    }
    QByteArray bytes = readAll(buffer);
    zip_source_free(buffer);
    return bytes;
}
