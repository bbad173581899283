#pragma once

#include "model/vo/QuestionVO.h"

// A true-or-false question: option 1 is "true" (answered "A"), option 2 "false" ("B").
class JudgeQVO : public QuestionVO
{
    Q_OBJECT
public:
    explicit JudgeQVO(QObject* parent = nullptr);
    ~JudgeQVO() override;

    void answerPlaceShow() override;

protected:
    QString optionImage(int option, bool chosen) const override;
    QString optionName(int option) const override;
};
