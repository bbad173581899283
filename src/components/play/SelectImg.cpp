/*
 * Holds the state of one option image for the page's bindings. Each setter returns early on an
 * equal value and otherwise stores it before emitting its change signal, so a slot reads the new
 * value and bindings are not re-evaluated for nothing.
 */
#include "components/play/SelectImg.h"

SelectImg::SelectImg(int imgNum, QObject* parent)
    : PlayElement(QStringLiteral("selectImg"), parent), m_imgNum(imgNum)
{
}

void SelectImg::setSource(const QString& source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
}

void SelectImg::setChosen(bool chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    emit chosenChanged();
}

void SelectImg::setAccessibleName(const QString& name)
{
    if (name == m_accessibleName)
        return;
    m_accessibleName = name;
    emit accessibleNameChanged();
}

void SelectImg::setExclusive(bool exclusive)
{
    if (exclusive == m_exclusive)
        return;
    m_exclusive = exclusive;
    emit exclusiveChanged();
}
