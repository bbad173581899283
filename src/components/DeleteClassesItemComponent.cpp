/*
 * Adds a deletion mark to the offline plan item, held only as a picture path that toggleMark()
 * flips through the notifying setter setOperateImg().
 */
#include "components/DeleteClassesItemComponent.h"

DeleteClassesItemComponent::DeleteClassesItemComponent(ClassItemVO* course, QObject* parent)
    : DownloadClassesItemComponent(course, parent)
{
}

void DeleteClassesItemComponent::setOperateImg(const QString& value)
{
    if (value == m_operateImg)
        return;
    m_operateImg = value;
    emit operateImgChanged();
}

void DeleteClassesItemComponent::toggleMark()
{
    setOperateImg(m_operateImg == UnselectedImg ? SelectedImg : UnselectedImg);
}
