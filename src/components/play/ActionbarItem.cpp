/*
 * Holds a bar text that signals real changes, and turns the page's tap() into the tapped signal.
 */
#include "components/play/ActionbarItem.h"

ActionbarItem::ActionbarItem(const QString& text, QObject* parent)
    : PlayElement(QStringLiteral("actionbarItem"), parent), m_text(text)
{
}

void ActionbarItem::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void ActionbarItem::tap()
{
    emit tapped();
}
