#pragma once

#include "base/View.h"
#include "dataOperation/ContentUrlPolicy.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class PlayScreen;

// One period of a learning plan; the base of the period family. A plain PeriodVO (a period of a
// kind the application does not know) shows nothing of its own.
//
// Texts start unset (a null QString) and are set to a text, possibly empty, by the reading of the
// plan; unset and empty are different values. The four observable fields (`title`, `picLink`,
// `periodUrl`, `imgSource`) announce every change to a different value with `propertyChange`,
// which names the field and carries the old and the new value; unset to empty is a change.
class PeriodVO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString picLink READ picLink WRITE setPicLink NOTIFY picLinkChanged)
    Q_PROPERTY(QString periodUrl READ periodUrl WRITE setPeriodUrl NOTIFY periodUrlChanged)
    Q_PROPERTY(QString imgSource READ imgSource WRITE setImgSource NOTIFY imgSourceChanged)
    Q_PROPERTY(QString belongSegment READ belongSegment WRITE setBelongSegment NOTIFY belongSegmentChanged)
    Q_PROPERTY(
        QString belongActivity READ belongActivity WRITE setBelongActivity NOTIFY belongActivityChanged)
    Q_PROPERTY(int segmentOrder READ segmentOrder WRITE setSegmentOrder NOTIFY segmentOrderChanged)
    Q_PROPERTY(int activityOrder READ activityOrder WRITE setActivityOrder NOTIFY activityOrderChanged)
    Q_PROPERTY(int periodOrder READ periodOrder WRITE setPeriodOrder NOTIFY periodOrderChanged)
    Q_PROPERTY(View* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool isDownload READ isDownload WRITE setIsDownload NOTIFY isDownloadChanged)
public:
    explicit PeriodVO(QObject* parent = nullptr);
    ~PeriodVO() override;

    const QString& id() const { return m_id; }
    void setId(const QString& value);
    const QString& title() const { return m_title; }
    void setTitle(const QString& value);
    const QString& picLink() const { return m_picLink; }
    void setPicLink(const QString& value);
    const QString& periodUrl() const { return m_periodUrl; }
    void setPeriodUrl(const QString& value);
    const QString& imgSource() const { return m_imgSource; }
    void setImgSource(const QString& value);
    const QString& belongSegment() const { return m_belongSegment; }
    void setBelongSegment(const QString& value);
    const QString& belongActivity() const { return m_belongActivity; }
    void setBelongActivity(const QString& value);
    int segmentOrder() const { return m_segmentOrder; }
    void setSegmentOrder(int value);
    int activityOrder() const { return m_activityOrder; }
    void setActivityOrder(int value);
    int periodOrder() const { return m_periodOrder; }
    void setPeriodOrder(int value);
    // The player screen the period shows itself in; set by the player before every play.
    View* view() const { return m_view; }
    void setView(View* value);
    // The view as the lesson player it is (null when the view is no player).
    PlayScreen* player() const;
    // The period was read from the offline library.
    bool isDownload() const { return m_isDownload; }
    void setIsDownload(bool value);
    // Where the period's content may come from (the server, or its plan's folder), given by the
    // reading of the plan: a web-view period loads only what this allows, and its page may reach
    // only what this allows. The server's by default.
    const ContentUrlPolicy& contentPolicy() const { return m_contentPolicy; }
    void setContentPolicy(const ContentUrlPolicy& policy) { m_contentPolicy = policy; }

    // What a reading gives a new period, all at once.
    struct Fields
    {
        QString id;
        QString title;
        QString periodUrl;
        QString belongSegment;
        QString belongActivity;
        int segmentOrder = 0;
        int activityOrder = 0;
        int periodOrder = 0;
        bool isDownload = false;
    };
    // Sets these fields of a record that nobody can have watched yet (just made, not handed out),
    // without change notices: a plan of thousands of periods is read faster so.
    void initialise(Fields&& fields);

    // The period contract of the player (the player and the course call nothing else on a period,
    // besides IWebViewExtension::stageChange of web-view periods):
    // - periodPlay(): show the period in its view's areas (PlayScreen::periodPlayGroup, for some
    //   kinds also contentActionBar). The base makes the period the screen's `period`; overrides call
    //   it first. A period is played, then removed, each time it is shown.
    // - showTypePic(isPlaying): the path of the period's mini image ("assets/mini_....png"), the
    //   variant for the playing row when `isPlaying`; "" for none.
    // - removePeriod(): take away everything the period added (empty periodPlayGroup, remove exactly
    //   its own contentActionBar items), stop its playback, release its web view. Its own state
    //   (answers, marks, texts) stays for the next play.
    // The plain period shows nothing and has no mini image.
    virtual void periodPlay();
    Q_INVOKABLE virtual QString showTypePic(bool isPlaying);
    virtual void removePeriod();

signals:
    // A change of one of the four observable fields, after the field has taken its new value.
    void propertyChange(const QString& name, const QVariant& oldValue, const QVariant& newValue);

    void idChanged();
    void titleChanged();
    void picLinkChanged();
    void periodUrlChanged();
    void imgSourceChanged();
    void belongSegmentChanged();
    void belongActivityChanged();
    void segmentOrderChanged();
    void activityOrderChanged();
    void periodOrderChanged();
    void viewChanged();
    void isDownloadChanged();

private:
    void setObservable(QString& field, const QString& value, const char* name, void (PeriodVO::*notify)());

    QString m_id;
    QString m_title;
    QString m_picLink;
    QString m_periodUrl;
    QString m_imgSource;
    QString m_belongSegment;
    QString m_belongActivity;
    int m_segmentOrder = 0;
    int m_activityOrder = 0;
    int m_periodOrder = 0;
    QPointer<View> m_view;
    bool m_isDownload = false;
    ContentUrlPolicy m_contentPolicy;
};

// Whether two texts are the same value: unset and empty text differ.
inline bool sameText(const QString& a, const QString& b)
{
    return a.isNull() == b.isNull() && a == b;
}
