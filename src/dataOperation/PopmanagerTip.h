#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class ImageNotice;
class ToastLabelComponent;
class View;

// Shows and removes toasts and picture notices. Every object that shows toasts makes one of these
// with itself. There is no queue: each toast runs on a timer of its own, so a later toast stands in
// front of an earlier one and each goes when its own time has run out.
class PopmanagerTip : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultToastMs = 1500;
    static constexpr int PictureNoticeMs = 2000;

    explicit PopmanagerTip(QObject* parent = nullptr) : QObject(parent) {}

    // Shows `ele` in front of everything on `view` for `sec` milliseconds and returns at once.
    // The screen takes the toast; it is deleted when it goes (or with the screen).
    void toast(View* view, ToastLabelComponent* ele, QObject* parent, int sec = DefaultToastMs);
    // The usual call: a new toast with `text` on `view`, with an optional bottom offset.
    void toast(View* view, const QString& text, int sec = DefaultToastMs, int bottomOffset = -1);

    // Shows the picture `imgClass` in `pageNotice`, as a pop-up over `parent`, for 2000 ms.
    void tipPopup(ImageNotice* pageNotice, const QString& imgClass, View* parent);
    // Clears the picture, removes the notice at once and stops its timer.
    void stopTimer(ImageNotice* pageNotice);

    // The timer started last, by a toast or a picture notice.
    QTimer* lastTimer() const { return m_lastTimer; }

private:
    QPointer<QTimer> m_lastTimer;
};
