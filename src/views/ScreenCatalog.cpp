#include "views/ScreenCatalog.h"

#include "views/Navigator.h"
#include "views/PeriodPlayView.h"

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
    navigator.registerScreen("PeriodPlayView", page("PeriodPlayView"),
                             [](const QVariant& data) { return new PeriodPlayView(data); });
}
