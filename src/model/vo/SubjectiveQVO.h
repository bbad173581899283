#pragma once

#include "model/vo/QuestionVO.h"

// A free-answer question.
class SubjectiveQVO : public QuestionVO
{
    Q_OBJECT
public:
    explicit SubjectiveQVO(QObject* parent = nullptr);
    ~SubjectiveQVO() override;
};
