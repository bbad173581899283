/*
 * Names each option's image by its number and chosen state.
 */
#include "model/vo/RadioQVO.h"

RadioQVO::RadioQVO(QObject* parent)
    : QuestionVO(QStringLiteral("radio"), QStringLiteral("单项选择题"), 4, parent)
{
}

RadioQVO::~RadioQVO() = default;

void RadioQVO::answerPlaceShow()
{
    showOptionImages();
}

QString RadioQVO::optionImage(int option, bool chosen) const
{
    // Option 2 gives assets/_Radio2.png when chosen and assets/Radio2.png when not.
    return (chosen ? QStringLiteral("assets/_Radio") : QStringLiteral("assets/Radio")) +
           QString::number(option) + QStringLiteral(".png");
}
