/*
 * Turns calls from a screen into HTTP requests, or into an immediate event when the device already
 * has the data. Ticketed requests go through send(), which wraps the result handler in a
 * TicketedResult; list requests and downloads may first get a NoticedResult around the handler,
 * for the failure and progress callbacks. When an answer arrives, the outer wrapper publishes its
 * ticket in g_deliveringTicket, the inner handler dispatches its event on the screen, and
 * requestEnded follows. Base data, package downloads and the update check go straight to the
 * channel without a ticket, so requestEnded is not emitted for them.
 */
#include "service/TavoroService.h"

#include "Dao/DownloadDataObtain.h"
#include "Dao/HttpConnect.h"
#include "base/View.h"
#include "dataOperation/PopmanagerTip.h"
#include "httpresult/CheckUpdateHttpResult.h"
#include "httpresult/GetAllCourseListHttpResult.h"
#include "httpresult/GetBaseDataHttpResult.h"
#include "httpresult/GetCourseDataHttpResult.h"
#include "httpresult/GetCourseListHttpResult.h"
#include "httpresult/GetDownloadDataHttpResult.h"
#include "httpresult/UploadAnswerHttpResult.h"
#include "httpresult/UploadAskHttpResult.h"
#include "httpresult/UploadMarkHttpResult.h"
#include "httpresult/UploadNoteHttpResult.h"
#include "platform/Platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <memory>
#include <utility>

namespace {
// Hands one request's outcome to its own handler and tells the asking screen when the request ended
// without a result: the transfer failed, or the handler could not use the answer and dispatched
// nothing on the screen.
class NoticedResult : public IHttpResult
{
public:
    // The base class is initialised before the members, so `inner->screen()` is read while `inner`
    // still holds the handler that m_inner then takes over. A non-empty `packagePlanId` marks a
    // package download, whose failure may only be known after httpResult() has returned.
    NoticedResult(std::unique_ptr<IHttpResult> inner, TavoroService::FailedNotice failed,
                  TavoroService::ProgressNotice progress, QString packagePlanId = QString())
        : IHttpResult(inner->screen()), m_inner(std::move(inner)), m_failed(std::move(failed)),
          m_progress(std::move(progress)), m_packagePlanId(std::move(packagePlanId))
    {
    }

    // Judges success by watching the screen: any event dispatched while the inner handler runs
    // counts as delivered, whatever its type. With no event, the request either failed or its
    // package is still being extracted.
    void httpResult(const HttpAnswer& answer) override
    {
        bool delivered = false;
        QMetaObject::Connection watch;
        // Without a screen nothing can be observed, so `delivered` stays false and the failure
        // notice runs.
        if (View* s = screen())
            watch =
                QObject::connect(s, &EventDispatcher::eventDispatched, [&delivered] { delivered = true; });
        try {
            m_inner->httpResult(answer);
        } catch (const std::exception&) {
            // The connected lambda refers to the local `delivered`, so the connection must be cut
            // before this function is left, here as well as on the normal path.
            QObject::disconnect(watch);
            notifyFailed();
            // The notice does not swallow the error: the caller still receives the handler's
            // exception.
            throw;
        }
        QObject::disconnect(watch);
        if (delivered)
            return;
        // A package is announced once its archive has been read, off the user-interface thread:
        // while it is being extracted, no event yet is no failure.
        if (!m_packagePlanId.isEmpty() && GetDownloadDataHttpResult::isExtracting(m_packagePlanId) &&
            screen()) {
            // m_failed is moved away, so from here on only the watcher can run the notice.
            awaitPackage(screen(), m_packagePlanId, std::move(m_failed));
            return;
        }
        notifyFailed();
    }

    void httpFailed() override
    {
        // The handler reacts first, so the notice finds its work on the failure already done.
        m_inner->httpFailed();
        notifyFailed();
    }

    // Forwarded so that the handler's own choice of file still applies when it is wrapped.
    std::shared_ptr<AnswerFile> answerFile() override { return m_inner->answerFile(); }

    void httpProgress(qint64 received, qint64 total) override
    {
        m_inner->httpProgress(received, total);
        if (m_progress)
            m_progress(received, total);
    }

private:
    void notifyFailed()
    {
        // The notice may be empty, as when a caller asks for progress only.
        if (m_failed)
            m_failed();
    }

    // Waits for "downloadData" on `screen`; when the plan's extraction ends without it, the
    // request failed after all.
    static void awaitPackage(View* screen, const QString& planId, TavoroService::FailedNotice failed)
    {
        // Serves as the context of the three connections below: deleting it cuts them all. As a
        // child of the notifier it does not depend on this result object, which need not live
        // until the extraction ends.
        auto* watch = new QObject(GetDownloadDataHttpResult::notifier());
        // The lambdas share this flag because deleteLater() leaves `watch` connected until the
        // event loop runs; whichever signal comes first settles the outcome and the later ones are
        // ignored.
        auto done = std::make_shared<bool>(false);
        // Success is the "downloadData" event reaching the screen before extractionEnded. Other
        // events on the same screen leave the watcher in place.
        QObject::connect(screen, &EventDispatcher::eventDispatched, watch,
                         [watch, done](const QString& type) {
                             if (*done || type != ServiceResultEvent::DownloadDataStatus)
                                 return;
                             *done = true;
                             watch->deleteLater();
                         });
        QObject::connect(GetDownloadDataHttpResult::notifier(), &PlanExtractionNotifier::extractionEnded,
                         watch, [watch, done, planId, failed = std::move(failed)](const QString& id, bool) {
                             // The notifier reports every plan's extraction, so one for plan B
                             // must not settle a wait for plan A.
                             if (*done || id != planId)
                                 return;
                             *done = true;
                             watch->deleteLater();
                             if (failed)
                                 failed();
                         });
        // A screen that is gone hears nothing more.
        QObject::connect(screen, &QObject::destroyed, watch, [watch, done] {
            *done = true;
            watch->deleteLater();
        });
    }

    std::unique_ptr<IHttpResult> m_inner;
    TavoroService::FailedNotice m_failed;
    TavoroService::ProgressNotice m_progress;
    // Empty for requests that fetch no package; the check for a running extraction is then
    // skipped.
    QString m_packagePlanId;
};

// Wraps `handler` only if there is a callback to run; otherwise it is returned as it came. If only
// one of the two is given, the wrapper is still made and skips the empty one.
std::unique_ptr<IHttpResult> withNotices(std::unique_ptr<IHttpResult> handler,
                                         TavoroService::FailedNotice failed,
                                         TavoroService::ProgressNotice progress = {},
                                         QString packagePlanId = QString())
{
    if (!failed && !progress)
        return handler;
    return std::make_unique<NoticedResult>(std::move(handler), std::move(failed), std::move(progress),
                                           std::move(packagePlanId));
}

// Request tickets: numbered in the order of sending; the one being delivered is known only while its
// handler runs (one thread, so one at a time; a dispatch inside a dispatch restores the outer one).
TavoroService::RequestTicket g_lastTicket = 0;
TavoroService::RequestTicket g_deliveringTicket = 0;

// Makes `ticket` the delivering one for as long as it lives.
class Delivering
{
public:
    // Swaps in the new ticket and keeps the previous one in a single step. If a dispatch under
    // ticket 5 leads to an immediate answer, the value goes 5, 0 and back to 5.
    explicit Delivering(TavoroService::RequestTicket ticket)
        : m_outer(std::exchange(g_deliveringTicket, ticket))
    {
    }
    // Runs on an exception too, so a throwing handler cannot leave its ticket behind as the
    // delivering one.
    ~Delivering() { g_deliveringTicket = m_outer; }
    // A copy would restore the outer ticket a second time, at the end of its own life.
    Delivering(const Delivering&) = delete;
    Delivering& operator=(const Delivering&) = delete;

private:
    TavoroService::RequestTicket m_outer;
};

// The outermost wrapper of a ticketed request. The result or failure handling inside it, including
// a NoticedResult's callback, runs while deliveringRequest() returns this ticket.
class TicketedResult : public IHttpResult
{
public:
    TicketedResult(std::unique_ptr<IHttpResult> inner, TavoroService::RequestTicket ticket,
                   TavoroService* service)
        : IHttpResult(inner->screen()), m_inner(std::move(inner)), m_ticket(ticket), m_service(service)
    {
    }

    // The inner braces end the Delivering before ended() runs. Slots of requestEnded therefore see
    // the outer ticket again, usually 0, and must use the signal's argument rather than
    // deliveringRequest().
    void httpResult(const HttpAnswer& answer) override
    {
        {
            const Delivering delivering(m_ticket);
            m_inner->httpResult(answer);
        }
        ended();
    }
    void httpFailed() override
    {
        {
            const Delivering delivering(m_ticket);
            m_inner->httpFailed();
        }
        ended();
    }
    // Progress is passed on without making the ticket the delivering one, so a progress callback
    // cannot learn its request from deliveringRequest().
    void httpProgress(qint64 received, qint64 total) override { m_inner->httpProgress(received, total); }
    std::shared_ptr<AnswerFile> answerFile() override { return m_inner->answerFile(); }

private:
    // The handling may have closed the screen, and the facade with it.
    void ended()
    {
        // m_service is a QPointer, which turns null when the facade is destroyed during the
        // handling; the signal is then left out.
        if (m_service)
            emit m_service->requestEnded(m_ticket);
    }

    std::unique_ptr<IHttpResult> m_inner;
    TavoroService::RequestTicket m_ticket;
    QPointer<TavoroService> m_service;
};

// A sample body: one JSON array holding one object of texts.
QString sample(std::initializer_list<std::pair<const char*, const char*>> members)
{
    // QJsonObject keeps its keys sorted, so the order of `members` does not show in the text:
    // userID and currentpage come out as [{"currentpage":"1","userID":"sampleuser01"}].
    QJsonObject object;
    for (const auto& [name, value] : members)
        object.insert(QLatin1String(name), QString::fromUtf8(value));
    return QString::fromUtf8(QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Compact));
}
} // namespace

QString TavoroService::sampleBody(Sample s)
{
    // There is no default branch, which lets the compiler warn when a new Sample value has no body
    // here. A value outside the enumeration falls through to the null string below.
    switch (s) {
    case Sample::BaseData:
        return sample({{"userID", "stu001"},
                       {"ChannelCode", "C0001"},
                       {"GradeCode", "GO004"},
                       {"SubjectID", "10002"},
                       {"TextBookID", "20038"}});
    case Sample::AllCourseList:
        return sample({{"userID", "sampleuser01"}, {"currentpage", "1"}});
    case Sample::CourseList:
        return sample({{"userID", "sampleuser01"},
                       {"channelCode", "C0003"},
                       {"gradeLevelCode", "GO013"},
                       {"subjectId", "10017"},
                       {"textBookId", "20003"},
                       {"currentpage", "1"}});
    case Sample::CourseData:
        return sample({{"learnPlanID", "0427d593-c8c0-4290-9959-9f8322d3c63e"}});
    case Sample::DownloadData:
        return sample({{"learnPlanID", "3d34d99e-7265-4380-baa8-6afbf66dabac"}});
    case Sample::CheckUpdate:
        return sample({{"versionNum", "1.0.0"}});
    }
    return QString();
}

QString TavoroService::queryValue(const QString& value)
{
    // Encodes the UTF-8 bytes, so the result is pure ASCII and Latin-1 loses nothing. "a b&c"
    // becomes "a%20b%26c"; unencoded, the & would start another parameter.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The base URL is read once, here; a later change of the setting does not reach an existing
// instance.
TavoroService::TavoroService(View* view, QObject* parent)
    : QObject(parent), m_view(view), m_http(std::make_unique<HttpConnect>(view)),
      m_baseUrl(Platform::settings().baseUrl)
{
}

// Defined here and not in the header, because destroying the unique_ptr needs the complete
// HttpConnect, which the header only declares.
TavoroService::~TavoroService() = default;

QUrl TavoroService::url(const QString& pathAndQuery) const
{
    // No slash is inserted and the path constants start without one, so the base URL has to end in
    // "/".
    return QUrl(m_baseUrl + pathAndQuery);
}

void TavoroService::dispatchNow(const QString& type, const QVariant& data) const
{
    // m_view is a QPointer, so a screen that has been destroyed is simply not told.
    if (!m_view)
        return;
    ServiceResultEvent event(type);
    event.data = data;
    // An answer given at once belongs to no ticketed request, even inside another's dispatch.
    const Delivering delivering(0);
    m_view->dispatchEvent(event);
}

// Tries three ways in turn: data already present, a package already being extracted, and a new
// request. There is neither a ticket nor a failure notice, so the caller learns of the outcome
// only through events on its screen.
void TavoroService::getBaseData()
{
    if (NativeData::isPresent()) {
        dispatchNow(ServiceResultEvent::BaseDataStatus);
        return;
    }
    // Shown before the check for a running extraction, so a screen that merely joins the wait gets
    // the toast too.
    PopmanagerTip().toast(m_view, BaseDataToast);
    // A package that is being written is asked for once: this screen hears of its end.
    if (GetBaseDataHttpResult::addWaitingScreen(m_view))
        return;
    m_http->connectHttp(url(BaseDataPath), sampleBody(Sample::BaseData),
                        std::make_unique<GetBaseDataHttpResult>(m_view), AnswerFormat::Bytes);
}

// Only the query carries the arguments; the body is the same for every user and page. User "a b"
// on page 2 gives "?userID=a%20b&currentpage=2".
TavoroService::RequestTicket TavoroService::getAllCourseList(const QString& userID, int currentPage,
                                                             FailedNotice onFailed)
{
    const QString query = QStringLiteral("?userID=") + queryValue(userID) + QStringLiteral("&currentpage=") +
                          QString::number(currentPage);
    return send(url(AllCourseListPath + query), sampleBody(Sample::AllCourseList),
                withNotices(std::make_unique<GetAllCourseListHttpResult>(m_view), std::move(onFailed)),
                AnswerFormat::Text);
}

TavoroService::RequestTicket TavoroService::getCourseList(const QString& userID, const QString& channelCode,
                                                          const QString& gradeLevelCode,
                                                          const QString& subjectId, const QString& textBookId,
                                                          int currentPage, FailedNotice onFailed)
{
    // Each text goes through queryValue(); the page number needs no encoding. An empty argument is
    // still sent, as a name with nothing after the equals sign.
    const QString query = QStringLiteral("?userID=") + queryValue(userID) + QStringLiteral("&channelCode=") +
                          queryValue(channelCode) + QStringLiteral("&gradeLevelCode=") +
                          queryValue(gradeLevelCode) + QStringLiteral("&subjectId=") + queryValue(subjectId) +
                          QStringLiteral("&textBookId=") + queryValue(textBookId) +
                          QStringLiteral("&currentpage=") + QString::number(currentPage);
    return send(url(CourseListPath + query), sampleBody(Sample::CourseList),
                withNotices(std::make_unique<GetCourseListHttpResult>(m_view), std::move(onFailed)),
                AnswerFormat::Text);
}

// Takes no failure callback: when a request ends without an event, the caller can tell only from
// requestEnded with the returned ticket.
TavoroService::RequestTicket TavoroService::getCourseData(const QString& learnPlanId)
{
    return send(url(CourseDataPath + QStringLiteral("?learnPlanId=") + queryValue(learnPlanId)),
                sampleBody(Sample::CourseData), std::make_unique<GetCourseDataHttpResult>(m_view),
                AnswerFormat::Text);
}

void TavoroService::getDownloadData(const QString& learnPlanId, FailedNotice onFailed,
                                    ProgressNotice onProgress)
{
    // Here the event is dispatched before the call returns, and neither callback is ever run. A
    // waiting state that the caller sets after the call would therefore not be taken back by this
    // answer.
    if (DownloadDataObtain::isPlanPresentOrExtracting(learnPlanId)) {
        PopmanagerTip().toast(m_view, PlanPresentToast);
        dispatchNow(ServiceResultEvent::DownloadDataStatus, true);
        return;
    }
    m_http->connectHttp(url(DownloadDataPath + QStringLiteral("?downloadType=learnPlan_m&learnPlanId=") +
                            queryValue(learnPlanId)),
                        sampleBody(Sample::DownloadData),
                        withNotices(std::make_unique<GetDownloadDataHttpResult>(m_view, learnPlanId),
                                    std::move(onFailed), std::move(onProgress), learnPlanId),
                        AnswerFormat::Bytes);
}

TavoroService::RequestTicket TavoroService::deliveringRequest()
{
    // Shared by all instances: the ticket counter and the delivering ticket belong to the process,
    // so tickets of different screens never coincide.
    return g_deliveringTicket;
}

TavoroService::UploadTicket TavoroService::deliveringUpload()
{
    return g_deliveringTicket;
}

TavoroService::RequestTicket TavoroService::send(const QUrl& url, const QString& body,
                                                 std::unique_ptr<IHttpResult> handler, AnswerFormat format)
{
    // Incremented before use, so the first ticket is 1 and 0 stays free to mean "no request".
    const RequestTicket ticket = ++g_lastTicket;
    // `this` is kept by the wrapper as a QPointer, so a request may outlast the facade.
    m_http->connectHttp(url, body, std::make_unique<TicketedResult>(std::move(handler), ticket, this),
                        format);
    return ticket;
}

// Common path of the four uploads. Unlike the other requests, they send the caller's content as
// the body instead of a fixed sample.
TavoroService::UploadTicket TavoroService::upload(const QString& pathAndQuery,
                                                  const UploadAnswerContent& content,
                                                  std::unique_ptr<IHttpResult> handler)
{
    return send(url(pathAndQuery), content.toJson(), std::move(handler), AnswerFormat::Text);
}

TavoroService::UploadTicket TavoroService::uploadAnswer(const UploadAnswerContent& content)
{
    return upload(UploadAnswerPath + QStringLiteral("?type=0"), content,
                  std::make_unique<UploadAnswerHttpResult>(m_view));
}

TavoroService::UploadTicket TavoroService::uploadMark(const UploadAnswerContent& content)
{
    // The server's address ends in the question mark, with no query after it.
    return upload(UploadMarkPath + QStringLiteral("?"), content,
                  std::make_unique<UploadMarkHttpResult>(m_view));
}

TavoroService::UploadTicket TavoroService::uploadNote(const UploadAnswerContent& content)
{
    // Notes and questions share one path: flag=0 marks a note and flag=1 a question, and the
    // handler must match the flag because it determines which event the screen receives.
    return upload(NoteAndAskPath + QStringLiteral("?type=0&flag=0"), content,
                  std::make_unique<UploadNoteHttpResult>(m_view));
}

TavoroService::UploadTicket TavoroService::uploadAsk(const UploadAnswerContent& content)
{
    return upload(NoteAndAskPath + QStringLiteral("?type=0&flag=1"), content,
                  std::make_unique<UploadAskHttpResult>(m_view));
}

// Sent without a ticket, so PendingRequests cannot track it and its event arrives while
// deliveringRequest() does not name it.
void TavoroService::checkUpdate()
{
    m_http->connectHttp(url(CheckUpdatePath), sampleBody(Sample::CheckUpdate),
                        std::make_unique<CheckUpdateHttpResult>(m_view), AnswerFormat::Text);
}

ObservableList* TavoroService::getChannelList(QObject* parent) const
{
    // This list and the three below are answered from m_nativeData as return values, with no
    // request, toast or event.
    return m_nativeData.getChannelList(parent);
}

ObservableList* TavoroService::getSubjectList(const QString& channelCode, QObject* parent) const
{
    return m_nativeData.getSubjectList(channelCode, parent);
}

ObservableList* TavoroService::getTextBookList(const QString& channelCode, const QString& subjectID,
                                               QObject* parent) const
{
    return m_nativeData.getTextBookList(channelCode, subjectID, parent);
}

ObservableList* TavoroService::getGradeList(const QString& channelCode, const QString& subjectID,
                                            const QString& textBookID, QObject* parent) const
{
    return m_nativeData.getGradeList(channelCode, subjectID, textBookID, parent);
}
