/*
 * Counts the requests holding a screen and deletes it through the event loop once it is closed and
 * idle.
 */
#include "base/View.h"

#include "base/Navigator.h"

View::View(QString screenName, QObject* parent)
    : EventDispatcher(parent), m_screenName(std::move(screenName)), m_popups(new ElementList(this))
{
}

View::~View() = default;

void View::holdForRequest()
{
    ++m_pending;
}

void View::releaseRequest()
{
    if (m_pending > 0)
        --m_pending;
    deleteWhenIdle();
}

void View::close()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closedChanged();
    deleteWhenIdle();
}

void View::deleteWhenIdle()
{
    // A view with a parent is left to that parent.
    if (m_closed && m_pending == 0 && !parent())
        deleteLater();
}

void View::backKeyHandler()
{
    if (m_navigator)
        m_navigator->pop();
}
