#pragma once

#include "base/ObservableList.h"
#include "base/View.h"
#include "model/vo/PeriodVO.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class PeriodListComponent;

// One learning plan: its header and its periods.
//
// Lifetime: a course lives as long as the screens that hold it. Whoever takes a course and keeps
// it (a screen that shows it, the player) calls `hold(this)`; when the last holder has been
// destroyed or has called `release`, the course deletes itself (later, from the event loop). The
// handler that reads a course from the server makes the requesting screen its first holder before
// it hands the course out, so a course that nobody takes goes with that screen. A course that has
// never been held (a tool reading plans, a test) belongs to its creator, as a plain object does;
// give it a QObject parent or delete it. Do not give a held course a parent.
class CourseVO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(QString grade READ grade WRITE setGrade NOTIFY gradeChanged)
    Q_PROPERTY(QString textBook READ textBook WRITE setTextBook NOTIFY textBookChanged)
    Q_PROPERTY(QString releaseDate READ releaseDate WRITE setReleaseDate NOTIFY releaseDateChanged)
    Q_PROPERTY(QString shareLevel READ shareLevel WRITE setShareLevel NOTIFY shareLevelChanged)
    Q_PROPERTY(QString teacher READ teacher WRITE setTeacher NOTIFY teacherChanged)
    Q_PROPERTY(QString size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(int playCounts READ playCounts WRITE setPlayCounts NOTIFY playCountsChanged)
    Q_PROPERTY(QString introduction READ introduction WRITE setIntroduction NOTIFY introductionChanged)
    Q_PROPERTY(QString knowledge READ knowledge WRITE setKnowledge NOTIFY knowledgeChanged)
    Q_PROPERTY(QString imgSource READ imgSource WRITE setImgSource NOTIFY imgSourceChanged)
    Q_PROPERTY(ObservableList* periods READ periods WRITE setPeriods NOTIFY periodsChanged)
    Q_PROPERTY(View* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(PeriodVO* playingPeriod READ playingPeriod WRITE setPlayingPeriod NOTIFY playingPeriodChanged)
    Q_PROPERTY(QString downloadUrl READ downloadUrl WRITE setDownloadUrl NOTIFY downloadUrlChanged)
    Q_PROPERTY(bool isDownload READ isDownload WRITE setIsDownload NOTIFY isDownloadChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading WRITE setIsDownloading NOTIFY isDownloadingChanged)
    Q_PROPERTY(qint64 downloadReceived READ downloadReceived NOTIFY downloadProgressChanged)
    Q_PROPERTY(qint64 downloadTotal READ downloadTotal NOTIFY downloadProgressChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
public:
    explicit CourseVO(QObject* parent = nullptr);
    ~CourseVO() override;

    // The plan's ID (also the name of its folder in the offline library).
    const QString& id() const { return m_id; }
    void setId(const QString& value);
    // Name of the plan.
    const QString& title() const { return m_title; }
    void setTitle(const QString& value);
    // Kind of plan.
    const QString& type() const { return m_type; }
    void setType(const QString& value);
    // Subject name.
    const QString& subject() const { return m_subject; }
    void setSubject(const QString& value);
    // Stage name.
    const QString& channel() const { return m_channel; }
    void setChannel(const QString& value);
    // Volume (grade) name.
    const QString& grade() const { return m_grade; }
    void setGrade(const QString& value);
    // Edition name.
    const QString& textBook() const { return m_textBook; }
    void setTextBook(const QString& value);
    // Release time as relative text ("3天前").
    const QString& releaseDate() const { return m_releaseDate; }
    void setReleaseDate(const QString& value);
    // Sharing level.
    const QString& shareLevel() const { return m_shareLevel; }
    void setShareLevel(const QString& value);
    // Teacher's name.
    const QString& teacher() const { return m_teacher; }
    void setTeacher(const QString& value);
    // Package size, as display text.
    const QString& size() const { return m_size; }
    void setSize(const QString& value);
    // Number of plays.
    int playCounts() const { return m_playCounts; }
    void setPlayCounts(int value);
    // Introduction text.
    const QString& introduction() const { return m_introduction; }
    void setIntroduction(const QString& value);
    // Knowledge points.
    const QString& knowledge() const { return m_knowledge; }
    void setKnowledge(const QString& value);
    // URL of the cover picture.
    const QString& imgSource() const { return m_imgSource; }
    void setImgSource(const QString& value);
    // Every period, flattened in reading order; none until the plan has been read. The course owns
    // the list and the list owns its periods.
    ObservableList* periods() const { return m_periods; }
    void setPeriods(ObservableList* value);
    // The player screen, while the course plays.
    View* view() const { return m_view; }
    void setView(View* value);
    // The period being shown by the player.
    PeriodVO* playingPeriod() const { return m_playingPeriod; }
    void setPlayingPeriod(PeriodVO* value);
    // URL of the plan's package as the detail answer names it (the download itself is requested by plan ID).
    const QString& downloadUrl() const { return m_downloadUrl; }
    void setDownloadUrl(const QString& value);
    // The course was read from the offline library, or its package has been fetched.
    bool isDownload() const { return m_isDownload; }
    void setIsDownload(bool value);
    // A download of the course's package is under way.
    bool isDownloading() const { return m_isDownloading; }
    void setIsDownloading(bool value);

    // The transfer of the course's package: bytes received so far and the total (-1 while the
    // total is unknown, as for a total of 0); `downloadProgress` is their ratio from 0 to 1, or -1 while
    // unknown.
    qint64 downloadReceived() const { return m_downloadReceived; }
    qint64 downloadTotal() const { return m_downloadTotal; }
    double downloadProgress() const;
    void setDownloadProgress(qint64 received, qint64 total);

    // Keeps the course alive as long as `holder` lives (or until it releases the course). Holding
    // twice through the same holder counts once.
    void hold(QObject* holder);
    // Gives up `holder`'s hold; the course deletes itself later when no holder is left.
    void release(QObject* holder);
    int holderCount() const { return int(m_holders.size()); }

    // Navigation of the lesson player (`view` must be the player for the list and the switch).
    // Makes `period` the playing period and builds the period list.
    Q_INVOKABLE void showPeriods(PeriodVO* period);
    // A period switch to the period before / after `period` in `periods`, if there is one.
    Q_INVOKABLE void findPrev(PeriodVO* period);
    Q_INVOKABLE void findNext(PeriodVO* period);
    // Appends a period (the course's list takes it; a course without a list gets one).
    void addPeriod(PeriodVO* period);
    Q_INVOKABLE int getPeriodsLength() const;
    // Builds the rows of the player's period list `listP` and sets its scroll offset.
    void createList();
    // A tap on a row: a switch to its period (also the playing one, which starts again), then the
    // period list is hidden.
    void periodListItem_clickHandler(PeriodListComponent* row);

    // The rule of the list's scroll offset: for k rows before the first playing row, the offset
    // for k > 1 (45 × (k − 1) + 10 × (k − 2)); -1 when the offset is left as it was.
    static qreal listOffsetFor(int rowsBefore);

signals:
    void idChanged();
    void titleChanged();
    void typeChanged();
    void subjectChanged();
    void channelChanged();
    void gradeChanged();
    void textBookChanged();
    void releaseDateChanged();
    void shareLevelChanged();
    void teacherChanged();
    void sizeChanged();
    void playCountsChanged();
    void introductionChanged();
    void knowledgeChanged();
    void imgSourceChanged();
    void periodsChanged();
    void viewChanged();
    void playingPeriodChanged();
    void downloadUrlChanged();
    void isDownloadChanged();
    void isDownloadingChanged();
    void downloadProgressChanged();

private:
    void dropHolder(QObject* holder);
    void switchTo(PeriodVO* next, bool fromRow);

    QString m_id;
    QString m_title;
    QString m_type;
    QString m_subject;
    QString m_channel;
    QString m_grade;
    QString m_textBook;
    QString m_releaseDate;
    QString m_shareLevel;
    QString m_teacher;
    QString m_size;
    int m_playCounts = 0;
    QString m_introduction;
    QString m_knowledge;
    QString m_imgSource;
    QPointer<ObservableList> m_periods;
    QPointer<View> m_view;
    QPointer<PeriodVO> m_playingPeriod;
    QString m_downloadUrl;
    bool m_isDownload = false;
    bool m_isDownloading = false;
    qint64 m_downloadReceived = 0;
    qint64 m_downloadTotal = -1;
    QList<QObject*> m_holders;
};
