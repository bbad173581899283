#include "model/vo/RadioQVO.h"

RadioQVO::RadioQVO(QObject* parent)
    : QuestionVO(QStringLiteral("radio"), QStringLiteral("单项选择题"), 4, parent)
{
}

RadioQVO::~RadioQVO() = default;
