/*
 * Runs the playing screen of one course: the constructor takes the course and its first period
 * from the navigation data, and open() starts that period. The state around the period is kept in
 * properties whose setters signal on a real change. setPeriod() changes the current period, and
 * periodChanged then refreshes the two action bar texts that depend on it. Taps, swipes and keys
 * end in those setters or in the course's findPrev() and findNext(). leave() ends the playing
 * period once.
 */
#include "views/PeriodPlayView.h"

#include "components/play/ActionBarLabel.h"
#include "dataOperation/PopmanagerTip.h"
#include "model/vo/IWebViewExtension.h"
#include "platform/Device.h"
#include "platform/Platform.h"
#include "service/TavoroService.h"

#include <QTimer>

PeriodPlayView::PeriodPlayView(const QVariant& data, QObject* parent)
    : PlayScreen(QStringLiteral("PeriodPlayView"), parent), m_periodPlayGroup(new ElementList(this)),
      m_contentActionBar(new ElementList(this)), m_listP(new ElementList(this)),
      m_tip(new PopmanagerTip(this))
{
    m_periodPlayGroup->setOwnsElements(true);
    m_contentActionBar->setOwnsElements(true);
    m_listP->setOwnsElements(true);

    const QVariantList parts = data.toList();
    // Data that is no list, or a list shorter than two, leaves course and period null, and open()
    // then starts nothing.
    if (parts.size() >= 2) {
        m_course = qobject_cast<CourseVO*>(parts.at(0).value<QObject*>());
        m_firstPeriod = qobject_cast<PeriodVO*>(parts.at(1).value<QObject*>());
    }
    if (m_course)
        m_course->hold(this);

    if (Device* device = Platform::device(); device && device->densityClass() > 0)
        m_scaleFactor = qreal(device->densityClass()) / DesignDensity;

    // The screen's own three items: its title, the title of the playing period, and where that
    // period stands in the course.
    m_titleItem = new ActionBarLabel(Title, true);
    m_periodItem = new ActionBarLabel;
    m_positionItem = new ActionBarLabel;
    m_contentActionBar->append(m_titleItem);
    m_contentActionBar->append(m_periodItem);
    m_contentActionBar->append(m_positionItem);
    // Connected before open(), so that the first setPeriod() already fills both items.
    connect(this, &PeriodPlayView::periodChanged, this, &PeriodPlayView::updateOwnItems);

    // A screen left otherwise than by its back controls still ends its period first.
    connect(this, &View::closedChanged, this, [this] {
        if (isClosed())
            leave();
    });
}

PeriodPlayView::~PeriodPlayView() = default;

void PeriodPlayView::open()
{
    keepAwake();
    // This screen has no toolkit action bar to hide: the page draws only the player's own.
    if (m_course && m_firstPeriod) {
        m_periodName = m_firstPeriod->title();
        emit periodNameChanged();
        m_firstPeriod->setView(this);
        m_firstPeriod->periodPlay();
        setPeriod(m_firstPeriod);
        m_course->setView(this);
        m_course->showPeriods(m_firstPeriod);
    }
    bringPeriodListToFront();
    startHideTimer();
    if (Device* device = Platform::device()) {
        // The unique connection keeps a repeated open() from doubling the calls.
        connect(device, &Device::activated, this, &PeriodPlayView::keepAwake, Qt::UniqueConnection);
        connect(device, &Device::deactivated, this, &PeriodPlayView::keepAwake, Qt::UniqueConnection);
    }
}

void PeriodPlayView::keepAwake()
{
    // Never turned off here, not even when the screen closes.
    if (Device* device = Platform::device())
        device->setKeepAwake(true);
}

void PeriodPlayView::setPeriod(PeriodVO* period)
{
    if (m_period == period)
        return;
    // Null is accepted: updateOwnItems() then empties both texts.
    m_period = period;
    emit periodChanged();
}

void PeriodPlayView::updateOwnItems()
{
    m_periodItem->setText(m_period ? m_period->title() : QString());
    QString position;
    if (m_course && m_course->periods() && m_period) {
        // The index counts from 0: index 2 in a course of length 5 shows "3/5". A period that is
        // not in the list gives -1 and leaves the text empty.
        const int index = m_course->periods()->indexOf(m_period);
        if (index >= 0)
            position = QStringLiteral("%1/%2").arg(index + 1).arg(m_course->getPeriodsLength());
    }
    m_positionItem->setText(position);
}

void PeriodPlayView::setActionBarVisible(bool visible)
{
    if (visible == m_actionBarVisible)
        return;
    m_actionBarVisible = visible;
    emit actionBarVisibleChanged();
}

void PeriodPlayView::setControllerAreaVisible(bool visible)
{
    if (visible == m_controllerAreaVisible)
        return;
    m_controllerAreaVisible = visible;
    emit controllerAreaVisibleChanged();
}

void PeriodPlayView::setPeriodListVisible(bool visible)
{
    if (visible == m_periodListVisible)
        return;
    m_periodListVisible = visible;
    emit periodListVisibleChanged();
}

void PeriodPlayView::bringPeriodListToFront()
{
    emit periodListRaised();
}

void PeriodPlayView::setListPScrollOffset(qreal offset)
{
    // Returning on an equal value ends the round when a listener writes back what it was just
    // told.
    if (offset == m_listPScrollOffset)
        return;
    m_listPScrollOffset = offset;
    emit listPScrollOffsetChanged();
}

void PeriodPlayView::setListPHeight(qreal height)
{
    if (height == m_listPHeight)
        return;
    m_listPHeight = height;
    emit listPHeightChanged();
}

void PeriodPlayView::setScreenWidth(qreal w)
{
    // Zero and negative widths are dropped, so the last usable one stays. Width and height share
    // one signal, so changing both emits it twice.
    if (w <= 0 || w == m_screenWidth)
        return;
    m_screenWidth = w;
    emit screenSizeChanged();
}

void PeriodPlayView::setScreenHeight(qreal h)
{
    if (h <= 0 || h == m_screenHeight)
        return;
    m_screenHeight = h;
    emit screenSizeChanged();
}

void PeriodPlayView::setScaleFactor(qreal f)
{
    // A factor of 0 would shrink each deviceRect() to nothing.
    if (f <= 0 || f == m_scaleFactor)
        return;
    m_scaleFactor = f;
    emit scaleFactorChanged();
}

QRectF PeriodPlayView::deviceRect(qreal x, qreal y, qreal width, qreal height) const
{
    // Position and size scale alike: with a factor of 2, (10, 20, 100, 50) becomes (20, 40, 200,
    // 100).
    const qreal f = m_scaleFactor;
    return QRectF(x * f, y * f, width * f, height * f);
}

void PeriodPlayView::setFullScreen(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    emit fullScreenChanged();
}

void PeriodPlayView::toast(const QString& text, int ms, int bottomOffset)
{
    m_tip->toast(this, text, ms, bottomOffset);
}

void PeriodPlayView::startHideTimer()
{
    // Each call adds a timer and cancels none, so the counter can exceed 1. With `this` as
    // context, a timer that outlives the screen does not run its callback.
    ++m_pendingHideTimers;
    // Precise: a coarse timer of this length may fire up to 150 ms early.
    QTimer::singleShot(ActionBarHideMs, Qt::PreciseTimer, this, [this] {
        --m_pendingHideTimers;
        setActionBarVisible(false);
    });
}

void PeriodPlayView::stageChangeOfPlaying()
{
    // A null period, or one without this interface, makes the cast null and is skipped.
    if (auto* web = qobject_cast<IWebViewExtension*>(m_period.data()))
        web->stageChange();
}

void PeriodPlayView::controllerAreaTapHandler()
{
    if (!m_actionBarVisible)
        setActionBarVisible(true);
    startHideTimer();
    if (m_periodListVisible) {
        setPeriodListVisible(false);
        stageChangeOfPlaying();
    }
}

void PeriodPlayView::controllerAreaSwipeHandler(int directionX, int directionY)
{
    Q_UNUSED(directionY)
    if (!m_course || !m_period)
        return;
    // A directionX of 1 goes back; any other value, 0 included, goes forward.
    if (directionX == 1)
        m_course->findPrev(m_period);
    else
        m_course->findNext(m_period);
}

void PeriodPlayView::getNextPeriodHandler()
{
    // With the list already open this hides just the bar; the list itself is closed by
    // controllerAreaTapHandler().
    if (!m_periodListVisible) {
        setPeriodListVisible(true);
        setActionBarVisible(false);
        stageChangeOfPlaying();
    } else {
        setActionBarVisible(false);
    }
}

void PeriodPlayView::menuKeyHandler()
{
    getNextPeriodHandler();
}

void PeriodPlayView::leave()
{
    if (m_left)
        return;
    // Set before removePeriod(), so that a close set off by that call does not end the period a
    // second time.
    m_left = true;
    if (m_period)
        m_period->removePeriod();
}

void PeriodPlayView::backImgHandler()
{
    // The period ends before the base class handles the back step.
    leave();
    // The qualified call is needed: backKeyHandler() of this class leads back here and would
    // recurse without end.
    View::backKeyHandler();
}

void PeriodPlayView::backKeyHandler()
{
    backImgHandler();
}

std::unique_ptr<PeriodUploads> PeriodPlayView::newPeriodUploads()
{
    // The caller owns the new service; the screen keeps no pointer to it.
    return std::make_unique<TavoroService>(this);
}
