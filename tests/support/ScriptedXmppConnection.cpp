/*
 * Plays a list of timed steps as if a server had answered, setting the signed-in flag and emitting
 * signals. Connecting and disconnecting both go through stop(), which makes the steps still
 * pending from an earlier play void.
 */
#include "ScriptedXmppConnection.h"

#include <QTimer>

ScriptedXmppConnection::ScriptedXmppConnection(QList<Step> script, QObject* parent)
    : XmppConnection(parent), m_script(std::move(script))
{
}

void ScriptedXmppConnection::connectToServer()
{
    stop();
    ++m_attempts;
    m_attemptedJid = jid();
    m_attemptedPassword = password();
    QList<Step> steps = m_script;
    if (!isValidUserName(userName()))
        steps = {{Step::Fail, 0, InvalidUserName}};
    // Taken after stop() has raised it; a later connect or disconnect raises it again, and older
    // timers see the mismatch.
    const quint64 serial = m_serial;
    for (const Step& step : steps) {
        // Single-shot timers of their own, so that a slot may start again or delete this object.
        QTimer::singleShot(step.atMs, this, [this, serial, step] {
            if (serial != m_serial)
                return;
            switch (step.kind) {
            case Step::Accept:
                m_signedIn = true;
                break;
            case Step::Login:
                // The flag is set before the signal, so a slot that asks isSignedIn() gets true.
                m_signedIn = true;
                emit login();
                break;
            case Step::Fail:
                m_signedIn = false;
                emit failed(step.error);
                break;
            }
        });
    }
}

void ScriptedXmppConnection::disconnectFromServer()
{
    stop();
}

void ScriptedXmppConnection::stop()
{
    ++m_serial;
    m_signedIn = false;
}
