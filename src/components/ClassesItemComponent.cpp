/*
 * Takes the card's strings from its own copy of an entry once, in the constructor; title and cover
 * pass through static helpers first.
 */
#include "components/ClassesItemComponent.h"

#include "Dao/DownloadDataObtain.h"
#include "dataOperation/TextCut.h"

#include <QFileInfo>
#include <QUrl>

// A null item gets a fresh entry parented to the card, so the body reads m_course without a check.
ClassesItemComponent::ClassesItemComponent(const ClassItemVO* item, QObject* parent)
    : QObject(parent), m_course(item ? item->clone(this) : new ClassItemVO(this))
{
    m_id = m_course->id();
    m_imgSource = shownCover(m_course->imgSource());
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
    return TextCut::cut(title, limit, u"...");
}

QString ClassesItemComponent::shownCover(const QString& imgSource)
{
    // Only a local file can be known gone; a network picture that fails is the image element's
    // business.
    const QUrl url(imgSource);
    // A path without a file scheme, such as "assets/class1.jpg", is not a local file to QUrl and
    // passes through unchanged.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile())
        return DownloadDataObtain::DefaultCover;
    return imgSource;
}
