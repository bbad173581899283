#pragma once

#include "components/play/ActionbarItem.h"
#include "components/play/AlertComponent.h"
#include "components/play/NoteComponent.h"
#include "components/play/VideoElement.h"
#include "model/vo/PeriodUploads.h"
#include "model/vo/PeriodVO.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <memory>

class PlayScreen;
class ServiceResultEvent;
class UploadAnswerContent;

// A video period: an mp4 file at `periodUrl`, played looping over the whole content area of the
// player, at full volume, letterboxed. A video that is not stored on the device plays only after the
// network check (an alert asks on a mobile network and offers a retry without a network); a stored
// one plays at once. While the video is shown, the items "笔记" and "提问" stand in the player's action
// bar after its own three; each opens a full-screen editor whose text is uploaded as a note or a
// question about the video.
//
// The note text and the question text are what the student submitted last (empty or not); they,
// the two items and the two editors last from one play to the next.
//
// Upload results come back as "noteUpload" and "askUpdate" on the player screen, where every video
// period that ever sent something listens. The events name no sender, so the period keeps the
// tickets of its own requests (PeriodUploads::delivering) and answers a result only when it
// carries one of them: each result once, by the period that sent it, also after the student moved
// on to another period.
class VideoVO : public PeriodVO
{
    Q_OBJECT
    Q_PROPERTY(QString noteText READ noteText NOTIFY noteTextChanged)
    Q_PROPERTY(QString askText READ askText NOTIFY askTextChanged)
public:
    static inline const QString NoteItemText = QStringLiteral("笔记");
    static inline const QString AskItemText = QStringLiteral("提问");
    static inline const QString NoteTitle = QStringLiteral("记笔记");
    static inline const QString NoteSubmit = QStringLiteral("保存笔记");
    static inline const QString AskTitle = QStringLiteral("提问");
    static inline const QString AskSubmit = QStringLiteral("提交问题");
    static inline const QString NotePlaceholder = QStringLiteral("写下你的笔记");
    static inline const QString AskPlaceholder = QStringLiteral("写下你的问题");
    static inline const QString EmptyNoteToast = QStringLiteral("您还没有写笔记！");
    static inline const QString EmptyAskToast = QStringLiteral("您还没有写问题！");
    static inline const QString NoteSuccessToast = QStringLiteral("成功提交笔记");
    static inline const QString NoteFailureToast = QStringLiteral("提交笔记失败");
    static inline const QString AskSuccessToast = QStringLiteral("成功提交问题");
    static inline const QString AskFailureToast = QStringLiteral("提交问题失败");
    static inline const QString NoNetworkAlert = QStringLiteral("网络连接失败，请检查网络连接...");
    static inline const QString MobileNetworkAlert =
        QStringLiteral("您手机没有接入wifi，是否继续播放在线视频？");
    static inline const QString RetryCaption = QStringLiteral("重试");
    static inline const QString CancelCaption = QStringLiteral("取消");
    static constexpr int EmptyTextToastMs = 1000;
    static constexpr int ResultToastMs = 1500;
    // Every toast of a video period stands this many design pixels above the bottom edge.
    static constexpr int ToastBottom = 70;

    explicit VideoVO(QObject* parent = nullptr);
    ~VideoVO() override;

    void periodPlay() override;
    void removePeriod() override;
    QString showTypePic(bool isPlaying) override;

    const QString& noteText() const { return m_noteText; }
    const QString& askText() const { return m_askText; }

    // Taps: the two action-bar items, either editor's close image, the editors' submit labels.
    Q_INVOKABLE void noteLabelHandler();
    Q_INVOKABLE void askLabelHandler();
    Q_INVOKABLE void closeHandler();
    Q_INVOKABLE void submitNoteHandler();
    Q_INVOKABLE void submitAskHandler();

    // Results of the uploads ("noteUpload", "askUpdate").
    void successToNote(ServiceResultEvent& event);
    void successToAsk(ServiceResultEvent& event);

    // What the period shows now, for the page and for tests.
    VideoElement* video() const { return m_video; }
    AlertComponent* alert() const { return m_alert; }
    ActionbarItem* noteItem() const { return m_noteItem; }
    ActionbarItem* askItem() const { return m_askItem; }
    NoteComponent* noteEditor() const { return m_noteEditor; }
    NoteComponent* askEditor() const { return m_askEditor; }
    PeriodUploads* service() const { return m_service.get(); }
    // Uploads sent and not yet answered.
    int pendingUploads() const { return int(m_pendingNotes.size() + m_pendingAsks.size()); }

signals:
    void noteTextChanged();
    void askTextChanged();

private:
    enum class Editor
    {
        Note,
        Ask
    };

    void checkNetwork();
    void showAlert(const QString& content, bool failure);
    void closeAlert();
    void showControllerArea();
    void retryHandler();
    void continueHandler();
    void cancelHandler();
    void createVideo();
    void followFullScreen();
    void openEditor(Editor which);
    void submit(Editor which);
    void hideEditors();
    void takeEditorsBack();
    void putItemsInBar();
    void takeItemsBack();
    void showResult(ServiceResultEvent& event, QHash<PeriodUploads::Ticket, QPointer<View>>& pending,
                    const QString& success, const QString& failure);
    static void toast(View* screen, const QString& text, int ms);
    void fillRecord(UploadAnswerContent& record, const QString& text) const;
    NoteComponent* editor(Editor which) const { return which == Editor::Note ? m_noteEditor : m_askEditor; }

    QString m_noteText;
    QString m_askText;
    // The screen of the current play.
    QPointer<PlayScreen> m_screen;
    std::unique_ptr<PeriodUploads> m_service;
    QPointer<VideoElement> m_video;
    QPointer<AlertComponent> m_alert;
    QPointer<ActionbarItem> m_noteItem;
    QPointer<ActionbarItem> m_askItem;
    QPointer<NoteComponent> m_noteEditor;
    QPointer<NoteComponent> m_askEditor;
    QMetaObject::Connection m_fullScreenFollow;
    // The controller area was hidden by this period (an alert or an editor asks something).
    bool m_hidControllerArea = false;
    // The uploads under way, each with the screen on which its result is reported.
    QHash<PeriodUploads::Ticket, QPointer<View>> m_pendingNotes;
    QHash<PeriodUploads::Ticket, QPointer<View>> m_pendingAsks;
};
