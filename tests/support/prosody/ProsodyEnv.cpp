/*
 * Parses a file of NAME='value' lines into a table, then fills the settings from it by name.
 * fromEnvironment() only finds the path and leaves the reading to load(). A missing variable, an
 * unreadable file and incomplete settings all give the same empty result.
 */
#include "ProsodyEnv.h"

#include <QFile>
#include <QHash>

namespace {
// The values are written as '...' with ' itself as '\''.
QString unquoted(QString value)
{
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    // The outer quotes are already off: 'it'\''s' has become it'\''s and now turns into it's.
    return value.replace(QStringLiteral("'\\''"), QStringLiteral("'"));
}
} // namespace

std::optional<ProsodyEnv> ProsodyEnv::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QHash<QString, QString> values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Splits at the first equals sign, so a value may contain more of them. Lines without a
        // name are skipped, and a repeated name keeps its last value.
        if (equals > 0)
            values.insert(line.left(equals), unquoted(line.mid(equals + 1)));
    }
    ProsodyEnv env;
    env.host = values.value(QStringLiteral("PROSODY_HOST"));
    // Missing or non-numeric text gives 0, which the check at the end rejects.
    env.port = values.value(QStringLiteral("PROSODY_PORT")).toInt();
    env.domain = values.value(QStringLiteral("PROSODY_DOMAIN"));
    env.caFile = values.value(QStringLiteral("PROSODY_CA_FILE"));
    env.pid = values.value(QStringLiteral("PROSODY_PID")).toLongLong();
    env.misnamedHost = values.value(QStringLiteral("PROSODY_MISNAMED_HOST"));
    const int count = values.value(QStringLiteral("PROSODY_USER_COUNT")).toInt();
    // Names count from 1, so PROSODY_USER_1 becomes accounts[0].
    for (int i = 1; i <= count; ++i) {
        env.accounts.append({values.value(QStringLiteral("PROSODY_USER_%1").arg(i)),
                             values.value(QStringLiteral("PROSODY_PASSWORD_%1").arg(i))});
    }
    if (env.host.isEmpty() || env.port <= 0 || env.domain.isEmpty())
        return std::nullopt;
    return env;
}

std::optional<ProsodyEnv> ProsodyEnv::fromEnvironment()
{
    const QString path = qEnvironmentVariable("TAVORO_PROSODY_ENV");
    if (path.isEmpty())
        return std::nullopt;
    return load(path);
}

QString ProsodyEnv::fixtureScript()
{
    return qEnvironmentVariable("TAVORO_PROSODY_FIXTURE");
}
