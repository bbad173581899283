#pragma once

#include "model/vo/QuestionVO.h"

// A multiple-choice question. It is a question of its own kind, not a kind of single-choice question:
// each option image is chosen and unchosen on its own.
class CheckboxQVO : public QuestionVO
{
    Q_OBJECT
public:
    explicit CheckboxQVO(QObject* parent = nullptr);
    ~CheckboxQVO() override;

    void answerPlaceShow() override;

protected:
    QString optionImage(int option, bool chosen) const override;
    bool exclusiveOptions() const override { return false; }
};
