#pragma once

#include "model/vo/PlanPageVO.h"

// A paper period: a page of the learning plan with the paper's mini pictures.
class PaperVO : public PlanPageVO
{
    Q_OBJECT
public:
    explicit PaperVO(QObject* parent = nullptr);
};
