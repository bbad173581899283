/*
 * Holds one code and name pair as a QObject, so that QML can read, write and bind both. Each
 * setter lets ValueRecord::assign do the storing and emits its change signal only when that
 * returns true.
 */
#pragma once

#include "model/vo/ValueRecord.h"

#include <QObject>
#include <QString>

// A stage (学段) of the base data package.
// Every field is unset (a null text) in a new record.
class ChannelVO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString channelCode READ channelCode WRITE setChannelCode NOTIFY channelCodeChanged)
    Q_PROPERTY(QString channelName READ channelName WRITE setChannelName NOTIFY channelNameChanged)
public:
    // Q_INVOKABLE lets Qt's meta-object create a record through newInstance, without the caller
    // naming the class in code.
    Q_INVOKABLE explicit ChannelVO(QObject* parent = nullptr) : QObject(parent) {}

    static QString typeTag() { return QStringLiteral("model.vo.ChannelVO"); }
    ChannelVO* clone(QObject* parent = nullptr) const { return ValueRecord::clone(*this, parent); }

    const QString& channelCode() const { return m_channelCode; }
    void setChannelCode(const QString& value)
    {
        // A false result stays silent, so bindings on channelCode are not evaluated again.
        if (ValueRecord::assign(m_channelCode, value))
            emit channelCodeChanged();
    }
    const QString& channelName() const { return m_channelName; }
    void setChannelName(const QString& value)
    {
        if (ValueRecord::assign(m_channelName, value))
            emit channelNameChanged();
    }

signals:
    void channelCodeChanged();
    void channelNameChanged();

private:
    QString m_channelCode;
    QString m_channelName;
};
