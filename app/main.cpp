#include "Tavoro.h"

#include "platform/Platform.h"
#include "platform/QtDevice.h"
#include "platform/WebEngineSandbox.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TavoroPlugin)
Q_IMPORT_QML_PLUGIN(Tavoro_CorePlugin)

int main(int argc, char* argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavoro"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavoro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVORO_VERSION));
    // Names the installed desktop entry, so that launchers and Wayland shells match the window to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Tavoro"));
    // The embedded web view has to be prepared before the application object exists; it shares
    // the OpenGL contexts of the windows it is drawn in. That is all QtWebEngineQuick::initialize()
    // would do, and the web engine is not linked here: it comes with the plugin of the first web
    // view (ui/web), and finds the shared context the application made for these two settings.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    QGuiApplication app(argc, argv);
    // As root the web engine would end the application at the first page: say so, make no web view.
    WebEngineSandbox::checkAtStart();

    Platform::setSettings(Settings::load(app.arguments()));
    QtDevice device;
    device.setDensityOverride(Platform::settings().density);
    Platform::setDevice(&device);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    Tavoro shell(&device);
    // Declared after the shell, so that the window and its pages go before the screens they show.
    QQmlApplicationEngine engine;
    if (!shell.start(engine))
        return 1;
    return app.exec();
}
