#pragma once

#include "components/play/AnswerPlaceBg.h"
#include "components/play/AnswerQuestionType.h"
#include "components/play/PictureElement.h"
#include "components/play/WebViewElement.h"
#include "model/vo/IWebViewExtension.h"
#include "model/vo/PeriodUploads.h"
#include "model/vo/PeriodVO.h"
#include "model/vo/UploadAnswerContent.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>

class PlayScreen;
class ServiceResultEvent;

// A question period. A page question shows its question page (`periodUrl`) in an embedded web view
// and has an answer page (`answerUrl`); an interaction question (one with a `resourceID`) shows a
// picture of the question instead and has no answer page. A QuestionVO itself is a question of a
// kind the application does not name; the subclasses are the four named kinds, each with its own
// kind key, kind name and number of options.
//
// Below the question stands the answer bar: the kind's own row (option images or a text area), the
// mark image and the submit image. The answer (one slot per option, or a typed text) and the mark
// live in the period and outlast every play; each play builds the display anew from them.
//
// Uploads: the answer and the mark go to the server through PeriodUploads (the service facade)
// bound to the player screen, and their results come back as "answerUpload" and "markUpload" on
// that screen, where every question that ever sent something listens. The events name no sender,
// so each question keeps the tickets of its own requests (PeriodUploads::delivering) and handles a
// result only when it carries one of them: exactly once, by the question that sent it, also after
// the student moved on to another period or left the player.
class QuestionVO : public PeriodVO, public IWebViewExtension
{
    Q_OBJECT
    Q_INTERFACES(IWebViewExtension)
    Q_PROPERTY(QString typeID READ typeID WRITE setTypeID NOTIFY typeIDChanged)
    Q_PROPERTY(QString typeName READ typeName WRITE setTypeName NOTIFY typeNameChanged)
    Q_PROPERTY(QString questionTypeName READ questionTypeName WRITE setQuestionTypeName NOTIFY
                   questionTypeNameChanged)
    Q_PROPERTY(int selectNum READ selectNum WRITE setSelectNum NOTIFY selectNumChanged)
    Q_PROPERTY(QString answerUrl READ answerUrl WRITE setAnswerUrl NOTIFY answerUrlChanged)
    Q_PROPERTY(QString resourceID READ resourceID WRITE setResourceID NOTIFY resourceIDChanged)
    Q_PROPERTY(QList<int> answerContents READ answerContents NOTIFY answerContentsChanged)
    Q_PROPERTY(QString answersExplanation READ answersExplanation WRITE setAnswersExplanation NOTIFY
                   answersExplanationChanged)
    Q_PROPERTY(bool isMarked READ isMarked NOTIFY isMarkedChanged)
public:
    static inline const QString TypeHint = QStringLiteral("（如需展开课程列表，请点上方绿色区域）");
    static inline const QString NoAnswerToast = QStringLiteral("您还没有作答，请作答完再提交答案！");
    static inline const QString AnswerSuccessToast = QStringLiteral("成功提交答案！");
    static inline const QString AnswerFailureToast = QStringLiteral("提交答案失败，请重新提交！");
    static inline const QString MarkSuccessToast = QStringLiteral("成功修改标记状态！");
    static inline const QString MarkFailureToast = QStringLiteral("标记状态修改失败，请重新标记！");
    // Every toast of a question stands this many design pixels above the bottom edge.
    static constexpr int ToastBottom = 70;
    static constexpr int ToastMs = 1500;
    // Below the answer bar's room at the bottom of the screen, and the strip the period list needs.
    static constexpr qreal ContentBottomMargin = 100;
    static constexpr qreal ListStripWidth = 300;
    // The options that count in an answer text: 1 to 4 are "A" to "D".
    static constexpr int LetteredOptions = 4;

    explicit QuestionVO(QObject* parent = nullptr);
    ~QuestionVO() override;

    // Kind key, uploaded with an answer.
    const QString& typeID() const { return m_typeID; }
    void setTypeID(const QString& value);
    // Kind name, shown when `questionTypeName` is empty.
    const QString& typeName() const { return m_typeName; }
    void setTypeName(const QString& value);
    // The plan's own name for the kind; empty when the plan gives none.
    const QString& questionTypeName() const { return m_questionTypeName; }
    void setQuestionTypeName(const QString& value);
    // Number of answer options. The answer slots follow it: one per option, each kept as it was.
    int selectNum() const { return m_selectNum; }
    void setSelectNum(int value);
    // URL of the answer page; unset for an interaction question.
    const QString& answerUrl() const { return m_answerUrl; }
    void setAnswerUrl(const QString& value);
    // ID of the interaction resource, uploaded as the sub-interaction ID; empty for a page question.
    const QString& resourceID() const { return m_resourceID; }
    void setResourceID(const QString& value);
    bool isInteraction() const { return !m_resourceID.isEmpty(); }

    // The answer slots: position n (1 to `selectNum`) is 1 when option n is chosen, else 0;
    // position 0 is not used.
    const QList<int>& answerContents() const { return m_answerContents; }
    bool isChosen(int option) const;
    // The typed answer of a free-text question.
    const QString& answersExplanation() const { return m_answersExplanation; }
    void setAnswersExplanation(const QString& value);
    bool isMarked() const { return m_isMarked; }

    // The answer as it is sent, before escaping: the typed text when there is one, otherwise the
    // letters "A" to "D" of the chosen options 1 to 4, in order ("" when nothing counts).
    QString answerText() const;
    // The fields an answer and a mark share: the user, the plan opened last, this period and its
    // interaction resource. A field the user record cannot give stays unset.
    UploadAnswerContent uploadRecord() const;

    // The period contract of the player.
    void periodPlay() override;
    void removePeriod() override;
    QString showTypePic(bool isPlaying) override;
    void stageChange() override;

    // The steps of a play, each on its own.
    virtual void answerContentCreate();
    virtual void interactionAnswerContentCreate();
    virtual void answerPlaceCreate();
    virtual void answerPlaceShow();
    // Takes what the row's own controls hold into the answer state before it is read; called
    // when the submit image is tapped. The choice kinds keep their state as they are tapped and
    // have nothing to take.
    virtual void takeTypedAnswer() {}

    // The submit image and the mark image.
    Q_INVOKABLE void submitAnswer();
    Q_INVOKABLE void markHandler();
    // Results, as registered on the player screen; each takes only the results of its own requests.
    void successToUpload(ServiceResultEvent& event);
    void successToMark(ServiceResultEvent& event);

    // What the present play shows (nullptr while the period is not played).
    AnswerQuestionType* typeLabel() const { return m_typeLabel; }
    PictureElement* picture() const { return m_picture; }
    AnswerPlaceBg* answerPlace() const { return m_answerPlace; }
    // The question's web view during a play of a page question; made afresh for each play.
    WebViewElement* webView() const { return m_webView; }
    // Answer and mark uploads sent and not yet answered.
    int pendingUploads() const { return int(m_answerRequests.size() + m_markRequests.size()); }

signals:
    void typeIDChanged();
    void typeNameChanged();
    void questionTypeNameChanged();
    void selectNumChanged();
    void answerUrlChanged();
    void resourceIDChanged();
    void answerContentsChanged();
    void answersExplanationChanged();
    void isMarkedChanged();

protected:
    // The class values of a named kind.
    QuestionVO(const QString& typeID, const QString& typeName, int selectNum, QObject* parent);

    // The slots, for the kinds that choose.
    void setSlot(int option, int value);
    void clearSlots();

    // Choice kinds: the option images of 1 to `selectNum` in the row, drawn by their slots; a tap
    // on option n runs setAnswer(n) and drawAnswer().
    void showOptionImages();
    // The picture of option n, chosen or not; the plain question has none.
    virtual QString optionImage(int option, bool chosen) const;
    // What a screen reader calls option n.
    virtual QString optionName(int option) const;
    // Whether choosing one option unchooses the others.
    virtual bool exclusiveOptions() const { return true; }
    virtual void setAnswer(int option);
    void drawAnswer();
    void touchEventImg(int option);

    // Geometry of the present play, design pixels, and the scale factor to device pixels.
    qreal screenW() const;
    qreal screenH() const;
    qreal scale() const;
    qreal actionBarHeight() const { return m_actionBarHeight; }
    // The web view's rectangle in device pixels, at full or narrowed width.
    QRectF webViewRect(bool narrowed) const;

    void toast(View* screen, const QString& text) const;

private:
    void fitSlots();
    void refreshMarkImage();
    struct MarkRequest
    {
        bool marked;
        QPointer<View> screen;
    };

    QString m_typeID;
    QString m_typeName;
    QString m_questionTypeName;
    int m_selectNum;
    QString m_answerUrl;
    QString m_resourceID;

    QList<int> m_answerContents;
    QString m_answersExplanation;
    bool m_isMarked = false;

    QPointer<PlayScreen> m_player;
    std::unique_ptr<PeriodUploads> m_service;
    qreal m_actionBarHeight = 60;
    QPointer<AnswerQuestionType> m_typeLabel;
    QPointer<PictureElement> m_picture;
    QPointer<AnswerPlaceBg> m_answerPlace;
    QPointer<WebViewElement> m_webView;

    QHash<PeriodUploads::Ticket, QPointer<View>> m_answerRequests;
    QHash<PeriodUploads::Ticket, MarkRequest> m_markRequests;
};
