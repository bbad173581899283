#include "model/vo/PaperVO.h"

PaperVO::PaperVO(QObject* parent) : PeriodVO(parent) {}

PaperVO::~PaperVO() = default;

// Its web view is not on a screen until the period plays.
void PaperVO::stageChange() {}
