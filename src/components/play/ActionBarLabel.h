#pragma once

#include "components/play/PlayElement.h"

#include <QString>

// A text of the player's own action bar (kind "barLabel", ui/play/BarLabelElement.qml): the three
// items that `contentActionBar` holds of the screen's own are of this kind. It takes no taps.
class ActionBarLabel : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool bold READ bold CONSTANT)
public:
    explicit ActionBarLabel(const QString& text = QString(), bool bold = false, QObject* parent = nullptr)
        : PlayElement(QStringLiteral("barLabel"), parent), m_text(text), m_bold(bold)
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
    bool bold() const { return m_bold; }

signals:
    void textChanged();

private:
    QString m_text;
    bool m_bold;
};
