#pragma once

#include "base/View.h"
#include "model/vo/UserVO.h"
#include "service/PendingRequests.h"
#include "service/TavoroService.h"
#include "views/UpdateNotice.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class LocalStore;

// A subject tab of the course list: the all tab ("00000") or one saved combination's subject.
class SubjectTab : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    // The named style: "selected" or "unselected".
    Q_PROPERTY(QString styleName READ styleName NOTIFY styleNameChanged)
public:
    SubjectTab(QString code, QString text, bool selected, QObject* parent = nullptr)
        : QObject(parent), m_code(std::move(code)), m_text(std::move(text)), m_selected(selected)
    {
    }

    QString kind() const { return QStringLiteral("tab"); }
    const QString& code() const { return m_code; }
    const QString& text() const { return m_text; }
    bool isSelected() const { return m_selected; }
    QString styleName() const
    {
        return m_selected ? QStringLiteral("selected") : QStringLiteral("unselected");
    }
    void setSelected(bool selected)
    {
        if (selected == m_selected)
            return;
        m_selected = selected;
        emit styleNameChanged();
    }

signals:
    void styleNameChanged();
    // A tap on the tab, forwarded by the page; the course list decides what it does.
    void clicked(SubjectTab* tab);

public slots:
    void clickHandler() { emit clicked(this); }

private:
    QString m_code;
    QString m_text;
    bool m_selected;
};

// The load-more control at the end of the card row.
class LoadMoreItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString source READ source CONSTANT)
    Q_PROPERTY(bool smooth READ smooth CONSTANT)
public:
    using QObject::QObject;
    QString kind() const { return QStringLiteral("loadMore"); }
    QString source() const { return QStringLiteral("assets/more.png"); }
    bool smooth() const { return true; }

signals:
    // A tap on the control, forwarded by the page.
    void clicked();

public slots:
    void clickHandler() { emit clicked(); }
};

// The course list, the main screen: subject tabs over a row of plan cards loaded page by page, the
// preferences area, the update notice and the notice for plans that have not started.
//
// A page that does not arrive (the transfer failed, or its answer could not be read) takes
// `pageNum` back, so the next load-more tap asks for that page again instead of skipping it.
//
// Late answers reach only the state that asked for them (request tickets, TavoroService): a page
// is shown only in the row it was asked for, so one asked for before a tab tap is dropped; only
// the detail of the latest tap on a card opens, so the plan that opens is always the front of the
// history list, which the uploads of the player name; and only a page shown on the screen on show
// starts the once-per-run version check.
class TavoroView : public View
{
    Q_OBJECT
    Q_PROPERTY(ElementList* navItemGroup READ navItemGroup CONSTANT)
    Q_PROPERTY(ElementList* classItemGroup READ classItemGroup CONSTANT)
    Q_PROPERTY(int pageNum READ pageNum NOTIFY pageNumChanged)
    Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY selectionChanged)
    Q_PROPERTY(QString userChannelName READ userChannelName NOTIFY selectionChanged)
    Q_PROPERTY(QString userSubjectName READ userSubjectName NOTIFY selectionChanged)
    Q_PROPERTY(QString userTextBookName READ userTextBookName NOTIFY selectionChanged)
    Q_PROPERTY(QString userGradeName READ userGradeName NOTIFY selectionChanged)
    Q_PROPERTY(QString preferencesText READ preferencesText NOTIFY selectionChanged)
    Q_PROPERTY(bool preferencesModifyVisible READ preferencesModifyVisible NOTIFY selectionChanged)
    Q_PROPERTY(QString updateContentText READ updateContentText NOTIFY updateChanged)
    Q_PROPERTY(QString updateUrlText READ updateUrlText NOTIFY updateChanged)
    Q_PROPERTY(bool updatePlaceVisible READ updatePlaceVisible NOTIFY updateChanged)
    // The same three, as the notice's panel takes them.
    Q_PROPERTY(UpdateNotice* updateNotice READ updateNotice CONSTANT)
    Q_PROPERTY(QString notOpenContentText READ notOpenContentText NOTIFY notOpenChanged)
    Q_PROPERTY(bool notOpenPlaceVisible READ notOpenPlaceVisible NOTIFY notOpenChanged)
    Q_PROPERTY(UserVO* user READ user CONSTANT)
    // A page of the row or the detail of the latest tap is on its way.
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
public:
    static inline const QString AllCode = QStringLiteral("00000");
    static inline const QString AllName = QStringLiteral("全部");
    static inline const QString UpdatePagePath = QStringLiteral("download/tvr/APP_Mobile.html");

    // 0 until a course list screen of this run has started the version check, then 1.
    static inline int STATIC_CONSENT_EXP = 0;

    explicit TavoroView(QObject* parent = nullptr);
    ~TavoroView() override;

    void open() override;
    // The device's back key ends the application.
    void backKeyHandler() override;

    ElementList* navItemGroup() const { return m_navItemGroup; }
    ElementList* classItemGroup() const { return m_classItemGroup; }
    int pageNum() const { return m_pageNum; }
    const QString& selectedCode() const { return m_selectedCode; }
    const QString& userChannelName() const { return m_userChannelName; }
    const QString& userSubjectName() const { return m_userSubjectName; }
    const QString& userTextBookName() const { return m_userTextBookName; }
    const QString& userGradeName() const { return m_userGradeName; }
    // The text of `preferencesLabel`: the four selection names, or the hint to add a subject when
    // the stage in use has no saved combination.
    QString preferencesText() const;
    bool preferencesModifyVisible() const { return m_preferencesModifyVisible; }
    const QString& updateContentText() const { return m_updateNotice->updateContentText(); }
    const QString& updateUrlText() const { return m_updateNotice->updateUrlText(); }
    bool updatePlaceVisible() const { return m_updateNotice->updatePlaceVisible(); }
    UpdateNotice* updateNotice() const { return m_updateNotice; }
    const QString& notOpenContentText() const { return m_notOpenContentText; }
    bool notOpenPlaceVisible() const { return m_notOpenPlaceVisible; }
    UserVO* user() const { return m_user; }
    TavoroService* service() const { return m_service; }
    bool isWaiting() const { return m_pending && m_pending->isWaiting(); }

    // Taps, forwarded by the page.
    Q_INVOKABLE void navItem_clickHandler(const QString& code);
    Q_INVOKABLE void moreItem_clickHandler();
    Q_INVOKABLE void classItem_clickHandler(QObject* card);
    Q_INVOKABLE void updateCloseHandler();
    Q_INVOKABLE void notOpenCloseHandler();
    Q_INVOKABLE void ownerCenterHandler();
    Q_INVOKABLE void downloadListHandler();
    Q_INVOKABLE void preferencesHandler();

signals:
    void pageNumChanged();
    void selectionChanged();
    void updateChanged();
    void notOpenChanged();
    void waitingChanged();

private:
    void baseDataHandler(ServiceResultEvent& event);
    void courseListHandler(ServiceResultEvent& event);
    void courseDataHandler(ServiceResultEvent& event);
    void newVersionHandler(ServiceResultEvent& event);
    void checkUpdateHandler(ServiceResultEvent& event);
    // Whether the result being dispatched is the detail that the latest tap on a card asked for.
    bool isLatestDetail() const;

    // Appends a tab whose taps reach navItem_clickHandler.
    void appendTab(SubjectTab* tab);
    void requestPage(const QString& code);
    void requestAllPage();
    void requestSubjectPage(const QString& subjectID);
    void pageLost(TavoroService::RequestTicket ticket);
    // A new card row: the pages asked for until now belong to the row that is no longer shown.
    void resetRow();
    void setPageNum(int page);
    void setSelectionNames(const QString& channel, const QString& subject, const QString& textBook,
                           const QString& grade);
    void showUpdate(const QString& content, const QString& url);
    void storeUser();
    QList<UserSubjectVO*> combinations() const;
    QString currentChannelCode() const;

    TavoroService* m_service = nullptr;
    PendingRequests* m_pending = nullptr;
    QPointer<UserVO> m_user;
    ElementList* m_navItemGroup;
    ElementList* m_classItemGroup;
    int m_pageNum = 1;
    // The page requests of the row shown now that have not ended yet: ticket and page number.
    QHash<TavoroService::RequestTicket, int> m_rowRequests;
    // The detail request of the latest tap on a card; 0 when none is awaited.
    TavoroService::RequestTicket m_openingPlan = 0;
    QString m_selectedCode = AllCode;
    QString m_userChannelName = AllName;
    QString m_userSubjectName = AllName;
    QString m_userTextBookName = AllName;
    QString m_userGradeName = AllName;
    bool m_preferencesModifyVisible = false;
    bool m_stageHasCombinations = true;
    UpdateNotice* m_updateNotice;
    QString m_notOpenContentText;
    bool m_notOpenPlaceVisible = false;
};
