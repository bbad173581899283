/*
 * Lets the user mark plans of the offline library and delete them after a confirmation. Taps
 * toggle marks on the items; the delete button collects the marked plans into m_deleteList and
 * opens an alert with their number. Confirming hands the surviving entries to the library and
 * moves on to the download page, while cancelling only closes the alert. m_confirm points to the
 * alert now being asked, and m_deleteAlert holds it for display.
 */
#include "views/DeleteDownloadCourseView.h"

#include "Dao/DownloadDataObtain.h"
#include "components/DeleteClassesItemComponent.h"
#include "components/play/AlertComponent.h"
#include "dataOperation/PopmanagerTip.h"

DeleteDownloadCourseView::DeleteDownloadCourseView(QObject* parent)
    : OfflineLibraryView(QStringLiteral("DeleteDownloadCourseView"), parent),
      m_deleteAlert(new ElementList(this))
{
    // The panels are created without a parent, so this list has to own them.
    m_deleteAlert->setOwnsElements(true);
}

QString DeleteDownloadCourseView::confirmText(int deleteNum)
{
    return QStringLiteral("确定删除选中的 %1 个导学案吗？").arg(deleteNum);
}

DownloadClassesItemComponent* DeleteDownloadCourseView::createItem(ClassItemVO* entry)
{
    return new DeleteClassesItemComponent(entry);
}

bool DeleteDownloadCourseView::isConfirmPanelVisible() const
{
    return m_confirm && m_confirm->isVisible();
}

QList<ClassItemVO*> DeleteDownloadCourseView::deleteList() const
{
    // Entries are held as QPointers, so one destroyed while the question was open is left out; the
    // result can be shorter than the number shown.
    QList<ClassItemVO*> list;
    for (const QPointer<ClassItemVO>& entry : m_deleteList) {
        if (entry)
            list.append(entry);
    }
    return list;
}

void DeleteDownloadCourseView::itemClickHandler(QObject* item)
{
    auto* plan = qobject_cast<DeleteClassesItemComponent*>(item);
    // Ignores an object of another type and an item that is no longer in the group, such as a late
    // tap after the list was rebuilt.
    if (!plan || isClosed() || !classItemGroup()->contains(plan))
        return;
    plan->toggleMark();
}

void DeleteDownloadCourseView::backBtnHandler()
{
    if (navigator() && !isClosed())
        navigator()->pop();
}

void DeleteDownloadCourseView::deleteBtnHandler()
{
    if (isClosed() || !isOpen())
        return;
    // Rebuilt from the current marks on every press, so nothing remains from a question that was
    // cancelled.
    m_deleteList.clear();
    for (QObject* element : classItemGroup()->elements()) {
        auto* plan = qobject_cast<DeleteClassesItemComponent*>(element);
        if (plan && plan->isMarked() && plan->course())
            m_deleteList.append(plan->course());
    }
    if (m_deleteList.isEmpty()) {
        tips()->toast(this, NothingSelectedToast);
        return;
    }
    if (m_deleteNum != m_deleteList.size()) {
        m_deleteNum = int(m_deleteList.size());
        emit deleteNumChanged();
    }
    // A closed alert takes no more taps, so every question gets a panel of its own; one still
    // shown is replaced by the new count. Panels closed earlier go now, not inside their own taps.
    closeConfirmPanel();
    // Must follow closeConfirmPanel(), which still uses the old panel.
    m_deleteAlert->clear();
    auto* panel = new AlertComponent;
    panel->setAlertContent(confirmText(m_deleteNum));
    panel->setAlertOK(QStringLiteral("删除"));
    panel->setAlertCancel(AlertComponent::defaultCancelCaption());
    connect(panel, &AlertComponent::okTapped, this, &DeleteDownloadCourseView::confirmHandler);
    connect(panel, &AlertComponent::cancelTapped, this, &DeleteDownloadCourseView::cancelHandler);
    connect(panel, &AlertComponent::visibleChanged, this,
            &DeleteDownloadCourseView::confirmPanelVisibleChanged);
    m_confirm = panel;
    m_deleteAlert->append(panel);
    emit confirmPanelVisibleChanged();
}

void DeleteDownloadCourseView::confirmHandler()
{
    if (!isConfirmPanelVisible() || isClosed())
        return;
    // Closing first clears m_confirm, so a second tap on OK stops at the check above and cannot
    // delete twice.
    closeConfirmPanel();
    if (library())
        library()->deleteLearnPlan(deleteList());
    // Only now, because deleteList() reads it for the call above.
    m_deleteList.clear();
    if (navigator())
        navigator()->push(QStringLiteral("DownloadView"));
}

void DeleteDownloadCourseView::cancelHandler()
{
    closeConfirmPanel();
}

void DeleteDownloadCourseView::closeConfirmPanel()
{
    if (!m_confirm)
        return;
    AlertComponent* panel = m_confirm;
    m_confirm = nullptr;
    // Cut before close(), so the panel's own visibleChanged does not arrive here and the change is
    // announced once, below. The panel object stays in m_deleteAlert, since this may be running
    // inside its own tap signal.
    disconnect(panel, nullptr, this, nullptr);
    panel->close();
    emit confirmPanelVisibleChanged();
}
