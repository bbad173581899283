#include "views/ScreenCatalog.h"

#include "views/Navigator.h"
#include "views/PeriodPlayView.h"
#include "views/PrepareClassView.h"
#include "views/TavoroView.h"

namespace {
QString page(const char* name)
{
    return QStringLiteral("qrc:/qt/qml/Tavoro/%1.qml").arg(QLatin1String(name));
}
} // namespace

void ScreenCatalog::registerAll(Navigator& navigator)
{
    // One line per screen: navigator.registerScreen("XView", page("XView"), [](const QVariant& data) { ... });
    Q_UNUSED(navigator)
    Q_UNUSED(page)
    navigator.registerScreen("TavoroView", page("TavoroView"),
                             [](const QVariant&) { return new TavoroView; });
    navigator.registerScreen("PrepareClassView", page("PrepareClassView"),
                             [](const QVariant& data) { return new PrepareClassView(data); });
    navigator.registerScreen("PeriodPlayView", page("PeriodPlayView"),
                             [](const QVariant& data) { return new PeriodPlayView(data); });
}
