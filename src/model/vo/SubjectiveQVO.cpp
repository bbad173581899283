#include "model/vo/SubjectiveQVO.h"

SubjectiveQVO::SubjectiveQVO(QObject* parent)
    : QuestionVO(QStringLiteral("subjective"), QStringLiteral("主观题"), 1, parent)
{
}

SubjectiveQVO::~SubjectiveQVO() = default;
