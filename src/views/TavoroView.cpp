/*
 * Drives the course list. The base data builds the subject tabs and asks for the first page; a tab
 * tap replaces the card row, the load-more control extends it, and a card tap opens a plan from
 * the offline library or through a detail request. Answers are matched by ticket: m_rowRequests
 * knows the pages of the row shown, m_openingPlan the detail wanted, m_pending what is being
 * waited for. Code that starts or drops a request must keep these in step. Service and tracker
 * exist only after open().
 */
#include "views/TavoroView.h"

#include "Dao/DownloadDataObtain.h"
#include "base/ObservableList.h"
#include "components/ClassesItemComponent.h"
#include "model/vo/CourseVO.h"
#include "model/vo/UserRecord.h"
#include "model/vo/UserVO.h"
#include "platform/Device.h"
#include "platform/LocalStore.h"
#include "platform/Platform.h"
#include "service/TavoroService.h"

#include <utility>

TavoroView::TavoroView(QObject* parent)
    : View(QStringLiteral("TavoroView"), parent), m_navItemGroup(new ElementList(this)),
      m_classItemGroup(new ElementList(this)), m_updateNotice(new UpdateNotice(this))
{
    // Tabs, cards and load-more controls are created without naming a parent, so the lists have to
    // own them.
    m_navItemGroup->setOwnsElements(true);
    m_classItemGroup->setOwnsElements(true);
    connect(m_updateNotice, &UpdateNotice::changed, this, &TavoroView::updateChanged);
}

TavoroView::~TavoroView() = default;

void TavoroView::open()
{
    // The service comes first because the request tracker is built on it.
    m_service = new TavoroService(this, this);
    m_pending = new PendingRequests(m_service, this);
    connect(m_pending, &PendingRequests::waitingChanged, this, &TavoroView::waitingChanged);
    m_user = UserRecord::read();
    // With no readable record a new user stands in, so the handlers below still have one to read
    // and store.
    if (!m_user)
        m_user = new UserVO(this);
    // Registered before the request so the answer finds its listener.
    addEventListener(ServiceResultEvent::BaseDataStatus, this, &TavoroView::baseDataHandler);
    m_service->getBaseData();
}

void TavoroView::backKeyHandler()
{
    if (Device* device = Platform::device())
        device->exit(0);
}

QList<UserSubjectVO*> TavoroView::combinations() const
{
    if (!m_user || !m_user->userSubjectArray())
        return {};
    return m_user->userSubjectArray()->itemsAs<UserSubjectVO>();
}

QString TavoroView::currentChannelCode() const
{
    return m_user && m_user->channel() ? m_user->channel()->channelCode() : QString();
}

// m_stageHasCombinations starts as true, so the hint to add a subject does not appear while the
// base data is still on its way.
QString TavoroView::preferencesText() const
{
    if (!m_stageHasCombinations) {
        const QString stage = m_user && m_user->channel() ? m_user->channel()->channelName() : QString();
        return QStringLiteral("请在学段 “") + stage + QStringLiteral("” 下添加学科");
    }
    return m_userChannelName + QStringLiteral(" · ") + m_userSubjectName + QStringLiteral(" · ") +
           m_userTextBookName + QStringLiteral(" · ") + m_userGradeName;
}

void TavoroView::setSelectionNames(const QString& channel, const QString& subject, const QString& textBook,
                                   const QString& grade)
{
    m_userChannelName = channel;
    m_userSubjectName = subject;
    m_userTextBookName = textBook;
    m_userGradeName = grade;
    emit selectionChanged();
}

// The early return keeps pageNumChanged silent when resetRow sets page 1 on a row that is already
// there.
void TavoroView::setPageNum(int page)
{
    if (page == m_pageNum)
        return;
    m_pageNum = page;
    emit pageNumChanged();
}

void TavoroView::baseDataHandler(ServiceResultEvent&)
{
    // The tabs and the first page are built once per arrival of the base data; a second arrival
    // starts them over rather than adding a second set.
    m_navItemGroup->clear();
    resetRow();

    // The all tab comes first and starts selected, in line with the code and names set next.
    // resetRow has already set page 1, which requestPage reads.
    appendTab(new SubjectTab(AllCode, AllName, true));
    m_selectedCode = AllCode;
    setSelectionNames(AllName, AllName, AllName, AllName);
    requestPage(AllCode);

    bool matched = false;
    const QString stage = currentChannelCode();
    // Only combinations of the user's current stage get a tab: two in this stage and one in
    // another make three tabs, counting the all tab.
    for (UserSubjectVO* combination : combinations()) {
        if (combination->channelCode() != stage)
            continue;
        appendTab(new SubjectTab(combination->subjectID(), combination->subjectName(), false));
        matched = true;
    }
    m_stageHasCombinations = matched;
    m_preferencesModifyVisible = matched;
    // A second emit is needed: setSelectionNames signalled before the two flags above had their
    // new values, and preferencesText depends on them.
    emit selectionChanged();
}

void TavoroView::appendTab(SubjectTab* tab)
{
    // code() returns a reference into the tapped tab, so navItem_clickHandler must not delete tabs
    // while it still uses its argument.
    connect(tab, &SubjectTab::clicked, this,
            [this](SubjectTab* tapped) { navItem_clickHandler(tapped->code()); });
    m_navItemGroup->append(tab);
}

// Selects the tab with this code, unselects the rest and starts a new card row from page 1. A code
// that no tab carries leaves the row, the names and the user's subject as they are.
void TavoroView::navItem_clickHandler(const QString& code)
{
    bool found = false;
    for (QObject* element : m_navItemGroup->elements()) {
        auto* tab = qobject_cast<SubjectTab*>(element);
        if (!tab)
            continue;
        tab->setSelected(tab->code() == code);
        found = found || tab->code() == code;
    }
    if (!found)
        return;

    m_selectedCode = code;
    if (code == AllCode) {
        setSelectionNames(AllName, AllName, AllName, AllName);
    } else {
        UserSubjectVO* chosen = nullptr;
        for (UserSubjectVO* combination : combinations()) {
            if (combination->subjectID() == code)
                chosen = combination; // the last one in list order wins
        }
        if (chosen)
            setSelectionNames(chosen->channelName(), chosen->subjectName(), chosen->textBookName(),
                              chosen->gradeName());
    }
    // Has to precede requestPage: it sets the page number the request will read, and run later it
    // would forget the new ticket.
    resetRow();
    if (m_user) {
        // moreItem_clickHandler reads this ID back to know which subject to continue.
        if (m_user->subject())
            m_user->subject()->setSubjectID(code);
        m_user->setUserSubject(code);
    }
    requestPage(code);
}

// Empties the row and disowns its open requests. Forgetting the tickets stops the wait for them,
// and clearing the hash makes courseListHandler and pageLost ignore their late outcome.
void TavoroView::resetRow()
{
    m_classItemGroup->clear();
    for (auto it = m_rowRequests.cbegin(); m_pending && it != m_rowRequests.cend(); ++it)
        m_pending->forget(it.key());
    m_rowRequests.clear();
    setPageNum(1);
}

void TavoroView::requestPage(const QString& code)
{
    if (code == AllCode)
        requestAllPage();
    else
        requestSubjectPage(code);
}

void TavoroView::requestAllPage()
{
    if (!m_service || !m_user)
        return;
    addEventListener(ServiceResultEvent::AllCourseListStatus, this, &TavoroView::courseListHandler);
    QPointer<TavoroView> self(this);
    // The ticket is known only once the call returns, so the failure callback asks the service
    // which request is being delivered. The guarded pointer covers a screen that is gone by then.
    const TavoroService::RequestTicket ticket =
        m_service->getAllCourseList(m_user->userID(), m_pageNum, [self] {
            if (self)
                self->pageLost(TavoroService::deliveringRequest());
        });
    // Stored after the call, which relies on the answer arriving later than this line; an answer
    // without an entry here is dropped.
    m_rowRequests.insert(ticket, m_pageNum);
    m_pending->await(ticket);
}

void TavoroView::requestSubjectPage(const QString& subjectID)
{
    if (!m_service || !m_user)
        return;
    QPointer<TavoroView> self(this);
    // Every saved combination with this subject gets its own request and ticket, all for the same
    // page number. With no match nothing is asked for.
    for (UserSubjectVO* combination : combinations()) {
        if (combination->subjectID() != subjectID)
            continue;
        addEventListener(ServiceResultEvent::CourseListStatus, this, &TavoroView::courseListHandler);
        const TavoroService::RequestTicket ticket =
            m_service->getCourseList(m_user->userID(), combination->channelCode(), combination->gradeCode(),
                                     combination->subjectID(), combination->textBookID(), m_pageNum, [self] {
                                         if (self)
                                             self->pageLost(TavoroService::deliveringRequest());
                                     });
        m_rowRequests.insert(ticket, m_pageNum);
        m_pending->await(ticket);
    }
}

void TavoroView::pageLost(TavoroService::RequestTicket ticket)
{
    // Only the newest page of the row shown now is taken back: the next load-more tap asks for it
    // again. The first page has no load-more control to retry with; a tap on the tab asks again.
    const auto request = m_rowRequests.constFind(ticket);
    // resetRow has dropped the ticket, so the loss concerns a row no longer shown.
    if (request == m_rowRequests.cend())
        return;
    // Copied before the erase, which invalidates the iterator.
    const int page = *request;
    m_rowRequests.erase(request);
    // If page 3 is lost while it is the newest, the number returns to 2 and the next tap asks for
    // 3 again. A second lost request for page 3 then no longer matches, so the number is not
    // lowered twice.
    if (page != m_pageNum || page <= 1)
        return;
    setPageNum(page - 1);
}

void TavoroView::moreItem_clickHandler()
{
    // Raised before the request because both request methods read m_pageNum. If the page is lost
    // or empty, the number is taken back.
    setPageNum(m_pageNum + 1);
    if (m_userSubjectName == AllName) {
        requestAllPage();
        return;
    }
    if (m_user && m_user->subject())
        requestSubjectPage(m_user->subject()->subjectID());
}

void TavoroView::courseListHandler(ServiceResultEvent& event)
{
    auto* list = qobject_cast<ObservableList*>(event.data.value<QObject*>());
    // A page asked for before the row was replaced (a tab tap) has no place in the row shown now.
    if (!list || !m_rowRequests.remove(TavoroService::deliveringRequest()))
        return;
    if (m_pageNum != 1 && m_classItemGroup->count() > 0) {
        // The load-more control of the previous page makes way for this page's cards.
        if (qobject_cast<LoadMoreItem*>(m_classItemGroup->at(m_classItemGroup->count() - 1)))
            m_classItemGroup->remove(m_classItemGroup->at(m_classItemGroup->count() - 1));
    }
    const QList<ClassItemVO*> items = list->itemsAs<ClassItemVO>();
    // An empty page does not count: if page 4 brings nothing, the number returns to 3 and the next
    // tap asks for 4 again.
    if (items.isEmpty() && m_pageNum != 1)
        setPageNum(m_pageNum - 1);

    QList<QObject*> cards;
    // One extra place for the load-more control.
    cards.reserve(items.size() + 1);
    for (ClassItemVO* item : items) {
        auto* card = new ClassesItemComponent(item);
        connect(card, &ClassesItemComponent::clicked, this, &TavoroView::classItem_clickHandler);
        cards.append(card);
    }
    // Added even after an empty page, since the previous control was removed above and the student
    // needs one to ask again.
    auto* more = new LoadMoreItem;
    connect(more, &LoadMoreItem::clicked, this, &TavoroView::moreItem_clickHandler);
    cards.append(more);
    m_classItemGroup->appendAll(cards);

    // The check is spent only by a page that the student can see: its notice appears on this screen.
    if (STATIC_CONSENT_EXP == 0 && m_service && !isClosed()) {
        addEventListener(ServiceResultEvent::CheckUpdate, this, &TavoroView::checkUpdateHandler);
        m_service->checkUpdate();
        // Static, so it also holds for later course list screens of this run, and it is set
        // without waiting for the answer.
        STATIC_CONSENT_EXP = 1;
    }
}

// Opens the plan of a tapped card. The history is updated and stored first, then the offline
// library is searched, and only a plan not found there is requested from the service.
void TavoroView::classItem_clickHandler(QObject* element)
{
    auto* card = qobject_cast<ClassesItemComponent*>(element);
    if (!card || isClosed())
        return;
    // A plan that has not started only shows its date; history and any detail under way stay
    // untouched.
    if (card->hasNotStarted()) {
        m_notOpenContentText = card->course()->releaseDate();
        m_notOpenPlaceVisible = true;
        emit notOpenChanged();
        return;
    }

    if (m_user)
        m_user->moveToFrontOfHistory(card->course());
    storeUser();

    // This tap supersedes any earlier one whose detail is still on its way.
    if (m_pending)
        m_pending->forget(std::exchange(m_openingPlan, 0));
    auto* library = new DownloadDataObtain(this, this);
    CourseVO* offline = library->getDownloadCourseData(card->id());
    // The helper is a child of this screen, so without this one would pile up with each tap.
    library->deleteLater();
    if (offline) {
        if (navigator())
            navigator()->push(QStringLiteral("PrepareClassView"), QVariant::fromValue<QObject*>(offline));
        return;
    }
    if (!m_service)
        return;
    // Both listeners are needed because the detail request can end in a course or in the notice of
    // a new version.
    addEventListener(ServiceResultEvent::NewVersion, this, &TavoroView::newVersionHandler);
    addEventListener(ServiceResultEvent::CourseDataStatus, this, &TavoroView::courseDataHandler);
    m_openingPlan = m_service->getCourseData(card->id());
    m_pending->await(m_openingPlan);
}

void TavoroView::courseDataHandler(ServiceResultEvent& event)
{
    auto* course = qobject_cast<CourseVO*>(event.data.value<QObject*>());
    // Only the detail of the latest tap opens: it is the plan at the front of the history, which
    // the uploads name. A detail that arrives after this screen was left (a plan opened meanwhile
    // from elsewhere) opens nothing either: only the screen on show navigates.
    if (!course || !isLatestDetail() || isClosed() || !navigator())
        return;
    // Cleared before the push, so this request counts as answered once the next screen opens.
    m_openingPlan = 0;
    navigator()->push(QStringLiteral("PrepareClassView"), QVariant::fromValue<QObject*>(course));
}

bool TavoroView::isLatestDetail() const
{
    // 0 means that no detail is awaited, so it must not match whatever ticket is being delivered.
    return m_openingPlan != 0 && TavoroService::deliveringRequest() == m_openingPlan;
}

void TavoroView::newVersionHandler(ServiceResultEvent& event)
{
    // The notice speaks of the plan of the latest tap only.
    if (!isLatestDetail())
        return;
    m_openingPlan = 0;
    // The address of the service in use comes first; the settings serve only when there is no
    // service.
    const QString base = m_service ? m_service->baseUrl() : Platform::settings().baseUrl;
    showUpdate(event.eventStatus.value(2).toString(), base + UpdatePagePath);
}

void TavoroView::checkUpdateHandler(ServiceResultEvent& event)
{
    const QVariantList result = event.data.toList();
    // Only a first entry of 0 leads to a notice. Missing later entries become empty texts, because
    // value() returns an invalid QVariant for an index out of range.
    if (result.isEmpty() || result.at(0).toInt() != 0)
        return;
    showUpdate(result.value(1).toString(), result.value(2).toString());
}

void TavoroView::showUpdate(const QString& content, const QString& url)
{
    m_updateNotice->show(content, url);
}

void TavoroView::updateCloseHandler()
{
    m_updateNotice->updateCloseHandler();
}

// Flips the flag rather than clearing it, so it is meant to be called while the notice is open.
// The old text stays until the next card that has not started replaces it.
void TavoroView::notOpenCloseHandler()
{
    m_notOpenPlaceVisible = !m_notOpenPlaceVisible;
    emit notOpenChanged();
}

// A tab tap changes the user without calling this, so the card tap and the three navigation
// handlers below store the record before another screen opens.
void TavoroView::storeUser()
{
    if (m_user)
        UserRecord::save(m_user);
}

void TavoroView::ownerCenterHandler()
{
    storeUser();
    if (navigator())
        navigator()->push(QStringLiteral("OwnerCenterView"));
}

void TavoroView::downloadListHandler()
{
    storeUser();
    if (navigator())
        navigator()->push(QStringLiteral("DownloadView"));
}

void TavoroView::preferencesHandler()
{
    storeUser();
    if (navigator())
        navigator()->push(QStringLiteral("PreferencesView"));
}
