/*
 * Keeps what the owner asks of a web view and what the page reports back, and turns changes of
 * either into signals. The released flag gates both directions: once set, load requests and load
 * reports are dropped and the view cannot be put on screen.
 */
#include "components/play/WebViewElement.h"

#include "platform/WebEngineSandbox.h"

WebViewElement::WebViewElement(QObject* parent) : PlayElement(QStringLiteral("webView"), parent)
{
    setVisible(false);
    // Where the web engine cannot start, no page may make a platform view: it would end the
    // application.
    m_released = !WebEngineSandbox::webViewsAllowed();
}

void WebViewElement::setContentPolicy(const ContentUrlPolicy& policy)
{
    m_policy = policy;
    emit contentPolicyChanged();
}

void WebViewElement::loadUrl(const QString& url)
{
    if (m_released)
        return;
    // Counted before any signal, so a slot sees the new number. Asking for the same address again
    // skips `urlChanged` but still counts and emits `loadRequested`.
    ++m_loadRequests;
    if (url != m_url) {
        m_url = url;
        emit urlChanged();
    }
    emit loadRequested();
}

void WebViewElement::setViewPort(const QRectF& deviceRect)
{
    if (deviceRect == m_rect)
        return;
    m_rect = deviceRect;
    emit viewPortChanged();
}

void WebViewElement::release()
{
    if (m_released)
        return;
    takeOffScreen();
    m_released = true;
    emit releasedChanged();
}

void WebViewElement::loadingChanged(int status, const QString& url)
{
    // The status comes from the page as a plain int, so its range is checked before the cast to
    // the enum.
    if (m_released || status < NotLoaded || status > Failed)
        return;
    const auto next = LoadStatus(status);
    // Only an exact repeat is dropped; the same status for another address is still reported.
    if (next == m_status && url == m_loadedUrl)
        return;
    m_status = next;
    m_loadedUrl = url;
    emit loadStatusChanged();
    if (next == Loaded || next == Failed)
        emit loaded(next == Loaded);
}
