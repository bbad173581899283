#pragma once

#include "components/play/PlayElement.h"

#include <QString>

// The multi-line text area of a free-text question (kind "answerTextArea", drawn inside the answer
// bar by ui/play/AnswerTextAreaElement.qml): `widthRatio` of the bar's row wide and `height` design
// pixels high, with a return key labelled "done", asking for the soft keyboard when it takes focus.
// The page keeps `text` up to date while the student types and reports focus loss and the soft
// keyboard's coming and going; the question decides what follows.
class AnswerTextArea : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(qreal widthRatio READ widthRatio CONSTANT)
    Q_PROPERTY(QString returnKeyLabel READ returnKeyLabel CONSTANT)
    Q_PROPERTY(bool needsSoftKeyboard READ needsSoftKeyboard CONSTANT)
    Q_PROPERTY(QString accessibleName READ accessibleName CONSTANT)
public:
    static constexpr qreal DefaultHeight = 60;
    static constexpr qreal WidthRatio = 0.9;

    explicit AnswerTextArea(QObject* parent = nullptr) : PlayElement(QStringLiteral("answerTextArea"), parent)
    {
    }

    const QString& text() const { return m_text; }
    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit textChanged();
    }
    qreal height() const { return m_height; }
    void setHeight(qreal height)
    {
        if (height == m_height)
            return;
        m_height = height;
        emit heightChanged();
    }
    qreal widthRatio() const { return WidthRatio; }
    QString returnKeyLabel() const { return QStringLiteral("done"); }
    bool needsSoftKeyboard() const { return true; }
    QString accessibleName() const { return QStringLiteral("答案"); }

    // From the page.
    Q_INVOKABLE void focusOut() { emit focusLost(); }
    Q_INVOKABLE void softKeyboardShown() { emit softKeyboardActivate(); }
    Q_INVOKABLE void softKeyboardHidden() { emit softKeyboardDeactivate(); }

signals:
    void textChanged();
    void heightChanged();
    void focusLost();
    void softKeyboardActivate();
    void softKeyboardDeactivate();

private:
    QString m_text;
    qreal m_height = DefaultHeight;
};
