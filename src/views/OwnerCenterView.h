#pragma once

#include "base/View.h"
#include "model/vo/UserVO.h"
#include "service/PendingRequests.h"
#include "service/TavoroService.h"
#include "views/UpdateNotice.h"

#include <QPointer>
#include <QString>

// The personal centre: who is signed in, the stage, subject, edition and volume in use, and the
// history of opened learning plans (most recent first), from which a plan is opened again. From
// here the user goes to the course list or the preferences, or signs out.
//
// What the screen shows is read once, when it opens. Only the detail of the latest tap on a card
// opens (request tickets, TavoroService): the plan that opens is the front of the history list,
// which the uploads of the player name, whatever order the answers of two quick taps arrive in.
class OwnerCenterView : public View
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString userName READ userName NOTIFY userShown)
    Q_PROPERTY(QString userImg READ userImg NOTIFY userShown)
    Q_PROPERTY(QString userChannelName READ userChannelName NOTIFY userShown)
    Q_PROPERTY(QString userSubjectName READ userSubjectName NOTIFY userShown)
    Q_PROPERTY(QString userTextBookName READ userTextBookName NOTIFY userShown)
    Q_PROPERTY(QString userGradeName READ userGradeName NOTIFY userShown)
    Q_PROPERTY(ElementList* historyArr READ historyArr CONSTANT)
    Q_PROPERTY(QString updateContentText READ updateContentText NOTIFY updateChanged)
    Q_PROPERTY(QString updateUrlText READ updateUrlText NOTIFY updateChanged)
    Q_PROPERTY(bool updatePlaceVisible READ updatePlaceVisible NOTIFY updateChanged)
    // The same three, as the notice's panel takes them.
    Q_PROPERTY(UpdateNotice* updateNotice READ updateNotice CONSTANT)
    // The detail of the latest tap on a history card is on its way.
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
public:
    static inline const QString Title = QStringLiteral("个人中心");
    static inline const QString UpdatePagePath = QStringLiteral("download/tvr/APP_Mobile.html");
    static constexpr int UserNameLength = 10;
    // A user name longer than UserNameLength 16-bit code units: its first ones followed by "...".
    static QString shownUserName(const QString& userName);

    explicit OwnerCenterView(QObject* parent = nullptr);

    void open() override;

    QString title() const { return Title; }
    const QString& userName() const { return m_userName; }
    const QString& userImg() const { return m_userImg; }
    const QString& userChannelName() const { return m_userChannelName; }
    const QString& userSubjectName() const { return m_userSubjectName; }
    const QString& userTextBookName() const { return m_userTextBookName; }
    const QString& userGradeName() const { return m_userGradeName; }
    // One plan card (ClassesItemComponent) per history entry, in history order.
    ElementList* historyArr() const { return m_historyArr; }
    const QString& updateContentText() const { return m_updateNotice->updateContentText(); }
    const QString& updateUrlText() const { return m_updateNotice->updateUrlText(); }
    bool updatePlaceVisible() const { return m_updateNotice->updatePlaceVisible(); }
    UpdateNotice* updateNotice() const { return m_updateNotice; }
    UserVO* user() const { return m_user; }
    TavoroService* service() const { return m_service; }
    bool isWaiting() const { return m_pending && m_pending->isWaiting(); }

    // Taps, forwarded by the page.
    Q_INVOKABLE void historyItem_clickHandler(QObject* card);
    Q_INVOKABLE void courseListHandler();
    Q_INVOKABLE void preferencesHandler();
    Q_INVOKABLE void logoutHandler();
    Q_INVOKABLE void updateCloseHandler();

signals:
    void userShown();
    void updateChanged();
    void waitingChanged();

private:
    void courseDataHandler(ServiceResultEvent& event);
    void newVersionHandler(ServiceResultEvent& event);
    bool canNavigate() const;
    // Whether the result being dispatched is the detail that the latest tap on a card asked for.
    bool isLatestDetail() const;

    TavoroService* m_service = nullptr;
    PendingRequests* m_pending = nullptr;
    QPointer<UserVO> m_user;
    QString m_userName;
    QString m_userImg;
    QString m_userChannelName;
    QString m_userSubjectName;
    QString m_userTextBookName;
    QString m_userGradeName;
    ElementList* m_historyArr;
    UpdateNotice* m_updateNotice;
    bool m_opened = false;
    // The detail request of the latest tap on a card; 0 when none is awaited.
    TavoroService::RequestTicket m_openingPlan = 0;
};
