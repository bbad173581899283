#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>

// A container that the system fills and empties (a screen's groups, a period area, the pop-up
// layer). Its elements are QObjects with properties; QML renders each by its "kind" property.
// The list does not own its elements unless `setOwnsElements(true)`: removing one leaves its fate
// to whoever removed it.
class ElementList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles
    {
        ElementRole = Qt::UserRole + 1,
        KindRole
    };

    explicit ElementList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    Q_INVOKABLE QObject* at(int index) const;
    template <typename T> T* atAs(int index) const { return qobject_cast<T*>(at(index)); }
    int indexOf(const QObject* element) const;
    bool contains(const QObject* element) const { return indexOf(element) >= 0; }
    const QList<QObject*>& elements() const { return m_items; }

    void append(QObject* element);
    // Appends many elements with one insertion notice, for a list filled in one go (a plan's
    // thousands of periods); the same rules as append, without its cost per element.
    void appendAll(const QList<QObject*>& elements);
    void insert(int index, QObject* element);
    bool remove(QObject* element);
    QObject* takeAt(int index);
    void clear();

    void setOwnsElements(bool owns) { m_owns = owns; }

signals:
    void countChanged();

private:
    void forget(QObject* element);

    QList<QObject*> m_items;
    bool m_owns = false;
};
