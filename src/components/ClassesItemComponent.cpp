#include "components/ClassesItemComponent.h"

ClassesItemComponent::ClassesItemComponent(const ClassItemVO* item, QObject* parent)
    : QObject(parent), m_course(item ? item->clone(this) : new ClassItemVO(this))
{
    m_id = m_course->id();
    m_imgSource = m_course->imgSource();
    m_title = m_course->title();
    m_shownTitle = cutTitle(m_title);
    m_date = m_course->releaseDate();
}

bool ClassesItemComponent::hasNotStarted() const
{
    return m_course->releaseDate().endsWith(QStringLiteral("开始"));
}

QString ClassesItemComponent::cutTitle(const QString& title, int limit)
{
    if (title.size() <= limit)
        return title;
    return title.left(limit) + QStringLiteral("...");
}
