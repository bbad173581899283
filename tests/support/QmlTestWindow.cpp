/*
 * Puts QML into a real on-screen window and answers questions about what is painted there. The
 * constructor sets up the engine and the window; a scene or component is then created by that
 * engine and handed to one shared step, which replaces the previous content and waits until the
 * window is exposed. Searches and stacking checks rest on the same paint order, so the frontmost
 * match can be told from those behind it. Taps go through the window like real input, while the
 * accessibility helpers act on an item directly.
 */
#include "QmlTestWindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <algorithm>
#include <functional>

// The linker may drop a statically linked QML plugin that nothing refers to; these macros make the
// reference that keeps it.
Q_IMPORT_QML_PLUGIN(TavoroPlugin)
Q_IMPORT_QML_PLUGIN(Tavoro_CorePlugin)

namespace {

// Pages with web views need the web view prepared before the test's application object exists;
// QTEST_MAIN makes that object, so this runs at load time instead, before main(). As in the
// application (app/main.cpp): shared OpenGL contexts, and no web engine linked; it comes with the
// web view's plugin (ui/web), from TAVORO_QML_BUILD_DIR.
const bool kWebViewPrepared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    return true;
}();

// Base URL for QML given as text: it appears in error messages and relative URLs resolve against
// it, but nothing is read from it.
const QUrl kSceneUrl(QStringLiteral("qrc:/tavoro-test/Scene.qml"));

// Children in the order they are painted: by z, and by their order among equals.
QList<QQuickItem*> paintOrder(const QQuickItem* item)
{
    QList<QQuickItem*> kids = item->childItems();
    std::stable_sort(kids.begin(), kids.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    return kids;
}

// Depth-first walk in paint order. Children with negative z are painted beneath their parent, so
// they are visited before the item itself: with children of z -1, 0 and 2 the order is the -1
// subtree, the item, the 0 subtree, the 2 subtree. The split works because the children are
// already sorted by z.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
{
    const QList<QQuickItem*> kids = paintOrder(item);
    auto firstAbove = std::find_if(kids.begin(), kids.end(), [](QQuickItem* k) { return k->z() >= 0; });
    for (auto it = kids.begin(); it != firstAbove; ++it)
        collect(*it, name, out);
    if (item->objectName() == name)
        out << item;
    for (auto it = firstAbove; it != kids.end(); ++it)
        collect(*it, name, out);
}

// isVisible() already accounts for hidden ancestors, but opacity() is only the item's own value.
// The loop therefore checks each ancestor too: an item with opacity 1 inside a parent with opacity
// 0 is not seen.
bool seen(const QQuickItem* item)
{
    if (!item->isVisible())
        return false;
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        if (i->opacity() <= 0)
            return false;
    }
    return true;
}

// The path from the topmost ancestor down to the item itself, so two paths can be compared from
// the front.
QList<const QQuickItem*> chain(const QQuickItem* item)
{
    QList<const QQuickItem*> up;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        up.prepend(i);
    return up;
}

} // namespace

QmlTestWindow::QmlTestWindow()
{
    // The style is chosen once per process, before the first engine loads any control.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    Q_UNUSED(styled)
    m_engine = std::make_unique<QQmlEngine>();
    // The module's files sit under this prefix (its RESOURCE_PREFIX).
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // An added import path goes to the front of the list, so the build folder is searched before
    // the resource prefix.
    m_engine->addImportPath(QStringLiteral(TAVORO_QML_BUILD_DIR));
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(DesignWidth, DesignHeight);
}

QmlTestWindow::~QmlTestWindow()
{
    // setParentItem() sets only the visual parent and passes no ownership, so root and stage are
    // deleted here. They go before the window that shows them and the engine that created them.
    // Deleting null does nothing, so this also holds when no scene was loaded.
    delete m_root.data();
    delete m_stage.data();
    m_window.reset();
    m_engine.reset();
}

QQmlEngine* QmlTestWindow::engine() const
{
    return m_engine.get();
}

QQuickWindow* QmlTestWindow::window() const
{
    return m_window.get();
}

QQuickItem* QmlTestWindow::rootItem() const
{
    return m_root;
}

void QmlTestWindow::setContextObject(const QString& name, QObject* object)
{
    // The context does not take ownership, so the object must outlive its use by the scene.
    m_engine->rootContext()->setContextProperty(name, object);
}

// Sets the QML singleton's value through a throwaway object. The scale is passed as an initial
// property, so it is in place before Component.onCompleted copies it to Theme. The value lasts in
// this engine after the object is gone.
void QmlTestWindow::setScale(qreal scale)
{
    QQmlComponent setter(m_engine.get());
    setter.setData(QByteArrayLiteral("import QtQml\nimport Tavoro\nQtObject { property real s\n"
                                     "Component.onCompleted: Theme.scale = s }"),
                   kSceneUrl);
    std::unique_ptr<QObject> done(setter.createWithInitialProperties({{QStringLiteral("s"), scale}}));
    if (!done)
        qWarning() << "Theme.scale could not be set:" << setter.errorString();
}

// Reads the value back through a binding on a temporary object; 0 means that object could not be
// created.
qreal QmlTestWindow::scale() const
{
    QQmlComponent reader(m_engine.get());
    reader.setData(
        QByteArrayLiteral("import QtQml\nimport Tavoro\nQtObject { property real s: Theme.scale }"),
        kSceneUrl);
    std::unique_ptr<QObject> value(reader.create());
    return value ? value->property("s").toReal() : 0;
}

bool QmlTestWindow::loadScene(const QByteArray& qml)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, kSceneUrl);
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) {
        // The previous scene stays in place on failure, because only show() replaces it. The error
        // text is not cleared by a later success, so it has meaning only after a false result.
        m_errors = component.errorString();
        return false;
    }
    root->setSize(m_window->size());
    return show(root);
}

// The type name becomes a file in the module's resources: "AlertComponent" gives
// qrc:/qt/qml/Tavoro/AlertComponent.qml. Properties are set during creation, so required ones are
// filled and completion handlers already see them.
bool QmlTestWindow::loadComponent(const QString& typeName, const QVariantMap& properties)
{
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Tavoro/%1.qml").arg(typeName)));
    auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
    if (!root) {
        m_errors = component.errorString();
        return false;
    }
    // A page fills the window, as the application's window sizes the page of the screen on top.
    root->setSize(m_window->size());
    return show(root);
}

// Takes over the root and deletes the previous one. The stage is created on the first call and
// reused afterwards; if it cannot be created, the root goes straight under the window's content
// item. On a false result the new root is still installed.
bool QmlTestWindow::show(QQuickItem* root)
{
    delete m_root.data();
    if (!m_stage) {
        // The application's window gives every page its own accents and its font (Main.qml); pages
        // shown here get the same, so that they look as they do in the application. A Control,
        // because controls take their font from the nearest one above them.
        QQmlComponent stage(m_engine.get());
        stage.setData(
            QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                              "import Tavoro\nControl { font.family: Theme.fontFamily\n"
                              "Material.primary: Theme.primary; Material.accent: Theme.primary }"),
            kSceneUrl);
        m_stage = qobject_cast<QQuickItem*>(stage.create());
        if (m_stage) {
            m_stage->setParentItem(m_window->contentItem());
            m_stage->setSize(m_window->size());
        }
    }
    m_root = root;
    root->setParentItem(m_stage ? m_stage.data() : m_window->contentItem());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        m_errors = QStringLiteral("the window was not exposed (is there a display?)");
        return false;
    }
    return true;
}

QList<QQuickItem*> QmlTestWindow::findItems(const QString& objectName, bool visibleOnly) const
{
    QList<QQuickItem*> found;
    if (m_root)
        collect(m_root, objectName, found);
    // Filtering afterwards keeps the paint order of the remaining items.
    if (visibleOnly)
        found.removeIf([](QQuickItem* item) { return !seen(item); });
    return found;
}

// The last match is the one painted on top: if a page and a dialog over it both hold an item of
// this name, the dialog's is returned.
QQuickItem* QmlTestWindow::findItem(const QString& objectName, bool visibleOnly) const
{
    const QList<QQuickItem*> found = findItems(objectName, visibleOnly);
    return found.isEmpty() ? nullptr : found.last();
}

// For a rotated or scaled item this is the bounding rectangle in the scene. Null gives an empty
// rectangle, whose centre is (0, 0).
QRectF QmlTestWindow::sceneRect(const QQuickItem* item)
{
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

QPointF QmlTestWindow::sceneCenter(const QQuickItem* item)
{
    return sceneRect(item).center();
}

// Finds the deepest ancestor both items share and compares the branches that leave it. z counts
// only among siblings: an item with z 100 inside a branch of z 0 is still behind a neighbouring
// branch of z 1.
bool QmlTestWindow::isInFront(const QQuickItem* front, const QQuickItem* back)
{
    if (!front || !back || front == back)
        return false;
    const QList<const QQuickItem*> a = chain(front);
    const QList<const QQuickItem*> b = chain(back);
    if (a.first() != b.first())
        return false; // not in one scene
    // Index of the last shared entry. For the paths window, root, A, a1 and window, root, B it
    // stops at 1 (root), and A is then compared with B.
    qsizetype common = 0;
    while (common + 1 < a.size() && common + 1 < b.size() && a[common + 1] == b[common + 1])
        ++common;
    // One is inside the other: a child is painted over its parent unless it stands below it.
    if (common + 1 == b.size())
        return a[common + 1]->z() >= 0;
    // Here `back` lies inside `front`, so `front` covers it only if the branch leading to it has
    // negative z.
    if (common + 1 == a.size())
        return b[common + 1]->z() < 0;
    const QList<QQuickItem*> order = paintOrder(a[common]);
    return order.indexOf(a[common + 1]) > order.indexOf(b[common + 1]);
}

// The click is delivered to the window, so whatever accepts it at that point gets it, even if that
// is an item covering the intended one.
void QmlTestWindow::tapAt(QPointF scenePos)
{
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, scenePos.toPoint());
}

// Calls the item's action directly, with no hit test, so it does not show that a finger could
// reach the item.
bool QmlTestWindow::accessiblePress(QQuickItem* item)
{
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QString QmlTestWindow::accessibleName(QQuickItem* item)
{
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QString();
}

QStringList QmlTestWindow::smallTouchTargets(QQuickItem* root, qreal designPixels, qreal s)
{
    QStringList small;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        // Returning here skips the whole subtree, so descendants of a hidden or fully transparent
        // item are never measured.
        if (!item->isVisible() || item->opacity() == 0)
            return;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item)) {
            const QAccessible::Role role = iface->role();
            if (iface->object() == item && (role == QAccessible::Button || role == QAccessible::CheckBox)) {
                // Divides by the scale to get design pixels. An item 66 wide at scale 1.5 measures
                // 44; with a limit of 48 it is listed, as 44 is below 47.5. The half pixel of
                // tolerance absorbs rounding in the layout.
                const qreal w = item->width() / s;
                const qreal h = item->height() / s;
                if (w < designPixels - 0.5 || h < designPixels - 0.5)
                    small << QStringLiteral("%1 [%2] (%3 × %4)")
                                 .arg(iface->text(QAccessible::Name), item->objectName())
                                 .arg(w)
                                 .arg(h);
            }
        }
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    if (root)
        walk(root);
    return small;
}

// The folder must already exist, since saving does not create it.
void QmlTestWindow::saveShot(const QString& name) const
{
    const QString dir = qEnvironmentVariable("TAVORO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window())
        return;
    QTest::qWait(300); // let pictures and pages that just loaded be drawn
    window()->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
