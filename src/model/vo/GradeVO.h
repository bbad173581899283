/*
 * Carries a volume's code and name together with the codes of the stage, edition and subject it
 * belongs to. These links are plain texts, not pointers, so whoever builds a selection has to
 * match them against the other records. Setters store through ValueRecord::assign and emit their
 * signal only when it returns true.
 */
#pragma once

#include "model/vo/ValueRecord.h"

#include <QObject>
#include <QString>

// A volume (册别) of one edition.
// Every field is unset (a null text) in a new record.
class GradeVO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString gradeCode READ gradeCode WRITE setGradeCode NOTIFY gradeCodeChanged)
    Q_PROPERTY(QString gradeName READ gradeName WRITE setGradeName NOTIFY gradeNameChanged)
    Q_PROPERTY(QString channelCode READ channelCode WRITE setChannelCode NOTIFY channelCodeChanged)
    Q_PROPERTY(QString textBookID READ textBookID WRITE setTextBookID NOTIFY textBookIDChanged)
    Q_PROPERTY(QString subjectID READ subjectID WRITE setSubjectID NOTIFY subjectIDChanged)
public:
    // Invokable so that Qt's meta-object can create a volume through newInstance.
    Q_INVOKABLE explicit GradeVO(QObject* parent = nullptr) : QObject(parent) {}

    // Can be read from the class alone, with no record created.
    static QString typeTag() { return QStringLiteral("model.vo.GradeVO"); }
    GradeVO* clone(QObject* parent = nullptr) const { return ValueRecord::clone(*this, parent); }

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
    const QString& channelCode() const { return m_channelCode; }
    void setChannelCode(const QString& value)
    {
        // Changing one link leaves the others as they are; a caller moving a volume to another
        // stage sets each code itself, and each change is signalled separately.
        if (ValueRecord::assign(m_channelCode, value))
            emit channelCodeChanged();
    }
    const QString& textBookID() const { return m_textBookID; }
    void setTextBookID(const QString& value)
    {
        if (ValueRecord::assign(m_textBookID, value))
            emit textBookIDChanged();
    }
    const QString& subjectID() const { return m_subjectID; }
    void setSubjectID(const QString& value)
    {
        if (ValueRecord::assign(m_subjectID, value))
            emit subjectIDChanged();
    }

signals:
    void gradeCodeChanged();
    void gradeNameChanged();
    void channelCodeChanged();
    void textBookIDChanged();
    void subjectIDChanged();

private:
    QString m_gradeCode;
    QString m_gradeName;
    QString m_channelCode;
    QString m_textBookID;
    QString m_subjectID;
};
