#pragma once

#include "platform/Device.h"

// The device as Qt sees it. Keep-awake asks the session's screen saver to hold off
// (org.freedesktop.ScreenSaver over the session bus) where one is offered; without a session bus it
// only remembers the wish.
class QtDevice : public Device
{
    Q_OBJECT
public:
    explicit QtDevice(QObject* parent = nullptr);
    ~QtDevice() override;

    void setKeepAwake(bool on) override;
    bool keepAwake() const override { return m_keepAwake; }
    int densityClass() const override;
    QString applicationVersion() const override;
    void exit(int code) override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() const override;

    // Set by the command line or the settings; 0 means: read the primary screen.
    void setDensityOverride(int dpi) { m_densityOverride = dpi; }

private:
    void inhibit();
    void uninhibit();

    bool m_keepAwake = false;
    quint32 m_inhibitCookie = 0;
    bool m_inhibited = false;
    int m_densityOverride = 0;
};
