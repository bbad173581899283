#pragma once

#include "components/play/PlayElement.h"
#include "dataOperation/ContentUrlPolicy.h"

#include <QRectF>
#include <QString>

// An embedded web view (kind "webView", drawn by ui/play/WebViewElement.qml with a QtWebEngine
// WebEngineView, whose page guard holds the page to `contentPolicy`). The period that owns it tells it what
// to load (`loadUrl`), where to stand
// (`setViewPort`, in DEVICE pixels: design pixels multiplied by the player's scale factor f, as the
// platform takes them) and whether it is on the screen (`putOnScreen` / `takeOffScreen`; it starts
// off the screen). `release()` lets the page destroy the platform view for good: a released
// element shows nothing and loads nothing again; make a new one for the next play.
//
// The page reports loading back through `loadingChanged`; `loaded(ok)` follows the end of each load.
class WebViewElement : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(qreal x READ x NOTIFY viewPortChanged)
    Q_PROPERTY(qreal y READ y NOTIFY viewPortChanged)
    Q_PROPERTY(qreal width READ width NOTIFY viewPortChanged)
    Q_PROPERTY(qreal height READ height NOTIFY viewPortChanged)
    Q_PROPERTY(bool onScreen READ onScreen NOTIFY visibleChanged)
    Q_PROPERTY(bool released READ isReleased NOTIFY releasedChanged)
    Q_PROPERTY(int loadStatus READ loadStatus NOTIFY loadStatusChanged)
    Q_PROPERTY(QString loadedUrl READ loadedUrl NOTIFY loadStatusChanged)
    // The plan folder of `contentPolicy` (empty for a page from the server), for the page guard:
    // the web view and its guard are a QML plugin of their own (ui/web) that takes the policy
    // by value and links nothing of this library.
    Q_PROPERTY(QString planFolder READ planFolder NOTIFY contentPolicyChanged)
public:
    enum LoadStatus
    {
        NotLoaded = 0,
        Loading = 1,
        Loaded = 2,
        Failed = 3
    };
    Q_ENUM(LoadStatus)

    explicit WebViewElement(QObject* parent = nullptr);

    const QString& url() const { return m_url; }
    // What the page may load (ui/web/PlanPageGuard asks it about every load); set before it is
    // shown, by the period whose content it shows.
    const ContentUrlPolicy& contentPolicy() const { return m_policy; }
    void setContentPolicy(const ContentUrlPolicy& policy);
    const QString& planFolder() const { return m_policy.folder(); }
    // Loads `url` (again, when it is the one shown). Ignored once released.
    void loadUrl(const QString& url);

    // The rectangle in device pixels.
    QRectF viewPort() const { return m_rect; }
    void setViewPort(const QRectF& deviceRect);
    qreal x() const { return m_rect.x(); }
    qreal y() const { return m_rect.y(); }
    qreal width() const { return m_rect.width(); }
    qreal height() const { return m_rect.height(); }

    bool onScreen() const { return isVisible(); }
    void putOnScreen() { setVisible(!m_released); }
    void takeOffScreen() { setVisible(false); }

    bool isReleased() const { return m_released; }
    // Takes it off the screen and gives up the platform view.
    void release();

    LoadStatus loadStatus() const { return m_status; }
    // The address the platform reported last.
    const QString& loadedUrl() const { return m_loadedUrl; }
    // From the page: a load started (Loading), ended (Loaded) or failed (Failed), for `url`.
    Q_INVOKABLE void loadingChanged(int status, const QString& url);
    // How many times a load was asked for; the page reloads when it changes.
    int loadRequests() const { return m_loadRequests; }

signals:
    void urlChanged();
    void viewPortChanged();
    void releasedChanged();
    void loadStatusChanged();
    void contentPolicyChanged();
    // The page asks the platform view to (re)load `url`.
    void loadRequested();
    void loaded(bool ok);

private:
    QString m_url;
    ContentUrlPolicy m_policy;
    QRectF m_rect;
    bool m_released = false;
    LoadStatus m_status = NotLoaded;
    QString m_loadedUrl;
    int m_loadRequests = 0;
};
