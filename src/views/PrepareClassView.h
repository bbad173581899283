#pragma once

#include "base/View.h"
#include "components/play/AlertComponent.h"
#include "model/vo/CourseVO.h"

#include <QPointer>
#include <QString>
#include <QVariant>

class TavoroService;

// The course detail screen: one learning plan before it is played, with its cover, descriptive
// texts, introduction and period cards; the start of the lesson player and the download into the
// offline library after a check of the network type.
//
// The download state lives on the course (`isDownload`, `isDownloading`), so a screen made again
// for the same course starts from where the course is. A package transfer that fails, or whose
// answer is no package, ends the downloading state, so the student can try again.
class PrepareClassView : public View
{
    Q_OBJECT
    Q_PROPERTY(CourseVO* course READ course CONSTANT)
    Q_PROPERTY(QString courseText READ courseText NOTIFY textsChanged)
    Q_PROPERTY(QString courseDate READ courseDate NOTIFY textsChanged)
    Q_PROPERTY(QString courseType READ courseType NOTIFY textsChanged)
    Q_PROPERTY(QString courseChannel READ courseChannel NOTIFY textsChanged)
    Q_PROPERTY(QString courseSubject READ courseSubject NOTIFY textsChanged)
    Q_PROPERTY(QString courseTextbook READ courseTextbook NOTIFY textsChanged)
    Q_PROPERTY(QString courseGrade READ courseGrade NOTIFY textsChanged)
    Q_PROPERTY(QString courseTeacher READ courseTeacher NOTIFY textsChanged)
    Q_PROPERTY(QString courseIntroduction READ courseIntroduction NOTIFY textsChanged)
    Q_PROPERTY(QString courseImg READ courseImg NOTIFY textsChanged)
    Q_PROPERTY(QString downloadCourseBtnText READ downloadCourseBtnText NOTIFY downloadStateChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadStateChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadProgressChanged)
    Q_PROPERTY(QString downloadProgressText READ downloadProgressText NOTIFY downloadProgressChanged)
    Q_PROPERTY(bool introPlaceVisible READ introPlaceVisible NOTIFY introPlaceVisibleChanged)
    Q_PROPERTY(ElementList* periodItemGroup READ periodItemGroup CONSTANT)
    Q_PROPERTY(ElementList* netAlert READ netAlert CONSTANT)
public:
    static inline const QString DownloadText = QStringLiteral("下载");
    static inline const QString DownloadedText = QStringLiteral("已下载");
    static inline const QString DownloadingToast = QStringLiteral("正在下载，请稍后！");
    static inline const QString FailureAlertText = QStringLiteral("网络连接失败，请检查网络连接...");
    static inline const QString MobileAlertText = QStringLiteral("您手机没有接入wifi，是否继续下载导学案？");
    static inline const QString RetryCaption = QStringLiteral("重试");
    static inline const QString CancelCaption = QStringLiteral("取消");

    // `data`: the CourseVO (as a QObject*). The screen holds the course while it lives.
    explicit PrepareClassView(const QVariant& data, QObject* parent = nullptr);
    ~PrepareClassView() override;

    void open() override;

    CourseVO* course() const { return m_course; }
    const QString& courseText() const { return m_courseText; }
    const QString& courseDate() const { return m_courseDate; }
    const QString& courseType() const { return m_courseType; }
    const QString& courseChannel() const { return m_courseChannel; }
    const QString& courseSubject() const { return m_courseSubject; }
    const QString& courseTextbook() const { return m_courseTextbook; }
    const QString& courseGrade() const { return m_courseGrade; }
    const QString& courseTeacher() const { return m_courseTeacher; }
    const QString& courseIntroduction() const { return m_courseIntroduction; }
    const QString& courseImg() const { return m_courseImg; }
    // "已下载" for a course in the offline library, else "下载".
    QString downloadCourseBtnText() const;
    bool downloading() const { return m_course && m_course->isDownloading(); }
    // From 0 to 1, or -1 while the size of the package is unknown.
    double downloadProgress() const { return m_course ? m_course->downloadProgress() : -1.0; }
    // The bytes received so far ("1.2 MB", or "1.2 MB / 3.4 MB" once the size is known).
    QString downloadProgressText() const;
    bool introPlaceVisible() const { return m_introPlaceVisible; }
    ElementList* periodItemGroup() const { return m_periodItemGroup; }
    // The alert area: the network alert while one is shown.
    ElementList* netAlert() const { return m_netAlert; }
    AlertComponent* currentAlert() const { return m_alert; }
    TavoroService* service() const { return m_service; }

    static QString byteText(qint64 bytes);

    // Taps, forwarded by the page.
    Q_INVOKABLE void backHandler();
    Q_INVOKABLE void startHandler();
    Q_INVOKABLE void periodItem_clickHandler(QObject* card);
    Q_INVOKABLE void introHandler();
    Q_INVOKABLE void downloadCourseBtnHandler();

signals:
    void textsChanged();
    void downloadStateChanged();
    void downloadProgressChanged();
    void introPlaceVisibleChanged();

private:
    void netCheck();
    AlertComponent* showAlert(const QString& text);
    void dropAlert();
    void startDownload();
    void downloadDataHandler(ServiceResultEvent& event);
    void play(const QVariantList& data);

    QPointer<CourseVO> m_course;
    TavoroService* m_service = nullptr;
    ElementList* m_periodItemGroup;
    ElementList* m_netAlert;
    QPointer<AlertComponent> m_alert;
    QString m_courseText;
    QString m_courseDate;
    QString m_courseType;
    QString m_courseChannel;
    QString m_courseSubject;
    QString m_courseTextbook;
    QString m_courseGrade;
    QString m_courseTeacher;
    QString m_courseIntroduction;
    QString m_courseImg;
    bool m_introPlaceVisible = false;
};
