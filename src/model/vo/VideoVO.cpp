#include "model/vo/VideoVO.h"

VideoVO::VideoVO(QObject* parent) : PeriodVO(parent) {}

VideoVO::~VideoVO() = default;
