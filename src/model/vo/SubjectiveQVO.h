#pragma once

#include "components/play/AnswerTextArea.h"
#include "model/vo/QuestionVO.h"

#include <QPointer>

// A free-answer question: the answer bar's row holds one multi-line text area, the same at every
// play, so what was typed stays. Its text becomes the answer when it loses focus. While the soft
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
    // A keyboard that was up when the student left goes with the bar: the next play starts low.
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
