#pragma once

#include "components/play/AlertComponent.h"
#include "views/OfflineLibraryView.h"

#include <QList>
#include <QPointer>

// The offline deletion screen: the downloaded learning plans with a mark each; the marked ones are
// deleted after a confirmation that says how many they are (`deleteNum`).
class DeleteDownloadCourseView : public OfflineLibraryView
{
    Q_OBJECT
    Q_PROPERTY(int deleteNum READ deleteNum NOTIFY deleteNumChanged)
    Q_PROPERTY(ElementList* deleteAlert READ deleteAlert CONSTANT)
    Q_PROPERTY(bool confirmPanelVisible READ isConfirmPanelVisible NOTIFY confirmPanelVisibleChanged)
public:
    static inline const QString NothingSelectedToast = QStringLiteral("您没选中任何导学案。");
    static QString confirmText(int deleteNum);

    explicit DeleteDownloadCourseView(QObject* parent = nullptr);

    int deleteNum() const { return m_deleteNum; }
    // The area of the confirmation panel (an AlertComponent while one is asked).
    ElementList* deleteAlert() const { return m_deleteAlert; }
    bool isConfirmPanelVisible() const;
    AlertComponent* confirmPanel() const { return m_confirm; }
    // The entries gathered at the last press of the action control.
    QList<ClassItemVO*> deleteList() const;

    // A tap on a plan toggles its mark.
    Q_INVOKABLE void itemClickHandler(QObject* item) override;
    // The navigation control: back to the screen below.
    Q_INVOKABLE void backBtnHandler();
    // The action control: gathers the marked plans and asks whether to delete them.
    Q_INVOKABLE void deleteBtnHandler();
    // The confirmation panel's controls.
    Q_INVOKABLE void confirmHandler();
    Q_INVOKABLE void cancelHandler();

signals:
    void deleteNumChanged();
    void confirmPanelVisibleChanged();

protected:
    DownloadClassesItemComponent* createItem(ClassItemVO* entry) override;

private:
    void closeConfirmPanel();

    int m_deleteNum = 0;
    QList<QPointer<ClassItemVO>> m_deleteList;
    ElementList* m_deleteAlert;
    QPointer<AlertComponent> m_confirm;
};
