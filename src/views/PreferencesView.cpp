/*
 * Lets the user pick a stage, subject, edition and volume from four dependent groups, with the
 * shared user record holding the current choice at each level. Once the base data arrives, the
 * record gets starting values and createChannel builds the groups, each builder calling the one
 * for the level below. A tap writes its choice into the record and rebuilds from the level that
 * has to change, so the labels follow the record rather than keeping a selection of their own.
 * Tapping a volume stores a combination for the subject, and submitting copies the latest
 * combination of the stage into the selection before saving the record.
 */
#include "views/PreferencesView.h"

#include "model/vo/UserRecord.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"
#include "service/TavoroService.h"

#include <memory>

namespace {
// Codes match only when there is a code: an entry without one is never the one in use.
bool sameCode(const QString& a, const QString& b)
{
    return !a.isEmpty() && a == b;
}

// A missing list reads as an empty one, so the loops below need no null check. The result holds
// plain pointers, so callers keep the unique_ptr in scope while they go through it.
template <typename T> QList<T*> entries(const std::unique_ptr<ObservableList>& list)
{
    return list ? list->itemsAs<T>() : QList<T*>();
}
} // namespace

// A label never changes after construction. Showing another state means building a new label,
// which is why a tap ends in a rebuild of groups.
ChoiceLabel::ChoiceLabel(Group group, QString code, QString name, QString styleName, QObject* parent)
    : QObject(parent), m_group(group), m_code(std::move(code)), m_name(std::move(name)),
      m_styleName(std::move(styleName))
{
}

QString ChoiceLabel::group() const
{
    switch (m_group) {
    case Channel:
        return QStringLiteral("channel");
    case Subject:
        return QStringLiteral("subject");
    case TextBook:
        return QStringLiteral("textBook");
    case Grade:
        return QStringLiteral("grade");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new group is added without a name.
    return QString();
}

// The style name is the only record of a label's state. SettledSelectedItem counts as both settled
// and in use, SettledItem and SelectedItem as one each, and UnselectedItem as neither.
bool ChoiceLabel::settled() const
{
    return m_styleName == PreferencesView::SettledItem || m_styleName == PreferencesView::SettledSelectedItem;
}

bool ChoiceLabel::inUse() const
{
    return m_styleName == PreferencesView::SelectedItem ||
           m_styleName == PreferencesView::SettledSelectedItem;
}

PreferencesView::PreferencesView(QObject* parent)
    : View(QStringLiteral("PreferencesView"), parent), m_channelGroup(new ElementList(this)),
      m_subjectGroup(new ElementList(this)), m_textBookGroup(new ElementList(this)),
      m_gradeGroup(new ElementList(this)), m_tips(this)
{
    // The groups own their labels, so the builders can clear and refill them without keeping track
    // of the old ones.
    for (ElementList* group : {m_channelGroup, m_subjectGroup, m_textBookGroup, m_gradeGroup})
        group->setOwnsElements(true);
}

PreferencesView::~PreferencesView() = default;

void PreferencesView::open()
{
    m_user = UserRecord::read();
    if (!m_user) {
        // Nobody is signed in (the record went while this screen was below another): sign in first.
        if (Navigator* nav = navigator())
            nav->reset(QStringLiteral("LoginView"));
        return;
    }
    m_service = new TavoroService(this, this);
    // The listener is in place before the request goes out, so an answer that comes at once is not
    // missed.
    addEventListener(ServiceResultEvent::BaseDataStatus, this, &PreferencesView::searchChannelByNameEvent);
    m_service->getBaseData();
}

void PreferencesView::searchChannelByNameEvent(ServiceResultEvent&)
{
    // A screen that was left changes nothing any more: the record is another screen's now.
    if (isClosed() || !m_user || !m_service)
        return;
    // The stage is the one part that is not repaired here, because the lookups below depend on it.
    // Without it the user has to sign in again.
    if (!m_user->channel()) {
        dropDamagedRecord();
        return;
    }
    // A record that lost another part of the selection gets it back empty, rather than failing on
    // every tap; nothing that it still holds is replaced.
    if (!m_user->subject())
        m_user->setSubject(new SubjectVO);
    if (!m_user->textBook())
        m_user->setTextBook(new TextBookVO);
    if (!m_user->grade())
        m_user->setGrade(new GradeVO);
    if (!m_user->userSubjectArray())
        m_user->setUserSubjectArray(new ObservableList(&UserSubjectVO::staticMetaObject));

    ChannelVO* channel = m_user->channel();
    const std::unique_ptr<ObservableList> channels(m_service->getChannelList());
    // A stage already in the record is kept. Only an empty one is replaced by the first stage of
    // the base data.
    if (channel->channelCode().isEmpty()) {
        if (const ChannelVO* first = channels->atAs<ChannelVO>(0)) {
            channel->setChannelCode(first->channelCode());
            channel->setChannelName(first->channelName());
        }
    }

    // Every opening starts from the first subject of the stage, its first edition and that
    // edition's first volume; the subject group then restores the subject's saved combination, or
    // leaves it without a volume. A level whose list is empty is left with empty texts.
    const QString stage = channel->channelCode();
    SubjectVO* subject = m_user->subject();
    const std::unique_ptr<ObservableList> subjects(m_service->getSubjectList(stage));
    const SubjectVO* firstSubject = subjects->atAs<SubjectVO>(0);
    subject->setSubjectID(firstSubject ? firstSubject->subjectID() : QStringLiteral(""));
    subject->setSubjectName(firstSubject ? firstSubject->subjectName() : QStringLiteral(""));

    // The order matters, because each lookup uses the ID written just above it. With stage C1 and
    // first subject S1, editions are read for C1 and S1, then volumes for C1, S1 and the first
    // edition. If S1 has a saved combination with edition B2 and volume G3, createSubject then
    // replaces these starting values with B2 and G3.
    TextBookVO* textBook = m_user->textBook();
    const std::unique_ptr<ObservableList> textBooks(m_service->getTextBookList(stage, subject->subjectID()));
    const TextBookVO* firstTextBook = textBooks->atAs<TextBookVO>(0);
    textBook->setTextBookID(firstTextBook ? firstTextBook->textBookID() : QStringLiteral(""));
    textBook->setTextBookName(firstTextBook ? firstTextBook->textBookName() : QStringLiteral(""));

    GradeVO* grade = m_user->grade();
    const std::unique_ptr<ObservableList> grades(
        m_service->getGradeList(stage, subject->subjectID(), textBook->textBookID()));
    const GradeVO* firstGrade = grades->atAs<GradeVO>(0);
    grade->setGradeCode(firstGrade ? firstGrade->gradeCode() : QStringLiteral(""));
    grade->setGradeName(firstGrade ? firstGrade->gradeName() : QStringLiteral(""));

    createChannel();
    // Set only after the groups are built, since ownLabel refuses taps until then. A repeated
    // result rebuilds the groups but does not signal again.
    if (!m_ready) {
        m_ready = true;
        emit readyChanged();
    }
}

// Marks the record's stage and goes on to the subjects, so one call here refreshes all four
// groups.
void PreferencesView::createChannel()
{
    const std::unique_ptr<ObservableList> channels(m_service->getChannelList());
    const QString stage = channelCode();
    m_channelGroup->clear();
    QList<QObject*> labels;
    for (const ChannelVO* entry : entries<ChannelVO>(channels)) {
        labels << new ChoiceLabel(ChoiceLabel::Channel, entry->channelCode(), entry->channelName(),
                                  sameCode(entry->channelCode(), stage) ? SelectedItem : UnselectedItem,
                                  m_channelGroup);
    }
    m_channelGroup->appendAll(labels);
    createSubject();
}

// Besides building labels, this decides the edition and volume of the subject in use, overwriting
// what the record holds for them. Code that has just set an edition must therefore enter at
// createTextBook instead.
void PreferencesView::createSubject()
{
    const QString stage = channelCode();
    const std::unique_ptr<ObservableList> subjects(m_service->getSubjectList(stage));
    m_subjectGroup->clear();
    SubjectVO* subject = m_user->subject();
    if (subject->subjectID().isEmpty()) {
        if (const SubjectVO* first = subjects->atAs<SubjectVO>(0)) {
            subject->setSubjectID(first->subjectID());
            subject->setSubjectName(first->subjectName());
        } else {
            subject->setSubjectID(QStringLiteral(""));
        }
    }
    TextBookVO* textBook = m_user->textBook();
    GradeVO* grade = m_user->grade();
    QList<QObject*> labels;
    for (const SubjectVO* entry : entries<SubjectVO>(subjects)) {
        // Subjects of another stage get no label, even if the service lists them.
        if (entry->channelCode() != stage)
            continue;
        const UserSubjectVO* saved = savedCombination(entry->subjectID());
        const bool inUse = sameCode(entry->subjectID(), subject->subjectID());
        QString style;
        if (inUse && saved) {
            // The saved edition and volume must be in the record before createTextBook runs below,
            // because that is where the lower groups read what to mark.
            style = SettledSelectedItem;
            textBook->setTextBookID(saved->textBookID());
            textBook->setTextBookName(saved->textBookName());
            grade->setGradeCode(saved->gradeCode());
            grade->setGradeName(saved->gradeName());
        } else if (inUse) {
            style = SelectedItem;
            // Without a saved combination the edition is emptied so that createTextBook takes the
            // first one, and the volume is emptied so that none is marked until the user taps one.
            textBook->setTextBookID(QString());
            textBook->setTextBookName(QString());
            grade->setGradeCode(QString());
            grade->setGradeName(QString());
        } else {
            // Subjects not in use still show whether they have a saved combination, which gives
            // them the check mark.
            style = saved ? SettledItem : UnselectedItem;
        }
        labels << new ChoiceLabel(ChoiceLabel::Subject, entry->subjectID(), entry->subjectName(), style,
                                  m_subjectGroup);
    }
    m_subjectGroup->appendAll(labels);
    createTextBook();
}

void PreferencesView::createTextBook()
{
    const QString stage = channelCode();
    const std::unique_ptr<ObservableList> textBooks(
        m_service->getTextBookList(stage, m_user->subject()->subjectID()));
    m_textBookGroup->clear();
    TextBookVO* textBook = m_user->textBook();
    // An edition that was restored or tapped is kept; only an empty one falls back to the first in
    // the list. With an empty list it stays empty, and no edition is marked.
    if (textBook->textBookID().isEmpty()) {
        if (const TextBookVO* first = textBooks->atAs<TextBookVO>(0)) {
            textBook->setTextBookID(first->textBookID());
            textBook->setTextBookName(first->textBookName());
        }
    }
    QList<QObject*> labels;
    for (const TextBookVO* entry : entries<TextBookVO>(textBooks)) {
        labels << new ChoiceLabel(ChoiceLabel::TextBook, entry->textBookID(), entry->textBookName(),
                                  sameCode(entry->textBookID(), textBook->textBookID()) ? SelectedItem
                                                                                        : UnselectedItem,
                                  m_textBookGroup);
    }
    m_textBookGroup->appendAll(labels);
    createGrade();
}

// Unlike the levels above, this one chooses no default. An empty volume code matches no entry, so
// all labels stay unselected and the user has to tap a volume, which is also what saves the
// combination.
void PreferencesView::createGrade()
{
    const QString stage = channelCode();
    const std::unique_ptr<ObservableList> grades(
        m_service->getGradeList(stage, m_user->subject()->subjectID(), m_user->textBook()->textBookID()));
    m_gradeGroup->clear();
    const QString inUse = m_user->grade()->gradeCode();
    QList<QObject*> labels;
    for (const GradeVO* entry : entries<GradeVO>(grades)) {
        if (entry->channelCode() != stage)
            continue;
        labels << new ChoiceLabel(ChoiceLabel::Grade, entry->gradeCode(), entry->gradeName(),
                                  sameCode(entry->gradeCode(), inUse) ? SelectedItem : UnselectedItem,
                                  m_gradeGroup);
    }
    m_gradeGroup->appendAll(labels);
}

void PreferencesView::ChannelSelected(QObject* label)
{
    const ChoiceLabel* tapped = ownLabel(label, m_channelGroup);
    if (!tapped)
        return;
    // Code and name are copied first, because the rebuild clears the group that owns the tapped
    // label.
    const QString code = tapped->code();
    const QString name = tapped->name();
    m_user->channel()->setChannelCode(code);
    m_user->channel()->setChannelName(name);
    // An empty subject makes createSubject take the first one of the new stage, instead of holding
    // on to an ID from the old stage.
    m_user->subject()->setSubjectID(QString());
    m_user->subject()->setSubjectName(QString());
    createChannel();
}

void PreferencesView::SubjectSelected(QObject* label)
{
    const ChoiceLabel* tapped = ownLabel(label, m_subjectGroup);
    if (!tapped)
        return;
    const QString code = tapped->code();
    const QString name = tapped->name();
    m_user->subject()->setSubjectID(code);
    m_user->subject()->setSubjectName(name);
    // Only the subject is set here. createSubject restores its saved edition and volume or empties
    // them, and the stage labels need no rebuild.
    createSubject();
}

void PreferencesView::TextBookSelected(QObject* label)
{
    const ChoiceLabel* tapped = ownLabel(label, m_textBookGroup);
    if (!tapped)
        return;
    const QString code = tapped->code();
    const QString name = tapped->name();
    m_user->textBook()->setTextBookID(code);
    m_user->textBook()->setTextBookName(name);
    // The volume belonged to the previous edition, so it is dropped. A combination already saved
    // for the subject stays as it is until a volume is tapped.
    m_user->grade()->setGradeCode(QString());
    m_user->grade()->setGradeName(QString());
    // Entering at createSubject would put the saved edition back, or empty it, and so undo this
    // tap.
    createTextBook();
}

void PreferencesView::GradeSelected(QObject* label)
{
    const ChoiceLabel* tapped = ownLabel(label, m_gradeGroup);
    if (!tapped)
        return;
    const QString code = tapped->code();
    const QString name = tapped->name();
    GradeVO* grade = m_user->grade();
    grade->setGradeCode(code);
    grade->setGradeName(name);

    const ChannelVO* channel = m_user->channel();
    const SubjectVO* subject = m_user->subject();
    const TextBookVO* textBook = m_user->textBook();
    ObservableList* saved = m_user->userSubjectArray();
    const QString subjectID = subject->subjectID();
    // Removing the old combination before appending the new one keeps one per subject and puts the
    // newest at the end, an order submitHandler relies on. With S1 and S2 saved, a volume tapped
    // for S1 leaves S2, then the new S1. The stage is not compared, only the subject ID.
    saved->removeIf([&subjectID](QObject* element) {
        const auto* combination = qobject_cast<const UserSubjectVO*>(element);
        return combination && combination->subjectID() == subjectID;
    });
    auto* combination = new UserSubjectVO(saved);
    combination->setChannelCode(channel->channelCode());
    combination->setChannelName(channel->channelName());
    combination->setSubjectID(subject->subjectID());
    combination->setSubjectName(subject->subjectName());
    combination->setTextBookID(textBook->textBookID());
    combination->setTextBookName(textBook->textBookName());
    combination->setGradeCode(grade->gradeCode());
    combination->setGradeName(grade->gradeName());
    saved->append(combination);
    // The subject now has a saved combination, so its label must gain the check mark. The rebuild
    // reads back the values just stored, which also marks the tapped volume.
    createSubject();
}

void PreferencesView::submitHandler()
{
    if (isClosed() || !m_user)
        return;
    if (!m_user->channel()) {
        dropDamagedRecord();
        return;
    }
    const ObservableList* saved = m_user->userSubjectArray();
    // One saved combination is enough to go on, whichever stage it belongs to.
    if (!saved || saved->count() == 0) {
        m_tips.toast(this, IncompleteToast);
        return;
    }
    const QString stage = channelCode();
    const UserSubjectVO* last = nullptr;
    // The loop runs to the end on purpose, so the last match wins, and that is the one saved most
    // recently. With C1/S1, C2/S9 and C1/S2 saved and stage C1 in use, S2 is taken.
    for (const UserSubjectVO* combination : saved->itemsAs<UserSubjectVO>()) {
        if (sameCode(combination->channelCode(), stage))
            last = combination;
    }
    // The user may have moved on to a subject without choosing its volume. Copying a saved
    // combination replaces such a half-made selection with a complete one.
    if (last && m_user->subject() && m_user->textBook() && m_user->grade()) {
        ChannelVO* channel = m_user->channel();
        channel->setChannelCode(last->channelCode());
        channel->setChannelName(last->channelName());
        SubjectVO* subject = m_user->subject();
        subject->setSubjectID(last->subjectID());
        subject->setSubjectName(last->subjectName());
        // The tap handlers set only a level's own code and name, so the codes of the levels above
        // it are filled in here, for the edition and volume as well.
        subject->setChannelCode(last->channelCode());
        TextBookVO* textBook = m_user->textBook();
        textBook->setTextBookID(last->textBookID());
        textBook->setTextBookName(last->textBookName());
        textBook->setSubjectID(last->subjectID());
        textBook->setChannelCode(last->channelCode());
        GradeVO* grade = m_user->grade();
        grade->setGradeCode(last->gradeCode());
        grade->setGradeName(last->gradeName());
        grade->setChannelCode(last->channelCode());
        grade->setSubjectID(last->subjectID());
        grade->setTextBookID(last->textBookID());
    }
    // Taps change only the record in memory; this is the one place where the screen saves it.
    UserRecord::save(m_user);
    if (Navigator* nav = navigator())
        nav->push(QStringLiteral("TavoroView"));
}

void PreferencesView::backHandler()
{
    if (Navigator* nav = navigator())
        nav->pop();
}

// Returns the first label with the code and skips elements of other types. The comparison is a
// plain one, so an empty code can match a label whose code is empty, unlike in sameCode.
ChoiceLabel* PreferencesView::labelOf(const ElementList* group, const QString& code)
{
    if (!group)
        return nullptr;
    for (QObject* element : group->elements()) {
        auto* label = qobject_cast<ChoiceLabel*>(element);
        if (label && label->code() == code)
            return label;
    }
    return nullptr;
}

void PreferencesView::dropDamagedRecord()
{
    if (LocalStore* store = UserRecord::store()) {
        store->remove(UserRecord::Key);
        store->clear();
    }
    // Forgetting the record before navigating makes later taps, submits and service results return
    // early instead of working on it.
    m_user = nullptr;
    if (Navigator* nav = navigator())
        nav->reset(QStringLiteral("LoginView"));
}

// The tap handlers and the builders they call use the parts of the record without checks of their
// own, so the test for each part has to stay here. A null pointer, another type of object or a
// label from a different group gives nullptr.
ChoiceLabel* PreferencesView::ownLabel(QObject* label, ElementList* group) const
{
    // Taps count only in the choosing phase, on a label of the group it was tapped in.
    if (!m_ready || isClosed() || !m_user || !m_user->channel() || !m_user->subject() ||
        !m_user->textBook() || !m_user->grade() || !m_user->userSubjectArray())
        return nullptr;
    auto* choice = qobject_cast<ChoiceLabel*>(label);
    return choice && group->contains(choice) ? choice : nullptr;
}

// Expects a record to be present. An empty subject ID finds nothing, because sameCode never
// matches empty codes.
UserSubjectVO* PreferencesView::savedCombination(const QString& subjectID) const
{
    const ObservableList* saved = m_user->userSubjectArray();
    if (!saved)
        return nullptr;
    for (UserSubjectVO* combination : saved->itemsAs<UserSubjectVO>()) {
        if (sameCode(combination->subjectID(), subjectID))
            return combination;
    }
    return nullptr;
}

// Gives an empty string when the record or its stage is gone, which sameCode then matches with no
// entry.
QString PreferencesView::channelCode() const
{
    return m_user && m_user->channel() ? m_user->channel()->channelCode() : QString();
}
