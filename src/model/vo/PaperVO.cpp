/*
 * Plays a paper by adding an answer-type control to the player's group and showing periodUrl in a
 * web view that is removed when the period is left.
 */
#include "model/vo/PaperVO.h"

#include "base/PlayScreen.h"
#include "components/play/AnswerQuestionType.h"

PaperVO::PaperVO(QObject* parent) : PeriodVO(parent), m_webView(this) {}

PaperVO::~PaperVO() = default;

void PaperVO::periodPlay()
{
    PeriodVO::periodPlay();
    PlayScreen* screen = player();
    // With no player, only the base class's part of the play has run.
    if (!screen)
        return;
    screen->periodPlayGroup()->append(new AnswerQuestionType(TypeText));
    m_webView.show(screen, periodUrl(), contentPolicy());
}

QString PaperVO::showTypePic(bool isPlaying)
{
    return isPlaying ? QStringLiteral("assets/mini_que1.png") : QStringLiteral("assets/mini_que.png");
}

void PaperVO::removePeriod()
{
    // Needs no player, unlike clearing the group, so it comes before that check.
    m_webView.remove();
    if (PlayScreen* screen = player())
        screen->periodPlayGroup()->clear();
}

void PaperVO::stageChange()
{
    m_webView.stageChange();
}
