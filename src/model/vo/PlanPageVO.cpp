/*
 * Plays a plan page by putting a type label into the play group and handing the player, address
 * and content policy to the web view helper, which also does the removal and the stage changes.
 */
#include "model/vo/PlanPageVO.h"

#include "base/PlayScreen.h"
#include "components/play/AnswerQuestionType.h"

PlanPageVO::PlanPageVO(QString playingPic, QString otherPic, QObject* parent)
    : PeriodVO(parent), m_webView(this), m_playingPic(std::move(playingPic)), m_otherPic(std::move(otherPic))
{
}

PlanPageVO::~PlanPageVO() = default;

void PlanPageVO::periodPlay()
{
    PeriodVO::periodPlay();
    PlayScreen* screen = player();
    if (!screen)
        return;
    screen->periodPlayGroup()->append(new AnswerQuestionType(TypeText));
    m_webView.show(screen, periodUrl(), contentPolicy());
}

QString PlanPageVO::showTypePic(bool isPlaying)
{
    return isPlaying ? m_playingPic : m_otherPic;
}

void PlanPageVO::removePeriod()
{
    // The helper removes its web view first, while the play group still holds its elements.
    m_webView.remove();
    if (PlayScreen* screen = player())
        screen->periodPlayGroup()->clear();
}

void PlanPageVO::stageChange()
{
    m_webView.stageChange();
}
