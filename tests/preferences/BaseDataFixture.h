#pragma once

#include "ZipFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringEncoder>

// A small base data package for the screens: two stages, their subjects (one listed under a stage
// it does not belong to), two editions for most subjects and volumes (one of another stage), as
// GB2312 text the way the server publishes it. Written as files, or as the real ZIP answer.
//
//   C0001 小学: 10001 语文 (E101 人教版: GO001 一年级上册, GO002 一年级下册, GX009 of C0002;
//                           E102 北师大版: GO003 二年级上册)
//               10002 数学 (E201 人教版: GO011 三年级上册, GO012 三年级下册; E202 苏教版: GO013)
//               10003 英语 (E301 外研版: GO021)
//               10009 listed in C0001's file with ChannelCode C0002 (never shown there)
//   C0002 初中: 20001 物理 (E401 沪科版: GJ001 八年级上册)
//               20002 化学 (E501 人教版: GJ011 九年级全册)
namespace BaseDataFixture {

inline QByteArray gbk(const QString& text)
{
    QStringEncoder encoder(QByteArrayLiteral("GB18030"));
    return encoder.encode(text);
}

inline QString grade(const char* code, const char* name, const char* stage, const char* subject,
                     const char* book)
{
    return QStringLiteral(
               R"({"GradeCode":"%1","GradeName":"%2","ChannelCode":"%3","SubjectID":"%4","TextBookID":"%5"})")
        .arg(QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(stage),
             QString::fromUtf8(subject), QString::fromUtf8(book));
}

inline QString book(const char* code, const char* name, const char* stage, const char* subject)
{
    return QStringLiteral(R"({"TextBookID":"%1","TextBookName":"%2","SubjectID":"%4","ChannelCode":"%3"})")
        .arg(QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(stage),
             QString::fromUtf8(subject));
}

// (path below the private folder, JSON text) of every list.
inline QList<QPair<QString, QString>> lists()
{
    return {
        {"BaseData/CHANNEL.json",
         R"([{"ChannelCode":"C0001","ChannelName":"小学"},{"ChannelCode":"C0002","ChannelName":"初中"}])"},
        {"BaseData/C0001/SUBJECT.json",
         R"([{"SubjectID":"10001","SubjectName":"小学语文","ChannelCode":"C0001"},
             {"SubjectID":"10002","SubjectName":"小学数学","ChannelCode":"C0001"},
             {"SubjectID":"10003","SubjectName":"小学英语","ChannelCode":"C0001"},
             {"SubjectID":"10009","SubjectName":"初中历史","ChannelCode":"C0002"}])"},
        {"BaseData/C0002/SUBJECT.json",
         R"([{"SubjectID":"20001","SubjectName":"初中物理","ChannelCode":"C0002"},
             {"SubjectID":"20002","SubjectName":"初中化学","ChannelCode":"C0002"}])"},
        {"BaseData/C0001/10001/TEXTBOOK.json", "[" + book("E101", "人教版", "C0001", "10001") + "," +
                                                   book("E102", "北师大版", "C0001", "10001") + "]"},
        {"BaseData/C0001/10002/TEXTBOOK.json", "[" + book("E201", "人教版", "C0001", "10002") + "," +
                                                   book("E202", "苏教版", "C0001", "10002") + "]"},
        {"BaseData/C0001/10003/TEXTBOOK.json", "[" + book("E301", "外研版", "C0001", "10003") + "]"},
        {"BaseData/C0002/20001/TEXTBOOK.json", "[" + book("E401", "沪科版", "C0002", "20001") + "]"},
        {"BaseData/C0002/20002/TEXTBOOK.json", "[" + book("E501", "人教版", "C0002", "20002") + "]"},
        {"BaseData/C0001/10001/E101/GRADELEVEL.json",
         "[" + grade("GO001", "一年级上册", "C0001", "10001", "E101") + "," +
             grade("GO002", "一年级下册", "C0001", "10001", "E101") + "," +
             grade("GX009", "八年级上册", "C0002", "10001", "E101") + "]"},
        {"BaseData/C0001/10001/E102/GRADELEVEL.json",
         "[" + grade("GO003", "二年级上册", "C0001", "10001", "E102") + "]"},
        {"BaseData/C0001/10002/E201/GRADELEVEL.json",
         "[" + grade("GO011", "三年级上册", "C0001", "10002", "E201") + "," +
             grade("GO012", "三年级下册", "C0001", "10002", "E201") + "]"},
        {"BaseData/C0001/10002/E202/GRADELEVEL.json",
         "[" + grade("GO013", "四年级上册", "C0001", "10002", "E202") + "]"},
        {"BaseData/C0001/10003/E301/GRADELEVEL.json",
         "[" + grade("GO021", "三年级上册", "C0001", "10003", "E301") + "]"},
        {"BaseData/C0002/20001/E401/GRADELEVEL.json",
         "[" + grade("GJ001", "八年级上册", "C0002", "20001", "E401") + "]"},
        {"BaseData/C0002/20002/E501/GRADELEVEL.json",
         "[" + grade("GJ011", "九年级全册", "C0002", "20002", "E501") + "]"},
    };
}

// The package as extracted: the lists written into the private folder.
inline bool writeFiles(const QString& privateFolder)
{
    for (const auto& [path, json] : lists()) {
        const QString full = QDir(privateFolder).filePath(path);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        const QByteArray bytes = gbk(json);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// The package as the server sends it: a ZIP archive of the lists, with folder entries first as an
// archiver writes them.
inline QByteArray package()
{
    ZipFixture zip;
    zip.folder("BaseData/");
    for (const auto& [path, json] : lists())
        zip.file(path, gbk(json));
    return zip.bytes();
}

} // namespace BaseDataFixture
