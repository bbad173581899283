#pragma once

#include <QObject>
#include <QString>

// The update notice that the course list and the personal centre show when the server says a
// newer application is needed: what is new (`updateContentText`), the address of the update page
// (`updateUrlText`) and whether it stands (`updatePlaceVisible`). Shown, it puts the address on
// the device's clipboard, exactly as its label shows it.
class UpdateNotice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString updateContentText READ updateContentText NOTIFY changed)
    Q_PROPERTY(QString updateUrlText READ updateUrlText NOTIFY changed)
    Q_PROPERTY(bool updatePlaceVisible READ updatePlaceVisible NOTIFY changed)
public:
    using QObject::QObject;

    const QString& updateContentText() const { return m_content; }
    const QString& updateUrlText() const { return m_url; }
    bool updatePlaceVisible() const { return m_visible; }

    void show(const QString& content, const QString& url);
    // The close control: the notice goes, and a second tap would bring it back.
    Q_INVOKABLE void updateCloseHandler();

signals:
    void changed();

private:
    QString m_content;
    QString m_url;
    bool m_visible = false;
};
