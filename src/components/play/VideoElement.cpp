/*
 * Feeds one medium to a looping player, either directly or through a local copy that reports back
 * by signal. Releasing it undoes both paths and leaves the player without a source.
 */
#include "components/play/VideoElement.h"

#include "components/play/LocalMediaCopy.h"

#include <QUrl>

VideoElement::VideoElement(const QString& source, QObject* parent)
    : PlayElement(QStringLiteral("video"), parent), m_player(new MediaPlayback(this)), m_source(source)
{
    // Set before either path below hands over a source, so a copy that arrives later plays with
    // the same settings.
    m_player->setVolume(1.0);
    m_player->setLoops(MediaPlayback::Infinite);
    m_player->setAutoPlay(true);
    if (!LocalMediaCopy::isNeededFor(QUrl(source))) {
        m_player->setSource(source);
        return;
    }
    m_copy = new LocalMediaCopy(QUrl(source), this);
    connect(m_copy, &LocalMediaCopy::ready, this,
            [this](const QUrl& file) { m_player->setSource(file.toString()); });
    // Told as the player tells a medium it cannot open (QMediaPlayer::ResourceError).
    connect(m_copy, &LocalMediaCopy::failed, this,
            [this](const QString& reason) { m_player->reportError(1, reason); });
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
    // The source doubles as the "not yet released" mark: a second call finds it empty and does not
    // announce again. It is cleared only after the signal, so a slot can still read it.
    if (!m_source.isEmpty())
        emit releasing();
    m_source.clear();
    // Null when the medium was played directly.
    if (m_copy)
        m_copy->abort();
    m_player->stop();
    m_player->setSource(QString());
}
