#include "views/OwnerCenterView.h"

#include "Dao/DownloadDataObtain.h"
#include "components/ClassesItemComponent.h"
#include "dataOperation/TextCut.h"
#include "model/vo/CourseVO.h"
#include "model/vo/UserRecord.h"
#include "platform/LocalStore.h"
#include "service/TavoroService.h"

#include <utility>

QString OwnerCenterView::shownUserName(const QString& userName)
{
    return TextCut::cut(userName, UserNameLength, u"...");
}

OwnerCenterView::OwnerCenterView(QObject* parent)
    : View(QStringLiteral("OwnerCenterView"), parent), m_historyArr(new ElementList(this)),
      m_updateNotice(new UpdateNotice(this))
{
    m_historyArr->setOwnsElements(true);
    connect(m_updateNotice, &UpdateNotice::changed, this, &OwnerCenterView::updateChanged);
}

void OwnerCenterView::open()
{
    if (m_opened)
        return;
    m_opened = true;
    m_service = new TavoroService(this, this);
    m_pending = new PendingRequests(m_service, this);
    connect(m_pending, &PendingRequests::waitingChanged, this, &OwnerCenterView::waitingChanged);

    m_user = UserRecord::read();
    if (!m_user) {
        if (navigator())
            navigator()->push(QStringLiteral("LoginView"));
        return;
    }

    m_userName = shownUserName(m_user->userName());
    m_userImg = m_user->userImg();
    m_userChannelName = m_user->channel() ? m_user->channel()->channelName() : QString();
    m_userSubjectName = m_user->subject() ? m_user->subject()->subjectName() : QString();
    m_userTextBookName = m_user->textBook() ? m_user->textBook()->textBookName() : QString();
    m_userGradeName = m_user->grade() ? m_user->grade()->gradeName() : QString();
    emit userShown();

    if (ObservableList* history = m_user->historyClass()) {
        QList<QObject*> cards;
        for (const ClassItemVO* entry : history->itemsAs<ClassItemVO>()) {
            auto* card = new ClassesItemComponent(entry);
            connect(card, &ClassesItemComponent::clicked, this, &OwnerCenterView::historyItem_clickHandler);
            cards.append(card);
        }
        m_historyArr->appendAll(cards);
    }
}

bool OwnerCenterView::canNavigate() const
{
    // A screen that was left still hears late answers; it must not move the stack any more.
    return navigator() && !isClosed();
}

void OwnerCenterView::historyItem_clickHandler(QObject* card)
{
    auto* item = qobject_cast<ClassesItemComponent*>(card);
    if (!item || !m_user || !canNavigate() || !m_historyArr->contains(item))
        return;

    // The uploads made while the plan plays name the front of the history list. The row on this
    // screen stays as it was shown.
    m_user->moveToFrontOfHistory(item->course());
    UserRecord::save(m_user);

    // Unlike the course list, a plan opens here whatever its release text says. This tap
    // supersedes any earlier one whose detail is still on its way.
    m_pending->forget(std::exchange(m_openingPlan, 0));
    DownloadDataObtain library(this);
    if (CourseVO* course = library.getDownloadCourseData(item->id())) {
        navigator()->push(QStringLiteral("PrepareClassView"), QVariant::fromValue<QObject*>(course));
        return;
    }
    addEventListener(ServiceResultEvent::CourseDataStatus, this, &OwnerCenterView::courseDataHandler);
    addEventListener(ServiceResultEvent::NewVersion, this, &OwnerCenterView::newVersionHandler);
    m_openingPlan = m_service->getCourseData(item->id());
    m_pending->await(m_openingPlan);
}

bool OwnerCenterView::isLatestDetail() const
{
    return m_openingPlan != 0 && TavoroService::deliveringRequest() == m_openingPlan;
}

void OwnerCenterView::courseDataHandler(ServiceResultEvent& event)
{
    auto* course = qobject_cast<CourseVO*>(event.data.value<QObject*>());
    if (!course || !isLatestDetail() || !canNavigate())
        return;
    m_openingPlan = 0;
    navigator()->push(QStringLiteral("PrepareClassView"), QVariant::fromValue<QObject*>(course));
}

// The plan needs a newer application: the same notice as on the course list, with the address of
// the update page on the clipboard.
void OwnerCenterView::newVersionHandler(ServiceResultEvent& event)
{
    if (isClosed() || !isLatestDetail())
        return;
    m_openingPlan = 0;
    m_updateNotice->show(event.eventStatus.value(2).toString(), m_service->baseUrl() + UpdatePagePath);
}

void OwnerCenterView::updateCloseHandler()
{
    m_updateNotice->updateCloseHandler();
}

void OwnerCenterView::courseListHandler()
{
    if (canNavigate())
        navigator()->push(QStringLiteral("TavoroView"));
}

void OwnerCenterView::preferencesHandler()
{
    if (canNavigate())
        navigator()->push(QStringLiteral("PreferencesView"));
}

void OwnerCenterView::logoutHandler()
{
    if (!canNavigate())
        return;
    LocalStore* store = UserRecord::store();
    if (!store || !store->read(UserRecord::Key))
        return;
    store->remove(UserRecord::Key);
    store->clear();
    m_user = nullptr;
    // Nothing of the signed-out user is left to go back to: the login screen stands alone.
    navigator()->reset(QStringLiteral("LoginView"));
}
