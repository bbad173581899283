/*
 * Places one web view below the action bar and replaces it after use. show copies the screen's
 * geometry, and stageChange later works from that copy, so a changed screen size counts only from
 * the next show. remove leaves a fresh element ready under the owner.
 */
#include "components/play/PeriodWebView.h"

#include "base/PlayScreen.h"
#include "components/play/WebViewElement.h"
#include "platform/WebEngineSandbox.h"

#include <QtMath>

PeriodWebView::PeriodWebView(QObject* owner, qreal narrowBy)
    : m_owner(owner), m_narrowBy(narrowBy), m_web(new WebViewElement(owner))
{
}

bool PeriodWebView::show(PlayScreen* view, const QString& url, const ContentUrlPolicy& policy)
{
    if (!view)
        return false;
    if (!policy.allowsContent(url)) {
        view->toast(ContentUrlPolicy::RefusedToast);
        return false;
    }
    if (!WebEngineSandbox::webViewsAllowed()) {
        view->toast(WebEngineSandbox::RefusedToast);
        return false;
    }
    // The pointer is a QPointer, which turns null when the element is deleted elsewhere, for
    // example with the area it was put in.
    if (!m_web)
        m_web = new WebViewElement(m_owner);
    m_w = view->screenWidth();
    m_h = view->screenHeight();
    m_f = view->scaleFactor();
    m_top = view->actionBarHeight();
    // The policy is handed over before the load, so that it is in place when the page is
    // requested.
    m_web->setContentPolicy(policy);
    m_web->loadUrl(url);
    m_web->setViewPort(view->periodListVisible() ? narrowedRect() : fullRect());
    view->periodPlayGroup()->append(m_web);
    m_web->putOnScreen();
    return true;
}

QRectF PeriodWebView::rect(qreal designWidth) const
{
    // With W 1000, H 600, top 60 and f 2 this gives x 0, y 120, width 2000 and height 1080.
    return QRectF(0, m_top * m_f, designWidth * m_f, (m_h - m_top) * m_f);
}

QRectF PeriodWebView::fullRect() const
{
    return rect(m_w);
}

QRectF PeriodWebView::narrowedRect() const
{
    return rect(m_w - m_narrowBy);
}

void PeriodWebView::stageChange()
{
    if (!m_web || !m_web->onScreen())
        return;
    // The current width tells which way to switch; less than one device pixel of difference still
    // counts as full, which absorbs rounding.
    if (qAbs(m_web->width() - m_w * m_f) < 1)
        m_web->setViewPort(narrowedRect());
    else
        m_web->setViewPort(fullRect());
    m_web->putOnScreen();
}

void PeriodWebView::remove()
{
    if (m_web) {
        m_web->release();
        // One that never reached a screen is still ours to delete; one on a screen goes with its area.
        if (m_web->parent() == m_owner)
            delete m_web.data();
    }
    m_web = new WebViewElement(m_owner);
}
