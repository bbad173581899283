/*
 * Copies what a period card shows out of its period at construction, while data() hands out the
 * live course and period through guarded pointers.
 */
#include "components/PeriodItemComponent.h"

#include "components/ClassesItemComponent.h"
#include "model/vo/CourseVO.h"
#include "model/vo/PeriodVO.h"

PeriodItemComponent::PeriodItemComponent(CourseVO* course, PeriodVO* period, QObject* parent)
    : QObject(parent), m_course(course), m_period(period)
{
    // Without a period the strings stay empty.
    if (!period)
        return;
    m_id = period->id();
    m_imgSource = period->imgSource();
    m_title = period->title();
    m_shownTitle = ClassesItemComponent::cutTitle(m_title, TitleLimit);
    m_periodUrl = period->periodUrl();
    m_miniImgSource = period->showTypePic(false);
}

QVariantList PeriodItemComponent::data() const
{
    // The list keeps two entries even after either object is destroyed; its slot then holds a null
    // pointer.
    return {QVariant::fromValue<QObject*>(m_course.data()), QVariant::fromValue<QObject*>(m_period.data())};
}
