#pragma once

#include "components/DownloadClassesItemComponent.h"

// One downloaded learning plan on the offline deletion screen: what the offline list shows, and a
// mark that says whether the plan is chosen for deletion. The mark picture is the state: a tap
// turns an item that shows the unmarked picture into a marked one, and any other into an unmarked
// one.
class DeleteClassesItemComponent : public DownloadClassesItemComponent
{
    Q_OBJECT
    Q_PROPERTY(QString operateImg READ operateImg WRITE setOperateImg NOTIFY operateImgChanged)
    Q_PROPERTY(bool marked READ isMarked NOTIFY operateImgChanged)
public:
    static inline const QString UnselectedImg = QStringLiteral("assets/unselectedDel.png");
    static inline const QString SelectedImg = QStringLiteral("assets/selectedDel.png");

    explicit DeleteClassesItemComponent(ClassItemVO* course, QObject* parent = nullptr);

    QString kind() const override { return QStringLiteral("deleteClassesItem"); }
    const QString& operateImg() const { return m_operateImg; }
    void setOperateImg(const QString& value);
    bool isMarked() const { return m_operateImg == SelectedImg; }

    // A tap on the item.
    Q_INVOKABLE void toggleMark();

signals:
    void operateImgChanged();

private:
    QString m_operateImg = UnselectedImg;
};
