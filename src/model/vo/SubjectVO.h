/*
 * Holds three texts as notifying Qt properties. Each setter passes its field and the new text to
 * ValueRecord::assign and emits the field's signal only when that returns true, so a handler runs
 * on a reported change and not on every call. UserVO creates one of these as the subject of its
 * current selection.
 */
#pragma once

#include "model/vo/ValueRecord.h"

#include <QObject>
#include <QString>

// A subject (学科) of one stage. `subjectName` is the name as shown.
// Every field is unset (a null text) in a new record.
class SubjectVO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString subjectID READ subjectID WRITE setSubjectID NOTIFY subjectIDChanged)
    Q_PROPERTY(QString subjectName READ subjectName WRITE setSubjectName NOTIFY subjectNameChanged)
    Q_PROPERTY(QString channelCode READ channelCode WRITE setChannelCode NOTIFY channelCodeChanged)
public:
    Q_INVOKABLE explicit SubjectVO(QObject* parent = nullptr) : QObject(parent) {}

    // UserVO::registerTypeTags pairs this text with the class's meta-object in the store. If the
    // text changes, a record stored under the old one no longer matches the registered tag.
    static QString typeTag() { return QStringLiteral("model.vo.SubjectVO"); }
    SubjectVO* clone(QObject* parent = nullptr) const { return ValueRecord::clone(*this, parent); }

    const QString& subjectID() const { return m_subjectID; }
    void setSubjectID(const QString& value)
    {
        if (ValueRecord::assign(m_subjectID, value))
            emit subjectIDChanged();
    }
    const QString& subjectName() const { return m_subjectName; }
    void setSubjectName(const QString& value)
    {
        if (ValueRecord::assign(m_subjectName, value))
            emit subjectNameChanged();
    }
    const QString& channelCode() const { return m_channelCode; }
    void setChannelCode(const QString& value)
    {
        if (ValueRecord::assign(m_channelCode, value))
            emit channelCodeChanged();
    }

signals:
    void subjectIDChanged();
    void subjectNameChanged();
    void channelCodeChanged();

private:
    QString m_subjectID;
    QString m_subjectName;
    QString m_channelCode;
};
