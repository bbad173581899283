/*
 * Derives what a list row displays from the values given at construction.
 */
#include "model/vo/PeriodListComponent.h"

#include "dataOperation/TextCut.h"
#include "model/vo/PeriodVO.h"

PeriodListComponent::PeriodListComponent(const QString& title, PeriodVO* period, bool isPlaying,
                                         const QString& miniImgSource, QObject* parent)
    : QObject(parent), m_title(title), m_period(period), m_isPlaying(isPlaying),
      m_miniImgSource(miniImgSource)
{
}

QString PeriodListComponent::compLabStyle() const
{
    return m_isPlaying ? QStringLiteral("playing") : QStringLiteral("notplay");
}

QString PeriodListComponent::fullTitle() const
{
    // The period is held weakly, so once it is destroyed, or if none was given, the row falls back
    // on its own copy of the title.
    return m_period ? m_period->title() : m_title;
}

QString PeriodListComponent::shortTitle(const QString& title)
{
    return TextCut::cut(title, TitleLimit, u"..");
}
