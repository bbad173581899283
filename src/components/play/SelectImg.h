#pragma once

#include "components/play/PlayElement.h"

#include <QString>

// One option image of a choice question (kind "selectImg", drawn inside the answer bar by
// ui/play/SelectImgElement.qml): the picture of option `imgNum` (from 1), 60 × 60 design pixels,
// drawn smoothed. The question decides which picture it shows (chosen or not) and what a screen
// reader calls it; a tap (or the press action) reports the option number with `touched`.
class SelectImg : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(int imgNum READ imgNum CONSTANT)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool chosen READ chosen WRITE setChosen NOTIFY chosenChanged)
    Q_PROPERTY(qreal width READ width CONSTANT)
    Q_PROPERTY(qreal height READ height CONSTANT)
    Q_PROPERTY(bool smooth READ smooth CONSTANT)
    Q_PROPERTY(
        QString accessibleName READ accessibleName WRITE setAccessibleName NOTIFY accessibleNameChanged)
    Q_PROPERTY(bool exclusive READ exclusive WRITE setExclusive NOTIFY exclusiveChanged)
public:
    static constexpr qreal Size = 60;

    explicit SelectImg(int imgNum, QObject* parent = nullptr);

    int imgNum() const { return m_imgNum; }
    const QString& source() const { return m_source; }
    void setSource(const QString& source);
    // Whether the option is chosen now: what the picture shows, for a screen reader.
    bool chosen() const { return m_chosen; }
    void setChosen(bool chosen);
    qreal width() const { return Size; }
    qreal height() const { return Size; }
    bool smooth() const { return true; }
    const QString& accessibleName() const { return m_accessibleName; }
    void setAccessibleName(const QString& name);
    // One option of a group of which only one can be chosen (a radio button to a screen reader),
    // or one that is chosen on its own (a check box).
    bool exclusive() const { return m_exclusive; }
    void setExclusive(bool exclusive);

    // From the page: the student tapped the option.
    Q_INVOKABLE void tap() { emit touched(m_imgNum); }

signals:
    void touched(int imgNum);
    void sourceChanged();
    void chosenChanged();
    void accessibleNameChanged();
    void exclusiveChanged();

private:
    int m_imgNum;
    QString m_source;
    bool m_chosen = false;
    QString m_accessibleName;
    bool m_exclusive = true;
};
