#pragma once

#include "model/vo/PlanPageVO.h"

// A document period: a page of the learning plan with the document's mini pictures.
class DocumentVO : public PlanPageVO
{
    Q_OBJECT
public:
    explicit DocumentVO(QObject* parent = nullptr);
};
