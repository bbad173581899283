#include "dataOperation/PopmanagerTip.h"

#include "base/View.h"
#include "dataOperation/ImageNotice.h"
#include "dataOperation/ToastLabelComponent.h"

#include <algorithm>

namespace {

QTimer* displayTimer(QObject* owner, int ms)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    // Display times are part of what the user sees; a coarse timer may end a toast 5 % early.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::max(0, ms));
    return timer;
}

const char* const kShowingName = "tavoroNoticeShowing";

// What a picture notice needs while it is shown: its timer and the layer it stands in. It is a
// child of the notice, so it goes with the notice, and it does not depend on the PopmanagerTip that
// showed it: a notice whose manager is gone still leaves when its time has run out. The layer is
// watched, because the screen may go before the notice does.
class NoticeShowing : public QObject
{
public:
    NoticeShowing(ImageNotice* notice, ElementList* layer, int ms)
        : QObject(notice), timer(displayTimer(this, ms)), layer(layer)
    {
        setObjectName(QLatin1String(kShowingName));
    }

    QTimer* timer;
    QPointer<ElementList> layer;
};

void endNotice(ImageNotice* notice)
{
    notice->setSource(QString());
    auto* showing =
        notice->findChild<NoticeShowing*>(QLatin1String(kShowingName), Qt::FindDirectChildrenOnly);
    if (!showing)
        return;
    showing->timer->stop();
    if (showing->layer)
        showing->layer->remove(notice);
    // This may run inside the timer's own timeout, so the showing is deleted later; unnamed, it is
    // no longer found by a new tipPopup on the same notice.
    showing->setObjectName(QString());
    showing->deleteLater();
}

} // namespace

void PopmanagerTip::toast(View* view, ToastLabelComponent* ele, QObject* parent, int sec)
{
    Q_UNUSED(parent) // every caller centres over its own screen, which is `view`
    if (!view || !ele)
        return;
    ElementList* layer = view->popups();
    // A toast is shown once; a second call would leave a second timer that ends it early.
    if (layer->contains(ele))
        return;
    ele->setParent(layer); // the toast goes with the screen if the screen goes first
    QTimer* timer = displayTimer(ele, sec);
    connect(timer, &QTimer::timeout, ele, [layer, ele] {
        layer->remove(ele);
        ele->deleteLater();
    });
    layer->append(ele);
    m_lastTimer = timer;
    timer->start();
}

void PopmanagerTip::toast(View* view, const QString& text, int sec, int bottomOffset)
{
    if (!view)
        return;
    auto* ele = new ToastLabelComponent(text);
    if (bottomOffset >= 0)
        ele->setBottomOffset(bottomOffset);
    toast(view, ele, view, sec);
}

void PopmanagerTip::tipPopup(ImageNotice* pageNotice, const QString& imgClass, View* parent)
{
    if (!pageNotice || !parent)
        return;
    endNotice(pageNotice);
    pageNotice->setSource(imgClass);
    auto* showing = new NoticeShowing(pageNotice, parent->popups(), PictureNoticeMs);
    connect(showing->timer, &QTimer::timeout, pageNotice, [pageNotice] { endNotice(pageNotice); });
    parent->popups()->append(pageNotice);
    m_lastTimer = showing->timer;
    showing->timer->start();
}

void PopmanagerTip::stopTimer(ImageNotice* pageNotice)
{
    if (pageNotice)
        endNotice(pageNotice);
}
