/*
 * Gives the question base its true-or-false kind and heading, and names its two options and their
 * pictures.
 */
#include "model/vo/JudgeQVO.h"

JudgeQVO::JudgeQVO(QObject* parent) : QuestionVO(QStringLiteral("judge"), QStringLiteral("判断题"), 2, parent)
{
}

JudgeQVO::~JudgeQVO() = default;

void JudgeQVO::answerPlaceShow()
{
    showOptionImages();
}

// Option 1 gives "assets/_Judge1.png" when chosen, "assets/Judge1.png" otherwise.
QString JudgeQVO::optionImage(int option, bool chosen) const
{
    return (chosen ? QStringLiteral("assets/_Judge") : QStringLiteral("assets/Judge")) +
           QString::number(option) + QStringLiteral(".png");
}

QString JudgeQVO::optionName(int option) const
{
    switch (option) {
    case 1:
        return QStringLiteral("正确");
    case 2:
        return QStringLiteral("错误");
    // Other numbers fall back to the base class's naming.
    default:
        return QuestionVO::optionName(option);
    }
}
