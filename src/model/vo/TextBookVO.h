/*
 * Keeps four texts as notifying Qt properties, with the same setter pattern for each:
 * ValueRecord::assign decides whether the signal goes out. The fields are independent, so no
 * setter touches another field, and a caller that switches to another edition has to set each one
 * itself.
 */
#pragma once

#include "model/vo/ValueRecord.h"

#include <QObject>
#include <QString>

// A textbook edition (版本) of one subject.
// Every field is unset (a null text) in a new record.
class TextBookVO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString textBookID READ textBookID WRITE setTextBookID NOTIFY textBookIDChanged)
    Q_PROPERTY(QString textBookName READ textBookName WRITE setTextBookName NOTIFY textBookNameChanged)
    Q_PROPERTY(QString subjectID READ subjectID WRITE setSubjectID NOTIFY subjectIDChanged)
    Q_PROPERTY(QString channelCode READ channelCode WRITE setChannelCode NOTIFY channelCodeChanged)
public:
    // Being invokable, the constructor can be called through the meta-object, which is what
    // UserVO::registerTypeTags gives the store for this class.
    Q_INVOKABLE explicit TextBookVO(QObject* parent = nullptr) : QObject(parent) {}

    static QString typeTag() { return QStringLiteral("model.vo.TextBookVO"); }
    TextBookVO* clone(QObject* parent = nullptr) const { return ValueRecord::clone(*this, parent); }

    // The getters return a reference to the field itself: it shows later changes and must not
    // outlive the record, so copy the text to keep an old value.
    const QString& textBookID() const { return m_textBookID; }
    void setTextBookID(const QString& value)
    {
        if (ValueRecord::assign(m_textBookID, value))
            emit textBookIDChanged();
    }
    const QString& textBookName() const { return m_textBookName; }
    void setTextBookName(const QString& value)
    {
        if (ValueRecord::assign(m_textBookName, value))
            emit textBookNameChanged();
    }
    const QString& subjectID() const { return m_subjectID; }
    void setSubjectID(const QString& value)
    {
        if (ValueRecord::assign(m_subjectID, value))
            emit subjectIDChanged();
    }
    const QString& channelCode() const { return m_channelCode; }
    void setChannelCode(const QString& value)
    {
        if (ValueRecord::assign(m_channelCode, value))
            emit channelCodeChanged();
    }

signals:
    void textBookIDChanged();
    void textBookNameChanged();
    void subjectIDChanged();
    void channelCodeChanged();

private:
    QString m_textBookID;
    QString m_textBookName;
    QString m_subjectID;
    QString m_channelCode;
};
