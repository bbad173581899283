#pragma once

#include "model/vo/PeriodVO.h"

// An audio period: an mp3 file at `periodUrl`.
class MediaVO : public PeriodVO
{
    Q_OBJECT
public:
    explicit MediaVO(QObject* parent = nullptr);
    ~MediaVO() override;
};
