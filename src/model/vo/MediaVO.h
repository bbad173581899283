#pragma once

#include "components/play/MediaPlayerComponent.h"
#include "model/vo/PeriodVO.h"

#include <QPointer>

// An audio period: an mp3 file at `periodUrl`, played with the application's audio player control
// over the whole content area. Each play makes a new control, so the audio starts from the
// beginning at volume 0.5; leaving the period takes the medium away, which silences it at once.
// No network check: the control plays what it can reach.
class MediaVO : public PeriodVO
{
    Q_OBJECT
public:
    explicit MediaVO(QObject* parent = nullptr);
    ~MediaVO() override;

    void periodPlay() override;
    void removePeriod() override;
    QString showTypePic(bool isPlaying) override;

    // The control while the period is shown.
    MediaPlayerComponent* control() const { return m_control; }

private:
    QPointer<MediaPlayerComponent> m_control;
};
