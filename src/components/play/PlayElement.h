#pragma once

#include <QObject>
#include <QString>

// One thing a period shows in an area of the lesson player (`periodPlayGroup`, `contentActionBar`):
// a type label, a picture, a web view, an answer bar, a video, an editor... The player's page draws
// the elements of an area in list order, later ones in front, each with the delegate that the
// area's chooser names for its `kind` (ui/play/PlayArea.qml, PlayRow.qml, and the answer bar's row
// in AnswerPlaceBgElement.qml): "webView" is drawn by ui/play/WebViewElement.qml, "video" by
// ui/play/VideoElement.qml. A new kind of element is therefore a subclass of this (or any QObject
// with a constant `kind` property, as AlertComponent is), one QML file and its line in the chooser
// of the area that holds it.
//
// A delegate file is an Item with `required property <its type> element`; in periodPlayGroup it is
// as large as the whole area (the whole screen, whose top 60 design pixels the action bar covers
// while it is shown) and places itself in it. Sizes are design pixels, drawn with Theme.dp(),
// except where an element says it carries device pixels.
// A delegate in ui/play/ names an application picture relative to the module's root: "../assets/x.png"
// (PictureElement does this itself for a source without a scheme, such as "assets/x.png").
//
// The areas own what is appended to them: emptying an area deletes its elements (later, from the
// event loop). A period that keeps an element across calls holds it in a QPointer.
class PlayElement : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
public:
    explicit PlayElement(QString kind, QObject* parent = nullptr) : QObject(parent), m_kind(std::move(kind))
    {
    }

    const QString& kind() const { return m_kind; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible)
    {
        if (visible == m_visible)
            return;
        m_visible = visible;
        emit visibleChanged();
    }

signals:
    void visibleChanged();

private:
    QString m_kind;
    bool m_visible = true;
};
