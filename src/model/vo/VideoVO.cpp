#include "model/vo/VideoVO.h"

#include "base/PlayScreen.h"
#include "com/networkDetection/NetConnectionDetection.h"
#include "components/play/ActionbarItem.h"
#include "components/play/AlertComponent.h"
#include "components/play/NoteComponent.h"
#include "components/play/VideoElement.h"
#include "dataOperation/EscapeCodec.h"
#include "dataOperation/PopmanagerTip.h"
#include "dataOperation/UploadResultCode.h"
#include "events/ServiceResultEvent.h"
#include "model/vo/UploadAnswerContent.h"
#include "model/vo/UserRecord.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"

VideoVO::VideoVO(QObject* parent) : PeriodVO(parent) {}

VideoVO::~VideoVO() = default;

QString VideoVO::showTypePic(bool isPlaying)
{
    return isPlaying ? QStringLiteral("assets/mini_mov1.png") : QStringLiteral("assets/mini_mov.png");
}

// ---- the play ----

void VideoVO::periodPlay()
{
    // Played again without having been cleaned up: the earlier play goes first, so that nothing of
    // it stays on the screen twice.
    if (m_video || m_alert)
        removePeriod();
    PeriodVO::periodPlay();
    m_screen = player();
    if (!m_screen)
        return;
    // A new facade for every play; requests of the old one still end on their own.
    m_service = m_screen->newPeriodUploads();
    m_screen->addEventListener(ServiceResultEvent::NoteUploadStatus, this, &VideoVO::successToNote);
    m_screen->addEventListener(ServiceResultEvent::AskUpdateStatus, this, &VideoVO::successToAsk);
    if (isDownload())
        createVideo();
    else
        checkNetwork();
}

void VideoVO::checkNetwork()
{
    const QString type = NetConnectionDetection::checkConnction();
    if (type == NetConnectionDetection::Failure)
        showAlert(NoNetworkAlert, true);
    else if (type == NetConnectionDetection::Mobile)
        showAlert(MobileNetworkAlert, false);
    else
        createVideo();
}

void VideoVO::showAlert(const QString& content, bool failure)
{
    if (!m_screen)
        return;
    auto* alert = new AlertComponent;
    alert->setAlertContent(content);
    if (failure) {
        // The captions of the failure alert stand the other way round: "重试" where the cancelling
        // caption is, "取消" where the affirmative one is.
        alert->setAlertCancel(RetryCaption);
        alert->setAlertOK(CancelCaption);
        alert->setCancelEmphasized(true);
        connect(alert, &AlertComponent::cancelTapped, this, &VideoVO::retryHandler);
        connect(alert, &AlertComponent::okTapped, this, &VideoVO::cancelHandler);
    } else {
        connect(alert, &AlertComponent::okTapped, this, &VideoVO::continueHandler);
        connect(alert, &AlertComponent::cancelTapped, this, &VideoVO::cancelHandler);
    }
    m_alert = alert;
    m_screen->periodPlayGroup()->append(alert);
    m_screen->setControllerAreaVisible(false);
    m_hidControllerArea = true;
}

void VideoVO::closeAlert()
{
    if (!m_alert)
        return;
    // Hidden, it stays in the content area until the area is emptied, and takes no more taps.
    disconnect(m_alert, nullptr, this, nullptr);
    m_alert->close();
    m_alert = nullptr;
}

void VideoVO::showControllerArea()
{
    if (m_screen)
        m_screen->setControllerAreaVisible(true);
    m_hidControllerArea = false;
}

void VideoVO::retryHandler()
{
    closeAlert();
    showControllerArea();
    checkNetwork();
}

void VideoVO::continueHandler()
{
    closeAlert();
    createVideo();
    showControllerArea();
}

void VideoVO::cancelHandler()
{
    closeAlert();
    showControllerArea();
}

void VideoVO::createVideo()
{
    if (!m_screen)
        return;
    m_video = new VideoElement(periodUrl());
    m_video->setFullScreen(m_screen->fullScreen());
    m_fullScreenFollow = connect(m_screen, &PlayScreen::fullScreenChanged, this, &VideoVO::followFullScreen);
    m_screen->periodPlayGroup()->append(m_video);
    putItemsInBar();
}

void VideoVO::followFullScreen()
{
    if (m_video && m_screen)
        m_video->setFullScreen(m_screen->fullScreen());
}

void VideoVO::putItemsInBar()
{
    if (!m_noteItem) {
        m_noteItem = new ActionbarItem(NoteItemText, this);
        connect(m_noteItem, &ActionbarItem::tapped, this, &VideoVO::noteLabelHandler);
    }
    if (!m_askItem) {
        m_askItem = new ActionbarItem(AskItemText, this);
        connect(m_askItem, &ActionbarItem::tapped, this, &VideoVO::askLabelHandler);
    }
    ElementList* bar = m_screen->contentActionBar();
    bar->append(m_noteItem);
    bar->append(m_askItem);
}

void VideoVO::takeItemsBack()
{
    if (!m_screen)
        return;
    // The bar owns what stands in it; the items are taken out, not removed, so that they stay the
    // period's for its next play. The question item goes first, then the note item.
    ElementList* bar = m_screen->contentActionBar();
    for (ActionbarItem* item : {m_askItem.data(), m_noteItem.data()}) {
        if (item && bar->takeAt(bar->indexOf(item)))
            item->setParent(this);
    }
}

void VideoVO::removePeriod()
{
    PlayScreen* screen = m_screen ? m_screen.data() : player();
    closeAlert();
    // An editor still open (left with the back key, or through the period list) goes with the
    // period instead of standing over whatever comes next.
    hideEditors();
    takeEditorsBack();
    if (m_video) {
        m_video->release();
        disconnect(m_fullScreenFollow);
        takeItemsBack();
        m_video = nullptr;
    }
    // Without this, a period left while its alert or editor was shown would leave the next period
    // without the controller area, and so without taps and swipes.
    if (m_hidControllerArea && screen)
        screen->setControllerAreaVisible(true);
    m_hidControllerArea = false;
    if (screen)
        screen->periodPlayGroup()->clear();
}

// ---- the editors ----

void VideoVO::noteLabelHandler()
{
    openEditor(Editor::Note);
}

void VideoVO::askLabelHandler()
{
    openEditor(Editor::Ask);
}

void VideoVO::openEditor(Editor which)
{
    // The items stand in the bar only while the video is shown; a late tap after that opens nothing.
    if (!m_video || !m_screen)
        return;
    m_screen->setControllerAreaVisible(false);
    m_hidControllerArea = true;
    m_video->player()->pause();

    QPointer<NoteComponent>& slot = which == Editor::Note ? m_noteEditor : m_askEditor;
    if (!slot) {
        slot = new NoteComponent(this);
        connect(slot.data(), &NoteComponent::closeTapped, this, &VideoVO::closeHandler);
        connect(slot.data(), &NoteComponent::submitTapped, this,
                which == Editor::Note ? &VideoVO::submitNoteHandler : &VideoVO::submitAskHandler);
    }
    NoteComponent* editor = slot;
    editor->setTitle(which == Editor::Note ? NoteTitle : AskTitle);
    editor->setSubmitNote(which == Editor::Note ? NoteSubmit : AskSubmit);
    editor->setPlaceholder(which == Editor::Note ? NotePlaceholder : AskPlaceholder);
    // In front of everything the period shows; its page lifts it above the period list too.
    ElementList* group = m_screen->periodPlayGroup();
    if (group->indexOf(editor) >= 0) {
        group->takeAt(group->indexOf(editor));
        editor->setParent(this);
    }
    group->append(editor);
    editor->setNoteText(which == Editor::Note ? m_noteText : m_askText);
    editor->setVisible(true);
}

void VideoVO::hideEditors()
{
    for (NoteComponent* editor : {m_noteEditor.data(), m_askEditor.data()}) {
        if (editor)
            editor->setVisible(false);
    }
}

void VideoVO::takeEditorsBack()
{
    if (!m_screen)
        return;
    ElementList* group = m_screen->periodPlayGroup();
    for (NoteComponent* editor : {m_noteEditor.data(), m_askEditor.data()}) {
        if (editor && group->takeAt(group->indexOf(editor)))
            editor->setParent(this);
    }
}

void VideoVO::closeHandler()
{
    // The editor has hidden itself; what it holds is not taken.
    hideEditors();
    if (m_video)
        m_video->player()->play();
    showControllerArea();
}

void VideoVO::submitNoteHandler()
{
    submit(Editor::Note);
}

void VideoVO::submitAskHandler()
{
    submit(Editor::Ask);
}

void VideoVO::submit(Editor which)
{
    NoteComponent* ed = editor(which);
    if (!ed || !m_screen || !m_service)
        return;
    const bool note = which == Editor::Note;
    const QString text = ed->noteText();
    QString& kept = note ? m_noteText : m_askText;
    if (kept != text) {
        kept = text;
        if (note)
            emit noteTextChanged();
        else
            emit askTextChanged();
    }
    if (text.isEmpty()) {
        // Nothing is sent; the editor stays open over the paused video.
        toast(m_screen, note ? EmptyNoteToast : EmptyAskToast, EmptyTextToastMs);
        return;
    }

    UploadAnswerContent record;
    fillRecord(record, text);
    if (note)
        m_pendingNotes.insert(m_service->uploadNote(record), m_screen.data());
    else
        m_pendingAsks.insert(m_service->uploadAsk(record), m_screen.data());

    // Without waiting for the answer.
    if (m_video)
        m_video->player()->play();
    ed->setVisible(false);
    showControllerArea();
}

void VideoVO::fillRecord(UploadAnswerContent& record, const QString& text) const
{
    record = UserRecord::uploadRecord(id());
    record.setContent(EscapeCodec::escape(text));
}

// ---- the results ----

void VideoVO::successToNote(ServiceResultEvent& event)
{
    showResult(event, m_pendingNotes, NoteSuccessToast, NoteFailureToast);
}

void VideoVO::successToAsk(ServiceResultEvent& event)
{
    showResult(event, m_pendingAsks, AskSuccessToast, AskFailureToast);
}

void VideoVO::showResult(ServiceResultEvent& event, QHash<PeriodUploads::Ticket, QPointer<View>>& pending,
                         const QString& success, const QString& failure)
{
    const auto sent = pending.find(m_service->delivering());
    if (sent == pending.end())
        return; // another period's upload, or not an upload result at all
    const QPointer<View> screen = sent.value();
    pending.erase(sent);
    toast(screen, UploadResultCode::isSuccess(event.data.toString()) ? success : failure, ResultToastMs);
}

void VideoVO::toast(View* screen, const QString& text, int ms)
{
    if (screen)
        PopmanagerTip().toast(screen, text, ms, ToastBottom);
}
