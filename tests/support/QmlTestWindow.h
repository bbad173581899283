#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class QObject;
class QQmlContext;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// A real phone-sized window (480 × 800) with a QML engine that knows the module "Tavoro", in the
// Material style, for tests that check what a person sees. Load a small scene (QML text that
// imports Tavoro) or one component of the module with its properties; context objects (a screen
// controller, an element list) are set before loading. Items are found by objectName.
//
// Needs a display: run under Xvfb with QT_QPA_PLATFORM=xcb.
class QmlTestWindow
{
public:
    static constexpr int DesignWidth = 480;
    static constexpr int DesignHeight = 800;

    QmlTestWindow();
    ~QmlTestWindow();
    QmlTestWindow(const QmlTestWindow&) = delete;
    QmlTestWindow& operator=(const QmlTestWindow&) = delete;

    QQmlEngine* engine() const;
    QQuickWindow* window() const;
    // Saves what the window shows as `name`.png in the folder TAVORO_SCREENSHOT_DIR names (the
    // README's pictures); does nothing without it.
    void saveShot(const QString& name) const;
    QQuickItem* rootItem() const;

    // Available to the scene under `name`; set before loading.
    void setContextObject(const QString& name, QObject* object);
    // The design-pixel scale of the look (Theme.scale).
    void setScale(qreal scale);
    qreal scale() const;

    // Loads QML text whose root item fills the window, shows the window and waits until it is
    // exposed. False (with the QML errors in errors()) when the scene does not load.
    bool loadScene(const QByteArray& qml);
    // Loads one type of the module ("AlertComponent") with `properties`, as the only content.
    bool loadComponent(const QString& typeName, const QVariantMap& properties = {});
    QString errors() const { return m_errors; }

    // Items by objectName anywhere under the root, in the order they are painted (back to front);
    // visibleOnly leaves out items that are not visible on screen.
    QList<QQuickItem*> findItems(const QString& objectName, bool visibleOnly = true) const;
    QQuickItem* findItem(const QString& objectName, bool visibleOnly = true) const;

    static QRectF sceneRect(const QQuickItem* item);
    static QPointF sceneCenter(const QQuickItem* item);
    // True when `front` is painted over `back` (later in the stacking order of the scene).
    static bool isInFront(const QQuickItem* front, const QQuickItem* back);

    // A mouse click (press and release) on the window, as a finger tap would arrive.
    void tapAt(QPointF scenePos);
    void tap(const QQuickItem* item) { tapAt(sceneCenter(item)); }

    // Runs the accessibility press action of `item`, as a screen reader does. False when the item
    // offers none.
    static bool accessiblePress(QQuickItem* item);
    static QString accessibleName(QQuickItem* item);
    // The visible controls under the root that a person taps (items with the accessible role of a
    // button or a check box) and that are smaller than `designPixels` in width or height, each as
    // "name (width × height)" in design pixels.
    QStringList smallTouchTargets(qreal designPixels) const
    {
        return smallTouchTargets(rootItem(), designPixels, scale());
    }
    // The same under any item, for a look at `scale` device pixels per design pixel.
    static QStringList smallTouchTargets(QQuickItem* root, qreal designPixels, qreal scale);

private:
    bool show(QQuickItem* root);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_root;
    // Between the window and the scene: the style's colours that the application's window sets.
    QPointer<QQuickItem> m_stage;
    QString m_errors;
};
