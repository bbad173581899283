#pragma once

#include "base/ElementList.h"
#include "base/PlayScreen.h"
#include "model/vo/CourseVO.h"
#include "model/vo/PeriodVO.h"

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>

class ActionBarLabel;
class PopmanagerTip;

// The lesson player: one period of a course at a time, full screen, with the player's own action
// bar (back image, period-list control `getNextPeriod`, the row `contentActionBar`), a touch area
// (`controllerArea`) whose taps show the action bar and whose swipes move to the neighbouring
// period, and the period list (`periodList` with its rows `listP`) at the right edge, in front of
// everything. Navigation data: a QVariantList [course, period] (both QObject*); the period must be
// one of the course's periods. The screen holds the course while it lives.
//
// What periods use, declared by PlayScreen (their `view` is this screen; PeriodVO::player() gives it):
// - `periodPlayGroup()`: the content area, as large as the whole screen (the action bar covers its
//   top `actionBarHeight` design pixels while shown). Append elements (see PlayElement.h: each kind
//   is drawn by ui/play/<Kind>Element.qml, named in the area's chooser), later ones in front;
//   the area owns them, and `removePeriod` empties it.
// - `contentActionBar()`: the action-bar row. Items 0 to 2 are the screen's own (OwnItems); a
//   period appends after them and removes exactly what it appended. Items are elements as above.
// - `setControllerAreaVisible(false)` while the period asks something in an alert or an editor, and
//   `true` again once it is answered.
// - Geometry: `screenWidth()` W and `screenHeight()` H in design pixels (the page keeps them up to
//   date; 480 × 800 until it does), `scaleFactor()` f (the device's density class / 240), and
//   `deviceRect()` for the rectangles that web views take in device pixels.
// - `actionBarHeight()`: 60.
// - Toasts: `toast(text, ms, bottomOffset)` on this screen with the screen's own PopmanagerTip, or a
//   period's own PopmanagerTip with this screen as its view.
// - `fullScreen()` and `fullScreenChanged`: the window's full-screen state, kept up to date by the page.
//
// Timers: every tap on the controller area (and the opening) starts a one-shot timer of 3000 ms
// that hides the action bar; they are never stopped, so the earliest pending one hides it.
class PeriodPlayView : public PlayScreen
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(CourseVO* course READ course CONSTANT)
    Q_PROPERTY(PeriodVO* period READ period NOTIFY periodChanged)
    Q_PROPERTY(QString periodName READ periodName NOTIFY periodNameChanged)
    Q_PROPERTY(qreal actionBarHeight READ actionBarHeight CONSTANT)
    Q_PROPERTY(ElementList* periodPlayGroup READ periodPlayGroup CONSTANT)
    Q_PROPERTY(ElementList* contentActionBar READ contentActionBar CONSTANT)
    Q_PROPERTY(ElementList* listP READ listP CONSTANT)
    Q_PROPERTY(bool actionBarVisible READ actionBarVisible NOTIFY actionBarVisibleChanged)
    Q_PROPERTY(bool controllerAreaVisible READ controllerAreaVisible WRITE setControllerAreaVisible NOTIFY
                   controllerAreaVisibleChanged)
    Q_PROPERTY(bool periodListVisible READ periodListVisible NOTIFY periodListVisibleChanged)
    Q_PROPERTY(qreal listPScrollOffset READ listPScrollOffset WRITE setListPScrollOffset NOTIFY
                   listPScrollOffsetChanged)
    Q_PROPERTY(qreal listPHeight READ listPHeight WRITE setListPHeight NOTIFY listPHeightChanged)
    Q_PROPERTY(qreal screenWidth READ screenWidth WRITE setScreenWidth NOTIFY screenSizeChanged)
    Q_PROPERTY(qreal screenHeight READ screenHeight WRITE setScreenHeight NOTIFY screenSizeChanged)
    Q_PROPERTY(qreal scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
public:
    static inline const QString Title = QStringLiteral("上课");
    static constexpr int ActionBarHideMs = 3000;
    static constexpr int DesignDensity = 240;
    // How many items of `contentActionBar` are the screen's own.
    static constexpr int OwnItems = 3;

    explicit PeriodPlayView(const QVariant& data, QObject* parent = nullptr);
    ~PeriodPlayView() override;

    void open() override;

    QString title() const { return Title; }
    CourseVO* course() const { return m_course; }
    PeriodVO* period() const { return m_period; }
    // The screen's period; the course's period switch and PeriodVO::periodPlay set it.
    void setPeriod(PeriodVO* period) override;
    // The title of the period with which the screen was opened.
    const QString& periodName() const { return m_periodName; }
    qreal actionBarHeight() const override { return ActionBarHeight; }

    ElementList* periodPlayGroup() const override { return m_periodPlayGroup; }
    ElementList* contentActionBar() const override { return m_contentActionBar; }
    ElementList* listP() const override { return m_listP; }

    bool actionBarVisible() const { return m_actionBarVisible; }
    void setActionBarVisible(bool visible);
    bool controllerAreaVisible() const { return m_controllerAreaVisible; }
    void setControllerAreaVisible(bool visible) override;
    bool periodListVisible() const override { return m_periodListVisible; }
    void setPeriodListVisible(bool visible) override;
    // The period list stays in front of whatever a period adds; the course asks for it after a switch.
    void bringPeriodListToFront() override;

    // Vertical scroll offset of `listP`, design pixels; the course sets it, the page follows it
    // and reports the student's own scrolling back.
    qreal listPScrollOffset() const override { return m_listPScrollOffset; }
    void setListPScrollOffset(qreal offset) override;
    // Height of `listP`, design pixels, kept up to date by the page.
    qreal listPHeight() const override { return m_listPHeight; }
    void setListPHeight(qreal height);

    qreal screenWidth() const override { return m_screenWidth; }
    qreal screenHeight() const override { return m_screenHeight; }
    void setScreenWidth(qreal w);
    void setScreenHeight(qreal h);
    qreal scaleFactor() const override { return m_scaleFactor; }
    void setScaleFactor(qreal f);
    // A rectangle given in design pixels, in device pixels (every value multiplied by f).
    QRectF deviceRect(qreal x, qreal y, qreal width, qreal height) const override;

    bool fullScreen() const override { return m_fullScreen; }
    void setFullScreen(bool on);

    // A toast on this screen (centred; with a bottom offset that many design pixels above the bottom).
    void toast(const QString& text, int ms = 1500, int bottomOffset = -1) override;
    PopmanagerTip* tip() const { return m_tip; }

    // A TavoroService bound to this screen.
    std::unique_ptr<PeriodUploads> newPeriodUploads() override;

    // Action-bar hide timers started and not yet fired.
    int pendingHideTimers() const { return m_pendingHideTimers; }

    // Touches and keys, forwarded by the page.
    Q_INVOKABLE void controllerAreaTapHandler();
    // A swipe: `directionX` +1 when the finger moved towards the right, -1 towards the left, 0 for
    // a vertical swipe; `directionY` likewise downwards/upwards (it plays no part).
    Q_INVOKABLE void controllerAreaSwipeHandler(int directionX, int directionY = 0);
    Q_INVOKABLE void getNextPeriodHandler();
    Q_INVOKABLE void backImgHandler();
    void backKeyHandler() override;
    void menuKeyHandler() override;

signals:
    void periodChanged();
    void periodNameChanged();
    void actionBarVisibleChanged();
    void controllerAreaVisibleChanged();
    void periodListVisibleChanged();
    void periodListRaised();
    void listPScrollOffsetChanged();
    void listPHeightChanged();
    void screenSizeChanged();
    void scaleFactorChanged();

private:
    void startHideTimer();
    void keepAwake();
    void stageChangeOfPlaying();
    void leave();
    void updateOwnItems();

    QPointer<CourseVO> m_course;
    QPointer<PeriodVO> m_period;
    QPointer<PeriodVO> m_firstPeriod;
    QString m_periodName;
    ElementList* m_periodPlayGroup;
    ElementList* m_contentActionBar;
    ElementList* m_listP;
    PopmanagerTip* m_tip;
    ActionBarLabel* m_titleItem = nullptr;
    ActionBarLabel* m_periodItem = nullptr;
    ActionBarLabel* m_positionItem = nullptr;
    bool m_actionBarVisible = true;
    bool m_controllerAreaVisible = true;
    bool m_periodListVisible = false;
    bool m_fullScreen = false;
    bool m_left = false;
    qreal m_listPScrollOffset = 0;
    qreal m_listPHeight = DefaultScreenHeight - ActionBarHeight;
    qreal m_screenWidth = DefaultScreenWidth;
    qreal m_screenHeight = DefaultScreenHeight;
    qreal m_scaleFactor = 1;
    int m_pendingHideTimers = 0;
};
