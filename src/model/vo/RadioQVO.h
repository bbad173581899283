#pragma once

#include "model/vo/QuestionVO.h"

// A single-choice question.
class RadioQVO : public QuestionVO
{
    Q_OBJECT
public:
    explicit RadioQVO(QObject* parent = nullptr);
    ~RadioQVO() override;
};
