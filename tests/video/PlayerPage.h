#pragma once

#include "PlayerFixture.h"
#include "QmlTestWindow.h"

#include <QDebug>

#include <memory>

// The real player page in a real window, with the fixture's player screen on `period`, opened
// once the page is loaded. Null (with the load errors printed) when the page does not load.
inline std::unique_ptr<QmlTestWindow> showPlayerPage(PlayerFixture& fixture, PeriodVO* period)
{
    PeriodPlayView* player = fixture.makePlayer(period);
    auto window = std::make_unique<QmlTestWindow>();
    window->setContextObject(QStringLiteral("player"), player);
    if (!window->loadScene("import QtQuick\nimport Tavoro\nPeriodPlayView { controller: player }")) {
        qWarning().noquote() << window->errors();
        return nullptr;
    }
    player->open();
    return window;
}
