#pragma once

#include "model/vo/QuestionVO.h"

// A single-choice question: one option image per option; choosing one unchooses the others.
class RadioQVO : public QuestionVO
{
    Q_OBJECT
public:
    explicit RadioQVO(QObject* parent = nullptr);
    ~RadioQVO() override;

    void answerPlaceShow() override;

protected:
    QString optionImage(int option, bool chosen) const override;
};
