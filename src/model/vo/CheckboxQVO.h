#pragma once

#include "model/vo/QuestionVO.h"

// A multiple-choice question. It is a question of its own kind, not a kind of single-choice question.
class CheckboxQVO : public QuestionVO
{
    Q_OBJECT
public:
    explicit CheckboxQVO(QObject* parent = nullptr);
    ~CheckboxQVO() override;
};
