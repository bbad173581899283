#pragma once

#include "service/TavoroService.h"

#include <QObject>
#include <QSet>

#include <functional>

// The requests a screen is waiting for, by ticket: it waits while one of them has neither been
// handled nor failed. The screen offers this as its `waiting` property, which its page shows as a
// busy indicator; a request that the screen no longer cares for (a row that was replaced, the
// detail of an earlier tap) is forgotten and stops counting at once.
class PendingRequests : public QObject
{
    Q_OBJECT
public:
    explicit PendingRequests(TavoroService* service, QObject* parent = nullptr);

    bool isWaiting() const { return !m_tickets.isEmpty(); }
    void await(TavoroService::RequestTicket ticket);
    void forget(TavoroService::RequestTicket ticket);
    void forgetAll();

signals:
    void waitingChanged();

private:
    void change(const std::function<void()>& step);

    QSet<TavoroService::RequestTicket> m_tickets;
};
