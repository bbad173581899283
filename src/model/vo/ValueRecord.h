#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// Helpers shared by the value records (the …VO types): plain QObjects whose fields are their
// properties, in declaration order.
namespace ValueRecord {

// Unset (a null text) and empty ("") are different values of a text field: a record read back from
// storage must tell them apart, and setting "" on an unset field is a change.
inline bool assign(QString& field, const QString& value)
{
    if (field == value && field.isNull() == value.isNull())
        return false;
    field = value;
    return true;
}

// A record owns the sub-records and lists that it holds. The one it lets go of is deleted later,
// not at once, so that a caller still holding it in the current handler does not dangle.
template <typename T> bool adopt(QPointer<T>& field, T* value, QObject* owner)
{
    if (field == value)
        return false;
    T* old = field;
    field = value;
    if (value)
        value->setParent(owner);
    if (old && old->parent() == owner)
        old->deleteLater();
    return true;
}

// Copies every stored, writable field declared below QObject. Meant for records of plain fields:
// a field that holds an object would be shared, not copied.
void copyFields(const QObject& from, QObject& to);

template <typename T> T* clone(const T& from, QObject* parent)
{
    auto* copy = new T(parent);
    copyFields(from, *copy);
    return copy;
}

} // namespace ValueRecord
