#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

class ClassItemVO;
class CourseVO;
class ObservableList;
class PeriodVO;

// What tavoro-inspect prints of the model objects the application makes: as JSON, each field under
// its own name (an unset text is null, an empty text ""), and as readable text.
namespace CourseJson {

// Every field of the course but `view` and `playingPeriod`, its periods as an array.
QJsonObject course(const CourseVO& course);
// "class" (the record class) and every data field of the period's class.
QJsonObject period(const PeriodVO& period);
// The five fields of a list entry.
QJsonObject item(const ClassItemVO& item);
// The named fields of any record (stage, subject, edition, volume...).
QJsonObject record(const QObject& record, const QStringList& fields);

// A text field: null when unset.
QJsonValue text(const QString& value);
// A text for people: "(unset)", "\"\"" for empty, else the text.
QString shown(const QString& value);

QString courseText(const CourseVO& course);
QString itemsText(const ObservableList* items);
QString itemText(const ClassItemVO& item);

extern const QStringList CourseFields;
extern const QStringList PeriodFields;
extern const QStringList QuestionFields;
extern const QStringList ItemFields;

} // namespace CourseJson
