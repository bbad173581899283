#include "components/play/VideoElement.h"

VideoElement::VideoElement(const QString& source, QObject* parent)
    : PlayElement(QStringLiteral("video"), parent), m_player(new MediaPlayback(this))
{
    m_player->setVolume(1.0);
    m_player->setLoops(MediaPlayback::Infinite);
    m_player->setAutoPlay(true);
    m_player->setSource(source);
}

void VideoElement::setFullScreen(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    emit fullScreenChanged();
}

void VideoElement::release()
{
    m_player->stop();
    m_player->setSource(QString());
}
