/*
 * Plays a document by adding an answer-type control to the player's group and showing periodUrl in
 * a web view, which stageChange resizes and removePeriod takes down.
 */
#include "model/vo/DocumentVO.h"

#include "base/PlayScreen.h"
#include "components/play/AnswerQuestionType.h"

DocumentVO::DocumentVO(QObject* parent) : PeriodVO(parent), m_webView(this) {}

DocumentVO::~DocumentVO() = default;

void DocumentVO::periodPlay()
{
    PeriodVO::periodPlay();
    // Without a player nothing is added and no web view opens.
    PlayScreen* screen = player();
    if (!screen)
        return;
    screen->periodPlayGroup()->append(new AnswerQuestionType(TypeText));
    m_webView.show(screen, periodUrl(), contentPolicy());
}

QString DocumentVO::showTypePic(bool isPlaying)
{
    return isPlaying ? QStringLiteral("assets/mini_doc1.png") : QStringLiteral("assets/mini_doc.png");
}

void DocumentVO::removePeriod()
{
    // Removed outside the player check, so the web view goes even when the screen is already gone.
    m_webView.remove();
    if (PlayScreen* screen = player())
        screen->periodPlayGroup()->clear();
}

void DocumentVO::stageChange()
{
    m_webView.stageChange();
}
