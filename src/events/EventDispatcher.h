#pragma once

#include "events/ServiceResultEvent.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <cstring>
#include <functional>
#include <type_traits>

// The listener registry that every screen carries. Listeners run synchronously inside
// `dispatchEvent`, in the order of registration; registering the same listener again for the same
// event name has no further effect. A listener is identified by its owner and a key: for a member
// function, the function itself, so `addEventListener(name, this, &X::handler)` before every request
// still runs `handler` once per event. Listeners whose owner is gone are skipped and dropped.
class EventDispatcher : public QObject
{
    Q_OBJECT
public:
    using Listener = std::function<void(ServiceResultEvent&)>;

    explicit EventDispatcher(QObject* parent = nullptr) : QObject(parent) {}

    // Registers `fn` under the identity (owner, key). Returns false when it was already registered.
    bool addEventListener(const QString& type, QObject* owner, const QByteArray& key, Listener fn);

    template <typename Owner, typename Result>
    bool addEventListener(const QString& type, Owner* owner, Result (Owner::*handler)(ServiceResultEvent&))
    {
        static_assert(std::is_base_of_v<QObject, Owner>, "listeners belong to QObjects");
        return addEventListener(type, owner, memberKey(handler),
                                [owner, handler](ServiceResultEvent& e) { (owner->*handler)(e); });
    }

    bool removeEventListener(const QString& type, QObject* owner, const QByteArray& key);

    template <typename Owner, typename Result>
    bool removeEventListener(const QString& type, Owner* owner, Result (Owner::*handler)(ServiceResultEvent&))
    {
        return removeEventListener(type, owner, memberKey(handler));
    }

    bool hasEventListener(const QString& type) const;

    // Runs every listener registered on this object for the event's type; never on anything else.
    void dispatchEvent(ServiceResultEvent& event);
    void dispatchEvent(ServiceResultEvent&& event) { dispatchEvent(event); }

signals:
    // Emitted after the listeners ran; lets tests and tools observe what a screen received.
    void eventDispatched(const QString& type);

private:
    template <typename Pmf> static QByteArray memberKey(Pmf pmf)
    {
        QByteArray key(sizeof(pmf), Qt::Uninitialized);
        std::memcpy(key.data(), &pmf, sizeof(pmf));
        return key;
    }

    struct Entry
    {
        QString type;
        QPointer<QObject> owner;
        bool hasOwner;
        QByteArray key;
        Listener fn;
    };
    QList<Entry> m_listeners;
};
