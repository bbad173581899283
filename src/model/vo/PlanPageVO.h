#pragma once

#include "components/play/PeriodWebView.h"
#include "model/vo/IWebViewExtension.h"
#include "model/vo/PeriodVO.h"

// A page of the learning plan (a document or a paper): the page at `periodUrl` (on the server or in
// the offline library), shown in an embedded web view under its type label, without a network
// check. The web view is released at every clean-up, so a new play loads the page again. The two
// kinds differ only in their mini pictures.
class PlanPageVO : public PeriodVO, public IWebViewExtension
{
    Q_OBJECT
    Q_INTERFACES(IWebViewExtension)
public:
    static inline const QString TypeText = QStringLiteral("资源浏览（如需展开课程列表，请点上方绿色区域）");

    ~PlanPageVO() override;

    void periodPlay() override;
    QString showTypePic(bool isPlaying) override;
    void removePeriod() override;
    void stageChange() override;

    // The web view of the next or the current play.
    WebViewElement* webView() const { return m_webView.element(); }

protected:
    // The mini pictures of the playing row and of the other rows.
    PlanPageVO(QString playingPic, QString otherPic, QObject* parent);

private:
    PeriodWebView m_webView;
    const QString m_playingPic;
    const QString m_otherPic;
};
