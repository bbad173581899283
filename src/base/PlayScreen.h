#pragma once

#include "base/View.h"

#include <QRectF>
#include <QString>
#include <memory>

class PeriodUploads;
class PeriodVO;

// The player screen as the periods and the elements they show drive it. PeriodPlayView implements
// it; a period reaches it through its `view` (PeriodVO::player()), so the periods and their
// elements need nothing of the screens above them.
//
// - `periodPlayGroup()`: the content area, as large as the whole screen (the action bar covers its
//   top `actionBarHeight()` design pixels while shown); later elements stand in front.
// - `contentActionBar()`: the action-bar row; a period appends after the screen's own items and
//   removes exactly what it appended.
// - `listP()`: the period list's rows, with its height and scroll offset in design pixels.
// - Geometry: `screenWidth()` and `screenHeight()` in design pixels, `scaleFactor()` from design to
//   device pixels, `deviceRect()` for the rectangles web views take.
// - `setPeriod()`: the period now shown (the course's period switch and PeriodVO::periodPlay).
// - `fullScreen()` and `fullScreenChanged`: the window's full-screen state.
// - `newPeriodUploads()`: a new channel for a period's uploads, bound to this screen (a request
//   keeps the screen alive until its result has been dispatched).
class PlayScreen : public View
{
    Q_OBJECT
public:
    static constexpr qreal ActionBarHeight = 60;
    static constexpr qreal DefaultScreenWidth = 480;
    static constexpr qreal DefaultScreenHeight = 800;

    using View::View;

    virtual void setPeriod(PeriodVO* period) = 0;
    virtual qreal actionBarHeight() const = 0;

    virtual ElementList* periodPlayGroup() const = 0;
    virtual ElementList* contentActionBar() const = 0;
    virtual ElementList* listP() const = 0;

    virtual void setControllerAreaVisible(bool visible) = 0;
    virtual bool periodListVisible() const = 0;
    virtual void setPeriodListVisible(bool visible) = 0;
    virtual void bringPeriodListToFront() = 0;
    virtual qreal listPScrollOffset() const = 0;
    virtual void setListPScrollOffset(qreal offset) = 0;
    virtual qreal listPHeight() const = 0;

    virtual qreal screenWidth() const = 0;
    virtual qreal screenHeight() const = 0;
    virtual qreal scaleFactor() const = 0;
    virtual QRectF deviceRect(qreal x, qreal y, qreal width, qreal height) const = 0;
    virtual bool fullScreen() const = 0;

    // A toast on this screen (centred; with a bottom offset that many design pixels above the bottom).
    virtual void toast(const QString& text, int ms = 1500, int bottomOffset = -1) = 0;

    virtual std::unique_ptr<PeriodUploads> newPeriodUploads() = 0;

signals:
    void fullScreenChanged();
};
