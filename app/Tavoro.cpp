#include "Tavoro.h"

#include "base/Navigator.h"
#include "model/vo/UserRecord.h"
#include "platform/Device.h"
#include "platform/LocalStore.h"
#include "views/ScreenCatalog.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

Tavoro::Tavoro(Device* device, QObject* parent)
    : ShellFace(parent), m_device(device), m_navigator(new Navigator(this))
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
    // The web view's module (ui/web) is a plugin in a folder beside the programs' folder: the
    // installed <libdir>/tavoro/qml, and its mirror in the build tree.
    engine.addImportPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" TAVORO_QML_FROM_BINDIR));
    // The page side reaches the screen stack and this face as the singletons Tavoro.Core's
    // Navigator and Shell (ui/core).
    engine.setProperty("tavoroShell", QVariant::fromValue<ShellFace*>(this));
    engine.setProperty("tavoroNavigator", QVariant::fromValue(m_navigator));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavoro/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    // Created: from now on the screen neither dims nor locks, and the user record's store is open.
    m_device->setKeepAwake(true);
    UserRecord::store();
    m_navigator->reset(QString::fromLatin1(ScreenCatalog::FirstScreen));
    trimHeapAfterFirstFrame(engine);
    return true;
}

void Tavoro::trimHeapAfterFirstFrame(QQmlApplicationEngine& engine)
{
#ifdef __GLIBC__
    // Loading the window and the first screen frees much of what it allocated (parsed documents,
    // decoded pictures, font tables), and the allocator keeps those pages. Once the first frame
    // is on screen they go back to the system instead of idling in the heap for the whole run.
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window)
        return;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(
        window, &QQuickWindow::frameSwapped, this,
        [once] {
            QObject::disconnect(*once);
            malloc_trim(0);
        },
        Qt::QueuedConnection);
#else
    Q_UNUSED(engine);
#endif
}

qreal Tavoro::scaleFactor() const
{
    return qreal(m_device->densityClass()) / DesignDensity;
}

QString Tavoro::version() const
{
    return m_device->applicationVersion();
}
