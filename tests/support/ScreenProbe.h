#pragma once

#include "base/View.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

// Listens on one screen for the given event names, as a screen's own listener would, and keeps what
// arrived, in order. Also reads the toasts that stand on a screen.
class ScreenProbe : public QObject
{
    Q_OBJECT
public:
    struct Received
    {
        QString type;
        QVariant data;
        QVariantList eventStatus;
    };

    explicit ScreenProbe(View* screen, const QStringList& eventNames = {}, QObject* parent = nullptr);

    void listen(const QString& eventName);

    const QList<Received>& received() const { return m_received; }
    int count() const { return int(m_received.size()); }
    int count(const QString& eventName) const;
    QStringList types() const;
    // The last event of that name; an empty record when none arrived.
    Received last(const QString& eventName) const;
    void clear() { m_received.clear(); }

    // The texts of the toasts on the screen's pop-up layer, front last.
    static QStringList toasts(const View* screen);

private:
    QPointer<View> m_screen;
    QList<Received> m_received;
};
