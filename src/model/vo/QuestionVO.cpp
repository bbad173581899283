/*
 * Runs a question from display to upload. A play adds the type label, then the page or picture,
 * then the answer bar to the player's group, and removal takes them away while slots, typed text
 * and mark stay in the period. Taps change the slots first and the images are redrawn from them.
 * Submitting and marking store the ticket of each request together with its screen, and the result
 * handlers look up that ticket to decide whether a result is theirs.
 */
#include "model/vo/QuestionVO.h"

#include "base/PlayScreen.h"
#include "components/play/AnswerPlaceBg.h"
#include "components/play/AnswerQuestionType.h"
#include "components/play/PictureElement.h"
#include "components/play/SelectImg.h"
#include "components/play/WebViewElement.h"
#include "dataOperation/EscapeCodec.h"
#include "dataOperation/PopmanagerTip.h"
#include "dataOperation/UploadResultCode.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/UserRecord.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"
#include "platform/WebEngineSandbox.h"

// Ten options give eleven slots, as position 0 is unused.
QuestionVO::QuestionVO(QObject* parent)
    : QuestionVO(QStringLiteral("subjective"), QStringLiteral("主观题"), 10, parent)
{
}

QuestionVO::QuestionVO(const QString& typeID, const QString& typeName, int selectNum, QObject* parent)
    : PeriodVO(parent), m_typeID(typeID), m_typeName(typeName), m_questionTypeName(QStringLiteral("")),
      m_selectNum(selectNum), m_resourceID(QStringLiteral("")), m_answersExplanation(QStringLiteral(""))
{
    fitSlots();
}

QuestionVO::~QuestionVO() = default;

void QuestionVO::setTypeID(const QString& value)
{
    if (sameText(m_typeID, value))
        return;
    m_typeID = value;
    emit typeIDChanged();
}

void QuestionVO::setTypeName(const QString& value)
{
    if (sameText(m_typeName, value))
        return;
    m_typeName = value;
    emit typeNameChanged();
}

void QuestionVO::setQuestionTypeName(const QString& value)
{
    if (sameText(m_questionTypeName, value))
        return;
    m_questionTypeName = value;
    emit questionTypeNameChanged();
}

void QuestionVO::setSelectNum(int value)
{
    if (m_selectNum == value)
        return;
    m_selectNum = value;
    // The slots are fitted before the signal, so a listener that reads both finds them in
    // agreement.
    fitSlots();
    emit selectNumChanged();
}

void QuestionVO::setAnswerUrl(const QString& value)
{
    if (sameText(m_answerUrl, value))
        return;
    m_answerUrl = value;
    emit answerUrlChanged();
}

void QuestionVO::setResourceID(const QString& value)
{
    if (sameText(m_resourceID, value))
        return;
    m_resourceID = value;
    emit resourceIDChanged();
}

// ---- answer state ----

void QuestionVO::fitSlots()
{
    // The plan may give an interaction question its option count after the kind set its own: the
    // slots then cover exactly that many options, keeping what was chosen among them.
    const int wanted = std::max(0, m_selectNum) + 1;
    // One slot more than there are options: 4 options need 5 slots. A negative count is treated as
    // 0 and leaves just the unused slot.
    if (m_answerContents.size() == wanted)
        return;
    // Added slots start unchosen, while shrinking drops the choices beyond the new end.
    m_answerContents.resize(wanted, 0);
    emit answerContentsChanged();
}

bool QuestionVO::isChosen(int option) const
{
    // Any number is allowed here: 0, negative ones and those past the last slot simply count as
    // not chosen.
    return option >= 1 && option < m_answerContents.size() && m_answerContents.at(option) == 1;
}

void QuestionVO::setSlot(int option, int value)
{
    // Leaving early on an equal value means the signal stands for a real change; options outside
    // the slots are ignored.
    if (option < 1 || option >= m_answerContents.size() || m_answerContents.at(option) == value)
        return;
    m_answerContents[option] = value;
    emit answerContentsChanged();
}

void QuestionVO::clearSlots()
{
    for (int n = 1; n < m_answerContents.size(); ++n)
        setSlot(n, 0);
}

void QuestionVO::setAnswersExplanation(const QString& value)
{
    if (sameText(m_answersExplanation, value))
        return;
    m_answersExplanation = value;
    emit answersExplanationChanged();
}

QString QuestionVO::answerText() const
{
    // Typed text wins over chosen options; the two are never combined.
    if (!m_answersExplanation.isEmpty())
        return m_answersExplanation;
    QString letters;
    // Options 1 and 3 chosen give "AC". A choice of option 5 alone gives "", which submitAnswer()
    // treats as no answer.
    for (int n = 1; n <= LetteredOptions; ++n) {
        if (isChosen(n))
            letters += QChar(u'A' + (n - 1));
    }
    return letters;
}

UploadAnswerContent QuestionVO::uploadRecord() const
{
    UploadAnswerContent record = UserRecord::uploadRecord(id());
    record.setSubInteractionID(m_resourceID);
    return record;
}

// ---- the play ----

qreal QuestionVO::screenW() const
{
    return m_player ? m_player->screenWidth() : PlayScreen::DefaultScreenWidth;
}

qreal QuestionVO::screenH() const
{
    return m_player ? m_player->screenHeight() : PlayScreen::DefaultScreenHeight;
}

qreal QuestionVO::scale() const
{
    return m_player ? m_player->scaleFactor() : 1;
}

QRectF QuestionVO::webViewRect(bool narrowed) const
{
    // The sizes are design pixels until the scale is applied at the end. For a 1280 by 800 screen,
    // a bar of 60 and scale 2, the narrowed rectangle starts at y 120 and measures 1960 by 1280:
    // (1280 - 300) * 2 and (800 - 60 - 100) * 2.
    const qreal w = narrowed ? screenW() - ListStripWidth : screenW();
    const qreal h = screenH() - m_actionBarHeight - ContentBottomMargin;
    const qreal f = scale();
    return QRectF(0, m_actionBarHeight * f, w * f, h * f);
}

void QuestionVO::periodPlay()
{
    PeriodVO::periodPlay();
    // The screen of this play is remembered, so removal and uploads keep using it even if the view
    // is changed in between.
    m_player = player();
    if (!m_player)
        return;
    ElementList* group = m_player->periodPlayGroup();

    const QString kindName = m_questionTypeName.isEmpty() ? m_typeName : m_questionTypeName;
    m_typeLabel = new AnswerQuestionType(kindName + TypeHint);
    m_typeLabel->setX(AnswerQuestionType::DefaultX);
    m_typeLabel->setY(AnswerQuestionType::DefaultY);
    group->append(m_typeLabel);

    m_service = m_player->newPeriodUploads();
    // Must be read before the content is built, because webViewRect() and the picture's margins
    // depend on it.
    m_actionBarHeight = m_player->actionBarHeight();

    if (!contentPolicy().allowsContent(periodUrl())) {
        // A page or picture outside what the plan may reach is not shown; the answer bar is.
        toast(m_player, ContentUrlPolicy::RefusedToast);
    } else if (!periodUrl().isEmpty()) {
        if (isInteraction())
            interactionAnswerContentCreate();
        else
            answerContentCreate();
    }
    // The bar is created before it is filled: showOptionImages() does nothing while there is no
    // bar.
    answerPlaceCreate();
    answerPlaceShow();
}

void QuestionVO::answerContentCreate()
{
    if (!m_player)
        return;
    // When web views are not allowed the student gets a toast, and the play goes on with the label
    // and the answer bar alone.
    if (!WebEngineSandbox::webViewsAllowed()) {
        m_player->toast(WebEngineSandbox::RefusedToast);
        return;
    }
    if (!m_webView || m_webView->isReleased())
        m_webView = new WebViewElement(this);
    // The policy is set before the address, so the load already runs under this plan's rules.
    m_webView->setContentPolicy(contentPolicy());
    m_webView->loadUrl(periodUrl());
    // Narrowed when the list is open (a swipe with the list shown plays this under it).
    m_webView->setViewPort(webViewRect(m_player->periodListVisible()));
    m_player->periodPlayGroup()->append(m_webView);
    m_webView->putOnScreen();
}

void QuestionVO::interactionAnswerContentCreate()
{
    if (!m_player)
        return;
    m_picture = new PictureElement(periodUrl());
    // The same room at the top and bottom that webViewRect() leaves for a page.
    m_picture->setMargins(0, m_actionBarHeight, 0, ContentBottomMargin);
    m_picture->setDescription(QStringLiteral("题目"));
    m_player->periodPlayGroup()->append(m_picture);
}

void QuestionVO::answerPlaceCreate()
{
    if (!m_player)
        return;
    m_answerPlace = new AnswerPlaceBg;
    // The bar is new in each play, so its mark image is chosen from the state kept in the period.
    m_answerPlace->setMarkSource(m_isMarked ? AnswerPlaceBg::MarkedImg : AnswerPlaceBg::MarkImg);
    connect(m_answerPlace, &AnswerPlaceBg::markTapped, this, &QuestionVO::markHandler);
    connect(m_answerPlace, &AnswerPlaceBg::submitTapped, this, &QuestionVO::submitAnswer);
    m_player->periodPlayGroup()->append(m_answerPlace);
}

void QuestionVO::answerPlaceShow() {}

void QuestionVO::removePeriod()
{
    // The test has to come before the group is cleared, since an emptied group would no longer
    // contain the web view and it would not be released.
    if (m_webView && m_player && m_player->periodPlayGroup()->contains(m_webView)) {
        // The platform view goes for good (with the area); the next play makes a fresh one.
        m_webView->release();
        m_webView = nullptr;
    }
    if (m_player)
        m_player->periodPlayGroup()->clear();
    // With these pointers reset, an upload result that arrives after removal can still change the
    // mark state, but refreshMarkImage() finds no bar to draw on.
    m_typeLabel = nullptr;
    m_picture = nullptr;
    m_answerPlace = nullptr;
}

QString QuestionVO::showTypePic(bool isPlaying)
{
    return isPlaying ? QStringLiteral("assets/mini_que1.png") : QStringLiteral("assets/mini_que.png");
}

void QuestionVO::stageChange()
{
    if (!m_webView || !m_webView->onScreen())
        return;
    // The present width tells which way to switch. On a 1280 wide screen at scale 1.5, a view 1920
    // wide is at full width and shrinks to 1470; the next call sees a difference of 450 and widens
    // it again. The tolerance of one pixel absorbs fractions left by scaling.
    const bool atFullWidth = std::abs(m_webView->width() - screenW() * scale()) < 1;
    m_webView->setViewPort(webViewRect(atFullWidth));
    m_webView->putOnScreen();
}

// ---- options ----

QString QuestionVO::optionImage(int option, bool chosen) const
{
    Q_UNUSED(option)
    Q_UNUSED(chosen)
    return QString();
}

QString QuestionVO::optionName(int option) const
{
    // Options beyond the alphabet are rare enough to be called by their number.
    const QString label =
        option >= 1 && option <= 26 ? QString(QChar(u'A' + (option - 1))) : QString::number(option);
    // Option 1 ends in "A", option 26 in "Z" and option 27 in "27".
    return QStringLiteral("选项") + label;
}

void QuestionVO::setAnswer(int option)
{
    if (option < 1 || option > m_selectNum)
        return;
    if (exclusiveOptions()) {
        // Each changed slot signals on its own. Going from option 3 to 2 sets slot 2 before slot 3
        // is cleared, so a listener briefly sees both chosen. Tapping the chosen option again
        // leaves it chosen.
        for (int n = 1; n < m_answerContents.size(); ++n)
            setSlot(n, n == option ? 1 : 0);
    } else {
        // Without exclusivity a tap toggles its own option and leaves the others alone.
        setSlot(option, isChosen(option) ? 0 : 1);
    }
}

void QuestionVO::showOptionImages()
{
    if (!m_answerPlace)
        return;
    ElementList* row = m_answerPlace->answerPlaceHGroup();
    // The list is copied first, because the row is emptied before the old images are dealt with.
    const QList<QObject*> old = row->elements();
    row->clear();
    for (QObject* element : old) {
        // Only elements owned by the bar are deleted; others just leave the row. The deletion
        // waits for the event loop, so an image that is still handling an event is not destroyed
        // under it.
        if (element->parent() == m_answerPlace)
            element->deleteLater();
    }
    QList<QObject*> images;
    for (int n = 1; n <= m_selectNum; ++n) {
        // The bar is the parent, so the images are destroyed with it at the latest.
        auto* image = new SelectImg(n, m_answerPlace);
        image->setAccessibleName(optionName(n));
        image->setExclusive(exclusiveOptions());
        connect(image, &SelectImg::touched, this, &QuestionVO::touchEventImg);
        images.append(image);
    }
    row->appendAll(images);
    // The new images have no picture until this call gives them one from their slots.
    drawAnswer();
}

void QuestionVO::drawAnswer()
{
    if (!m_answerPlace)
        return;
    for (QObject* element : m_answerPlace->answerPlaceHGroup()->elements()) {
        // Elements of other types in the row are skipped.
        if (auto* image = qobject_cast<SelectImg*>(element)) {
            const bool chosen = isChosen(image->imgNum());
            image->setSource(optionImage(image->imgNum(), chosen));
            image->setChosen(chosen);
        }
    }
}

void QuestionVO::touchEventImg(int option)
{
    setAnswer(option);
    drawAnswer();
}

// ---- uploads ----

void QuestionVO::toast(View* screen, const QString& text) const
{
    // The screen may be null, for instance when it was destroyed before the result of an upload
    // came; the message is then dropped.
    if (screen)
        PopmanagerTip().toast(screen, text, ToastMs, ToastBottom);
}

void QuestionVO::submitAnswer()
{
    // Has to run before answerText(), which would otherwise miss text still held by the row's
    // controls.
    takeTypedAnswer();
    const QString text = answerText();
    if (text.isEmpty()) {
        toast(m_player, NoAnswerToast);
        return;
    }
    if (!m_player || !m_service)
        return;
    UploadAnswerContent record = uploadRecord();
    record.setAnswerContent(EscapeCodec::escape(text));
    record.setFlag(m_typeID);
    m_player->addEventListener(ServiceResultEvent::AnswerUploadStatus, this, &QuestionVO::successToUpload);
    // The screen is stored with the ticket, so the result is shown where the answer was submitted,
    // even if the question has since been played on another screen.
    m_answerRequests.insert(m_service->uploadAnswer(record), m_player.data());
}

void QuestionVO::successToUpload(ServiceResultEvent& event)
{
    const auto request = m_answerRequests.find(m_service->delivering());
    // A result of another question, or of a request already handled, has no entry here and is left
    // alone.
    if (request == m_answerRequests.end())
        return;
    // Copied before the entry is erased, as erasing makes the iterator invalid.
    const QPointer<View> screen = request.value();
    m_answerRequests.erase(request);
    toast(screen,
          UploadResultCode::isSuccess(event.data.toString()) ? AnswerSuccessToast : AnswerFailureToast);
}

void QuestionVO::markHandler()
{
    if (!m_player || !m_service)
        return;
    // While a request is under way the mark shows the old state, so a second tap asks the same.
    const bool wanted = !m_isMarked;
    UploadAnswerContent record = uploadRecord();
    record.setMark(wanted ? QStringLiteral("1") : QStringLiteral("0"));
    m_player->addEventListener(ServiceResultEvent::MarkUploadStatus, this, &QuestionVO::successToMark);
    // The wanted state travels with the ticket; the mark itself changes only when success is
    // reported.
    m_markRequests.insert(m_service->uploadMark(record), MarkRequest{wanted, m_player.data()});
}

void QuestionVO::successToMark(ServiceResultEvent& event)
{
    const auto request = m_markRequests.find(m_service->delivering());
    if (request == m_markRequests.end())
        return;
    const MarkRequest sent = request.value();
    m_markRequests.erase(request);
    const bool success = UploadResultCode::isSuccess(event.data.toString());
    // The mark takes the state that the answered request asked for: two taps sent before the first
    // answer ask for the same state, and the second success must not take the mark away again.
    if (success && m_isMarked != sent.marked) {
        m_isMarked = sent.marked;
        emit isMarkedChanged();
    }
    // Runs after a failure too, redrawing the image from the unchanged state.
    refreshMarkImage();
    toast(sent.screen, success ? MarkSuccessToast : MarkFailureToast);
}

void QuestionVO::refreshMarkImage()
{
    if (m_answerPlace)
        m_answerPlace->setMarkSource(m_isMarked ? AnswerPlaceBg::MarkedImg : AnswerPlaceBg::MarkImg);
}
