#pragma once

#include "model/vo/IWebViewExtension.h"
#include "model/vo/PeriodVO.h"

// A document period: the document page at `periodUrl`, shown in an embedded web view.
class DocumentVO : public PeriodVO, public IWebViewExtension
{
    Q_OBJECT
    Q_INTERFACES(IWebViewExtension)
public:
    explicit DocumentVO(QObject* parent = nullptr);
    ~DocumentVO() override;

    void stageChange() override;
};
