#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class PeriodVO;

// One row of the player's period list (`listP`; kind "periodListItem", ui/player/PeriodListComponent.qml):
// the mini image `compMiniImg` and the title label `compLab` of one period, 45 design pixels high
// with 5 between image and label. The label's style is "playing" for the row of the playing period
// and "notplay" for every other, fixed when the row is made. A tap (`clickHandler`) is announced
// with `clicked`; the course answers it.
class PeriodListComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(PeriodVO* period READ period CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying CONSTANT)
    Q_PROPERTY(QString miniImgSource READ miniImgSource CONSTANT)
    Q_PROPERTY(QString compLabStyle READ compLabStyle CONSTANT)
    Q_PROPERTY(QString fullTitle READ fullTitle CONSTANT)
public:
    static constexpr int RowHeight = 45;
    static constexpr int ImageGap = 5;
    // Titles longer than this (in 16-bit code units) are cut to it and followed by "..".
    static constexpr int TitleLimit = 7;

    PeriodListComponent(const QString& title, PeriodVO* period, bool isPlaying, const QString& miniImgSource,
                        QObject* parent = nullptr);

    QString kind() const { return QStringLiteral("periodListItem"); }
    const QString& title() const { return m_title; }
    PeriodVO* period() const { return m_period; }
    bool isPlaying() const { return m_isPlaying; }
    const QString& miniImgSource() const { return m_miniImgSource; }
    QString compLabStyle() const;
    // The period's whole title, for screen readers.
    QString fullTitle() const;

    // The title as a row shows it.
    static QString shortTitle(const QString& title);

    Q_INVOKABLE void clickHandler() { emit clicked(this); }

signals:
    void clicked(PeriodListComponent* row);

private:
    QString m_title;
    QPointer<PeriodVO> m_period;
    bool m_isPlaying;
    QString m_miniImgSource;
};
