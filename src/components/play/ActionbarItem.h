#pragma once

#include "components/play/PlayElement.h"

#include <QString>

// A text item of the player's action bar that a period appends to `contentActionBar` (kind
// "actionbarItem", drawn by ui/play/ActionbarItemElement.qml in the look of the bar's own items).
// It has no behaviour of its own: the page forwards a tap with `tap()`, and whoever appended it
// listens to `tapped`.
class ActionbarItem : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit ActionbarItem(const QString& text = QString(), QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    Q_INVOKABLE void tap();

signals:
    void textChanged();
    void tapped();

private:
    QString m_text;
};
