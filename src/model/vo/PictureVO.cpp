/*
 * Shows one picture in the player's play group and empties that group again on removal; a new
 * element is made for each play.
 */
#include "model/vo/PictureVO.h"

#include "base/PlayScreen.h"
#include "components/play/PictureElement.h"

PictureVO::PictureVO(QObject* parent) : PeriodVO(parent) {}

PictureVO::~PictureVO() = default;

void PictureVO::periodPlay()
{
    PeriodVO::periodPlay();
    PlayScreen* screen = player();
    if (!screen)
        return;
    m_picture = new PictureElement(periodUrl());
    // An unset title counts as empty too, so the picture still gets a generic description.
    m_picture->setDescription(title().isEmpty() ? QStringLiteral("图片") : title());
    screen->periodPlayGroup()->append(m_picture);
}

QString PictureVO::showTypePic(bool isPlaying)
{
    return isPlaying ? QStringLiteral("assets/mini_pic1.png") : QStringLiteral("assets/mini_pic.png");
}

void PictureVO::removePeriod()
{
    // From here on picture() returns null, even if no player is left to clear.
    m_picture = nullptr;
    if (PlayScreen* screen = player())
        screen->periodPlayGroup()->clear();
}
