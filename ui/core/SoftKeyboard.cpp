/*
 * Passes the application's input method through to its callers, caching nothing and relaying its
 * change signals.
 */
#include "SoftKeyboard.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QRectF>

SoftKeyboard::SoftKeyboard(QObject* parent) : QObject(parent), m_input(QGuiApplication::inputMethod())
{
    connect(m_input, &QInputMethod::visibleChanged, this, &SoftKeyboard::visibleChanged);
    // Fires for any change of the rectangle, so the height may be the same as before.
    connect(m_input, &QInputMethod::keyboardRectangleChanged, this, &SoftKeyboard::heightChanged);
}

bool SoftKeyboard::isVisible() const
{
    return m_input->isVisible();
}

qreal SoftKeyboard::height() const
{
    return m_input->keyboardRectangle().height();
}

void SoftKeyboard::show()
{
    m_input->show();
}
