#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Small helpers for the tests of the offline library and the base data: files on the real file
// system, and what a folder holds.
namespace LibraryFixture {

inline bool write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Every item below `root`, relative, folders with "/", links with "@", sorted.
inline QStringList tree(const QString& root)
{
    QStringList items;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString name = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            name += u'@';
        else if (info.isDir())
            name += u'/';
        items << name;
    }
    items.sort();
    return items;
}

// A learning plan document with the header fields an entry shows and the given body.
inline QByteArray planXml(const QString& id, const QString& title, const QString& imgSource = QString(),
                          const QString& body = QString())
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<learnPlan ID=\"%1\" imgSource=\"%2\" versionName=\"9.9.9\">"
               "<info><learnPlanName>%3</learnPlanName><releaseDate>2013-05-06 10:20:30.0</releaseDate>"
               "<size>12.5M</size></info>%4</learnPlan>")
        .arg(id, imgSource, title, body)
        .toUtf8();
}

} // namespace LibraryFixture
