#pragma once

#include "Dao/NativeData.h"
#include "model/vo/PeriodUploads.h"
#include "model/vo/UploadAnswerContent.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class HttpConnect;
enum class AnswerFormat;
class IHttpResult;
class ObservableList;
class View;

// The one way in which screens (and periods on behalf of the player screen) reach the web server
// and the base data on the device. Each instance is bound to one screen: every server operation
// sends one POST through the facade's channel and returns at once, and its result arrives later as
// a ServiceResultEvent dispatched on that screen, which registers its listener before the call.
// Two operations answer inside the call when what they would fetch is already on the device.
//
// Every request carries a fixed sample body in the form field `answer`; what varies travels in the
// query, whose values are percent-encoded. The base URL is the setting of the run (http or https).
class TavoroService : public QObject, public PeriodUploads
{
    Q_OBJECT
public:
    static inline const QString BaseDataToast = QStringLiteral("请稍等，正在下载基础数据包！");
    static inline const QString PlanPresentToast = QStringLiteral("课程已存在！");

    // Paths after the base URL; a query, where there is one, follows them.
    static inline const QString BaseDataPath = QStringLiteral("appdata/BaseData.zip");
    static inline const QString AllCourseListPath =
        QStringLiteral("ShopGoods/ajax/learnPlan_learnplanlist_flex.do");
    static inline const QString CourseListPath =
        QStringLiteral("ShopGoods/ajax/learnPlan_learnplanlistapi_flex.do");
    static inline const QString CourseDataPath =
        QStringLiteral("ShopGoods/ajax/learnPlan_learnplandetail_m.do");
    static inline const QString DownloadDataPath = QStringLiteral("ShopGoods/download/download.do");
    static inline const QString UploadAnswerPath =
        QStringLiteral("ShopGoods/ajax/learnPlan_saveLearnPlanAnswers.do");
    static inline const QString UploadMarkPath = QStringLiteral("ShopGoods/ajax/learnPlan_saveLog.do");
    static inline const QString NoteAndAskPath = QStringLiteral("ShopGoods/ajax/learnPlan_saveNoteAndAsk.do");
    static inline const QString CheckUpdatePath = QStringLiteral("download/tvr/version.json");

    // The fixed bodies of the requests that send no record. They never depend on the arguments.
    enum class Sample
    {
        BaseData = 1,
        AllCourseList,
        CourseList,
        CourseData,
        DownloadData,
        CheckUpdate
    };
    static QString sampleBody(Sample sample);

    // A text as a URL query value: percent-encoded, except for the unreserved characters.
    static QString queryValue(const QString& value);

    // What a screen may want to hear of one request besides its result event. `FailedNotice` runs
    // when the request ended without its result: the transfer failed (after the channel's toast) or
    // the answer could not be used (its handler dispatched nothing). `ProgressNotice` runs as the
    // answer arrives, with the bytes received so far and the total (-1 while unknown). A screen uses
    // them to take back a waiting state; either may be empty.
    using FailedNotice = std::function<void()>;
    using ProgressNotice = std::function<void(qint64 received, qint64 total)>;

    // Bound to `view`, with the base URL of the settings of the run.
    explicit TavoroService(View* view, QObject* parent = nullptr);
    ~TavoroService() override;

    View* view() const { return m_view; }
    HttpConnect* httpConnect() const { return m_http.get(); }
    const NativeData& nativeData() const { return m_nativeData; }
    const QString& baseUrl() const { return m_baseUrl; }
    // The base URL followed by `pathAndQuery`, joined as they stand.
    QUrl url(const QString& pathAndQuery) const;

    // "baseData" (no payload). At once, before returning, when "BaseData" is in the private folder;
    // otherwise after the toast BaseDataToast and the package's extraction. While another screen's
    // package is being extracted, no second request is sent: this screen is told when it ends.
    void getBaseData();
    // Tickets: the list pages, the plan details and the uploads each return the ticket of their own
    // request (numbered in the order of sending, never 0). While that request's result event is
    // being dispatched, or its failure noticed, deliveringRequest() gives the ticket. The event names
    // no request, and one screen may have several of a kind in flight (a page of a row that was
    // replaced, the details of two quick taps, the uploads of the periods sharing the player), so a
    // listener takes a result only when it carries a ticket that it is still waiting for.
    using RequestTicket = quint64;
    // The ticket of the request whose result is being dispatched now; 0 outside such a dispatch and
    // during the dispatches that answer at once, inside the call.
    static RequestTicket deliveringRequest();

    // "allCourseList" with an observable list of ClassItemVO.
    RequestTicket getAllCourseList(const QString& userID, int currentPage, FailedNotice onFailed = {});
    // "courseList" with an observable list of ClassItemVO.
    RequestTicket getCourseList(const QString& userID, const QString& channelCode,
                                const QString& gradeLevelCode, const QString& subjectId,
                                const QString& textBookId, int currentPage, FailedNotice onFailed = {});
    // "courseData" with the CourseVO, or "newVersion" with its status array.
    RequestTicket getCourseData(const QString& learnPlanId);
    // "downloadData" with data true. At once, before returning and after the toast PlanPresentToast,
    // when the plan is in the offline library or being extracted into it (an ID that is not one
    // plain folder name never is); otherwise once the package has arrived.
    void getDownloadData(const QString& learnPlanId, FailedNotice onFailed = {},
                         ProgressNotice onProgress = {});
    // "answerUpload", "markUpload", "noteUpload", "askUpdate": the server's answer text, unchanged.
    // Each upload returns the ticket of its own request; a period tells its own results apart by it.
    using UploadTicket = RequestTicket;
    UploadTicket uploadAnswer(const UploadAnswerContent& content) override;
    UploadTicket uploadMark(const UploadAnswerContent& content) override;
    UploadTicket uploadNote(const UploadAnswerContent& content) override;
    UploadTicket uploadAsk(const UploadAnswerContent& content) override;
    // The ticket of the upload whose result is being dispatched now (deliveringRequest()).
    static UploadTicket deliveringUpload();
    // The same, as the periods ask it of their PeriodUploads.
    UploadTicket delivering() const override { return deliveringUpload(); }
    // "checkUpdate" with [0 (newer) or 1, updateContent, updateUrl].
    void checkUpdate();

    // The base data lists, read now. Each list is new and belongs to `parent` (or to the caller).
    ObservableList* getChannelList(QObject* parent = nullptr) const;
    ObservableList* getSubjectList(const QString& channelCode, QObject* parent = nullptr) const;
    ObservableList* getTextBookList(const QString& channelCode, const QString& subjectID,
                                    QObject* parent = nullptr) const;
    ObservableList* getGradeList(const QString& channelCode, const QString& subjectID,
                                 const QString& textBookID, QObject* parent = nullptr) const;

signals:
    // A ticketed request has ended: its result was handled (with or without an event) or its
    // failure noticed. Screens that wait for it stop showing that they wait.
    void requestEnded(TavoroService::RequestTicket ticket);

private:
    void dispatchNow(const QString& type, const QVariant& data = QVariant()) const;
    // Sends one request whose result carries a new ticket, and returns the ticket.
    RequestTicket send(const QUrl& url, const QString& body, std::unique_ptr<IHttpResult> handler,
                       AnswerFormat format);
    UploadTicket upload(const QString& pathAndQuery, const UploadAnswerContent& content,
                        std::unique_ptr<IHttpResult> handler);

    QPointer<View> m_view;
    std::unique_ptr<HttpConnect> m_http;
    NativeData m_nativeData;
    QString m_baseUrl;
};
