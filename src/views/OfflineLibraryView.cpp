/*
 * Fills the two element lists an offline screen shows: the constructor makes them empty, and the
 * first open() reads the user, scans the library and wraps each entry in an item whose tap reaches
 * itemClickHandler().
 */
#include "views/OfflineLibraryView.h"

#include "Dao/DownloadDataObtain.h"
#include "components/DownloadClassesItemComponent.h"
#include "components/OfflineTabComponent.h"
#include "dataOperation/PopmanagerTip.h"
#include "model/vo/UserRecord.h"
#include "model/vo/UserVO.h"

OfflineLibraryView::OfflineLibraryView(QString screenName, QObject* parent)
    : View(std::move(screenName), parent), m_navItemGroup(new ElementList(this)),
      m_classItemGroup(new ElementList(this)), m_tips(new PopmanagerTip(this))
{
    m_navItemGroup->setOwnsElements(true);
    m_classItemGroup->setOwnsElements(true);
}

void OfflineLibraryView::open()
{
    // A second call would append the tab and the items again.
    if (m_open)
        return;
    m_user = UserRecord::read();

    m_tips->toast(this, LoadingToast);

    m_library = new DownloadDataObtain(this, this);

    auto* tab = new OfflineTabComponent(AllTabText, AllTabKey, QStringLiteral("selected"));
    connect(tab, &OfflineTabComponent::clicked, this, &OfflineLibraryView::navItemHandler);
    m_navItemGroup->append(tab);

    QList<QObject*> items;
    for (ClassItemVO* entry : m_library->getDownPlanClassItemList()->itemsAs<ClassItemVO>()) {
        // createItem() is pure virtual here, so this loop cannot move into the constructor.
        DownloadClassesItemComponent* item = createItem(entry);
        connect(item, &DownloadClassesItemComponent::clicked, this, &OfflineLibraryView::itemClickHandler);
        items.append(item);
    }
    m_classItemGroup->appendAll(items);

    // Set before the signal, because isOpen notifies through opened().
    m_open = true;
    emit opened();
}
