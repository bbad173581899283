#pragma once

#include "base/ElementList.h"

#include <QList>

// A list of typed records that others can watch: the history list and the saved combinations of
// the user record, and the course lists. It owns its elements; one that is removed is deleted later.
// Changes are announced by the model signals (rowsInserted, rowsRemoved, modelReset) and countChanged.
class ObservableList : public ElementList
{
    Q_OBJECT
public:
    // `elementType` says which records belong in the list (nullptr: any); the store uses it to reject
    // a stored list that holds records of another type.
    explicit ObservableList(const QMetaObject* elementType = nullptr, QObject* parent = nullptr);

    const QMetaObject* elementType() const { return m_elementType; }
    bool accepts(const QObject* element) const;

    template <typename T> QList<T*> itemsAs() const
    {
        QList<T*> items;
        for (QObject* element : elements()) {
            if (T* item = qobject_cast<T*>(element))
                items.append(item);
        }
        return items;
    }

    // Removes (and deletes later) every element for which `pred(QObject*)` holds; returns how many.
    template <typename Pred> int removeIf(Pred pred)
    {
        int removed = 0;
        for (int i = count() - 1; i >= 0; --i) {
            if (pred(at(i))) {
                takeAt(i)->deleteLater();
                ++removed;
            }
        }
        return removed;
    }

private:
    const QMetaObject* m_elementType;
};
