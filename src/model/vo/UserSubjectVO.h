/*
 * Keeps four pairs of code and name as notifying Qt properties. Each setter lets
 * ValueRecord::assign store the text and emits the matching signal only when that returns true.
 * Nothing here ties a code to its name or checks that the two agree, so the code that fills a
 * record must set both. UserVO keeps these records as the elements of its userSubjectArray list.
 */
#pragma once

#include "model/vo/ValueRecord.h"

#include <QObject>
#include <QString>

// One saved combination: a subject the user studies with the stage, edition and volume chosen
// for it. `subjectID` identifies the combination; the names stand beside the codes so that a screen
// can show it without reading the base data package.
// Every field is unset (a null text) in a new record.
class UserSubjectVO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString channelCode READ channelCode WRITE setChannelCode NOTIFY channelCodeChanged)
    Q_PROPERTY(QString channelName READ channelName WRITE setChannelName NOTIFY channelNameChanged)
    Q_PROPERTY(QString subjectID READ subjectID WRITE setSubjectID NOTIFY subjectIDChanged)
    Q_PROPERTY(QString subjectName READ subjectName WRITE setSubjectName NOTIFY subjectNameChanged)
    Q_PROPERTY(QString textBookID READ textBookID WRITE setTextBookID NOTIFY textBookIDChanged)
    Q_PROPERTY(QString textBookName READ textBookName WRITE setTextBookName NOTIFY textBookNameChanged)
    Q_PROPERTY(QString gradeCode READ gradeCode WRITE setGradeCode NOTIFY gradeCodeChanged)
    Q_PROPERTY(QString gradeName READ gradeName WRITE setGradeName NOTIFY gradeNameChanged)
public:
    // The store is given only the meta-object of this class, and an invokable constructor is what
    // allows an instance to be made from that.
    Q_INVOKABLE explicit UserSubjectVO(QObject* parent = nullptr) : QObject(parent) {}

    static QString typeTag() { return QStringLiteral("model.vo.UserSubjectVO"); }
    // The parent passed here is the one handed on for the copy, not this record's own parent. A
    // copy made without an argument therefore needs an owner from its caller.
    UserSubjectVO* clone(QObject* parent = nullptr) const { return ValueRecord::clone(*this, parent); }

    const QString& channelCode() const { return m_channelCode; }
    void setChannelCode(const QString& value)
    {
        if (ValueRecord::assign(m_channelCode, value))
            emit channelCodeChanged();
    }
    const QString& channelName() const { return m_channelName; }
    void setChannelName(const QString& value)
    {
        if (ValueRecord::assign(m_channelName, value))
            emit channelNameChanged();
    }
    const QString& subjectID() const { return m_subjectID; }
    // The signal goes out before the caller can set subjectName. A directly connected handler that
    // reads both at this point sees the new code beside the old name, and the pair agrees only
    // after setSubjectName as well.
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
    const QString& gradeCode() const { return m_gradeCode; }
    void setGradeCode(const QString& value)
    {
        if (ValueRecord::assign(m_gradeCode, value))
            emit gradeCodeChanged();
    }
    const QString& gradeName() const { return m_gradeName; }
    void setGradeName(const QString& value)
    {
        if (ValueRecord::assign(m_gradeName, value))
            emit gradeNameChanged();
    }

signals:
    // The signals carry no value, so a handler reads the new text through the getter, by which
    // time the field has been through assign.
    void channelCodeChanged();
    void channelNameChanged();
    void subjectIDChanged();
    void subjectNameChanged();
    void textBookIDChanged();
    void textBookNameChanged();
    void gradeCodeChanged();
    void gradeNameChanged();

private:
    QString m_channelCode;
    QString m_channelName;
    QString m_subjectID;
    QString m_subjectName;
    QString m_textBookID;
    QString m_textBookName;
    QString m_gradeCode;
    QString m_gradeName;
};
