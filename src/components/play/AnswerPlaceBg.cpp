/*
 * Keeps the answer bar's mark picture and row width mode, signalling real changes, and creates the
 * control row as its own child.
 */
#include "components/play/AnswerPlaceBg.h"

AnswerPlaceBg::AnswerPlaceBg(QObject* parent)
    : PlayElement(QStringLiteral("answerPlaceBg"), parent), m_row(new ElementList(this))
{
}

void AnswerPlaceBg::setMarkSource(const QString& source)
{
    if (source == m_markSource)
        return;
    m_markSource = source;
    emit markSourceChanged();
}

QString AnswerPlaceBg::markAccessibleName() const
{
    // Any picture other than MarkedImg is announced as unmarked.
    return m_markSource == MarkedImg ? QStringLiteral("已标记，取消标记") : QStringLiteral("标记本题");
}

void AnswerPlaceBg::setRowFullWidth(bool on)
{
    if (on == m_rowFullWidth)
        return;
    m_rowFullWidth = on;
    emit rowFullWidthChanged();
}
