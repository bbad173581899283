/*
 * Fills an offline plan item from its entry, cutting the title on the way, and lets its texts be
 * replaced later with a signal per real change.
 */
#include "components/DownloadClassesItemComponent.h"

#include "dataOperation/TextCut.h"

QString DownloadClassesItemComponent::shownTitle(const QString& title)
{
    // Exactly 25 code units stay whole; 26 are cut.
    if (title.size() > TitleLength)
        return TextCut::cut(title, TitleLength, u"...");
    // An entry without a title shows an empty one, never a null text.
    return title.isNull() ? QStringLiteral("") : title;
}

DownloadClassesItemComponent::DownloadClassesItemComponent(ClassItemVO* course, QObject* parent)
    : QObject(parent), m_course(course)
{
    if (course) {
        m_id = course->id();
        m_imgSource = course->imgSource();
        m_title = shownTitle(course->title());
        m_size = course->size();
    } else {
        // Without an entry the title is still non-null, while id, cover and size stay default
        // strings.
        m_title = shownTitle(QString());
    }
}

void DownloadClassesItemComponent::setImgSource(const QString& value)
{
    if (value == m_imgSource)
        return;
    m_imgSource = value;
    emit imgSourceChanged();
}

void DownloadClassesItemComponent::setTitle(const QString& value)
{
    if (value == m_title)
        return;
    // Stored as given: shownTitle() is applied in the constructor, not here.
    m_title = value;
    emit titleChanged();
}

void DownloadClassesItemComponent::setSize(const QString& value)
{
    if (value == m_size)
        return;
    m_size = value;
    emit sizeChanged();
}
