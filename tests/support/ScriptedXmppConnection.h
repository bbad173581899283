#pragma once

#include "platform/XmppConnection.h"

#include <QList>

// A stand-in for screen tests that need what a real server will not do on demand, such as
// credentials accepted at once but the session completed only seconds later. Every
// connectToServer() plays the script from its start (a user name the real connection refuses
// fails with InvalidUserName instead); the attempts are counted and their settings kept.
// Install it with XmppConnection::setFactory.
class ScriptedXmppConnection : public XmppConnection
{
    Q_OBJECT
public:
    struct Step
    {
        enum Kind
        {
            // The server accepted the credentials: signed in, no signal yet.
            Accept,
            // The sign-in completed: signed in, login().
            Login,
            // The attempt or session ended: not signed in, failed(error).
            Fail,
        };
        Kind kind;
        int atMs;
        Error error = Disconnected;
    };

    explicit ScriptedXmppConnection(QList<Step> script, QObject* parent = nullptr);

    void connectToServer() override;
    bool isSignedIn() const override { return m_signedIn; }
    void disconnectFromServer() override;

    int attempts() const { return m_attempts; }
    // The JID of the latest attempt.
    QString attemptedJid() const { return m_attemptedJid; }
    // Whether the latest attempt was given this password, without handing the password out.
    bool attemptedWithPassword(const QString& password) const { return m_attemptedPassword == password; }

private:
    void stop();

    QList<Step> m_script;
    // Counts plays, so that the steps of a stopped one do nothing.
    quint64 m_serial = 0;
    bool m_signedIn = false;
    int m_attempts = 0;
    QString m_attemptedJid;
    QString m_attemptedPassword;
};
