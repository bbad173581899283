#pragma once

#include <QObject>
#include <QString>

// A picture notice: an image control shown as a pop-up centred over a screen.
class ImageNotice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
public:
    using QObject::QObject;

    QString kind() const { return QStringLiteral("imageNotice"); }
    const QString& source() const { return m_source; }
    void setSource(const QString& source)
    {
        if (source == m_source)
            return;
        m_source = source;
        emit sourceChanged();
    }

signals:
    void sourceChanged();

private:
    QString m_source;
};
