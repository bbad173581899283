#include "Tavoro.h"

#include "platform/Device.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>

Tavoro::Tavoro(Device* device, QObject* parent) : QObject(parent), m_device(device) {}

Tavoro::~Tavoro()
{
    m_device->setKeepAwake(false);
}

bool Tavoro::start(QQmlApplicationEngine& engine)
{
    engine.rootContext()->setContextProperty(QStringLiteral("shell"), this);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavoro/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    // Created: from now on the screen neither dims nor locks.
    m_device->setKeepAwake(true);
    return true;
}

qreal Tavoro::scaleFactor() const
{
    return qreal(m_device->densityClass()) / DesignDensity;
}

QString Tavoro::version() const
{
    return m_device->applicationVersion();
}
