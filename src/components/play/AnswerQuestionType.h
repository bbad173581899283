#pragma once

#include "components/play/PlayElement.h"

#include <QString>

// The type label of the question, document, paper and web link periods (kind
// "answerQuestionType", ui/play/AnswerQuestionTypeElement.qml): one label, `QType`, that always shows
// `qTypeText`, placed at (`x`, `y`) design pixels in `periodPlayGroup` (20, 20 unless moved). The
// text usually carries the hint that a tap on the green area at the top opens the course list.
class AnswerQuestionType : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(QString qTypeText READ qTypeText WRITE setQTypeText NOTIFY qTypeTextChanged)
    Q_PROPERTY(QString QType READ qTypeText NOTIFY qTypeTextChanged)
    Q_PROPERTY(qreal x READ x WRITE setX NOTIFY positionChanged)
    Q_PROPERTY(qreal y READ y WRITE setY NOTIFY positionChanged)
public:
    static constexpr qreal DefaultX = 20;
    static constexpr qreal DefaultY = 20;

    explicit AnswerQuestionType(const QString& text = QString(), QObject* parent = nullptr);

    const QString& qTypeText() const { return m_text; }
    void setQTypeText(const QString& text);
    qreal x() const { return m_x; }
    qreal y() const { return m_y; }
    void setX(qreal x);
    void setY(qreal y);

signals:
    void qTypeTextChanged();
    void positionChanged();

private:
    QString m_text;
    qreal m_x = DefaultX;
    qreal m_y = DefaultY;
};
