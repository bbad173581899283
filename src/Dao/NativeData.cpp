/*
 * Reads the lists of channels, subjects, text books and grades from JSON files below a private
 * folder and turns them into lists of records. A getter first checks the codes it is given, since
 * they become folder names, then builds the path; the file is decoded, parsed and copied field by
 * field into records as text. Whatever goes wrong on the way ends in an empty list, so a caller
 * cannot tell a missing file from one without entries. Nothing is cached: each call of a list
 * getter that passes the check reads its file again.
 */
#include "Dao/NativeData.h"

#include "Dao/PackageExtractor.h"
#include "model/vo/ChannelVO.h"
#include "model/vo/GradeVO.h"
#include "model/vo/SubjectVO.h"
#include "model/vo/TextBookVO.h"
#include "platform/Platform.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringDecoder>
#include <QVariant>

namespace {

// A value as text: a text as it stands, a number as its decimal text (integers exactly),
// true/false as words; anything else, and a missing key, as the empty text.
QString textOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // The variant holds a LongLong when the number was kept as an integer. Going through
        // double instead would round large codes: 9007199254740993 would become 9007199254740992.
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return QString::number(v.toLongLong());
        // The shortest digits that read back as the same double, so 0.1 gives "0.1" and no
        // trailing noise.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QStringLiteral("");
    }
}

// The objects of the list file at `path`; empty when it cannot be read as such.
QJsonArray readArray(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QByteArrayLiteral("GB18030"));
    // Qt may have been built without a converter for this encoding; the list is then empty too.
    if (!decoder.isValid())
        return {};
    const QString text = decoder.decode(file.readAll());
    // One malformed byte sequence discards the whole file, rather than letting replacement
    // characters into names and codes.
    if (decoder.hasError())
        return {};
    QJsonParseError error;
    // The parser takes UTF-8 only, hence the second conversion. An empty file is a parse error and
    // ends as an empty list.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    return document.array();
}

struct Field
{
    const char* key;
    const char* property;
};

// Builds one Record per JSON object, in file order, and skips entries of any other kind. Property
// names are matched at run time, so the compiler does not catch a misspelt one.
template <typename Record>
ObservableList* readList(const QString& path, std::initializer_list<Field> fields, QObject* parent)
{
    auto* list = new ObservableList(&Record::staticMetaObject, parent);
    for (const QJsonValue value : readArray(path)) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        auto* record = new Record;
        for (const Field& field : fields)
            record->setProperty(field.property, textOf(object.value(QLatin1String(field.key))));
        list->append(record);
    }
    return list;
}

// Must run before the codes go into a path; a single code that is not a plain segment refuses the
// whole request.
bool allPlain(std::initializer_list<QString> codes)
{
    for (const QString& code : codes) {
        if (!PackageExtractor::isPlainSegment(code))
            return false;
    }
    return true;
}

} // namespace

NativeData::NativeData() : NativeData(Platform::privateFolder()) {}

NativeData::NativeData(QString privateFolder) : m_privateFolder(std::move(privateFolder)) {}

// Uses the platform's folder even when an instance was constructed with another one, whereas the
// getters read below the instance's folder.
QString NativeData::baseDataFolder()
{
    return Platform::privateFolder() + u'/' + BaseDataFolderName;
}

// Looks at the folder alone; single list files in it may still be missing.
bool NativeData::isPresent()
{
    return QFileInfo(baseDataFolder()).isDir();
}

ObservableList* NativeData::getChannelList(QObject* parent) const
{
    return readList<ChannelVO>(m_privateFolder + QStringLiteral("/BaseData/CHANNEL.json"),
                               {{"ChannelCode", "channelCode"}, {"ChannelName", "channelName"}}, parent);
}

ObservableList* NativeData::getSubjectList(const QString& channelCode, QObject* parent) const
{
    if (!allPlain({channelCode}))
        return new ObservableList(&SubjectVO::staticMetaObject, parent);
    ObservableList* list = readList<SubjectVO>(
        m_privateFolder + QStringLiteral("/BaseData/%1/SUBJECT.json").arg(channelCode),
        {{"SubjectID", "subjectID"}, {"SubjectName", "subjectName"}, {"ChannelCode", "channelCode"}}, parent);
    // The stored names carry a two-character prefix that is not shown.
    for (SubjectVO* subject : list->itemsAs<SubjectVO>()) {
        const QString name = subject->subjectName();
        // "01Music" becomes "Music"; a name of two characters or fewer becomes empty.
        subject->setSubjectName(name.size() > 2 ? name.mid(2) : QStringLiteral(""));
    }
    return list;
}

ObservableList* NativeData::getTextBookList(const QString& channelCode, const QString& subjectID,
                                            QObject* parent) const
{
    if (!allPlain({channelCode, subjectID}))
        return new ObservableList(&TextBookVO::staticMetaObject, parent);
    // Both codes go in with one arg call, which does not search inserted text again, so a "%2"
    // within the first code stays as it is.
    return readList<TextBookVO>(
        m_privateFolder + QStringLiteral("/BaseData/%1/%2/TEXTBOOK.json").arg(channelCode, subjectID),
        {{"TextBookID", "textBookID"},
         {"TextBookName", "textBookName"},
         {"SubjectID", "subjectID"},
         {"ChannelCode", "channelCode"}},
        parent);
}

ObservableList* NativeData::getGradeList(const QString& channelCode, const QString& subjectID,
                                         const QString& textBookID, QObject* parent) const
{
    if (!allPlain({channelCode, subjectID, textBookID}))
        return new ObservableList(&GradeVO::staticMetaObject, parent);
    return readList<GradeVO>(
        m_privateFolder +
            QStringLiteral("/BaseData/%1/%2/%3/GRADELEVEL.json").arg(channelCode, subjectID, textBookID),
        {{"GradeCode", "gradeCode"},
         {"GradeName", "gradeName"},
         {"ChannelCode", "channelCode"},
         {"SubjectID", "subjectID"},
         {"TextBookID", "textBookID"}},
        parent);
}

QString NativeData::getChannelNameByChannelCode(const QString& channelCode) const
{
    QString name = QStringLiteral("");
    // The list has no parent here, so the unique_ptr frees it on return.
    std::unique_ptr<ObservableList> channels(getChannelList());
    for (const ChannelVO* channel : channels->itemsAs<ChannelVO>()) {
        // The loop runs on after a match, so the last of several channels with the same code gives
        // the name; an unknown code gives the empty text.
        if (channel->channelCode() == channelCode)
            name = channel->channelName();
    }
    return name;
}

QString NativeData::getSubjectNameBySubjectID(const QString&) const
{
    return QStringLiteral("");
}

QString NativeData::getTextBookNameByTextBookID(const QString&) const
{
    return QStringLiteral("");
}

QString NativeData::getGradeLevelByGradeLevelCode(const QString&) const
{
    return QStringLiteral("");
}
