#pragma once

#include "components/play/AnswerTextArea.h"
#include "model/vo/QuestionVO.h"

#include <QPointer>

// A free-answer question: the answer bar's row holds one multi-line text area, the same at every
// play, so what was typed stays. Its text becomes the answer when it loses focus, when the submit
// image is tapped and when the text area leaves the screen with the bar; the page sends no focus
// loss for a text area whose bar goes while it has the focus, and the answer must still be what
// the box shows when the question is played again. While the soft
// keyboard is up the text area grows to 300 design pixels and the question's web view leaves the
// screen (the platform would draw it over the keyboard's text area); both come back when it goes.
class SubjectiveQVO : public QuestionVO
{
    Q_OBJECT
public:
    static constexpr qreal KeyboardHeight = 300;

    explicit SubjectiveQVO(QObject* parent = nullptr);
    ~SubjectiveQVO() override;

    void answerPlaceShow() override;
    void takeTypedAnswer() override;
    // The text typed so far becomes the answer. A keyboard that was up when the student left goes
    // with the bar: the next play starts low.
    void removePeriod() override;

    // The text area; made at the first play.
    AnswerTextArea* textArea() const { return m_textArea; }

private:
    void textAreaFocusOut();
    void softKeyboardActivate();
    void softKeyboardDeactivate();

    QPointer<AnswerTextArea> m_textArea;
    qreal m_rememberedHeight = 0;
    bool m_keyboardShown = false;
};
