/*
 * Gives the question base its multiple-choice kind and heading, and names the option pictures.
 */
#include "model/vo/CheckboxQVO.h"

CheckboxQVO::CheckboxQVO(QObject* parent)
    : QuestionVO(QStringLiteral("checkbox"), QStringLiteral("多项选择题"), 4, parent)
{
}

CheckboxQVO::~CheckboxQVO() = default;

void CheckboxQVO::answerPlaceShow()
{
    showOptionImages();
}

// Option 2 gives "assets/_Checkbox2.png" when chosen and "assets/Checkbox2.png" when not.
QString CheckboxQVO::optionImage(int option, bool chosen) const
{
    return (chosen ? QStringLiteral("assets/_Checkbox") : QStringLiteral("assets/Checkbox")) +
           QString::number(option) + QStringLiteral(".png");
}
