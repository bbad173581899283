#pragma once

#include "model/vo/ClassItemVO.h"

#include <QObject>
#include <QPointer>
#include <QString>

// One downloaded learning plan on the offline list screen: its cover, its title (cut to what fits a
// card) and its package size. `course` is the library entry it stands for; the item looks the plan
// up by `id` when tapped.
class DownloadClassesItemComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString imgSource READ imgSource WRITE setImgSource NOTIFY imgSourceChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(ClassItemVO* course READ course CONSTANT)
public:
    // Titles longer than this many UTF-16 code units are cut and end in "...".
    static constexpr int TitleLength = 25;
    static QString shownTitle(const QString& title);

    // Takes the entry's fields; the title is cut once, here.
    explicit DownloadClassesItemComponent(ClassItemVO* course, QObject* parent = nullptr);

    virtual QString kind() const { return QStringLiteral("downloadClassesItem"); }
    const QString& id() const { return m_id; }
    const QString& imgSource() const { return m_imgSource; }
    void setImgSource(const QString& value);
    const QString& title() const { return m_title; }
    void setTitle(const QString& value);
    const QString& size() const { return m_size; }
    void setSize(const QString& value);
    ClassItemVO* course() const { return m_course; }

public slots:
    void clickHandler() { emit clicked(this); }

signals:
    // A tap on the item, forwarded by the page; the screen that shows it decides what it does.
    void clicked(DownloadClassesItemComponent* item);
    void imgSourceChanged();
    void titleChanged();
    void sizeChanged();

private:
    QString m_id;
    QString m_imgSource;
    QString m_title;
    QString m_size;
    QPointer<ClassItemVO> m_course;
};
