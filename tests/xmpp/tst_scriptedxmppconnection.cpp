/*
 * Checks the scripted connection against the behaviour its users rely on: the factory switch, the
 * order of acceptance and login, the silencing of replaced attempts, and the refusal of bad user
 * names. A test gives the connection a list of steps, starts attempts with connectToServer(), and
 * counts the signals in spies while the event loop plays the steps.
 */
#include "ScriptedXmppConnection.h"
#include "platform/StropheXmppConnection.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(XmppConnection::Error)

// The stand-in that screen tests install in place of the libstrophe connection.
class TestScriptedXmppConnection : public QObject
{
    Q_OBJECT
private slots:
    void factoryMakesTheInstalledKind();
    void acceptedBeforeTheLateCompletion();
    void newAttemptPlaysAgainAndSilencesTheOld();
    void refusesWhatTheRealOneRefuses();
};

void TestScriptedXmppConnection::factoryMakesTheInstalledKind()
{
    QObject owner;
    QVERIFY(qobject_cast<StropheXmppConnection*>(XmppConnection::create(&owner)));
    XmppConnection::setFactory([](QObject* parent) { return new ScriptedXmppConnection({}, parent); });
    XmppConnection* made = XmppConnection::create(&owner);
    QVERIFY(qobject_cast<ScriptedXmppConnection*>(made));
    QCOMPARE(made->parent(), &owner);
    // The factory is static and outlives this test, so it is emptied here; create() then makes the
    // Strophe kind again.
    XmppConnection::setFactory({});
    QVERIFY(qobject_cast<StropheXmppConnection*>(XmppConnection::create(&owner)));
}

void TestScriptedXmppConnection::acceptedBeforeTheLateCompletion()
{
    using Step = ScriptedXmppConnection::Step;
    // The gap between the two steps is what lets the test see isSignedIn() true while no login has
    // been signalled yet.
    ScriptedXmppConnection connection({{Step::Accept, 0}, {Step::Login, 40}});
    connection.setUserName(QStringLiteral("alice"));
    connection.setPassword(QStringLiteral("pw"));
    QSignalSpy login(&connection, &XmppConnection::login);
    connection.connectToServer();
    QVERIFY(!connection.isSignedIn());
    QTRY_VERIFY(connection.isSignedIn());
    QCOMPARE(login.count(), 0);
    QVERIFY(login.wait(2000));
    QCOMPARE(connection.attempts(), 1);
    QVERIFY(connection.attemptedWithPassword(QStringLiteral("pw")));
    QCOMPARE(connection.attemptedJid(), QStringLiteral("alice@") + connection.domain());
}

void TestScriptedXmppConnection::newAttemptPlaysAgainAndSilencesTheOld()
{
    using Step = ScriptedXmppConnection::Step;
    ScriptedXmppConnection connection({{Step::Fail, 30, XmppConnection::WrongCredentials}});
    connection.setUserName(QStringLiteral("alice"));
    QSignalSpy failed(&connection, &XmppConnection::failed);
    connection.connectToServer();
    connection.connectToServer();
    QVERIFY(failed.wait(2000));
    // Waits twice the 30 of the Fail step, so a failure from the replaced first attempt would have
    // been counted by now.
    QTest::qWait(60);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<XmppConnection::Error>(), XmppConnection::WrongCredentials);
    QCOMPARE(connection.attempts(), 2);
    connection.connectToServer();
    // Ending the attempt silences its pending failure too: the count stays at 1.
    connection.disconnectFromServer();
    QTest::qWait(60);
    QCOMPARE(failed.count(), 1);
}

void TestScriptedXmppConnection::refusesWhatTheRealOneRefuses()
{
    using Step = ScriptedXmppConnection::Step;
    ScriptedXmppConnection connection({{Step::Login, 0}});
    connection.setUserName(QStringLiteral("alice@elsewhere"));
    QSignalSpy login(&connection, &XmppConnection::login);
    QSignalSpy failed(&connection, &XmppConnection::failed);
    connection.connectToServer();
    // wait() sees only signals emitted while it runs, so the refusal must come from the event
    // loop, not from within connectToServer().
    QVERIFY(failed.wait(2000));
    QCOMPARE(failed.at(0).at(0).value<XmppConnection::Error>(), XmppConnection::InvalidUserName);
    QCOMPARE(login.count(), 0);
}

QTEST_GUILESS_MAIN(TestScriptedXmppConnection)
#include "tst_scriptedxmppconnection.moc"
