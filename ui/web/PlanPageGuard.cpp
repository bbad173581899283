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

void PlanPageGuard::setPlanFolder(const QString& folder)
{
    if (folder == m_policy.folder())
        return;
    // The folder as the element gives it is already cleaned; planFolder() keeps it so.
    m_policy = folder.isEmpty() ? ContentUrlPolicy::server() : ContentUrlPolicy::planFolder(folder);
    emit planFolderChanged();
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
