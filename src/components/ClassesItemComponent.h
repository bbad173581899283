#pragma once

#include "model/vo/ClassItemVO.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The plan card: one learning plan of a list (the course list, the history of the personal
// centre), drawn with its cover, title and release text. Its identity is the plan ID.
//
// The card keeps its own copy of the entry it stands for (`course`), so it stays valid when the
// list it came from changes (opening a plan rebuilds the history list).
class ClassesItemComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString imgSource READ imgSource CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString shownTitle READ shownTitle CONSTANT)
    Q_PROPERTY(QString date READ date CONSTANT)
    Q_PROPERTY(ClassItemVO* course READ course CONSTANT)
public:
    static constexpr int TitleLimit = 25;

    // A card for `item`, with its id, imgSource, title and releaseDate (as `date`).
    explicit ClassesItemComponent(const ClassItemVO* item, QObject* parent = nullptr);

    QString kind() const { return QStringLiteral("classItem"); }
    const QString& id() const { return m_id; }
    // The cover picture: a URL, a file URL, or an application picture path such as "assets/class1.jpg".
    // An entry's file URL whose file is gone (a history entry of a deleted download) shows
    // "assets/class1.jpg" instead; the entry itself keeps its URL.
    const QString& imgSource() const { return m_imgSource; }
    const QString& title() const { return m_title; }
    // The title as the card shows it, cut once when the card was made.
    const QString& shownTitle() const { return m_shownTitle; }
    // The relative release text ("3天前", "2天后开始").
    const QString& date() const { return m_date; }
    ClassItemVO* course() const { return m_course; }

    // A plan whose release text ends in "开始" has not started and does not open.
    bool hasNotStarted() const;

    // A title longer than `limit` 16-bit code units: its first `limit` followed by "..." (one fewer
    // when the cut would split a surrogate pair, see TextCut).
    static QString cutTitle(const QString& title, int limit = TitleLimit);
    // The cover that a card shows for the entry's `imgSource` (see imgSource()).
    static QString shownCover(const QString& imgSource);

signals:
    // A tap on the card, forwarded by the page; the screen that shows the card decides what it does.
    void clicked(ClassesItemComponent* card);

public slots:
    void clickHandler() { emit clicked(this); }

private:
    QString m_id;
    QString m_imgSource;
    QString m_title;
    QString m_shownTitle;
    QString m_date;
    ClassItemVO* m_course;
};
