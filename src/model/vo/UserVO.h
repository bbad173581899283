#pragma once

#include "base/ObservableList.h"
#include "model/vo/ChannelVO.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/GradeVO.h"
#include "model/vo/SubjectVO.h"
#include "model/vo/TextBookVO.h"
#include "model/vo/UserSubjectVO.h"
#include "model/vo/ValueRecord.h"

#include <QObject>
#include <QPointer>
#include <QString>

class LocalStore;

// The user record: who is signed in, the saved combinations, the current selection (`grade`,
// `channel`, `subject`, `textBook`) and the history list. One object, kept by the store "userData"
// under the key `user`, is shared by every screen.
//
// A new record has every text field unset, the four records of the current selection present and
// empty, and both lists present and empty. The record owns what its object fields hold; screens
// change the fields of the current selection and do not replace its records. A field may still be
// null: a damaged stored record can come back without its `channel`.
class UserVO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userImg READ userImg WRITE setUserImg NOTIFY userImgChanged)
    Q_PROPERTY(QString userGrade READ userGrade WRITE setUserGrade NOTIFY userGradeChanged)
    Q_PROPERTY(QString userTextBook READ userTextBook WRITE setUserTextBook NOTIFY userTextBookChanged)
    Q_PROPERTY(QString userChannel READ userChannel WRITE setUserChannel NOTIFY userChannelChanged)
    Q_PROPERTY(QString userSubject READ userSubject WRITE setUserSubject NOTIFY userSubjectChanged)
    Q_PROPERTY(
        ObservableList* historyClass READ historyClass WRITE setHistoryClass NOTIFY historyClassChanged)
    Q_PROPERTY(GradeVO* grade READ grade WRITE setGrade NOTIFY gradeChanged)
    Q_PROPERTY(ChannelVO* channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(SubjectVO* subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(TextBookVO* textBook READ textBook WRITE setTextBook NOTIFY textBookChanged)
    Q_PROPERTY(ObservableList* userSubjectArray READ userSubjectArray WRITE setUserSubjectArray NOTIFY
                   userSubjectArrayChanged)
public:
    Q_INVOKABLE explicit UserVO(QObject* parent = nullptr);

    static QString typeTag() { return QStringLiteral("model.vo.UserVO"); }
    // Makes the store know the user record and its six value types under their type tags.
    static void registerTypeTags(LocalStore* store);

    // Opening a learning plan: every history entry with the entry's `id` goes, and a copy of the
    // entry, owned by the list, becomes the first one. The entry itself stays its owner's (it may be
    // one of the history entries). Returns the new first entry (nullptr without a history list).
    ClassItemVO* moveToFrontOfHistory(const ClassItemVO* entry);
    // The learning plan in use: the first history entry, or nullptr.
    ClassItemVO* currentClass() const;

    const QString& userID() const { return m_userID; }
    void setUserID(const QString& value);
    const QString& userName() const { return m_userName; }
    void setUserName(const QString& value);
    const QString& userImg() const { return m_userImg; }
    void setUserImg(const QString& value);
    const QString& userGrade() const { return m_userGrade; }
    void setUserGrade(const QString& value);
    const QString& userTextBook() const { return m_userTextBook; }
    void setUserTextBook(const QString& value);
    const QString& userChannel() const { return m_userChannel; }
    void setUserChannel(const QString& value);
    const QString& userSubject() const { return m_userSubject; }
    void setUserSubject(const QString& value);
    // Entries are ClassItemVO, most recent first.
    ObservableList* historyClass() const { return m_historyClass; }
    void setHistoryClass(ObservableList* list);
    GradeVO* grade() const { return m_grade; }
    void setGrade(GradeVO* grade);
    ChannelVO* channel() const { return m_channel; }
    void setChannel(ChannelVO* channel);
    SubjectVO* subject() const { return m_subject; }
    void setSubject(SubjectVO* subject);
    TextBookVO* textBook() const { return m_textBook; }
    void setTextBook(TextBookVO* textBook);
    // Entries are UserSubjectVO, in the order in which they were saved.
    ObservableList* userSubjectArray() const { return m_userSubjectArray; }
    void setUserSubjectArray(ObservableList* list);

signals:
    void userIDChanged();
    void userNameChanged();
    void userImgChanged();
    void userGradeChanged();
    void userTextBookChanged();
    void userChannelChanged();
    void userSubjectChanged();
    void historyClassChanged();
    void gradeChanged();
    void channelChanged();
    void subjectChanged();
    void textBookChanged();
    void userSubjectArrayChanged();

private:
    QString m_userID;
    QString m_userName;
    QString m_userImg;
    QString m_userGrade;
    QString m_userTextBook;
    QString m_userChannel;
    QString m_userSubject;
    QPointer<ObservableList> m_historyClass;
    QPointer<GradeVO> m_grade;
    QPointer<ChannelVO> m_channel;
    QPointer<SubjectVO> m_subject;
    QPointer<TextBookVO> m_textBook;
    QPointer<ObservableList> m_userSubjectArray;
};
