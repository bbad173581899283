/*
 * Holds the settings of a sign-in, copied from the deployment's at construction so that later
 * setters change this object alone, and chooses the implementation through one replaceable maker.
 */
#include "platform/XmppConnection.h"

#include "platform/Platform.h"
#include "platform/StropheXmppConnection.h"

namespace {
XmppConnection::Factory& factory()
{
    static XmppConnection::Factory maker;
    return maker;
}
} // namespace

XmppConnection::XmppConnection(QObject* parent) : QObject(parent)
{
    const Settings& settings = Platform::settings();
    m_host = settings.xmppHost;
    m_port = settings.xmppPort;
    m_domain = settings.xmppDomain;
    m_caFile = settings.xmppCaFile;
}

XmppConnection* XmppConnection::create(QObject* parent)
{
    if (factory())
        return factory()(parent);
    return new StropheXmppConnection(parent);
}

void XmppConnection::setFactory(Factory maker)
{
    factory() = std::move(maker);
}

XmppConnection::~XmppConnection()
{
    setPassword({});
}

void XmppConnection::setPassword(const QString& password)
{
    // Our own copy is overwritten before it goes; a copy shared with the caller stays theirs.
    if (!m_password.isEmpty() && !m_password.isDetached())
        m_password = QString();
    // A shared buffer was let go above because fill() would detach first and wipe only the fresh
    // copy; one held alone is overwritten in place.
    m_password.fill(QChar(0));
    m_password = password;
}

bool XmppConnection::isValidUserName(const QString& userName)
{
    // The limit counts bytes: 341 three-byte characters make 1023 and pass, 342 make 1026 and
    // fail.
    if (userName.isEmpty() || userName.toUtf8().size() > 1023)
        return false;
    static const QString forbidden = QStringLiteral("\"&'/:<>@");
    // UCS-4 joins surrogate pairs, so a letter beyond 16 bits is judged whole.
    for (const char32_t c : userName.toUcs4()) {
        if (c < 0x80) {
            if (c <= 0x20 || c == 0x7f || forbidden.contains(QChar(c)))
                return false;
            continue;
        }
        if (!QChar::isLetterOrNumber(c) && !QChar::isMark(c))
            return false;
    }
    return true;
}
