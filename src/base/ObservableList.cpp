/*
 * Turns on ownership in the base list and checks types by meta object, accepting derived types
 * too.
 */
#include "base/ObservableList.h"

ObservableList::ObservableList(const QMetaObject* elementType, QObject* parent)
    : ElementList(parent), m_elementType(elementType)
{
    setOwnsElements(true);
}

bool ObservableList::accepts(const QObject* element) const
{
    return element && (!m_elementType || element->metaObject()->inherits(m_elementType));
}
