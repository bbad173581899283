/*
 * Turns the application's model objects into the JSON and the readable text that the tool prints.
 * Fields are read by name through Qt's property system, so the name lists below decide what the
 * generic readers print, and `record` with its two field helpers needs no knowledge of the
 * concrete class. The JSON side builds periods and courses on top of `record`; the text side walks
 * the same course list but lays out periods and list entries by hand. Both sides keep an unset
 * text apart from an empty one.
 */
#include "CourseJson.h"

#include "base/ObservableList.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/CourseVO.h"
#include "model/vo/PeriodVO.h"
#include "model/vo/QuestionVO.h"

#include <QJsonArray>
#include <QMetaType>
#include <QVariant>

namespace CourseJson {

// The names must match the property names of the record exactly: one that does not match comes out
// as null in JSON and as a blank in text. The order matters only for `courseText`, since
// QJsonObject sorts its keys.
const QStringList CourseFields = {
    QStringLiteral("id"),           QStringLiteral("title"),       QStringLiteral("type"),
    QStringLiteral("subject"),      QStringLiteral("channel"),     QStringLiteral("grade"),
    QStringLiteral("textBook"),     QStringLiteral("releaseDate"), QStringLiteral("shareLevel"),
    QStringLiteral("teacher"),      QStringLiteral("size"),        QStringLiteral("playCounts"),
    QStringLiteral("introduction"), QStringLiteral("knowledge"),   QStringLiteral("imgSource"),
    QStringLiteral("downloadUrl"),  QStringLiteral("isDownload"),  QStringLiteral("isDownloading"),
};

const QStringList PeriodFields = {
    QStringLiteral("id"),
    QStringLiteral("title"),
    QStringLiteral("picLink"),
    QStringLiteral("periodUrl"),
    QStringLiteral("imgSource"),
    QStringLiteral("belongSegment"),
    QStringLiteral("belongActivity"),
    QStringLiteral("segmentOrder"),
    QStringLiteral("activityOrder"),
    QStringLiteral("periodOrder"),
    QStringLiteral("isDownload"),
};

// Read in addition to PeriodFields, and only for records that are a QuestionVO; on other periods
// these keys are left out instead of being null.
const QStringList QuestionFields = {
    QStringLiteral("typeID"),    QStringLiteral("typeName"),  QStringLiteral("questionTypeName"),
    QStringLiteral("selectNum"), QStringLiteral("answerUrl"), QStringLiteral("resourceID"),
};

const QStringList ItemFields = {
    QStringLiteral("id"),          QStringLiteral("title"), QStringLiteral("imgSource"),
    QStringLiteral("releaseDate"), QStringLiteral("size"),
};

QJsonValue text(const QString& value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

// A null QString is also empty, so the test for null has to come first; the other way round, an
// unset text would be shown as "".
QString shown(const QString& value)
{
    if (value.isNull())
        return QStringLiteral("(unset)");
    if (value.isEmpty())
        return QStringLiteral("\"\"");
    return value;
}

namespace {

// The type of the stored value picks the JSON type: an int and a long long both go through
// toLongLong(), and a text keeps its null state through `text`.
QJsonValue fieldValue(const QObject& object, const QString& name)
{
    const QVariant value = object.property(name.toLatin1().constData());
    switch (value.typeId()) {
    case QMetaType::QString:
        return text(value.toString());
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        // A field the record does not have (or one of no plain type) is told as absent.
        return QJsonValue(QJsonValue::Null);
    }
}

// Unlike `fieldValue`, a property the object lacks gives an empty string here, not "(unset)",
// because toString() of an invalid QVariant is empty.
QString fieldText(const QObject& object, const QString& name)
{
    const QVariant value = object.property(name.toLatin1().constData());
    if (value.typeId() == QMetaType::QString)
        return shown(value.toString());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

} // namespace

// Each requested name ends up as a key, with null for one the object lacks, so the shape of the
// result depends on the list alone.
QJsonObject record(const QObject& object, const QStringList& fields)
{
    QJsonObject json;
    for (const QString& name : fields)
        json.insert(name, fieldValue(object, name));
    return json;
}

QJsonObject period(const PeriodVO& p)
{
    QJsonObject json = record(p, PeriodFields);
    // metaObject() is virtual, so this names the actual subclass even though `p` is a PeriodVO
    // reference.
    json.insert(QStringLiteral("class"), QString::fromLatin1(p.metaObject()->className()));
    if (qobject_cast<const QuestionVO*>(&p)) {
        for (const QString& name : QuestionFields)
            json.insert(name, fieldValue(p, name));
    }
    return json;
}

QJsonObject course(const CourseVO& c)
{
    QJsonObject json = record(c, CourseFields);
    // A course without a list gives null, one with an empty list gives []. `courseText` prints 0
    // for both.
    if (c.periods()) {
        QJsonArray periods;
        for (const PeriodVO* p : c.periods()->itemsAs<PeriodVO>())
            periods.append(period(*p));
        json.insert(QStringLiteral("periods"), periods);
    } else {
        json.insert(QStringLiteral("periods"), QJsonValue(QJsonValue::Null));
    }
    return json;
}

QJsonObject item(const ClassItemVO& i)
{
    return record(i, ItemFields);
}

QString courseText(const CourseVO& c)
{
    QString out;
    // Names are padded to 14 characters, so values start in column 17 after the indent and one
    // space; the "periods" line below is spaced by hand to match. A longer field name would break
    // the alignment.
    for (const QString& name : CourseFields)
        out += QStringLiteral("  %1 %2\n").arg(name.leftJustified(14), fieldText(c, name));
    const QList<PeriodVO*> periods = c.periods() ? c.periods()->itemsAs<PeriodVO>() : QList<PeriodVO*>();
    out += QStringLiteral("  periods        %1\n").arg(periods.size());
    // Counts from 0, so [0] in the text is the first element of the "periods" array in the JSON.
    int n = 0;
    for (const PeriodVO* p : periods) {
        // Each arg() call fills the lowest numbered markers still left, so the calls must stay in
        // the order of the markers; the call with two texts fills %2 and %3.
        out += QStringLiteral("\n  [%1] %2 %3  (segment %4 \"%5\", activity %6 \"%7\", period %8)\n")
                   .arg(n++)
                   .arg(QString::fromLatin1(p->metaObject()->className()), shown(p->title()))
                   .arg(p->segmentOrder())
                   .arg(p->belongSegment())
                   .arg(p->activityOrder())
                   .arg(p->belongActivity())
                   .arg(p->periodOrder());
        out += QStringLiteral("      id         %1\n").arg(shown(p->id()));
        out += QStringLiteral("      periodUrl  %1\n").arg(shown(p->periodUrl()));
        out += QStringLiteral("      imgSource  %1\n").arg(shown(p->imgSource()));
        // Printed only when set; an empty but set link still appears, as "".
        if (!p->picLink().isNull())
            out += QStringLiteral("      picLink    %1\n").arg(shown(p->picLink()));
        if (const auto* q = qobject_cast<const QuestionVO*>(p)) {
            out += QStringLiteral("      answerUrl  %1\n").arg(shown(q->answerUrl()));
            out +=
                QStringLiteral("      kind       %1 %2, %3 option(s), questionTypeName %4, resourceID %5\n")
                    .arg(q->typeID(), q->typeName())
                    .arg(q->selectNum())
                    .arg(shown(q->questionTypeName()), shown(q->resourceID()));
        }
    }
    return out;
}

// All five texts go into one arg() call, which replaces the markers in a single pass: a title
// containing "%4" is printed as it stands.
QString itemText(const ClassItemVO& i)
{
    return QStringLiteral("  %1  %2\n      released %3, size %4, picture %5\n")
        .arg(shown(i.id()), shown(i.title()), shown(i.releaseDate()), shown(i.size()), shown(i.imgSource()));
}

// A null list gives the same empty text as a list without entries.
QString itemsText(const ObservableList* items)
{
    QString out;
    if (!items)
        return out;
    for (const ClassItemVO* i : items->itemsAs<ClassItemVO>())
        out += itemText(*i);
    return out;
}

} // namespace CourseJson
