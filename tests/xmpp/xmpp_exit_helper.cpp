// Signs in against the server on 127.0.0.1:PORT, waits 300 ms once the library has started TLS
// (a silent server leaves its handshake waiting), and ends the program: with "delete" the
// connection goes first, with "keep" it is still there when the application object goes.
//
//   xmpp_exit_helper PORT delete|keep
#include "platform/StropheXmppConnection.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const bool keep = QByteArray(argv[2]) == "keep";
    // Deliberately never deleted with "keep": only the end of the application ends its attempt.
    auto* connection = new StropheXmppConnection;
    connection->setUserName(QStringLiteral("alice"));
    connection->setPassword(QStringLiteral("secret"));
    connection->setHost(QStringLiteral("127.0.0.1"));
    connection->setPort(QByteArray(argv[1]).toInt());
    connection->setDomain(QStringLiteral("tavoro.test"));
    connection->setTimeoutMs(60000);
    connection->setLogObserver([connection, keep](const QString& line) {
        if (!line.contains(QLatin1String("proceeding with TLS")))
            return;
        QMetaObject::invokeMethod(
            qApp,
            [connection, keep] {
                QTimer::singleShot(300, qApp, [connection, keep] {
                    if (!keep)
                        delete connection;
                    QCoreApplication::quit();
                });
            },
            Qt::QueuedConnection);
    });
    QObject::connect(connection, &XmppConnection::failed, &app, [] {
        std::fprintf(stderr, "the attempt ended before the program did\n");
        QCoreApplication::exit(1);
    });
    connection->connectToServer();
    return app.exec();
}
