/*
 * Sets all the fields before the single change signal, so a bound reader never sees new content
 * beside an old address.
 */
#include "views/UpdateNotice.h"

#include "platform/Device.h"
#include "platform/Platform.h"

void UpdateNotice::show(const QString& content, const QString& url)
{
    m_content = content;
    m_url = url;
    m_visible = true;
    emit changed();
    if (Device* device = Platform::device())
        device->setClipboardText(m_url);
}

void UpdateNotice::updateCloseHandler()
{
    m_visible = !m_visible;
    emit changed();
}
