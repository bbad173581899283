#include "TestStores.h"

#include "platform/LocalStore.h"

#include <QCoreApplication>

namespace TestStores {

void resetAll()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // A store leaves the registry of open stores as it is deleted.
    const QList<LocalStore*> stores = app->findChildren<LocalStore*>(Qt::FindDirectChildrenOnly);
    for (LocalStore* store : stores)
        delete store;
}

} // namespace TestStores
