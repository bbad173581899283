#pragma once

#include "model/vo/PeriodVO.h"

// A video period: an mp4 file at `periodUrl`.
class VideoVO : public PeriodVO
{
    Q_OBJECT
public:
    explicit VideoVO(QObject* parent = nullptr);
    ~VideoVO() override;
};
