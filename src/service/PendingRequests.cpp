/*
 * Holds the awaited tickets in a set and passes each change of it through change(), so that
 * waitingChanged comes only when the set turns from empty to filled or back.
 */
#include "service/PendingRequests.h"

#include "base/View.h" // TavoroService.h hands out its screen

PendingRequests::PendingRequests(TavoroService* service, QObject* parent) : QObject(parent)
{
    if (service)
        connect(service, &TavoroService::requestEnded, this, &PendingRequests::forget);
}

void PendingRequests::await(TavoroService::RequestTicket ticket)
{
    // No request is sent under ticket 0, so requestEnded would never take it out again.
    if (ticket != 0)
        change([this, ticket] { m_tickets.insert(ticket); });
}

void PendingRequests::forget(TavoroService::RequestTicket ticket)
{
    change([this, ticket] { m_tickets.remove(ticket); });
}

void PendingRequests::forgetAll()
{
    change([this] { m_tickets.clear(); });
}

void PendingRequests::change(const std::function<void()>& step)
{
    // With tickets 3 and 4 held, removing 3 emits nothing and removing 4 does.
    const bool before = isWaiting();
    step();
    if (isWaiting() != before)
        emit waitingChanged();
}
