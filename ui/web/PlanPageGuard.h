#pragma once

#include "dataOperation/ContentUrlPolicy.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QtQml/qqmlregistration.h>

// Keeps the page of one period web view inside what its plan may reach. The guard owns the web
// view's profile (off the record: nothing of a plan page is written to disk) and is that profile's
// URL request interceptor, so every load the page makes (the page itself, pictures, scripts,
// frames, XMLHttpRequest and fetch, navigations) is asked about first, with the content policy of
// the period that shows the page: a page from a plan folder may load files of that folder only, a
// page from the server or a web link no file at all. What the policy refuses is blocked.
//
// The policy comes as the element's plan folder (WebViewElement::planFolder, empty for a page from
// the server), not as the element: this plugin holds its own copy of ContentUrlPolicy and links
// nothing of tavoro_core, whose objects live in the executable. The web engine asks on the UI
// thread; the policy is a copy taken when the folder is set.
class PlanPageGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
    QML_ELEMENT
    // The plan folder whose files the page may load; empty: no file at all.
    Q_PROPERTY(QString planFolder READ planFolder WRITE setPlanFolder NOTIFY planFolderChanged)
    // The profile for the web view's `profile`.
    Q_PROPERTY(QQuickWebEngineProfile* profile READ profile CONSTANT)
    Q_PROPERTY(bool fromPlanFolder READ fromPlanFolder NOTIFY planFolderChanged)
    Q_PROPERTY(int blockedLoads READ blockedLoads NOTIFY blockedLoadsChanged)
public:
    explicit PlanPageGuard(QObject* parent = nullptr);
    ~PlanPageGuard() override;

    const QString& planFolder() const { return m_policy.folder(); }
    void setPlanFolder(const QString& folder);
    QQuickWebEngineProfile* profile() const;
    bool fromPlanFolder() const { return m_policy.fromPlanFolder(); }
    // How many loads were blocked since the guard was made.
    int blockedLoads() const { return m_blocked; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    void planFolderChanged();
    void blockedLoadsChanged();

private:
    ContentUrlPolicy m_policy;
    QQuickWebEngineProfile* m_profile;
    int m_blocked = 0;
};
