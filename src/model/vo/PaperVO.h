#pragma once

#include "model/vo/IWebViewExtension.h"
#include "model/vo/PeriodVO.h"

// A paper period: the paper page at `periodUrl`, shown in an embedded web view.
class PaperVO : public PeriodVO, public IWebViewExtension
{
    Q_OBJECT
    Q_INTERFACES(IWebViewExtension)
public:
    explicit PaperVO(QObject* parent = nullptr);
    ~PaperVO() override;

    void stageChange() override;
};
