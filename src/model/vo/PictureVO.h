#pragma once

#include "model/vo/PeriodVO.h"

// A picture period: the picture at `periodUrl`.
class PictureVO : public PeriodVO
{
    Q_OBJECT
public:
    explicit PictureVO(QObject* parent = nullptr);
    ~PictureVO() override;
};
