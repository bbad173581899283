#pragma once

#include <QObject>
#include <QString>

// What the device provides to the application besides the screen: idle mode, density, the
// installed version, exit, the clipboard, and the notices that the application was brought to the
// front or sent to the back.
class Device : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // While on, the screen neither dims nor locks.
    virtual void setKeepAwake(bool on) = 0;
    virtual bool keepAwake() const = 0;
    // The density class in dots per inch (120, 160, 240, 320, ...).
    virtual int densityClass() const = 0;
    // The installed application's version: three decimal components separated by ".".
    virtual QString applicationVersion() const = 0;
    virtual void exit(int code = 0) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() const = 0;

signals:
    void activated();
    void deactivated();
};
