#pragma once

#include "base/ElementList.h"
#include "events/EventDispatcher.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include "base/Navigator.h"

// The base of every screen controller. A screen is the target of the result events of its own
// requests (the listener registry), and carries the pop-up layer in which toasts stand in front of
// everything else on the screen.
//
// Lifetime: a screen that was left (`close()`) stays alive while requests bound to it are pending,
// so that late results still reach its listeners; it deletes itself when the last one has ended.
class View : public EventDispatcher
{
    Q_OBJECT
    Q_PROPERTY(QString screenName READ screenName CONSTANT)
    Q_PROPERTY(ElementList* popups READ popups CONSTANT)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)
public:
    explicit View(QString screenName, QObject* parent = nullptr);
    ~View() override;

    const QString& screenName() const { return m_screenName; }
    // The pop-up layer: the toasts (and picture notices) shown over this screen, last in front.
    ElementList* popups() const { return m_popups; }

    // Pending requests keep a left screen alive.
    void holdForRequest();
    void releaseRequest();
    int pendingRequests() const { return m_pending; }

    // The screen was left: its page is gone. It is deleted once no request holds it.
    void close();
    bool isClosed() const { return m_closed; }

    // The screen stack this screen belongs to (none in tests that make screens on their own).
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator) { m_navigator = navigator; }

    // The opening steps, run once the screen is on top of the stack and its page exists.
    virtual void open() {}
    // The device's back key; by default the screen pops itself.
    Q_INVOKABLE virtual void backKeyHandler();
    // The device's menu key; by default nothing.
    Q_INVOKABLE virtual void menuKeyHandler() {}

signals:
    void closedChanged();

private:
    void deleteWhenIdle();

    QString m_screenName;
    ElementList* m_popups;
    QPointer<Navigator> m_navigator;
    int m_pending = 0;
    bool m_closed = false;
};
