/*
 * Holds a label's text and position, emitting a signal only when a value really changes.
 */
#include "components/play/AnswerQuestionType.h"

AnswerQuestionType::AnswerQuestionType(const QString& text, QObject* parent)
    : PlayElement(QStringLiteral("answerQuestionType"), parent), m_text(text)
{
}

void AnswerQuestionType::setQTypeText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit qTypeTextChanged();
}

void AnswerQuestionType::setX(qreal x)
{
    if (x == m_x)
        return;
    m_x = x;
    // Shared with setY(), so moving both coordinates emits the signal twice.
    emit positionChanged();
}

void AnswerQuestionType::setY(qreal y)
{
    if (y == m_y)
        return;
    m_y = y;
    emit positionChanged();
}
