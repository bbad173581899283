#include "model/vo/PictureVO.h"

PictureVO::PictureVO(QObject* parent) : PeriodVO(parent) {}

PictureVO::~PictureVO() = default;
