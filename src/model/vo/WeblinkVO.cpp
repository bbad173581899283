#include "model/vo/WeblinkVO.h"

WeblinkVO::WeblinkVO(QObject* parent) : PeriodVO(parent) {}

WeblinkVO::~WeblinkVO() = default;

// Its web view is not on a screen until the period plays.
void WeblinkVO::stageChange() {}
