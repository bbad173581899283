#include "model/vo/DocumentVO.h"

DocumentVO::DocumentVO(QObject* parent) : PeriodVO(parent) {}

DocumentVO::~DocumentVO() = default;

// Its web view is not on a screen until the period plays.
void DocumentVO::stageChange() {}
