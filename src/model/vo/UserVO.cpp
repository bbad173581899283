/*
 * Builds the user record, registers its value types with a store, and keeps the history list in
 * order of last use. The text setters go through ValueRecord::assign and the object setters
 * through ValueRecord::adopt, and both kinds emit only when the call returns true. The object
 * fields are QPointers, so a field reads as null once its object has been destroyed, and code that
 * uses one has to check it first.
 */
#include "model/vo/UserVO.h"

#include "platform/LocalStore.h"

// The four records and both lists are created as children of this record, so they are destroyed
// with it. Each list is given the meta-object of its element type.
UserVO::UserVO(QObject* parent)
    : QObject(parent), m_historyClass(new ObservableList(&ClassItemVO::staticMetaObject, this)),
      m_grade(new GradeVO(this)), m_channel(new ChannelVO(this)), m_subject(new SubjectVO(this)),
      m_textBook(new TextBookVO(this)),
      m_userSubjectArray(new ObservableList(&UserSubjectVO::staticMetaObject, this))
{
}

void UserVO::registerTypeTags(LocalStore* store)
{
    store->registerTypeTag(UserVO::typeTag(), &UserVO::staticMetaObject);
    store->registerTypeTag(ClassItemVO::typeTag(), &ClassItemVO::staticMetaObject);
    store->registerTypeTag(ChannelVO::typeTag(), &ChannelVO::staticMetaObject);
    store->registerTypeTag(GradeVO::typeTag(), &GradeVO::staticMetaObject);
    store->registerTypeTag(SubjectVO::typeTag(), &SubjectVO::staticMetaObject);
    store->registerTypeTag(TextBookVO::typeTag(), &TextBookVO::staticMetaObject);
    store->registerTypeTag(UserSubjectVO::typeTag(), &UserSubjectVO::staticMetaObject);
}

ClassItemVO* UserVO::moveToFrontOfHistory(const ClassItemVO* entry)
{
    // A null entry leaves the history as it was.
    if (!entry || !m_historyClass)
        return nullptr;
    // Copy first: the entry may be one of those about to be removed.
    ClassItemVO* front = entry->clone();
    // The id is taken into a local for the same reason: the comparison below must not read it from
    // an entry that removal may have destroyed.
    const QString id = entry->id();
    // Every match goes, not just the first, so duplicates of the plan disappear too. Entries
    // without an id compare equal to each other and are removed together when such an entry is
    // opened.
    m_historyClass->removeIf([&id](QObject* element) {
        const auto* item = qobject_cast<const ClassItemVO*>(element);
        return item && item->id() == id;
    });
    // Inserting must follow the removal, or the new copy would match its own id and be removed.
    // With the history A, B, C, opening B removes it to leave A, C and then gives B, A, C.
    // historyClassChanged is not emitted here, because the list object itself stays the same.
    m_historyClass->insert(0, front);
    return front;
}

ClassItemVO* UserVO::currentClass() const
{
    return m_historyClass ? m_historyClass->atAs<ClassItemVO>(0) : nullptr;
}

void UserVO::setUserID(const QString& value)
{
    if (ValueRecord::assign(m_userID, value))
        emit userIDChanged();
}

void UserVO::setUserName(const QString& value)
{
    if (ValueRecord::assign(m_userName, value))
        emit userNameChanged();
}

void UserVO::setUserImg(const QString& value)
{
    if (ValueRecord::assign(m_userImg, value))
        emit userImgChanged();
}

void UserVO::setUserGrade(const QString& value)
{
    if (ValueRecord::assign(m_userGrade, value))
        emit userGradeChanged();
}

void UserVO::setUserTextBook(const QString& value)
{
    if (ValueRecord::assign(m_userTextBook, value))
        emit userTextBookChanged();
}

void UserVO::setUserChannel(const QString& value)
{
    if (ValueRecord::assign(m_userChannel, value))
        emit userChannelChanged();
}

void UserVO::setUserSubject(const QString& value)
{
    if (ValueRecord::assign(m_userSubject, value))
        emit userSubjectChanged();
}

void UserVO::setHistoryClass(ObservableList* list)
{
    // Replaces the whole list object, unlike moveToFrontOfHistory, which edits the present one.
    // Passing this makes the record the owner of what the field holds.
    if (ValueRecord::adopt(m_historyClass, list, this))
        emit historyClassChanged();
}

void UserVO::setGrade(GradeVO* grade)
{
    if (ValueRecord::adopt(m_grade, grade, this))
        emit gradeChanged();
}

void UserVO::setChannel(ChannelVO* channel)
{
    if (ValueRecord::adopt(m_channel, channel, this))
        emit channelChanged();
}

void UserVO::setSubject(SubjectVO* subject)
{
    if (ValueRecord::adopt(m_subject, subject, this))
        emit subjectChanged();
}

void UserVO::setTextBook(TextBookVO* textBook)
{
    if (ValueRecord::adopt(m_textBook, textBook, this))
        emit textBookChanged();
}

void UserVO::setUserSubjectArray(ObservableList* list)
{
    if (ValueRecord::adopt(m_userSubjectArray, list, this))
        emit userSubjectArrayChanged();
}
