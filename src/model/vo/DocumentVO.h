#pragma once

#include "components/play/PeriodWebView.h"
#include "model/vo/IWebViewExtension.h"
#include "model/vo/PeriodVO.h"

// A document period: the document page at `periodUrl` (on the server or in the offline library),
// shown in an embedded web view under its type label, without a network check. The web view is
// released at every clean-up, so a new play loads the page again.
class DocumentVO : public PeriodVO, public IWebViewExtension
{
    Q_OBJECT
    Q_INTERFACES(IWebViewExtension)
public:
    static inline const QString TypeText = QStringLiteral("资源浏览（如需展开课程列表，请点上方绿色区域）");

    explicit DocumentVO(QObject* parent = nullptr);
    ~DocumentVO() override;

    void periodPlay() override;
    QString showTypePic(bool isPlaying) override;
    void removePeriod() override;
    void stageChange() override;

    // The web view of the next or the current play.
    WebViewElement* webView() const { return m_webView.element(); }

private:
    PeriodWebView m_webView;
};
