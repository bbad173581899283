/*
 * Weighs the effective user id against two environment variables and keeps the verdict in one
 * process-wide flag. The flag starts true and checkAtStart() can only lower it, so that check has
 * to run before code asks webViewsAllowed().
 */
#include "platform/WebEngineSandbox.h"

#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace {
bool g_allowed = true;
}

bool WebEngineSandbox::refuses(unsigned uid, const QByteArray& disableSandbox,
                               const QByteArray& chromiumFlags)
{
    // Any non-empty value lifts the refusal, "0" included.
    if (uid != 0 || !disableSandbox.isEmpty())
        return false;
    // simplified() folds runs of whitespace into single spaces, so the switch has to match as a
    // whole word: "--no-sandbox-x" would not count.
    const QList<QByteArray> flags = chromiumFlags.simplified().split(' ');
    return !flags.contains(QByteArrayLiteral("--no-sandbox"));
}

bool WebEngineSandbox::refusesHere()
{
    return refuses(unsigned(::geteuid()), qgetenv("QTWEBENGINE_DISABLE_SANDBOX"),
                   qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
}

QString WebEngineSandbox::explanation()
{
    return QStringLiteral("tavoro: running as root, the web engine cannot start its sandbox, so no web page "
                          "(documents, papers, web links, questions) will be shown. Run tavoro as an "
                          "ordinary user, or set QTWEBENGINE_DISABLE_SANDBOX=1 where running without the "
                          "sandbox is intended.");
}

bool WebEngineSandbox::checkAtStart()
{
    if (!refusesHere())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(explanation()));
    std::fflush(stderr);
    setWebViewsAllowed(false);
    return false;
}

bool WebEngineSandbox::webViewsAllowed()
{
    return g_allowed;
}

void WebEngineSandbox::setWebViewsAllowed(bool allowed)
{
    g_allowed = allowed;
}
