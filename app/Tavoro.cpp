#include "Tavoro.h"

#include "platform/Device.h"
#include "platform/LocalStore.h"
#include "views/Navigator.h"
#include "views/ScreenCatalog.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>

Tavoro::Tavoro(Device* device, QObject* parent)
    : QObject(parent), m_device(device), m_navigator(new Navigator(this))
{
    ScreenCatalog::registerAll(*m_navigator);
}

Tavoro::~Tavoro()
{
    m_device->setKeepAwake(false);
}

bool Tavoro::start(QQmlApplicationEngine& engine)
{
    // The module's files sit under this prefix, so that pages can import Tavoro by name.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("shell"), this);
    engine.rootContext()->setContextProperty(QStringLiteral("navigator"), m_navigator);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavoro/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    // Created: from now on the screen neither dims nor locks, and the user record's store is open.
    m_device->setKeepAwake(true);
    LocalStore::open(QStringLiteral("userData"));
    m_navigator->reset(QString::fromLatin1(ScreenCatalog::FirstScreen));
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
