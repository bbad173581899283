#include "model/vo/CheckboxQVO.h"

CheckboxQVO::CheckboxQVO(QObject* parent)
    : QuestionVO(QStringLiteral("checkbox"), QStringLiteral("多项选择题"), 4, parent)
{
}

CheckboxQVO::~CheckboxQVO() = default;
