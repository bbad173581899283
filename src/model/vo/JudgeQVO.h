#pragma once

#include "model/vo/QuestionVO.h"

// A true-or-false question.
class JudgeQVO : public QuestionVO
{
    Q_OBJECT
public:
    explicit JudgeQVO(QObject* parent = nullptr);
    ~JudgeQVO() override;
};
