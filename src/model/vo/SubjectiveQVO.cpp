#include "model/vo/SubjectiveQVO.h"

#include "base/PlayScreen.h"
#include "components/play/AnswerPlaceBg.h"
#include "components/play/AnswerTextArea.h"
#include "components/play/WebViewElement.h"

SubjectiveQVO::SubjectiveQVO(QObject* parent)
    : QuestionVO(QStringLiteral("subjective"), QStringLiteral("主观题"), 1, parent)
{
}

SubjectiveQVO::~SubjectiveQVO() = default;

void SubjectiveQVO::answerPlaceShow()
{
    AnswerPlaceBg* bar = answerPlace();
    if (!bar)
        return;
    bar->setRowFullWidth(true);
    ElementList* row = bar->answerPlaceHGroup();
    row->clear();
    if (!m_textArea) {
        // The question keeps it: the bar goes with every clean-up, the typed text must not.
        m_textArea = new AnswerTextArea(this);
        m_rememberedHeight = m_textArea->height();
        connect(m_textArea, &AnswerTextArea::focusLost, this, &SubjectiveQVO::textAreaFocusOut);
        connect(m_textArea, &AnswerTextArea::softKeyboardActivate, this,
                &SubjectiveQVO::softKeyboardActivate);
        connect(m_textArea, &AnswerTextArea::softKeyboardDeactivate, this,
                &SubjectiveQVO::softKeyboardDeactivate);
    }
    row->append(m_textArea);
}

void SubjectiveQVO::takeTypedAnswer()
{
    if (m_textArea)
        setAnswersExplanation(m_textArea->text());
}

void SubjectiveQVO::removePeriod()
{
    takeTypedAnswer();
    if (m_keyboardShown && m_textArea)
        m_textArea->setHeight(m_rememberedHeight);
    m_keyboardShown = false;
    QuestionVO::removePeriod();
}

void SubjectiveQVO::textAreaFocusOut()
{
    takeTypedAnswer();
}

void SubjectiveQVO::softKeyboardActivate()
{
    if (WebViewElement* web = webView())
        web->takeOffScreen();
    // A second notice without the keyboard going in between must not remember the grown height.
    if (!m_keyboardShown)
        m_rememberedHeight = m_textArea->height();
    m_keyboardShown = true;
    m_textArea->setHeight(KeyboardHeight);
}

void SubjectiveQVO::softKeyboardDeactivate()
{
    if (m_keyboardShown)
        m_textArea->setHeight(m_rememberedHeight);
    m_keyboardShown = false;
    // Only a page question that is being played has its web view to put back.
    WebViewElement* web = webView();
    if (web && !isInteraction() && !web->isReleased() && player() &&
        player()->periodPlayGroup()->contains(web))
        web->putOnScreen();
}
