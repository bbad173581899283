#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QInputMethod;

// The on-screen keyboard as the pages see it (Tavoro.Core's SoftKeyboard): whether it is up, how
// high it is (in the input method's coordinates), and a request to bring it up for the input that
// has focus. It is the application's input method, typed: Qt 6.4 declares `Qt.inputMethod` to
// QML's tools as a plain QObject, so nothing a page read of it could be checked.
class SoftKeyboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(qreal height READ height NOTIFY heightChanged)
public:
    explicit SoftKeyboard(QObject* parent = nullptr);

    bool isVisible() const;
    qreal height() const;

    Q_INVOKABLE void show();

signals:
    void visibleChanged();
    void heightChanged();

private:
    QInputMethod* m_input;
};
