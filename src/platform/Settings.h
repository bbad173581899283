#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The settings of a deployment. Each is read from the command line (--base-url=URL or
// --base-url URL), else from the environment (TAVORO_BASE_URL), else from the INI file (key
// base-url), else it keeps its default. One INI file is read: --config / TAVORO_CONFIG, else the
// user's $XDG_CONFIG_HOME/tavoro/tavoro.ini, else the first tavoro/tavoro.ini in $XDG_CONFIG_DIRS
// (/etc/xdg by default), where a school's deployment sets its servers for every user.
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

    // The INI files looked for when none is given, in order (the XDG base directory rules).
    static QStringList configFileCandidates(const QProcessEnvironment& environment);

    static QString normalisedBaseUrl(QString url);
};
