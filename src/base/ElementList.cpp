/*
 * A flat list model over QObject pointers in which an element appears at most once. Additions
 * connect to the element's destroyed signal, so that forget drops the row when someone else
 * deletes it; takeAt and clear undo that connection. With ownership on, additions make the list
 * the element's parent, and remove and clear delete elements through the event loop.
 */
#include "base/ElementList.h"

#include <QSet>

ElementList::ElementList(QObject* parent) : QAbstractListModel(parent) {}

int ElementList::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ElementList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    QObject* element = m_items.at(index.row());
    switch (role) {
    case ElementRole:
        return QVariant::fromValue(element);
    case KindRole:
        return element->property("kind");
    default:
        return {};
    }
}

QHash<int, QByteArray> ElementList::roleNames() const
{
    return {{ElementRole, "element"}, {KindRole, "kind"}};
}

QObject* ElementList::at(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

int ElementList::indexOf(const QObject* element) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i) == element)
            return i;
    }
    return -1;
}

void ElementList::append(QObject* element)
{
    insert(int(m_items.size()), element);
}

void ElementList::insert(int index, QObject* element)
{
    if (!element || contains(element))
        return;
    // With three elements, index 7 becomes 3 (append) and -2 becomes 0.
    index = std::clamp(index, 0, int(m_items.size()));
    if (m_owns)
        element->setParent(this);
    // An element deleted by its owner leaves the list by itself.
    connect(element, &QObject::destroyed, this, [this, element] { forget(element); });
    beginInsertRows({}, index, index);
    m_items.insert(index, element);
    endInsertRows();
    emit countChanged();
}

void ElementList::appendAll(const QList<QObject*>& elements)
{
    // The set spares a scan of the list for each element; adding to it in the loop also drops
    // duplicates within `elements`.
    QSet<const QObject*> present(m_items.cbegin(), m_items.cend());
    QList<QObject*> added;
    added.reserve(elements.size());
    for (QObject* element : elements) {
        if (element && !present.contains(element)) {
            present.insert(element);
            added.append(element);
        }
    }
    if (added.isEmpty())
        return;
    for (QObject* element : std::as_const(added)) {
        if (m_owns)
            element->setParent(this);
        connect(element, &QObject::destroyed, this, [this, element] { forget(element); });
    }
    // The last row is inclusive: three elements and two added give rows 3 to 4.
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + added.size()) - 1);
    m_items.append(added);
    endInsertRows();
    emit countChanged();
}

bool ElementList::remove(QObject* element)
{
    const int index = indexOf(element);
    if (index < 0)
        return false;
    QObject* taken = takeAt(index);
    if (m_owns)
        taken->deleteLater();
    return true;
}

QObject* ElementList::takeAt(int index)
{
    // The caller decides what becomes of the element. An owning list remains its QObject parent
    // until that is changed.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    beginRemoveRows({}, index, index);
    QObject* element = m_items.takeAt(index);
    endRemoveRows();
    // Without this, an element put back later would be connected twice.
    disconnect(element, &QObject::destroyed, this, nullptr);
    emit countChanged();
    return element;
}

void ElementList::clear()
{
    if (m_items.isEmpty())
        return;
    beginResetModel();
    // The list is emptied inside the reset and the elements are released only afterwards, so views
    // have let go of the rows by then.
    const QList<QObject*> old = std::exchange(m_items, {});
    endResetModel();
    for (QObject* element : old) {
        disconnect(element, &QObject::destroyed, this, nullptr);
        if (m_owns)
            element->deleteLater();
    }
    emit countChanged();
}

// Runs while the element is being destroyed, so its pointer is only compared and never used to
// reach the object.
void ElementList::forget(QObject* element)
{
    const int index = indexOf(element);
    if (index < 0)
        return;
    beginRemoveRows({}, index, index);
    m_items.removeAt(index);
    endRemoveRows();
    emit countChanged();
}
