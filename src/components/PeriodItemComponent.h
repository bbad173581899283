#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class CourseVO;
class PeriodVO;

// The period card of the course detail screen: one period of the plan with its picture, its mini
// type image and its title. Its identity is the period ID. `data` is what the lesson player takes
// as navigation data: the course at index 0 and this card's period at index 1.
class PeriodItemComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString imgSource READ imgSource CONSTANT)
    Q_PROPERTY(QString miniImgSource READ miniImgSource CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString shownTitle READ shownTitle CONSTANT)
    Q_PROPERTY(QString periodUrl READ periodUrl CONSTANT)
    Q_PROPERTY(QVariantList data READ data CONSTANT)
public:
    static constexpr int TitleLimit = 25;

    // A card for `period` of `course`: id, imgSource, title and periodUrl from the period, the mini
    // image of a period that is not playing.
    PeriodItemComponent(CourseVO* course, PeriodVO* period, QObject* parent = nullptr);

    QString kind() const { return QStringLiteral("periodItem"); }
    const QString& id() const { return m_id; }
    const QString& imgSource() const { return m_imgSource; }
    const QString& miniImgSource() const { return m_miniImgSource; }
    const QString& title() const { return m_title; }
    // The title as the card shows it, cut once when the card was made.
    const QString& shownTitle() const { return m_shownTitle; }
    const QString& periodUrl() const { return m_periodUrl; }
    // [course, period], both as QObject*.
    QVariantList data() const;

    CourseVO* course() const { return m_course; }
    PeriodVO* period() const { return m_period; }

signals:
    void clicked(PeriodItemComponent* card);

public slots:
    void clickHandler() { emit clicked(this); }

private:
    QString m_id;
    QString m_imgSource;
    QString m_miniImgSource;
    QString m_title;
    QString m_shownTitle;
    QString m_periodUrl;
    QPointer<CourseVO> m_course;
    QPointer<PeriodVO> m_period;
};
