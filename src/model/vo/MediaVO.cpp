#include "model/vo/MediaVO.h"

MediaVO::MediaVO(QObject* parent) : PeriodVO(parent) {}

MediaVO::~MediaVO() = default;
