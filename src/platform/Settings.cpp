/*
 * Builds the settings of a run from the command line, the environment and an INI file, in that
 * order of precedence. load() first finds the INI file using the first two sources alone, then
 * asks all three for each setting. A setting found nowhere keeps the default of its field.
 */
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <algorithm>

namespace {

// Keeps references to the arguments and the environment, so both must outlive it; ini may be
// nullptr.
struct Source
{
    const QStringList& args;
    const QProcessEnvironment& env;
    QSettings* ini;

    // The value of one setting from the first source that has it.
    bool value(const QString& key, QString* out) const
    {
        const QString flag = QStringLiteral("--") + key;
        // Index 0 is the program name. "--density=320" and "--density 320" are equal, and the
        // first match wins. "--density=" counts as found with an empty value, while a bare flag at
        // the very end is passed over.
        for (int i = 1; i < args.size(); ++i) {
            const QString& a = args.at(i);
            if (a.startsWith(flag + QLatin1Char('='))) {
                *out = a.mid(flag.size() + 1);
                return true;
            }
            if (a == flag && i + 1 < args.size()) {
                *out = args.at(i + 1);
                return true;
            }
        }
        // "xmpp-port" is looked up as the prefix followed by "XMPP_PORT". A variable that is set
        // but empty still hides the INI file.
        QString envName = QStringLiteral("TAVORO_") + key.toUpper();
        envName.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (env.contains(envName)) {
            *out = env.value(envName);
            return true;
        }
        if (ini && ini->contains(key)) {
            *out = ini->value(key).toString();
            return true;
        }
        return false;
    }

    void text(const QString& key, QString* field) const
    {
        QString v;
        if (value(key, &v))
            *field = v;
    }

    // A value that is no integer leaves the field unchanged, and later sources are not asked:
    // "abc" on the command line hides a valid number in the INI file.
    void number(const QString& key, int* field) const
    {
        QString v;
        bool ok = false;
        if (value(key, &v)) {
            const int n = v.trimmed().toInt(&ok);
            if (ok)
                *field = n;
        }
    }
};

} // namespace

QString Settings::normalisedBaseUrl(QString url)
{
    url = url.trimmed();
    // An empty address stays empty instead of becoming "/".
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

QStringList Settings::configFileCandidates(const QProcessEnvironment& environment)
{
    // Read from the environment given rather than through QStandardPaths, so that the lookup
    // follows the same environment as the settings themselves.
    const QString relative = QStringLiteral("tavoro/tavoro.ini");
    QStringList candidates;
    QString home = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    // An unset, empty or relative value all fail this test and lead to .config in the home folder.
    if (!QDir::isAbsolutePath(home)) {
        const QString userHome = environment.value(QStringLiteral("HOME"), QDir::homePath());
        home = QDir(userHome).filePath(QStringLiteral(".config"));
    }
    candidates << QDir(home).filePath(relative);
    QStringList system = environment.value(QStringLiteral("XDG_CONFIG_DIRS")).split(QLatin1Char(':'));
    // Splitting an unset variable gives one empty entry; it is removed here, so the default below
    // applies.
    system.removeIf([](const QString& dir) { return !QDir::isAbsolutePath(dir); });
    if (system.isEmpty())
        system << QStringLiteral("/etc/xdg");
    for (const QString& dir : system)
        candidates << QDir(dir).filePath(relative);
    return candidates;
}

Settings Settings::load(const QStringList& arguments, const QProcessEnvironment& environment)
{
    Settings s;
    const QProcessEnvironment none;
    // Has no INI source, because the path of that file is what is being looked for.
    const Source bootstrap{arguments, environment, nullptr};
    QString configFile;
    if (!bootstrap.value(QStringLiteral("config"), &configFile)) {
        const QStringList candidates = configFileCandidates(environment);
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [](const QString& path) { return QFile::exists(path); });
        if (found != candidates.end())
            configFile = *found;
    }
    std::unique_ptr<QSettings> ini;
    // A config path given explicitly but not existing means no INI file; the candidates are not
    // tried in its place.
    if (!configFile.isEmpty() && QFile::exists(configFile)) {
        ini = std::make_unique<QSettings>(configFile, QSettings::IniFormat);
        s.configFile = configFile;
    }
    const Source src{arguments, environment, ini.get()};
    src.text(QStringLiteral("base-url"), &s.baseUrl);
    src.text(QStringLiteral("xmpp-host"), &s.xmppHost);
    src.number(QStringLiteral("xmpp-port"), &s.xmppPort);
    src.text(QStringLiteral("xmpp-domain"), &s.xmppDomain);
    src.text(QStringLiteral("xmpp-ca-file"), &s.xmppCaFile);
    src.text(QStringLiteral("data-dir"), &s.dataDir);
    src.text(QStringLiteral("documents-dir"), &s.documentsDir);
    src.number(QStringLiteral("request-timeout-ms"), &s.requestStallTimeoutMs);
    src.number(QStringLiteral("density"), &s.density);
    s.baseUrl = normalisedBaseUrl(s.baseUrl);
    return s;
}

Settings Settings::load(const QStringList& arguments)
{
    return load(arguments, QProcessEnvironment::systemEnvironment());
}
