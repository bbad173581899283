#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The settings of a deployment. Each is read from the command line (--base-url=URL or
// --base-url URL), else from the environment (TAVORO_BASE_URL), else from the INI file (key
// base-url), else it keeps its default. The INI file is --config / TAVORO_CONFIG, or tavoro.ini in
// the application's configuration folder.
struct Settings
{
    // The web server's base URL; always ends in "/".
    QString baseUrl = QStringLiteral("http://127.0.0.1:8765/");
    QString xmppHost = QStringLiteral("127.0.0.1");
    int xmppPort = 5222;
    // The domain of the user's JID; empty means: the host.
    QString xmppDomain;
    // A CA certificate file to trust besides the system's, for a private XMPP server.
    QString xmppCaFile;
    // The private application folder and the documents folder; empty means the platform's own.
    QString dataDir;
    QString documentsDir;
    // A transfer that makes no progress for this long counts as failed.
    int requestStallTimeoutMs = 30000;
    // The device's density class; 0 means: read it off the screen.
    int density = 0;
    // Where the values came from, for the start-up line.
    QString configFile;

    QString effectiveXmppDomain() const { return xmppDomain.isEmpty() ? xmppHost : xmppDomain; }

    // Reads every source; unknown arguments are left to others (Qt takes its own).
    static Settings load(const QStringList& arguments, const QProcessEnvironment& environment);
    static Settings load(const QStringList& arguments);

    static QString normalisedBaseUrl(QString url);
};
