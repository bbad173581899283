/*
 * Builds zip archives in memory for tests and damages them in controlled ways. Chained calls queue
 * entries in order, and nothing is written until bytes() has libzip produce an archive in a
 * temporary folder and reads it back. The two altering functions work on a copy of such bytes, so
 * the queued entries stay as they are. A failure at any of the checked steps ends the test program
 * through qFatal, so callers get no error value.
 */
#include "ZipFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <zip.h>

ZipFixture& ZipFixture::file(const QByteArray& name, const QByteArray& content, bool stored)
{
    m_entries.append({Kind::File, name, content, stored});
    return *this;
}

ZipFixture& ZipFixture::folder(const QByteArray& name)
{
    m_entries.append({Kind::Folder, name, QByteArray(), true});
    return *this;
}

ZipFixture& ZipFixture::symlink(const QByteArray& name, const QByteArray& target)
{
    m_entries.append({Kind::Symlink, name, target, true});
    return *this;
}

QByteArray ZipFixture::bytes() const
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("fixture.zip"));
    int error = 0;
    zip_t* za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        qFatal("zip_open for writing failed: %d", error);
    for (const Entry& e : m_entries) {
        zip_int64_t index = -1;
        if (e.kind == Kind::Folder) {
            index = zip_dir_add(za, e.name.constData(), ZIP_FL_ENC_GUESS);
        } else {
            // The buffer is borrowed, not copied (last argument 0), and libzip reads it only in
            // zip_close, so m_entries must stay unchanged until then. A successful add hands the
            // source to the archive; after a failed one it must be freed here.
            zip_source_t* source =
                zip_source_buffer(za, e.content.constData(), zip_uint64_t(e.content.size()), 0);
            index = zip_file_add(za, e.name.constData(), source, ZIP_FL_ENC_GUESS);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0)
            qFatal("cannot add %s: %s", e.name.constData(), zip_strerror(za));
        // The fastest deflate: big fixtures are made in a fraction of a second.
        zip_set_file_compression(za, zip_uint64_t(index), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 e.stored ? 0 : 1);
        // The Unix mode sits in the upper 16 bits: S_IFREG | 0644 is 0x81A4, giving 0x81A40000.
        // These type bits alone mark a link, whose content is its target path.
        if (e.kind == Kind::Symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
        else if (e.kind == Kind::File)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFREG | 0644) << 16);
    }
    if (zip_close(za) != 0)
        qFatal("zip_close failed: %s", zip_strerror(za));
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture back");
    return f.readAll();
}

// The content must be stored, since deflated bytes would not match the search. Flipping one bit
// keeps the length but breaks the CRC: 'a' (0x61) becomes 'A' (0x41).
QByteArray ZipFixture::corruptContent(QByteArray archive, const QByteArray& content)
{
    const qsizetype at = archive.indexOf(content);
    if (at < 0)
        qFatal("content not found in the archive");
    archive[at] = char(archive[at] ^ 0x20);
    return archive;
}

namespace {

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

void putLe32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// Patches the size field of every header of kind `signature` that names `name`; how many it found.
int patchHeaders(QByteArray& archive, const QByteArray& signature, qsizetype nameLengthAt, qsizetype nameAt,
                 qsizetype sizeAt, const QByteArray& name, quint32 size)
{
    int found = 0;
    for (qsizetype at = archive.indexOf(signature); at >= 0; at = archive.indexOf(signature, at + 1)) {
        // The bounds test comes first so that the reads stay inside the archive. Comparing the
        // length keeps "a" from matching "a/b".
        if (at + nameAt + name.size() > archive.size() || le16(archive, at + nameLengthAt) != name.size() ||
            archive.mid(at + nameAt, name.size()) != name)
            continue;
        putLe32(archive, at + sizeAt, size);
        ++found;
    }
    return found;
}

} // namespace

QByteArray ZipFixture::withDeclaredSize(QByteArray archive, const QByteArray& name, quint32 size)
{
    // Only the uncompressed size changes; the compressed size, CRC and data stay.
    const int local = patchHeaders(archive, QByteArray("PK\x03\x04", 4), 26, 30, 22, name, size);
    const int central = patchHeaders(archive, QByteArray("PK\x01\x02", 4), 28, 46, 24, name, size);
    if (local != 1 || central != 1)
        qFatal("entry %s not found once in both headers", name.constData());
    return archive;
}
