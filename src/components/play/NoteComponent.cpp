/*
 * Holds the texts of a note editor and passes its two taps on as signals while it is visible. Each
 * text setter ignores an equal value, so a page that writes back what it was just told causes no
 * endless round of signals.
 */
#include "components/play/NoteComponent.h"

NoteComponent::NoteComponent(QObject* parent) : PlayElement(QStringLiteral("noteEditor"), parent)
{
    setVisible(false);
}

void NoteComponent::setTitle(const QString& text)
{
    if (text == m_title)
        return;
    m_title = text;
    emit titleChanged();
}

void NoteComponent::setNoteText(const QString& text)
{
    if (text == m_noteText)
        return;
    m_noteText = text;
    emit noteTextChanged();
}

void NoteComponent::setSubmitNote(const QString& text)
{
    if (text == m_submitNote)
        return;
    m_submitNote = text;
    emit submitNoteChanged();
}

void NoteComponent::setPlaceholder(const QString& text)
{
    if (text == m_placeholder)
        return;
    m_placeholder = text;
    emit placeholderChanged();
}

void NoteComponent::closeNote_clickHandler()
{
    if (!isVisible())
        return;
    // Hidden before the signal, so listeners find the editor closed and a second tap is dropped.
    // Submitting, by contrast, leaves it visible.
    setVisible(false);
    emit closeTapped();
}

void NoteComponent::submitNote_clickHandler()
{
    if (isVisible())
        emit submitTapped();
}
