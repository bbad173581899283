#pragma once

#include "model/vo/IWebViewExtension.h"
#include "model/vo/PeriodVO.h"

// A web link period: an outside page at `periodUrl` (a complete URL, never below the plan's resources), shown
// in an embedded web view.
class WeblinkVO : public PeriodVO, public IWebViewExtension
{
    Q_OBJECT
    Q_INTERFACES(IWebViewExtension)
public:
    explicit WeblinkVO(QObject* parent = nullptr);
    ~WeblinkVO() override;

    void stageChange() override;
};
