#pragma once

#include "base/ObservableList.h"

#include <QObject>
#include <QString>

// The base data lists (stages, subjects, editions, volumes), read from the extracted base data
// package in the private folder: "BaseData/CHANNEL.json", "BaseData/{channelCode}/SUBJECT.json",
// "BaseData/{channelCode}/{subjectID}/TEXTBOOK.json" and
// "BaseData/{channelCode}/{subjectID}/{textBookID}/GRADELEVEL.json".
//
// Each file is one JSON array of objects in GB2312 text, decoded with the GB18030 decoder (a
// superset: such files often hold GBK characters, which a strict GB2312 decoder would damage).
// Values are taken as texts, a number as its decimal text; a missing key reads as empty text.
// A file that is missing, not decodable, not JSON or not an array gives an empty list, and so
// does a code that is not one plain folder name. Nothing is cached: every call reads its file.
//
// The lists are new on every call and belong to `parent` (or to the caller when it is null).
class NativeData
{
public:
    static inline const QString BaseDataFolderName = QStringLiteral("BaseData");

    // Reads the base data of the platform's private folder, or of `privateFolder`.
    NativeData();
    explicit NativeData(QString privateFolder);

    ObservableList* getChannelList(QObject* parent = nullptr) const;
    ObservableList* getSubjectList(const QString& channelCode, QObject* parent = nullptr) const;
    ObservableList* getTextBookList(const QString& channelCode, const QString& subjectID,
                                    QObject* parent = nullptr) const;
    ObservableList* getGradeList(const QString& channelCode, const QString& subjectID,
                                 const QString& textBookID, QObject* parent = nullptr) const;

    // The name of the last stage of the stage list with this code, or the empty text.
    QString getChannelNameByChannelCode(const QString& channelCode) const;
    // These three always give the empty text.
    QString getSubjectNameBySubjectID(const QString& subjectID) const;
    QString getTextBookNameByTextBookID(const QString& textBookID) const;
    QString getGradeLevelByGradeLevelCode(const QString& gradeLevelCode) const;

    // The folder "BaseData" of the platform's private folder; the package is present when it exists.
    static QString baseDataFolder();
    static bool isPresent();

private:
    QString m_privateFolder;
};
