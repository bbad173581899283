#pragma once

#include <QList>
#include <QString>

#include <optional>

// The settings of a prosody started by prosody-fixture, read from the env file it writes. Tests
// that need the server declare FIXTURES_REQUIRED prosody and get the file's path in
// TAVORO_PROSODY_ENV (see tests/xmpp/CMakeLists.txt).
struct ProsodyEnv
{
    struct Account
    {
        QString user;
        QString password;
    };

    QString host;
    int port = 0;
    QString domain;
    QString caFile;
    qint64 pid = 0;
    // A second virtual host that presents the domain's certificate; empty if none was asked for.
    QString misnamedHost;
    QList<Account> accounts;

    // Reads the file; empty when it is missing or lacks host, port or domain.
    static std::optional<ProsodyEnv> load(const QString& path);
    // The file named by TAVORO_PROSODY_ENV.
    static std::optional<ProsodyEnv> fromEnvironment();
    // The fixture script, from TAVORO_PROSODY_FIXTURE, for a test that needs a prosody of its own.
    static QString fixtureScript();
};
