#pragma once

#include "components/play/AlertComponent.h"
#include "components/play/MediaPlayerComponent.h"
#include "components/play/PeriodWebView.h"
#include "components/play/PictureElement.h"
#include "components/play/VideoElement.h"
#include "model/vo/IWebViewExtension.h"
#include "model/vo/PeriodVO.h"

#include <QMetaObject>
#include <QPointer>

// A web link period: an outside resource at `periodUrl` (a complete URL, never below the plan's
// resources). Every play first asks what network the device is on, also for a downloaded plan, and
// on a mobile network asks the student before anything is fetched; then the link is presented by
// the extension of its address (the text after its last "."; compared exactly): "flv"/"mp4" as a
// video, "mp3" through the audio player control, "jpg"/"png" as a picture, "swf" refused with a
// toast, anything else as a page in an embedded web view. A link that is no http or https address
// is refused as "swf" is (sourceType RefusedMovie). `sourceType` says which presentation the
// last play chose; the clean-up goes by it.
class WeblinkVO : public PeriodVO, public IWebViewExtension
{
    Q_OBJECT
    Q_INTERFACES(IWebViewExtension)
    Q_PROPERTY(int sourceType READ sourceType NOTIFY sourceTypeChanged)
public:
    enum SourceType
    {
        NoSource = 0,
        Video = 1,
        RefusedMovie = 2,
        Audio = 3,
        Picture = 4,
        WebPage = 100
    };
    Q_ENUM(SourceType)

    static inline const QString TypeText =
        QStringLiteral("外链资源浏览（如需展开课程列表，请点上方绿色区域）");
    static inline const QString FailureAlertText = QStringLiteral("网络连接失败，请检查网络连接...");
    static inline const QString MobileAlertText =
        QStringLiteral("您手机没有接入wifi，是否继续播放外链资源？");
    static inline const QString RetryCaption = QStringLiteral("重试");
    static inline const QString CancelCaption = QStringLiteral("取消");
    static inline const QString RefusedToast = ContentUrlPolicy::RefusedToast;

    explicit WeblinkVO(QObject* parent = nullptr);
    ~WeblinkVO() override;

    void periodPlay() override;
    QString showTypePic(bool isPlaying) override;
    void removePeriod() override;
    void stageChange() override;

    int sourceType() const { return m_sourceType; }
    // The extension of an address: the text after its last ".", or the whole address without one.
    static QString extensionOf(const QString& url);

    // What the current play shows (null when it shows something else).
    AlertComponent* alert() const { return m_alert; }
    WebViewElement* webView() const { return m_webView.element(); }
    VideoElement* video() const { return m_video; }
    MediaPlayerComponent* mediaPlayer() const { return m_mediaPlayer; }
    PictureElement* picture() const { return m_picture; }

signals:
    void sourceTypeChanged();

private:
    void netCheck();
    AlertComponent* showAlert(const QString& text);
    void closeAlert();
    void present();
    void setSourceType(int type);

    int m_sourceType = NoSource;
    PeriodWebView m_webView;
    QPointer<AlertComponent> m_alert;
    QPointer<VideoElement> m_video;
    QPointer<MediaPlayerComponent> m_mediaPlayer;
    QPointer<PictureElement> m_picture;
    QMetaObject::Connection m_fullScreenFollow;
};
