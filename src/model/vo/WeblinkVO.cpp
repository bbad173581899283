/*
 * Presents a web link in the player and takes it away again. A play resets the source type, puts
 * up the type text and checks the network; depending on the answer it presents the link at once or
 * first puts up an alert whose handlers retry, go on or give up. Presenting picks one element by
 * the address and records the choice in m_sourceType, which the clean-up later reads to release
 * the right one. The alert hides the controller area, so each way out of it has to show that area
 * again.
 */
#include "model/vo/WeblinkVO.h"

#include "base/PlayScreen.h"
#include "com/networkDetection/NetConnectionDetection.h"
#include "components/play/AlertComponent.h"
#include "components/play/AnswerQuestionType.h"
#include "components/play/MediaPlayerComponent.h"
#include "components/play/PictureElement.h"
#include "components/play/VideoElement.h"

WeblinkVO::WeblinkVO(QObject* parent) : PeriodVO(parent), m_webView(this) {}

WeblinkVO::~WeblinkVO() = default;

QString WeblinkVO::showTypePic(bool isPlaying)
{
    return isPlaying ? QStringLiteral("assets/mini_link1.png") : QStringLiteral("assets/mini_link.png");
}

QString WeblinkVO::extensionOf(const QString& url)
{
    const qsizetype dot = url.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? url : url.mid(dot + 1);
}

void WeblinkVO::setSourceType(int type)
{
    if (type == m_sourceType)
        return;
    m_sourceType = type;
    emit sourceTypeChanged();
}

void WeblinkVO::periodPlay()
{
    PeriodVO::periodPlay();
    PlayScreen* screen = player();
    if (!screen)
        return;
    // Reset before the check: if the student gives up at the alert, removePeriod() must not clean
    // up by the type of an earlier play.
    setSourceType(NoSource);
    screen->periodPlayGroup()->append(new AnswerQuestionType(TypeText));
    netCheck();
}

// Needs a player, which netCheck() has checked. The caller connects the buttons, and each handler
// has to close the alert and show the controller area again.
AlertComponent* WeblinkVO::showAlert(const QString& text)
{
    PlayScreen* screen = player();
    auto* alert = new AlertComponent;
    alert->setAlertContent(text);
    m_alert = alert;
    screen->periodPlayGroup()->append(alert);
    screen->setControllerAreaVisible(false);
    return alert;
}

void WeblinkVO::closeAlert()
{
    if (m_alert)
        m_alert->close();
    // A null m_alert also tells removePeriod() that no question is open.
    m_alert = nullptr;
}

void WeblinkVO::netCheck()
{
    PlayScreen* screen = player();
    if (!screen)
        return;
    const QString network = NetConnectionDetection::checkConnction();
    if (network == NetConnectionDetection::Failure) {
        // The captions stand the other way round from their defaults: cancel retries, OK gives up.
        AlertComponent* alert = showAlert(FailureAlertText);
        alert->setAlertCancel(RetryCaption);
        alert->setAlertOK(CancelCaption);
        alert->setCancelEmphasized(true);
        connect(alert, &AlertComponent::cancelTapped, this, [this, screen] {
            closeAlert();
            // Shown before the new check, since that may put up another alert and hide the area
            // again.
            screen->setControllerAreaVisible(true);
            netCheck();
        });
        connect(alert, &AlertComponent::okTapped, this, [this, screen] {
            closeAlert();
            screen->setControllerAreaVisible(true);
        });
    } else if (network == NetConnectionDetection::Mobile) {
        AlertComponent* alert = showAlert(MobileAlertText);
        connect(alert, &AlertComponent::okTapped, this, [this, screen] {
            closeAlert();
            present();
            screen->setControllerAreaVisible(true);
        });
        connect(alert, &AlertComponent::cancelTapped, this, [this, screen] {
            closeAlert();
            screen->setControllerAreaVisible(true);
        });
    } else {
        // Whatever is neither Failure nor Mobile counts as a usable network.
        present();
    }
}

void WeblinkVO::present()
{
    PlayScreen* screen = player();
    if (!screen)
        return;
    const QString url = periodUrl();
    const QString extension = extensionOf(url);
    // NOLINTNEXTLINE(bugprone-branch-clone): a refused link and a refused format are two cases.
    if (!ContentUrlPolicy::allowsWebLink(url)) {
        // A link to a local file (or of any other scheme) is not presented in any way.
        screen->toast(RefusedToast);
        setSourceType(RefusedMovie);
    } else if (extension == QLatin1String("flv") || extension == QLatin1String("mp4")) {
        m_video = new VideoElement(url);
        m_video->setFullScreen(screen->fullScreen());
        // The connection hangs on the screen and this period, not on the video, hence the null
        // check here and the explicit disconnect in removePeriod().
        m_fullScreenFollow = connect(screen, &PlayScreen::fullScreenChanged, this, [this, screen] {
            if (m_video)
                m_video->setFullScreen(screen->fullScreen());
        });
        screen->periodPlayGroup()->append(m_video);
        setSourceType(Video);
    } else if (extension == QLatin1String("swf")) {
        screen->toast(RefusedToast);
        setSourceType(RefusedMovie);
    } else if (extension == QLatin1String("mp3")) {
        m_mediaPlayer = new MediaPlayerComponent(url);
        screen->periodPlayGroup()->append(m_mediaPlayer);
        setSourceType(Audio);
    } else if (extension == QLatin1String("jpg") || extension == QLatin1String("png")) {
        m_picture = new PictureElement(url);
        m_picture->setDescription(title().isEmpty() ? QStringLiteral("图片") : title());
        screen->periodPlayGroup()->append(m_picture);
        setSourceType(Picture);
    } else {
        // An outside page is no plan page: it reaches no local file.
        m_webView.show(screen, url, ContentUrlPolicy::server());
        setSourceType(WebPage);
    }
}

void WeblinkVO::removePeriod()
{
    switch (m_sourceType) {
    case Video:
        if (m_video)
            m_video->release();
        disconnect(m_fullScreenFollow);
        break;
    case RefusedMovie:
        break;
    case Audio:
        if (m_mediaPlayer)
            m_mediaPlayer->mediaPlayer()->setSource(QString());
        break;
    case Picture:
        if (m_picture)
            m_picture->setSource(QString());
        break;
    // Covers NoSource as well as WebPage, so remove() is also called when nothing was presented.
    default:
        m_webView.remove();
        break;
    }
    m_video = nullptr;
    m_mediaPlayer = nullptr;
    m_picture = nullptr;
    PlayScreen* screen = player();
    // Left while it asked about the network: the player takes touches again.
    if (m_alert && screen)
        screen->setControllerAreaVisible(true);
    // Cleared only after the test above, which needs it to know that the area is still hidden.
    m_alert = nullptr;
    if (screen)
        screen->periodPlayGroup()->clear();
}

void WeblinkVO::stageChange()
{
    m_webView.stageChange();
}
