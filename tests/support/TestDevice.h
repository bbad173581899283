/*
 * Replaces the platform with plain fields: a test sets density and version for the application to
 * read, and inspects the clipboard, exit codes and call count afterwards. The send methods raise
 * the activation signals on demand.
 */
#pragma once

#include "platform/Device.h"

// The device double for tests: remembers what the application asked of it.
class TestDevice : public Device
{
    Q_OBJECT
public:
    using Device::Device;

    void setKeepAwake(bool on) override
    {
        m_keepAwake = on;
        // Counts repeated calls with an unchanged value too.
        ++keepAwakeCalls;
    }
    bool keepAwake() const override { return m_keepAwake; }
    int densityClass() const override { return density; }
    QString applicationVersion() const override { return version; }
    // Only recorded, so the test process keeps running.
    void exit(int code) override { exitCodes.append(code); }
    void setClipboardText(const QString& text) override { clipboard = text; }
    QString clipboardText() const override { return clipboard; }

    void sendActivate() { emit activated(); }
    void sendDeactivate() { emit deactivated(); }

    int density = 240;
    QString version = QStringLiteral("1.0.0");
    QString clipboard;
    QList<int> exitCodes;
    int keepAwakeCalls = 0;

private:
    bool m_keepAwake = false;
};
