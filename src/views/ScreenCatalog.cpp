/*
 * Ties each screen name to its QML page and to a factory that builds the view. Views navigate by
 * passing the same name to push(), so a renamed or new screen has to be changed here and at its
 * callers together. The data given to push() reaches the factory, which passes it on or ignores
 * it.
 */
#include "views/ScreenCatalog.h"

#include "base/Navigator.h"
#include "views/DeleteDownloadCourseView.h"
#include "views/DownloadView.h"
#include "views/LoginView.h"
#include "views/OwnerCenterView.h"
#include "views/PeriodPlayView.h"
#include "views/PreferencesView.h"
#include "views/PrepareClassView.h"
#include "views/TavoroView.h"

namespace {
// "LoginView" becomes "qrc:/qt/qml/Tavoro/LoginView.qml", so the name must match the file name
// exactly, including case.
QString page(const char* name)
{
    return QStringLiteral("qrc:/qt/qml/Tavoro/%1.qml").arg(QLatin1String(name));
}
} // namespace

void ScreenCatalog::registerAll(Navigator& navigator)
{
    // One line per screen:
    //   navigator.registerScreen("XView", page("XView"), [](const QVariant& data) { ... });
    Q_UNUSED(navigator)
    Q_UNUSED(page)
    navigator.registerScreen("LoginView", page("LoginView"), [](const QVariant&) { return new LoginView; });
    navigator.registerScreen("PreferencesView", page("PreferencesView"),
                             [](const QVariant&) { return new PreferencesView; });
    navigator.registerScreen("TavoroView", page("TavoroView"),
                             [](const QVariant&) { return new TavoroView; });
    // The data is the CourseVO as a QObject*.
    navigator.registerScreen("PrepareClassView", page("PrepareClassView"),
                             [](const QVariant& data) { return new PrepareClassView(data); });
    // The data is the list [course, period] that PrepareClassView::play passes.
    navigator.registerScreen("PeriodPlayView", page("PeriodPlayView"),
                             [](const QVariant& data) { return new PeriodPlayView(data); });
    navigator.registerScreen("DownloadView", page("DownloadView"),
                             [](const QVariant&) { return new DownloadView; });
    navigator.registerScreen("DeleteDownloadCourseView", page("DeleteDownloadCourseView"),
                             [](const QVariant&) { return new DeleteDownloadCourseView; });
    navigator.registerScreen("OwnerCenterView", page("OwnerCenterView"),
                             [](const QVariant&) { return new OwnerCenterView; });
}
