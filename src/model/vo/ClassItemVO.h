/*
 * Carries the texts of one list entry as notifying properties that QML delegates can bind to. Each
 * setter passes its field to ValueRecord::assign and emits that field's signal only on a true
 * result. Copying goes through ValueRecord as well, and no field is checked or converted here.
 */
#pragma once

#include "model/vo/ValueRecord.h"

#include <QObject>
#include <QString>

// One entry of a list of learning plans (the course list, the history list, the offline library).
// `size` is filled only for entries of the offline library.
// Every field is unset (a null text) in a new record.
class ClassItemVO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString imgSource READ imgSource WRITE setImgSource NOTIFY imgSourceChanged)
    Q_PROPERTY(QString releaseDate READ releaseDate WRITE setReleaseDate NOTIFY releaseDateChanged)
    Q_PROPERTY(QString size READ size WRITE setSize NOTIFY sizeChanged)
public:
    // Invokable so that Qt's meta-object can construct an entry through newInstance, knowing only
    // its class.
    Q_INVOKABLE explicit ClassItemVO(QObject* parent = nullptr) : QObject(parent) {}

    // Static, so the tag can be read without an entry at hand.
    static QString typeTag() { return QStringLiteral("model.vo.ClassItemVO"); }
    ClassItemVO* clone(QObject* parent = nullptr) const { return ValueRecord::clone(*this, parent); }

    const QString& id() const { return m_id; }
    void setId(const QString& value)
    {
        // The signal follows the assignment, so a handler that reads id() sees what assign left
        // there.
        if (ValueRecord::assign(m_id, value))
            emit idChanged();
    }
    const QString& title() const { return m_title; }
    void setTitle(const QString& value)
    {
        if (ValueRecord::assign(m_title, value))
            emit titleChanged();
    }
    const QString& imgSource() const { return m_imgSource; }
    void setImgSource(const QString& value)
    {
        if (ValueRecord::assign(m_imgSource, value))
            emit imgSourceChanged();
    }
    const QString& releaseDate() const { return m_releaseDate; }
    void setReleaseDate(const QString& value)
    {
        if (ValueRecord::assign(m_releaseDate, value))
            emit releaseDateChanged();
    }
    const QString& size() const { return m_size; }
    // The size is display text like the other fields; a caller that needs a number has to parse
    // it.
    void setSize(const QString& value)
    {
        if (ValueRecord::assign(m_size, value))
            emit sizeChanged();
    }

signals:
    void idChanged();
    void titleChanged();
    void imgSourceChanged();
    void releaseDateChanged();
    void sizeChanged();

private:
    QString m_id;
    QString m_title;
    QString m_imgSource;
    QString m_releaseDate;
    QString m_size;
};
