/*
 * Keeps listeners in one list and calls the matching ones from a copy of it. Entries of destroyed
 * owners stay until the next dispatch, of whatever type, purges them, so the other methods may
 * still meet them.
 */
#include "events/EventDispatcher.h"

bool EventDispatcher::addEventListener(const QString& type, QObject* owner, const QByteArray& key,
                                       Listener fn)
{
    for (const Entry& e : std::as_const(m_listeners)) {
        // hasOwner tells a listener registered without an owner from one whose owner was
        // destroyed; the QPointer is null in both.
        if (e.type == type && e.owner == owner && e.key == key && (e.hasOwner == (owner != nullptr)))
            return false;
    }
    m_listeners.append(Entry{type, owner, owner != nullptr, key, std::move(fn)});
    return true;
}

bool EventDispatcher::removeEventListener(const QString& type, QObject* owner, const QByteArray& key)
{
    return m_listeners.removeIf(
               [&](const Entry& e) { return e.type == type && e.owner == owner && e.key == key; }) > 0;
}

bool EventDispatcher::hasEventListener(const QString& type) const
{
    for (const Entry& e : m_listeners) {
        if (e.type == type && (!e.hasOwner || e.owner))
            return true;
    }
    return false;
}

void EventDispatcher::dispatchEvent(ServiceResultEvent& event)
{
    m_listeners.removeIf([](const Entry& e) { return e.hasOwner && !e.owner; });
    // A listener may register further listeners; those run from the next event on.
    const QList<Entry> snapshot = m_listeners;
    for (const Entry& e : snapshot) {
        // An earlier listener may have destroyed this owner during the loop. A listener removed
        // meanwhile still runs for this event.
        if (e.type != event.type() || (e.hasOwner && !e.owner))
            continue;
        e.fn(event);
    }
    emit eventDispatched(event.type());
}
