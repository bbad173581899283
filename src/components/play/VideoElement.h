#pragma once

#include "components/play/MediaPlayback.h"
#include "components/play/PlayElement.h"

#include <QPointer>
#include <QString>

class LocalMediaCopy;

// A video over a whole area of the player (kind "video", drawn by ui/play/VideoElement.qml with a
// QtMultimedia MediaPlayer, VideoOutput and AudioOutput). It plays as soon as the medium is loaded,
// starts again at every end, at full volume, and shows the whole picture with its proportions kept
// (bars where the area's shape differs). While `fullScreen` is on it takes the size of the device
// screen instead of its area's. `release()` stops it and gives up its medium for good.
//
// Flash video from the network is played from a local copy (LocalMediaCopy says why): the player
// gets the copy's file once it is complete, and stays uninitialised until then; a copy that fails
// is a playback error.
class VideoElement : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(MediaPlayback* player READ player CONSTANT)
    Q_PROPERTY(int fillMode READ fillMode CONSTANT)
    Q_PROPERTY(bool fullScreen READ fullScreen WRITE setFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(QString description READ description CONSTANT)
public:
    // VideoOutput's fill modes (the values of Qt::AspectRatioMode).
    enum FillMode
    {
        Stretch = 0,
        PreserveAspectFit = 1,
        PreserveAspectCrop = 2
    };
    Q_ENUM(FillMode)

    explicit VideoElement(const QString& source, QObject* parent = nullptr);

    MediaPlayback* player() const { return m_player; }
    // The medium as it was given (also while a copy of it is made); empty once released.
    const QString& source() const { return m_source; }
    int fillMode() const { return PreserveAspectFit; }

    bool fullScreen() const { return m_fullScreen; }
    void setFullScreen(bool on);

    QString description() const { return QStringLiteral("视频"); }

    // Stops playback and clears the medium. `releasing` comes first, so that the page can let its
    // platform player go without waiting for it.
    void release();

signals:
    void fullScreenChanged();
    void releasing();

private:
    MediaPlayback* m_player;
    QString m_source;
    QPointer<LocalMediaCopy> m_copy;
    bool m_fullScreen = false;
};
