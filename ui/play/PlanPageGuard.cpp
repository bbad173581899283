#include "PlanPageGuard.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInfo>

PlanPageGuard::PlanPageGuard(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), m_profile(new QQuickWebEngineProfile(this))
{
    // A profile made without a storage name is off the record; the interceptor is in place before
    // the web view can load anything.
    m_profile->setUrlRequestInterceptor(this);
}

PlanPageGuard::~PlanPageGuard()
{
    m_profile->setUrlRequestInterceptor(nullptr);
}

void PlanPageGuard::setElement(QObject* object)
{
    auto* element = qobject_cast<WebViewElement*>(object);
    if (element == m_element)
        return;
    m_element = element;
    m_policy = element ? element->contentPolicy() : ContentUrlPolicy::server();
    emit elementChanged();
}

QQuickWebEngineProfile* PlanPageGuard::profile() const
{
    return m_profile;
}

void PlanPageGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (m_policy.allowsPageLoad(info.requestUrl()))
        return;
    info.block(true);
    ++m_blocked;
    emit blockedLoadsChanged();
}
