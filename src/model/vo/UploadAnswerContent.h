#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The record that the four uploads (answer, mark, note, question) send. Every field is a text that
// stays unset until the caller sets it; unset and empty are different values, because the server
// sees an unset field as JSON null and an empty one as "".
//
// Which fields an upload fills, and how its texts are escaped, is the business of the period that
// sends it; the record is sent as it is.
class UploadAnswerContent
{
    Q_GADGET
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
    Q_PROPERTY(QString learnPlanId READ learnPlanId WRITE setLearnPlanId)
    Q_PROPERTY(QString resourceID READ resourceID WRITE setResourceID)
    Q_PROPERTY(QString answerContent READ answerContent WRITE setAnswerContent)
    Q_PROPERTY(QString mark READ mark WRITE setMark)
    Q_PROPERTY(QString flag READ flag WRITE setFlag)
    Q_PROPERTY(QString subInteractionID READ subInteractionID WRITE setSubInteractionID)
    Q_PROPERTY(QString content READ content WRITE setContent)
public:
    // The fields in declaration order.
    enum Field
    {
        UserName,
        LearnPlanId,
        ResourceID,
        AnswerContent,
        Mark,
        Flag,
        SubInteractionID,
        Content
    };
    Q_ENUM(Field)
    static constexpr int FieldCount = 8;

    // The member name of each field in the JSON form, in declaration order.
    static const QStringList& fieldNames();
    static QString fieldName(Field field);

    // The value of a field; nothing while it is unset.
    const std::optional<QString>& value(Field field) const { return m_values[field]; }
    bool isSet(Field field) const { return m_values[field].has_value(); }
    void setValue(Field field, const QString& value) { m_values[field] = value; }
    void unset(Field field) { m_values[field].reset(); }

    // Named accessors; an unset field reads as the null text.
    QString userName() const { return text(UserName); }
    void setUserName(const QString& v) { setValue(UserName, v); }
    QString learnPlanId() const { return text(LearnPlanId); }
    void setLearnPlanId(const QString& v) { setValue(LearnPlanId, v); }
    QString resourceID() const { return text(ResourceID); }
    void setResourceID(const QString& v) { setValue(ResourceID, v); }
    QString answerContent() const { return text(AnswerContent); }
    void setAnswerContent(const QString& v) { setValue(AnswerContent, v); }
    QString mark() const { return text(Mark); }
    void setMark(const QString& v) { setValue(Mark, v); }
    QString flag() const { return text(Flag); }
    void setFlag(const QString& v) { setValue(Flag, v); }
    QString subInteractionID() const { return text(SubInteractionID); }
    void setSubInteractionID(const QString& v) { setValue(SubInteractionID, v); }
    QString content() const { return text(Content); }
    void setContent(const QString& v) { setValue(Content, v); }

    // The JSON form: one object (not wrapped in an array) with a member for every field, a set
    // field as a JSON string and an unset one as JSON null.
    QJsonObject toJsonObject() const;
    // The same as compact JSON text: the `answer` of an upload request.
    QString toJson() const;

    bool operator==(const UploadAnswerContent& other) const { return m_values == other.m_values; }

private:
    QString text(Field field) const { return m_values[field].value_or(QString()); }

    std::array<std::optional<QString>, FieldCount> m_values;
};

Q_DECLARE_METATYPE(UploadAnswerContent)
