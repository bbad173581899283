/*
 * Runs each change of the screen stack as a queued step, one at a time. The public calls wrap
 * their work in schedule; a step edits the entries and calls showTop, which drops the old view and
 * has the registered factory make the new one. Opening is a further step, queued by pageReady or
 * by showTop itself.
 */
#include "base/Navigator.h"

#include "base/View.h"

Navigator::Navigator(QObject* parent) : QObject(parent) {}

Navigator::~Navigator()
{
    dropCurrent();
}

void Navigator::registerScreen(const QString& kind, const QString& pageUrl, Factory factory)
{
    m_screens.insert(kind, Screen{pageUrl, std::move(factory)});
}

QString Navigator::currentPage() const
{
    return m_stack.isEmpty() ? QString() : m_screens.value(m_stack.last().kind).pageUrl;
}

QStringList Navigator::kinds() const
{
    QStringList result;
    for (const Entry& e : m_stack)
        result << e.kind;
    return result;
}

void Navigator::push(const QString& kind, const QVariant& data)
{
    schedule([this, kind, data] {
        if (!m_screens.contains(kind))
            return;
        m_stack.append(Entry{kind, data});
        showTop();
    });
}

void Navigator::pop()
{
    schedule([this] {
        // The size is checked when the step runs, since earlier steps may have changed the stack.
        if (m_stack.size() <= 1)
            return;
        m_stack.removeLast();
        showTop();
    });
}

void Navigator::replace(const QString& kind, const QVariant& data)
{
    schedule([this, kind, data] {
        if (!m_screens.contains(kind))
            return;
        if (!m_stack.isEmpty())
            m_stack.removeLast();
        m_stack.append(Entry{kind, data});
        showTop();
    });
}

void Navigator::reset(const QString& kind, const QVariant& data)
{
    schedule([this, kind, data] {
        if (!m_screens.contains(kind))
            return;
        m_stack.clear();
        m_stack.append(Entry{kind, data});
        showTop();
    });
}

void Navigator::backKey()
{
    if (m_current)
        m_current->backKeyHandler();
}

void Navigator::menuKey()
{
    if (m_current)
        m_current->menuKeyHandler();
}

void Navigator::pageReady(View* view)
{
    if (!view || view != m_current)
        return;
    schedule([this, view] {
        // A step queued earlier may have replaced the view, so it is compared again.
        if (view == m_current)
            view->open();
    });
}

void Navigator::schedule(std::function<void()> step)
{
    m_pending.append(std::move(step));
    if (!m_busy)
        runPending();
}

void Navigator::runPending()
{
    m_busy = true;
    while (!m_pending.isEmpty()) {
        // The step leaves the queue before it runs, because it may append others; with m_busy set,
        // those wait for this loop.
        auto step = m_pending.takeFirst();
        step();
    }
    m_busy = false;
}

void Navigator::dropCurrent()
{
    if (View* old = m_current) {
        m_current = nullptr;
        // The view must have no parent before close, or it would not delete itself. Being detached
        // also lets it outlive the navigator while requests hold it.
        old->setParent(nullptr);
        old->close();
    }
}

void Navigator::showTop()
{
    dropCurrent();
    const Entry top = m_stack.last();
    View* view = m_screens.value(top.kind).factory(top.data);
    if (!view) {
        // A factory that returns null loses its entry; no view is current then, and the screen
        // below is not created again.
        m_stack.removeLast();
        emit currentChanged();
        return;
    }
    view->setParent(this);
    view->setNavigator(this);
    m_current = view;
    emit currentChanged();
    if (m_opensWithoutPage)
        m_pending.append([this, view] {
            if (view == m_current)
                view->open();
        });
}

View* Navigator::currentView() const
{
    return m_current;
}
