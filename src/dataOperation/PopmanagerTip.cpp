#include "dataOperation/PopmanagerTip.h"

#include "components/ImageNotice.h"
#include "components/ToastLabelComponent.h"
#include "views/View.h"

namespace {
const char* const kNoticeTimer = "tavoroNoticeTimer";
const char* const kNoticeLayer = "tavoroNoticeLayer";
} // namespace

void PopmanagerTip::toast(View* view, ToastLabelComponent* ele, QObject* parent, int sec)
{
    Q_UNUSED(parent) // every caller centres over its own screen, which is `view`
    if (!view || !ele)
        return;
    ElementList* layer = view->popups();
    ele->setParent(layer); // the toast goes with the screen if the screen goes first
    auto* timer = new QTimer(ele);
    timer->setSingleShot(true);
    timer->setInterval(std::max(0, sec));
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
    auto* ele = new ToastLabelComponent(text);
    if (bottomOffset >= 0)
        ele->setBottomOffset(bottomOffset);
    toast(view, ele, view, sec);
}

void PopmanagerTip::tipPopup(ImageNotice* pageNotice, const QString& imgClass, View* parent)
{
    if (!pageNotice || !parent)
        return;
    stopTimer(pageNotice);
    pageNotice->setSource(imgClass);
    auto* timer = new QTimer(pageNotice);
    timer->setSingleShot(true);
    timer->setInterval(PictureNoticeMs);
    connect(timer, &QTimer::timeout, this, [this, pageNotice] { stopTimer(pageNotice); });
    pageNotice->setProperty(kNoticeTimer, QVariant::fromValue<QObject*>(timer));
    pageNotice->setProperty(kNoticeLayer, QVariant::fromValue<QObject*>(parent->popups()));
    parent->popups()->append(pageNotice);
    m_lastTimer = timer;
    timer->start();
}

void PopmanagerTip::stopTimer(ImageNotice* pageNotice)
{
    if (!pageNotice)
        return;
    if (auto* timer = qobject_cast<QTimer*>(pageNotice->property(kNoticeTimer).value<QObject*>())) {
        timer->stop();
        timer->deleteLater();
    }
    pageNotice->setProperty(kNoticeTimer, QVariant());
    pageNotice->setSource(QString());
    if (auto* layer = qobject_cast<ElementList*>(pageNotice->property(kNoticeLayer).value<QObject*>()))
        layer->remove(pageNotice);
    pageNotice->setProperty(kNoticeLayer, QVariant());
}
