#pragma once

#include "components/play/WebViewElement.h"
#include "dataOperation/ContentUrlPolicy.h"

#include <QPointer>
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
// The web engine asks on the UI thread; the policy is a copy taken when the element is set.
class PlanPageGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
    QML_ELEMENT
    // The WebViewElement whose page this guards.
    Q_PROPERTY(QObject* element READ element WRITE setElement NOTIFY elementChanged)
    // The profile for the web view's `profile`.
    Q_PROPERTY(QQuickWebEngineProfile* profile READ profile CONSTANT)
    Q_PROPERTY(bool fromPlanFolder READ fromPlanFolder NOTIFY elementChanged)
    Q_PROPERTY(int blockedLoads READ blockedLoads NOTIFY blockedLoadsChanged)
public:
    explicit PlanPageGuard(QObject* parent = nullptr);
    ~PlanPageGuard() override;

    QObject* element() const { return m_element; }
    void setElement(QObject* element);
    QQuickWebEngineProfile* profile() const;
    bool fromPlanFolder() const { return m_policy.fromPlanFolder(); }
    // How many loads were blocked since the guard was made.
    int blockedLoads() const { return m_blocked; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

signals:
    void elementChanged();
    void blockedLoadsChanged();

private:
    QPointer<WebViewElement> m_element;
    ContentUrlPolicy m_policy;
    QQuickWebEngineProfile* m_profile;
    int m_blocked = 0;
};
