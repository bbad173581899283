// The sign-in benchmarks: the login screen's own path (LoginView, the real StropheXmppConnection)
// with a UI-thread stall probe, against a prosody (started by scripts/bench) and against a server
// that stays silent after <proceed/>. Rounds alternate the two; each figure is the median of the
// rounds, and the first round of the process (cold) and the median of the later ones (warm) are
// printed beside it. The last lines are "ratio NAME VALUE target<=LIMIT".
//
//   tavoro_bench_signin --prosody-env FILE [--rounds N]
//
// FILE is the env file of tests/support/prosody/prosody-fixture start (its first user signs in).
#include "FixedNetworkInterfaces.h"
#include "SilentXmppServer.h"
#include "TestStores.h"
#include "UiStallProbe.h"

#include "base/Navigator.h"
#include "dataOperation/ToastLabelComponent.h"
#include "platform/LocalStore.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Platform.h"
#include "views/LoginView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Server
{
    QString host;
    int port = 0;
    QString domain;
    QString caFile;
    QString user;
    QString password;
};

// The few keys of the fixture's env file (KEY='value' lines).
bool readEnv(const QString& path, Server& server)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QHash<QString, QString> values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1);
        if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(equals), value.replace(QStringLiteral("'\\''"), QStringLiteral("'")));
    }
    server.host = values.value(QStringLiteral("PROSODY_HOST"));
    server.port = values.value(QStringLiteral("PROSODY_PORT")).toInt();
    server.domain = values.value(QStringLiteral("PROSODY_DOMAIN"));
    server.caFile = values.value(QStringLiteral("PROSODY_CA_FILE"));
    server.user = values.value(QStringLiteral("PROSODY_USER_1"));
    server.password = values.value(QStringLiteral("PROSODY_PASSWORD_1"));
    return !server.host.isEmpty() && server.port > 0 && !server.user.isEmpty();
}

// Runs the event loop, never sleeping, until `done` or the time is up.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

QStringList toasts(const View* screen)
{
    QStringList out;
    if (!screen)
        return out;
    for (QObject* element : screen->popups()->elements()) {
        if (auto* toast = qobject_cast<ToastLabelComponent*>(element))
            out << toast->toastStr();
    }
    return out;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A login screen on a screen stack of its own (no page), in folders of its own for each round, so
// that every round signs in as on a new phone; the screens it forwards to are stand-ins.
class Screen
{
public:
    Screen()
    {
        m_nav.setOpensWithoutPage(true);
        m_nav.registerScreen(QStringLiteral("LoginView"), QStringLiteral("qrc:/LoginView.qml"),
                             [](const QVariant&) { return new LoginView; });
        for (const QString& kind : {QStringLiteral("PreferencesView"), QStringLiteral("TavoroView")}) {
            m_nav.registerScreen(kind, QStringLiteral("qrc:/%1.qml").arg(kind),
                                 [kind](const QVariant&) { return new View(kind); });
        }
        m_network.list = {{QStringLiteral("wifi"), QStringLiteral("wlan0"), true}};
        Platform::setNetworkInterfaces(&m_network);
        // The update check is the screen's other request; it is not what is measured.
        LoginView::STATIC_CONSENT_EXPS = 1;
    }
    ~Screen()
    {
        m_nav.reset(QStringLiteral("TavoroView"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Platform::setNetworkInterfaces(nullptr);
    }

    LoginView* open(const Server& server, int port, int round)
    {
        Settings s = Platform::settings();
        s.dataDir = m_root.filePath(QStringLiteral("private-%1").arg(round));
        s.documentsDir = m_root.filePath(QStringLiteral("documents"));
        QDir().mkpath(s.dataDir);
        QDir().mkpath(s.documentsDir);
        s.xmppHost = server.host;
        s.xmppPort = port;
        s.xmppDomain = server.domain;
        s.xmppCaFile = server.caFile;
        Platform::setSettings(s);
        TestStores::resetAll();
        m_nav.reset(QStringLiteral("LoginView"));
        return qobject_cast<LoginView*>(m_nav.currentView());
    }
    QString currentKind() const { return m_nav.currentKind(); }
    View* currentView() const { return m_nav.currentView(); }
    // Leaves the login screen (its connections go with it) and lets what that posted run.
    void close()
    {
        m_nav.reset(QStringLiteral("TavoroView"));
        runUntil([] { return false; }, 20);
    }

private:
    QTemporaryDir m_root;
    Navigator m_nav;
    FixedNetworkInterfaces m_network;
};

struct Figure
{
    const char* name;
    double limit;
    std::vector<double> values;
};

void print(const Figure& figure)
{
    const std::vector<double>& v = figure.values;
    const std::vector<double> warm(v.size() > 1 ? v.begin() + 1 : v.end(), v.end());
    std::printf("%s: cold %.2f, warm median %.2f, median %.2f over %zu rounds (", figure.name,
                v.empty() ? -1.0 : v.front(), median(warm), median(v), v.size());
    for (size_t i = 0; i < v.size(); ++i)
        std::printf("%s%.1f", i ? " " : "", v[i]);
    std::printf(")\n");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString envFile;
    int rounds = 9;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--prosody-env"))
            envFile = args.at(++i);
        else if (args.at(i) == QLatin1String("--rounds"))
            rounds = std::max(1, args.at(++i).toInt());
    }
    Server server;
    Figure stall{"signin_stall_ms", 16, {}};
    Figure silentStall{"signin_silent_stall_ms", 16, {}};
    Figure silentCheck{"signin_silent_check_ms", 3100, {}};
    Figure signinTime{"signin_time_ms", 0, {}};
    if (!readEnv(envFile, server)) {
        std::fprintf(stderr, "tavoro_bench_signin: no prosody env file (--prosody-env FILE)\n");
    } else {
        Screen screen;
        SilentXmppServer silent(SilentXmppServer::SilentFrom::Proceed, server.domain);
        UiStallProbe probe;
        for (int round = 1; round <= rounds; ++round) {
            // A: the sign-in against prosody, from the tap to the preferences screen.
            LoginView* login = screen.open(server, server.port, 2 * round);
            probe.start();
            QElapsedTimer clock;
            clock.start();
            login->submitHandler(server.user, server.password);
            const bool signedIn =
                runUntil([&] { return screen.currentKind() == QLatin1String("PreferencesView"); }, 10000);
            const double took = double(clock.nsecsElapsed()) / 1e6;
            probe.stop();
            if (!signedIn) {
                std::fprintf(stderr, "round %d: no sign-in against prosody\n", round);
                break;
            }
            stall.values.push_back(probe.longestMs());
            signinTime.values.push_back(took);
            std::printf(
                "round %d: signed in after %.1f ms; longest stall %.2f ms, ending %.1f ms after the tap\n",
                round, took, probe.longestMs(), probe.longestEndedAtMs());
            screen.close();

            // B: the silent server, from the tap to the check's toast.
            login = screen.open(server, silent.port(), 2 * round + 1);
            probe.start();
            clock.start();
            login->submitHandler(server.user, server.password);
            const bool checked = runUntil(
                [&] { return toasts(screen.currentView()).contains(LoginView::CredentialsToast); }, 10000);
            const double checkMs = double(clock.nsecsElapsed()) / 1e6;
            probe.stop();
            if (!checked) {
                std::fprintf(stderr, "round %d: no toast against the silent server\n", round);
                break;
            }
            silentStall.values.push_back(probe.longestMs());
            silentCheck.values.push_back(checkMs);
            std::printf("round %d: silent server, toast after %.1f ms; longest stall %.2f ms, ending %.1f ms "
                        "after the tap\n",
                        round, checkMs, probe.longestMs(), probe.longestEndedAtMs());
            screen.close();
        }
        std::printf("\n");
        print(signinTime);
        for (const Figure* figure : {&stall, &silentStall, &silentCheck})
            print(*figure);
    }
    std::printf("\n");
    for (const Figure* figure : {&stall, &silentStall, &silentCheck}) {
        if (figure->values.size() < size_t(rounds))
            std::printf("ratio %s missing target<=%g\n", figure->name, figure->limit);
        else
            std::printf("ratio %s %.2f target<=%g\n", figure->name, median(figure->values), figure->limit);
    }
    return 0;
}
