#include "SoftKeyboard.h"

#include <QGuiApplication>
#include <QInputMethod>

SoftKeyboard::SoftKeyboard(QObject* parent) : QObject(parent), m_input(QGuiApplication::inputMethod())
{
    connect(m_input, &QInputMethod::visibleChanged, this, &SoftKeyboard::visibleChanged);
    connect(m_input, &QInputMethod::keyboardRectangleChanged, this, &SoftKeyboard::keyboardRectangleChanged);
}

bool SoftKeyboard::isVisible() const
{
    return m_input->isVisible();
}

QRectF SoftKeyboard::keyboardRectangle() const
{
    return m_input->keyboardRectangle();
}

void SoftKeyboard::show()
{
    m_input->show();
}
