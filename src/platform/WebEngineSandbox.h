#pragma once

#include <QByteArray>
#include <QString>

// The embedded web engine runs its pages in a sandbox, which it refuses to set up for the root
// user: the first web view then ends the whole application without a word. Started as root (a
// school's kiosk, a container) without the engine's own switch for that (the environment variable
// QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox among QTWEBENGINE_CHROMIUM_FLAGS), the application
// says so at start and makes no web view; the student hears why a page stays empty. The sandbox is
// never turned off here: that is the choice of whoever runs the application.
class WebEngineSandbox
{
public:
    // What the student hears in place of a web page.
    static inline const QString RefusedToast =
        QStringLiteral("网页无法显示：以 root 身份运行时网页引擎无法启动，请以普通用户运行。");

    // Whether the engine would refuse to start for user `uid` with these two settings.
    static bool refuses(unsigned uid, const QByteArray& disableSandbox, const QByteArray& chromiumFlags);
    // The same for this process and its environment.
    static bool refusesHere();
    // The line for standard error when it refuses.
    static QString explanation();

    // Checks this process once at start: when the engine would refuse, writes the explanation to
    // standard error and allows no web view from then on. True when web views may be made.
    static bool checkAtStart();

    // Whether web views may be made (true unless the check at start said otherwise).
    static bool webViewsAllowed();
    static void setWebViewsAllowed(bool allowed);
};
