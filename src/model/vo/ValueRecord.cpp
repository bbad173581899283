/*
 * Copies one QObject's properties into another by name, going by the source's meta-object.
 */
#include "model/vo/ValueRecord.h"

#include <QMetaProperty>

void ValueRecord::copyFields(const QObject& from, QObject& to)
{
    const QMetaObject* meta = from.metaObject();
    // Starting past QObject's own properties leaves objectName uncopied.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty field = meta->property(i);
        if (field.isStored() && field.isWritable())
            to.setProperty(field.name(), field.read(&from));
    }
}
