/*
 * Turns the record's optional texts into a JSON object and then into compact text, taking the
 * member names from one shared list.
 */
#include "model/vo/UploadAnswerContent.h"

#include <QJsonDocument>
#include <QJsonValue>

const QStringList& UploadAnswerContent::fieldNames()
{
    // The order must match the Field enum, because a Field value is used as the index here: Mark
    // is 4, and entry 4 is "mark".
    static const QStringList names = {
        QStringLiteral("userName"),         QStringLiteral("learnPlanId"), QStringLiteral("resourceID"),
        QStringLiteral("answerContent"),    QStringLiteral("mark"),        QStringLiteral("flag"),
        QStringLiteral("subInteractionID"), QStringLiteral("content"),
    };
    return names;
}

QString UploadAnswerContent::fieldName(Field field)
{
    return fieldNames().at(field);
}

QJsonObject UploadAnswerContent::toJsonObject() const
{
    QJsonObject object;
    for (int i = 0; i < FieldCount; ++i) {
        const auto& v = m_values[i];
        // The null is inserted explicitly so that an unset field still has its member in the
        // object.
        object.insert(fieldNames().at(i), v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null));
    }
    return object;
}

QString UploadAnswerContent::toJson() const
{
    return QString::fromUtf8(QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact));
}
