#include "components/play/AlertComponent.h"

AlertComponent::AlertComponent(QObject* parent)
    : QObject(parent), m_ok(defaultOKCaption()), m_cancel(defaultCancelCaption())
{
}

QString AlertComponent::defaultOKCaption()
{
    return QStringLiteral("确定");
}

QString AlertComponent::defaultCancelCaption()
{
    return QStringLiteral("取消");
}

void AlertComponent::setAlertContent(const QString& text)
{
    if (text == m_content)
        return;
    m_content = text;
    emit alertContentChanged();
}

void AlertComponent::setAlertOK(const QString& caption)
{
    if (caption == m_ok)
        return;
    m_ok = caption;
    emit alertOKChanged();
}

void AlertComponent::setAlertCancel(const QString& caption)
{
    if (caption == m_cancel)
        return;
    m_cancel = caption;
    emit alertCancelChanged();
}

void AlertComponent::setCancelEmphasized(bool emphasized)
{
    if (emphasized == m_cancelEmphasized)
        return;
    m_cancelEmphasized = emphasized;
    emit cancelEmphasizedChanged();
}

void AlertComponent::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibleChanged();
}

// A hidden panel still sits in its container; a tap that reaches it late (a queued press action, a
// second tap on the same frame) must not answer a question the caller has already closed.
void AlertComponent::alertOKHandler()
{
    if (m_visible)
        emit okTapped();
}

void AlertComponent::alertCancelHandler()
{
    if (m_visible)
        emit cancelTapped();
}
