#pragma once

#include "PlayerFixture.h"
#include "QmlTestWindow.h"

#include "components/play/MediaPlayback.h"

#include <QDebug>
#include <QQuickItem>
#include <QTest>

#include <memory>

// The real player page in `window`, with the fixture's player screen on `period`, opened once the
// page is loaded. The page shown before goes first, so that it never sees the new player; one
// window thus serves many rounds on one QML engine. False (with the load errors printed) when the
// page does not load.
inline bool showPlayerPage(QmlTestWindow& window, PlayerFixture& fixture, PeriodVO* period)
{
    delete window.rootItem();
    PeriodPlayView* player = fixture.makePlayer(period);
    window.setContextObject(QStringLiteral("player"), player);
    if (!window.loadScene("import QtQuick\nimport Tavoro\nPeriodPlayView { controller: player }")) {
        qWarning().noquote() << window.errors();
        return false;
    }
    player->open();
    return true;
}

// The same in a window of its own; null when the page does not load.
inline std::unique_ptr<QmlTestWindow> showPlayerPage(PlayerFixture& fixture, PeriodVO* period)
{
    auto window = std::make_unique<QmlTestWindow>();
    return showPlayerPage(*window, fixture, period) ? std::move(window) : nullptr;
}

// The object named `name` under `root`, through child items and child objects alike: the platform
// player of a period is a plain object, not an item, and an item's child items need not be its
// child objects.
inline QObject* findOnPage(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            if (QObject* found = findOnPage(child, name))
                return found;
        }
    }
    for (QObject* child : root->children()) {
        if (QObject* found = findOnPage(child, name))
            return found;
    }
    return nullptr;
}

// What the page shows of a period once it is under way.
enum class PageShows
{
    Playing, // the platform player plays, past its first 300 ms
    WebPage, // the web view is done loading
};

inline bool pageShows(const QmlTestWindow& window, PageShows what)
{
    if (what == PageShows::WebPage) {
        QObject* web = findOnPage(window.rootItem(), QStringLiteral("webView"));
        return web && web->property("loadProgress").toInt() == 100 && !web->property("loading").toBool();
    }
    QObject* p = findOnPage(window.rootItem(), QStringLiteral("platformPlayer"));
    return p && p->property("playbackState").toInt() == MediaPlayback::PlayingState &&
           p->property("position").toLongLong() > 300;
}

// The scene on which leaving a period is measured: the player page on `period` in `window`, until
// it shows `what` (15 s at most), and 300 ms more, as a student watches before swiping on. The
// period to leave it for is the plan's next. False when the page does not load or the period does
// not show.
inline bool showUnderWay(QmlTestWindow& window, PlayerFixture& fixture, PeriodVO* period, PageShows what)
{
    if (!showPlayerPage(window, fixture, period))
        return false;
    if (!QTest::qWaitFor([&] { return pageShows(window, what); }, 15000)) {
        qWarning("the period does not show");
        return false;
    }
    QTest::qWait(300);
    return true;
}
