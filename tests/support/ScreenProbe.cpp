/*
 * Subscribes to named events on a view and appends a record of each arrival to one list, which the
 * query methods then scan. The constructor and listen() add names through the same path, so
 * listening can be widened later. toasts() is independent of that list and reads the pop-up layer
 * directly.
 */
#include "ScreenProbe.h"

#include "dataOperation/ToastLabelComponent.h"

ScreenProbe::ScreenProbe(View* screen, const QStringList& eventNames, QObject* parent)
    : QObject(parent), m_screen(screen)
{
    for (const QString& name : eventNames)
        listen(name);
}

void ScreenProbe::listen(const QString& eventName)
{
    // The guarded pointer is null if no screen was given or it has since been destroyed.
    if (!m_screen)
        return;
    m_screen->addEventListener(eventName, this, QByteArrayLiteral("ScreenProbe"),
                               [this](ServiceResultEvent& e) {
                                   m_received.append(Received{e.type(), e.data, e.eventStatus});
                               });
}

int ScreenProbe::count(const QString& eventName) const
{
    int n = 0;
    for (const Received& r : m_received)
        n += r.type == eventName ? 1 : 0;
    return n;
}

QStringList ScreenProbe::types() const
{
    QStringList out;
    for (const Received& r : m_received)
        out << r.type;
    return out;
}

ScreenProbe::Received ScreenProbe::last(const QString& eventName) const
{
    // Searches from the newest record; on an empty list i starts at -1 and the loop is skipped.
    for (qsizetype i = m_received.size() - 1; i >= 0; --i) {
        if (m_received.at(i).type == eventName)
            return m_received.at(i);
    }
    return {};
}

QStringList ScreenProbe::toasts(const View* screen)
{
    QStringList out;
    if (!screen)
        return out;
    for (QObject* element : screen->popups()->elements()) {
        if (auto* toast = qobject_cast<ToastLabelComponent*>(element))
            out << toast->toastStr();
    }
    return out;
}
