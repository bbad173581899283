/*
 * Implements the device on top of Qt's application, screen and clipboard objects and the session
 * bus. setKeepAwake() records the wish and passes it on to inhibit() or uninhibit(), which share
 * the cookie the screen saver hands out; the destructor gives back a hold that is still active.
 */
#include "platform/QtDevice.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QScreen>

namespace {
const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";
} // namespace

QtDevice::QtDevice(QObject* parent) : Device(parent)
{
    // Without a GUI application the cast gives nullptr and no activation signals are sent. Every
    // state other than active counts as deactivated, so going from inactive to hidden emits
    // deactivated() twice.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                emit activated();
            else
                emit deactivated();
        });
    }
}

QtDevice::~QtDevice()
{
    uninhibit();
}

void QtDevice::setKeepAwake(bool on)
{
    if (on == m_keepAwake)
        return;
    // Recorded before the bus is asked, so keepAwake() reports the wish even if no screen saver
    // answers.
    m_keepAwake = on;
    if (on)
        inhibit();
    else
        uninhibit();
}

void QtDevice::inhibit()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusInterface saver(kService, kPath, kInterface, bus);
    if (!saver.isValid())
        return;
    QDBusReply<quint32> reply = saver.call(QStringLiteral("Inhibit"), QCoreApplication::applicationName(),
                                           QStringLiteral("A lesson is open"));
    // The cookie is needed to end this hold later; m_inhibited tells whether there is one,
    // whatever its value.
    if (reply.isValid()) {
        m_inhibitCookie = reply.value();
        m_inhibited = true;
    }
}

void QtDevice::uninhibit()
{
    if (!m_inhibited)
        return;
    m_inhibited = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusInterface saver(kService, kPath, kInterface, bus);
    if (saver.isValid())
        saver.call(QStringLiteral("UnInhibit"), m_inhibitCookie);
}

int QtDevice::densityClass() const
{
    if (m_densityOverride > 0)
        return m_densityOverride;
    // A desktop shows design pixels one to one: its density class is the design density.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 240;
    // Qt measures in device-independent pixels, so the ratio brings the density back to real ones:
    // 160 dpi at ratio 2 gives 320, which passes the 280 limit and yields class 320.
    const qreal dpi = screen->physicalDotsPerInch() * screen->devicePixelRatio();
    if (dpi >= 560)
        return 640;
    if (dpi >= 400)
        return 480;
    if (dpi >= 280)
        return 320;
    return 240;
}

QString QtDevice::applicationVersion() const
{
    return QStringLiteral(TAVORO_VERSION);
}

void QtDevice::exit(int code)
{
    QCoreApplication::exit(code);
}

void QtDevice::setClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

QString QtDevice::clipboardText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}
