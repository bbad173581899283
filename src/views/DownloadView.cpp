#include "views/DownloadView.h"

#include "Dao/DownloadDataObtain.h"
#include "components/DownloadClassesItemComponent.h"
#include "model/vo/CourseVO.h"
#include "model/vo/UserRecord.h"
#include "model/vo/UserVO.h"

DownloadView::DownloadView(QObject* parent) : OfflineLibraryView(QStringLiteral("DownloadView"), parent) {}

DownloadClassesItemComponent* DownloadView::createItem(ClassItemVO* entry)
{
    return new DownloadClassesItemComponent(entry);
}

void DownloadView::itemClickHandler(QObject* item)
{
    auto* plan = qobject_cast<DownloadClassesItemComponent*>(item);
    if (!plan || isClosed() || !library() || !classItemGroup()->contains(plan) || !navigator())
        return;
    // The copy is read before the plan becomes the one in use: a plan whose folder went since the
    // scan must not be named by the uploads of a plan that never opened. This screen then shows
    // the library anew, as it now is.
    CourseVO* course = library()->getDownloadCourseData(plan->id());
    if (!course) {
        navigator()->replace(screenName());
        return;
    }
    if (user() && plan->course()) {
        user()->moveToFrontOfHistory(plan->course());
        UserRecord::save(user());
    }
    navigator()->push(QStringLiteral("PrepareClassView"), QVariant::fromValue<QObject*>(course));
}

void DownloadView::backBtnHandler()
{
    if (navigator() && !isClosed())
        navigator()->push(QStringLiteral("TavoroView"));
}

void DownloadView::deleteBtnHandler()
{
    if (navigator() && !isClosed())
        navigator()->push(QStringLiteral("DeleteDownloadCourseView"));
}
