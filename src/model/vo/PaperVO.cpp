#include "model/vo/PaperVO.h"

PaperVO::PaperVO(QObject* parent)
    : PlanPageVO(QStringLiteral("assets/mini_que1.png"), QStringLiteral("assets/mini_que.png"), parent)
{
}
