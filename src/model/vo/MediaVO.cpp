/*
 * Plays an audio period through one MediaPlayerComponent at a time, placed in the player's group.
 */
#include "model/vo/MediaVO.h"

#include "base/PlayScreen.h"
#include "components/play/MediaPlayerComponent.h"

MediaVO::MediaVO(QObject* parent) : PeriodVO(parent) {}

MediaVO::~MediaVO() = default;

QString MediaVO::showTypePic(bool isPlaying)
{
    return isPlaying ? QStringLiteral("assets/mini_media1.png") : QStringLiteral("assets/mini_media.png");
}

void MediaVO::periodPlay()
{
    // A second play without clean-up would leave two controls sounding.
    if (m_control)
        removePeriod();
    PeriodVO::periodPlay();
    PlayScreen* screen = player();
    if (!screen)
        return;
    m_control = new MediaPlayerComponent(periodUrl());
    screen->periodPlayGroup()->append(m_control);
}

void MediaVO::removePeriod()
{
    if (m_control) {
        // The source is emptied while the control can still be reached; clearing the group alone
        // would leave the silencing to the control's destruction.
        m_control->mediaPlayer()->setSource(QString());
        m_control = nullptr;
    }
    // Clears the group even when no control was made.
    if (PlayScreen* screen = player())
        screen->periodPlayGroup()->clear();
}
