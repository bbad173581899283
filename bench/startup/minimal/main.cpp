// The reference of the start-up benchmarks: the least a Qt Quick Controls (Material) application
// with one page of a text field and a button does before its first frame.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/MinimalPage/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
