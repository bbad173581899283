#pragma once

#include "base/View.h"
#include "model/vo/UserVO.h"

#include <QPointer>

class ClassItemVO;
class DownloadClassesItemComponent;
class DownloadDataObtain;
class ElementList;
class PopmanagerTip;

// What the two offline screens share: the opening steps that scan the offline library and show one
// item per downloaded plan under a single "全部" tab. Each opening makes a new library object, so a
// screen shows the disk as it was when it opened; its items do not change while it stays open.
class OfflineLibraryView : public View
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(ElementList* navItemGroup READ navItemGroup CONSTANT)
    Q_PROPERTY(ElementList* classItemGroup READ classItemGroup CONSTANT)
    Q_PROPERTY(UserVO* user READ user NOTIFY opened)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY opened)
public:
    static inline const QString Title = QStringLiteral("离线观看");
    static inline const QString LoadingToast = QStringLiteral("加载离线课程！");
    static inline const QString AllTabText = QStringLiteral("全部");
    static inline const QString AllTabKey = QStringLiteral("00000");

    explicit OfflineLibraryView(QString screenName, QObject* parent = nullptr);

    QString title() const { return Title; }
    ElementList* navItemGroup() const { return m_navItemGroup; }
    ElementList* classItemGroup() const { return m_classItemGroup; }
    // The stored user record, or nullptr when the store holds none.
    UserVO* user() const { return m_user; }
    DownloadDataObtain* library() const { return m_library; }
    bool isOpen() const { return m_open; }

    void open() override;

    // The only tab is always the selected one: a tap on it changes nothing.
    Q_INVOKABLE void navItemHandler(QObject* tab) { Q_UNUSED(tab) }
    // A tap on one plan of the list.
    virtual void itemClickHandler(QObject* item) = 0;

signals:
    void opened();

protected:
    // The item that stands for one library entry on this screen.
    virtual DownloadClassesItemComponent* createItem(ClassItemVO* entry) = 0;
    PopmanagerTip* tips() const { return m_tips; }

private:
    ElementList* m_navItemGroup;
    ElementList* m_classItemGroup;
    PopmanagerTip* m_tips;
    QPointer<UserVO> m_user;
    DownloadDataObtain* m_library = nullptr;
    bool m_open = false;
};
