#pragma once

// The real shell in a test: `Tavoro` with the real Main.qml in a real window, the screen stack of
// the ScreenCatalog, and a TestDevice in place of the phone. Controls are found by objectName in
// the page of the screen on top, tapped as a finger would, and typed into.
//
// Header only, because it needs the shell and Qt Quick, which the plain test support does not
// link. A test that uses it is a QML test (the QML flag, which also brings the Tavoro module in
// through QmlTestWindow) and links the shell:
//     tavoro_add_test(tst_x SOURCES tst_x.cpp LABELS ui QML)
//     target_link_libraries(tst_x PRIVATE tavoro_shell)
// Needs a display: run under Xvfb with QT_QPA_PLATFORM=xcb.

#include "QmlTestWindow.h"
#include "Tavoro.h"
#include "TestDevice.h"
#include "WaitUntil.h"
#include "base/Navigator.h"
#include "base/View.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include <functional>
#include <memory>

class ShellHarness : public EventLoopWaits
{
public:
    // The device is installed for the run of the harness; density 240 gives a scale factor of 1.
    explicit ShellHarness(int density = 240)
    {
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Material"));
            return true;
        }();
        Q_UNUSED(styled)
        m_device.density = density;
        m_previousDevice = Platform::device();
        Platform::setDevice(&m_device);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // The web view's plugin (ui/web) in the build tree: Tavoro::start looks beside the
        // executable's folder, which is the test's here.
        m_engine->addImportPath(QStringLiteral(TAVORO_QML_BUILD_DIR));
        m_shell = std::make_unique<Tavoro>(&m_device);
    }

    ~ShellHarness()
    {
        // The window and its pages go first: they refer to the shell and its screens.
        m_engine.reset();
        m_shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Platform::setDevice(m_previousDevice);
    }

    ShellHarness(const ShellHarness&) = delete;
    ShellHarness& operator=(const ShellHarness&) = delete;

    // Starts the shell (the first screen opens) and waits until the window is on the display.
    bool start()
    {
        if (!m_shell->start(*m_engine))
            return false;
        QQuickWindow* w = window();
        return w && QTest::qWaitForWindowExposed(w);
    }

    Tavoro& shell() { return *m_shell; }
    TestDevice& device() { return m_device; }
    QQmlApplicationEngine& engine() { return *m_engine; }
    Navigator* navigator() const { return m_shell->navigator(); }
    View* currentView() const { return navigator()->currentView(); }
    template <typename T> T* currentAs() const { return qobject_cast<T*>(currentView()); }

    QQuickWindow* window() const
    {
        const QList<QObject*> roots = m_engine->rootObjects();
        return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    }

    // The page of the screen on top (the item of the shell's screen loader).
    QQuickItem* page() const
    {
        QQuickWindow* w = window();
        auto* loader = w ? w->findChild<QQuickItem*>(QStringLiteral("screenLoader")) : nullptr;
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }

    // Waits until the screen of `kind` is on top and its page has loaded.
    bool waitForScreen(const QString& kind, int timeoutMs = 5000) const
    {
        return waitUntil(
            [this, kind] {
                QQuickItem* p = page();
                return navigator()->currentKind() == kind && p &&
                       p->property("controller").value<QObject*>() == currentView();
            },
            timeoutMs);
    }

    // Items by objectName under `under` (the page on top by default), in the order they are painted;
    // visibleOnly leaves out what is not on screen.
    QList<QQuickItem*> findItems(const QString& objectName, QQuickItem* under = nullptr,
                                 bool visibleOnly = true) const
    {
        QList<QQuickItem*> found;
        QQuickItem* root = under ? under : page();
        if (root)
            collect(root, objectName, found);
        if (visibleOnly)
            found.removeIf([](QQuickItem* item) { return !shown(item); });
        return found;
    }
    QQuickItem* findItem(const QString& objectName, QQuickItem* under = nullptr,
                         bool visibleOnly = true) const
    {
        const QList<QQuickItem*> found = findItems(objectName, under, visibleOnly);
        return found.isEmpty() ? nullptr : found.last();
    }
    // Every item under `under` (the page on top by default) that passes `pred`.
    QList<QQuickItem*> allItems(const std::function<bool(QQuickItem*)>& pred,
                                QQuickItem* under = nullptr) const
    {
        QList<QQuickItem*> found;
        QQuickItem* root = under ? under : page();
        if (root)
            walk(root, pred, found);
        return found;
    }

    // A finger tap on the middle of the item.
    void tap(const QQuickItem* item)
    {
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                          QmlTestWindow::sceneCenter(item).toPoint());
    }
    // Focuses a text input by tapping it and types `text` one character at a time, as a keyboard
    // (or an input method, for other scripts) sends it.
    void type(QQuickItem* input, const QString& text)
    {
        tap(input);
        input->forceActiveFocus();
        for (const QChar c : text) {
            const char16_t u = c.toUpper().unicode();
            const bool plain = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
            QTest::sendKeyEvent(QTest::Click, window(), plain ? Qt::Key(u) : Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window(), key, modifiers);
    }

    static bool accessiblePress(QQuickItem* item) { return QmlTestWindow::accessiblePress(item); }
    static QString accessibleName(QQuickItem* item) { return QmlTestWindow::accessibleName(item); }

    // The window as drawn now, for looking at a screen (and for screenshots).
    QImage grab() const
    {
        QQuickWindow* w = window();
        return w ? w->grabWindow() : QImage();
    }

    // Saves the window as `name`.png in the folder TAVORO_SHOT_DIR names; nothing without it. For
    // looking at a screen, and for the screenshots of the documentation.
    bool saveShot(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("TAVORO_SHOT_DIR");
        return dir.isEmpty() || grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

private:
    static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
    {
        QList<QQuickItem*> kids = item->childItems();
        std::stable_sort(kids.begin(), kids.end(),
                         [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
        if (item->objectName() == name)
            out << item;
        for (QQuickItem* kid : kids)
            collect(kid, name, out);
    }
    static void walk(QQuickItem* item, const std::function<bool(QQuickItem*)>& pred, QList<QQuickItem*>& out)
    {
        if (pred(item))
            out << item;
        for (QQuickItem* kid : item->childItems())
            walk(kid, pred, out);
    }
    static bool shown(const QQuickItem* item)
    {
        for (const QQuickItem* i = item; i; i = i->parentItem()) {
            if (!i->isVisible() || i->opacity() <= 0)
                return false;
        }
        return true;
    }

    TestDevice m_device;
    Device* m_previousDevice = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<Tavoro> m_shell;
};
