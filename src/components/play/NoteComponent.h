#pragma once

#include "components/play/PlayElement.h"

#include <QString>

// The full-screen editor in which the student writes a note or a question about a video (kind
// "noteEditor", drawn by ui/player/NoteComponent.qml): the title label `title`, the text area `noteText`,
// the submit label `submitNote` and the close image `closeNote`. The page writes what the student
// types into `noteText` and forwards the two taps. Closing hides the editor (its own behaviour);
// what else a tap does belongs to whoever shows the editor, through `closeTapped` and
// `submitTapped`. It starts hidden.
class NoteComponent : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    Q_PROPERTY(QString submitNote READ submitNote WRITE setSubmitNote NOTIFY submitNoteChanged)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
public:
    explicit NoteComponent(QObject* parent = nullptr);

    const QString& title() const { return m_title; }
    void setTitle(const QString& text);
    const QString& noteText() const { return m_noteText; }
    void setNoteText(const QString& text);
    // The caption of the submit label.
    const QString& submitNote() const { return m_submitNote; }
    void setSubmitNote(const QString& text);
    // What the text area asks for while it is empty; also its name for screen readers.
    const QString& placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& text);

    // Taps on `closeNote` and `submitNote`, forwarded by the page. A hidden editor takes no taps.
    Q_INVOKABLE void closeNote_clickHandler();
    Q_INVOKABLE void submitNote_clickHandler();

signals:
    void titleChanged();
    void noteTextChanged();
    void submitNoteChanged();
    void placeholderChanged();
    void closeTapped();
    void submitTapped();

private:
    QString m_title;
    QString m_noteText;
    QString m_submitNote;
    QString m_placeholder;
};
