#include "model/vo/JudgeQVO.h"

JudgeQVO::JudgeQVO(QObject* parent) : QuestionVO(QStringLiteral("judge"), QStringLiteral("判断题"), 2, parent)
{
}

JudgeQVO::~JudgeQVO() = default;
