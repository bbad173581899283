#pragma once

#include "components/play/WebViewElement.h"
#include "dataOperation/ContentUrlPolicy.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

class PlayScreen;

// The embedded web view of a web-view period (document, paper, web link): it stands below the
// player's action bar, at the full width of the screen or narrowed to leave the period list a strip
// at the right edge, and is made anew after every clean-up so that a new play loads its page again.
// The geometry (W, H and f of the player) is taken when the page is shown; the rectangle goes to
// the platform in device pixels.
class PeriodWebView
{
public:
    // `owner` keeps the fresh web view until it is shown; `narrowBy` is the strip left free.
    explicit PeriodWebView(QObject* owner, qreal narrowBy = 200);

    // The web view the next show uses, or the one on the screen.
    WebViewElement* element() const { return m_web; }

    // Loads `url` in the web view, gives it the rectangle below the action bar and puts it on the
    // screen (into `view`'s periodPlayGroup). The width follows the period list: full width, or
    // narrowed when the list is shown (a swipe with the list open plays the next period under it).
    // The page may load what `policy` allows. A `url` that the policy refuses is not loaded: the
    // student hears "系统无法播放当前资源！" and false comes back.
    bool show(PlayScreen* view, const QString& url, const ContentUrlPolicy& policy);
    // Full width to narrowed and back, and on the screen again; nothing while it is not shown.
    void stageChange();
    // Takes the web view off the screen, releases it and makes a fresh one.
    void remove();

    // The rectangles in device pixels for the geometry taken at the last show.
    QRectF fullRect() const;
    QRectF narrowedRect() const;

private:
    QRectF rect(qreal designWidth) const;

    QObject* m_owner;
    qreal m_narrowBy;
    QPointer<WebViewElement> m_web;
    qreal m_w = 0;
    qreal m_h = 0;
    qreal m_f = 1;
    qreal m_top = 60;
};
