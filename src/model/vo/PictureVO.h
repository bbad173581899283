#pragma once

#include "components/play/PictureElement.h"
#include "model/vo/PeriodVO.h"

#include <QPointer>

// A picture period: the picture at `periodUrl`, over the whole content area of the player, with no
// type label and no network check.
class PictureVO : public PeriodVO
{
    Q_OBJECT
public:
    explicit PictureVO(QObject* parent = nullptr);
    ~PictureVO() override;

    void periodPlay() override;
    QString showTypePic(bool isPlaying) override;
    void removePeriod() override;

    // The picture while the period plays.
    PictureElement* picture() const { return m_picture; }

private:
    QPointer<PictureElement> m_picture;
};
