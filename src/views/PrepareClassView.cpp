/*
 * Backs the detail screen of one course. open() copies the course's texts and makes one card per
 * period; a tap on the start control or on a card pushes the lesson player. The download control
 * passes through the network check, perhaps an alert, and then the transfer. Progress and result
 * are written to the shared course, whose change signals are relayed as this view's own. The
 * service is created in open(), so no download can start before it.
 */
#include "views/PrepareClassView.h"

#include "base/ObservableList.h"
#include "com/networkDetection/NetConnectionDetection.h"
#include "components/PeriodItemComponent.h"
#include "components/play/AlertComponent.h"
#include "dataOperation/PopmanagerTip.h"
#include "httpresult/GetDownloadDataHttpResult.h"
#include "model/vo/PeriodVO.h"
#include "service/TavoroService.h"

namespace {
// Has to equal the name under which ScreenCatalog registers the player screen.
const QString kPlayerKind = QStringLiteral("PeriodPlayView");
} // namespace

PrepareClassView::PrepareClassView(const QVariant& data, QObject* parent)
    : View(QStringLiteral("PrepareClassView"), parent),
      m_course(qobject_cast<CourseVO*>(data.value<QObject*>())), m_periodItemGroup(new ElementList(this)),
      m_netAlert(new ElementList(this))
{
    // Cards and alerts are created here without naming a parent, so the two lists are made their
    // owners.
    m_periodItemGroup->setOwnsElements(true);
    m_netAlert->setOwnsElements(true);
    // A variant without a CourseVO gives null here. The constructor can't leave the screen, so
    // open() does that.
    if (!m_course)
        return;
    // A QPointer alone does not keep the course alive; the hold ties it to this screen.
    m_course->hold(this);
    // Both flags feed one signal because the button text and `downloading` share it as their
    // NOTIFY.
    connect(m_course, &CourseVO::isDownloadChanged, this, &PrepareClassView::downloadStateChanged);
    connect(m_course, &CourseVO::isDownloadingChanged, this, &PrepareClassView::downloadStateChanged);
    connect(m_course, &CourseVO::downloadProgressChanged, this, &PrepareClassView::downloadProgressChanged);
}

PrepareClassView::~PrepareClassView() = default;

void PrepareClassView::open()
{
    if (!m_course) {
        if (navigator())
            navigator()->pop();
        return;
    }
    m_service = new TavoroService(this, this);

    // The texts are copied once, so a later change to the course does not reach the page. One
    // textsChanged then covers all of them.
    m_courseText = m_course->title();
    m_courseDate = m_course->releaseDate();
    m_courseType = m_course->type();
    m_courseChannel = m_course->channel();
    m_courseSubject = m_course->subject();
    m_courseTextbook = m_course->textBook();
    m_courseGrade = m_course->grade();
    m_courseTeacher = m_course->teacher();
    m_courseIntroduction = m_course->introduction();
    m_courseImg = m_course->imgSource();
    emit textsChanged();

    // A course without a period list gets no cards, and startHandler then does nothing.
    if (ObservableList* periods = m_course->periods()) {
        QList<QObject*> cards;
        cards.reserve(periods->count());
        for (PeriodVO* period : periods->itemsAs<PeriodVO>()) {
            auto* card = new PeriodItemComponent(m_course, period);
            connect(card, &PeriodItemComponent::clicked, this, &PrepareClassView::periodItem_clickHandler);
            cards.append(card);
        }
        m_periodItemGroup->appendAll(cards);
    }

    // The package is announced as downloaded before its files are written; when writing them fails
    // the plan is not in the library after all, and the control must offer the download again.
    const QString planId = m_course->id();
    connect(GetDownloadDataHttpResult::notifier(), &PlanExtractionNotifier::extractionEnded, this,
            [this, planId](const QString& endedId, bool ok) {
                // The notifier reports the end of any plan, hence the comparison of ids. Success
                // needs no action, because downloadDataHandler has already set the flag.
                if (!ok && endedId == planId && m_course)
                    m_course->setIsDownload(false);
            });
}

QString PrepareClassView::downloadCourseBtnText() const
{
    return m_course && m_course->isDownload() ? DownloadedText : DownloadText;
}

// Uses steps of 1024 with one decimal: 1536 gives "1.5 KB" and 1572864 gives "1.5 MB". Negative
// counts show as "0 B", and MB is the largest unit.
QString PrepareClassView::byteText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(qMax<qint64>(bytes, 0)) + QStringLiteral(" B");
    if (bytes < qint64(1024) * 1024)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString PrepareClassView::downloadProgressText() const
{
    if (!m_course)
        return QString();
    QString received = byteText(m_course->downloadReceived());
    // Covers the unknown size, which startDownload passes as -1.
    if (m_course->downloadTotal() <= 0)
        return received;
    return received + QStringLiteral(" / ") + byteText(m_course->downloadTotal());
}

void PrepareClassView::backHandler()
{
    if (navigator())
        navigator()->pop();
}

void PrepareClassView::play(const QVariantList& data)
{
    // The lesson player takes [course, period].
    if (navigator())
        navigator()->push(kPlayerKind, data);
}

// Same as a tap on the first card; with an empty group the lookup gives null and nothing opens.
void PrepareClassView::startHandler()
{
    if (auto* first = m_periodItemGroup->atAs<PeriodItemComponent>(0))
        play(first->data());
}

// Reached from a card's own signal and from the page, so the element comes as a plain QObject and
// one of another type is ignored.
void PrepareClassView::periodItem_clickHandler(QObject* element)
{
    if (auto* card = qobject_cast<PeriodItemComponent*>(element))
        play(card->data());
}

void PrepareClassView::introHandler()
{
    m_introPlaceVisible = !m_introPlaceVisible;
    emit introPlaceVisibleChanged();
}

void PrepareClassView::downloadCourseBtnHandler()
{
    if (!m_course)
        return;
    if (m_course->isDownloading()) {
        PopmanagerTip().toast(this, DownloadingToast);
        return;
    }
    // One alert at a time: while the question is open, the control waits for its answer.
    if (m_alert && m_alert->isVisible())
        return;
    netCheck();
}

// Replaces any earlier alert, so the area holds one at most. The caller still has to connect the
// taps, since without that neither button does anything here.
AlertComponent* PrepareClassView::showAlert(const QString& text)
{
    dropAlert();
    auto* alert = new AlertComponent;
    alert->setAlertContent(text);
    m_alert = alert;
    m_netAlert->append(alert);
    return alert;
}

// Also runs inside the alert's own tap signals, so a direct delete added here would destroy the
// sender in mid-signal. The pointer is cleared last because the list needs it for the removal.
void PrepareClassView::dropAlert()
{
    if (!m_alert)
        return;
    m_alert->close();
    m_netAlert->remove(m_alert);
    m_alert = nullptr;
}

// Failure and mobile each put a question first; any other network type goes straight to the
// download.
void PrepareClassView::netCheck()
{
    const QString type = NetConnectionDetection::checkConnction();
    if (type == NetConnectionDetection::Failure) {
        AlertComponent* alert = showAlert(FailureAlertText);
        // This alert's captions stand the other way round: cancel retries, confirm gives up.
        alert->setAlertCancel(RetryCaption);
        alert->setAlertOK(CancelCaption);
        alert->setCancelEmphasized(true);
        // The alert has to go before the new check: if the network is back, netCheck shows no
        // alert and would not replace this one.
        connect(alert, &AlertComponent::cancelTapped, this, [this] {
            dropAlert();
            netCheck();
        });
        connect(alert, &AlertComponent::okTapped, this, &PrepareClassView::dropAlert);
        return;
    }
    if (type == NetConnectionDetection::Mobile) {
        AlertComponent* alert = showAlert(MobileAlertText);
        connect(alert, &AlertComponent::cancelTapped, this, &PrepareClassView::dropAlert);
        // Consent leads directly to the transfer, without asking for the network type again.
        connect(alert, &AlertComponent::okTapped, this, [this] {
            dropAlert();
            startDownload();
        });
        return;
    }
    startDownload();
}

void PrepareClassView::startDownload()
{
    if (!m_course || !m_service)
        return;
    // Set before the request goes out, so another tap meets the toast and not a second transfer.
    m_course->setIsDownloading(true);
    m_course->setDownloadProgress(0, -1);
    addEventListener(ServiceResultEvent::DownloadDataStatus, this, &PrepareClassView::downloadDataHandler);
    // The callbacks capture a guarded pointer to the course and not this screen, so they do no
    // harm if either is gone by then.
    QPointer<CourseVO> course(m_course);
    m_service->getDownloadData(
        m_course->id(),
        [course] {
            // The channel's toast has told the student to try again later: let them.
            if (course) {
                course->setIsDownloading(false);
                course->setDownloadProgress(0, -1);
            }
        },
        [course](qint64 received, qint64 total) {
            if (course)
                course->setDownloadProgress(received, total);
        });
}

void PrepareClassView::downloadDataHandler(ServiceResultEvent& event)
{
    if (!m_course)
        return;
    // Set before downloading ends, so the course is never briefly seen as neither downloading nor
    // downloaded. A failed extraction can still take it back through the handler connected in
    // open().
    m_course->setIsDownload(event.data.toBool());
    m_course->setIsDownloading(false);
}
