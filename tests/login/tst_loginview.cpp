/*
 * Plays sign-ins, stored records and update answers against the login screen and checks the screen
 * stack, the toasts and the stored record that result. Connections come from a script instead of
 * an XMPP server, so a test decides at which millisecond an attempt is accepted, completes or
 * fails, relative to the screen's own timed check. The usual path is to store a record or set
 * answers, open the screen, submit a name and password, then wait on the stack or the toasts. The
 * connection factory and the update counter are static, so they have to be set before the screen
 * reads them: the factory before the submit, the counter before the opening.
 */
#include "LoginFixture.h"
#include "ScriptedXmppConnection.h"
#include "TestStores.h"

#include <QElapsedTimer>
#include <QtTest>

using Step = ScriptedXmppConnection::Step;
using Script = QList<Step>;

// Qt Test passes data columns as QVariant, so the types used in addColumn and QFETCH need a
// metatype; the QList columns rely on that of their element type.
Q_DECLARE_METATYPE(RecordState)
Q_DECLARE_METATYPE(ScriptedXmppConnection::Step)
Q_DECLARE_METATYPE(NetworkInterfaceInfo)

namespace {

// These have to equal the kinds that LoginFixture registers, since the tests compare them with the
// navigator's stack.
const QString kLogin = QStringLiteral("LoginView");
const QString kPreferences = QStringLiteral("PreferencesView");
const QString kCourseList = QStringLiteral("TavoroView");

// Hands out a scripted connection for every sign-in attempt: the n-th attempt plays the n-th
// script (the last one again for later attempts) and is kept for the test to look at.
struct ScriptedAttempts
{
    // The factory installed here captures `this`, so the object must stay where it is for as long
    // as the factory is set.
    explicit ScriptedAttempts(QList<Script> scripts) : scripts(std::move(scripts))
    {
        XmppConnection::setFactory([this](QObject* parent) {
            // `made` does not hold the new connection yet, so its size is the index of this
            // attempt: with two scripts, attempts 0, 1 and 2 play scripts 0, 1 and 1. `this->` is
            // needed because the constructor's parameter hides the member and has been moved from.
            const Script script = this->scripts.value(std::min(made.size(), this->scripts.size() - 1));
            auto* connection = new ScriptedXmppConnection(script, parent);
            made << connection;
            return connection;
        });
    }
    // Without this the static factory would keep a pointer to a destroyed object.
    ~ScriptedAttempts() { XmppConnection::setFactory({}); }

    // An empty script plays no step, which acts as a server that never answers.
    QList<Script> scripts;
    // In the order of the presses. A QPointer turns null when its connection is deleted, so a test
    // can also check that an earlier attempt still lives.
    QList<QPointer<ScriptedXmppConnection>> made;
};

// Reads the domain from the settings at the time of the call, so the settings must still be those
// the attempt was made with.
QString jidOf(const QString& user)
{
    return user + u'@' + Platform::settings().effectiveXmppDomain();
}

} // namespace

// Each test has a LoginFixture as its first local, so whatever is declared after it, such as the
// scripted attempts, is destroyed before the fixture takes down the screens and stores.
class TestLoginView : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in `_data` for the rows of the slot it is named after and does
    // not run it as a test; renaming one of a pair means renaming the other.
    void forwardingOnOpening_data();
    void forwardingOnOpening();
    void comingBackForwardsAgain();
    void updateNoticeOncePerRun();
    void noUpdateNotice_data();
    void noUpdateNotice();
    void emptyFields_data();
    void emptyFields();
    void signInCreatesRecordWrittenAtOnce();
    void failureAtCheck_data();
    void failureAtCheck();
    void acceptedButCompletedLate();
    void lateCompletionAfterReportedFailure();
    void secondPressJudgesNewestWithoutRestart();
    void lateSuccessOfEarlierAttemptSignsInItsUser();
    void damagedRecordGivesWayToSignIn();
    void backKeyEndsApplication();
};

// `kinds` is the whole stack from the bottom up, so a forwarded screen stands above the login
// screen, which remains below it.
void TestLoginView::forwardingOnOpening_data()
{
    QTest::addColumn<RecordState>("state");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("checksUpdate");

    QTest::newRow("no record: waits, asks for the update")
        << RecordState::Absent << QStringList{kLogin} << true;
    QTest::newRow("created, no stage") << RecordState::Created << QStringList{kLogin, kPreferences} << false;
    QTest::newRow("stage, no combination")
        << RecordState::Staged << QStringList{kLogin, kPreferences} << false;
    QTest::newRow("in use") << RecordState::InUse << QStringList{kLogin, kCourseList} << false;
    // The stage is what counts: a saved combination without a stage code still leads to the
    // preferences, not to the course list.
    QTest::newRow("combination, stage without code")
        << RecordState::SavedNoStage << QStringList{kLogin, kPreferences} << false;
    // A damaged record neither forwards nor counts as absent, so no update request goes out
    // either.
    QTest::newRow("damaged: stays") << RecordState::Damaged << QStringList{kLogin} << false;
}

void TestLoginView::forwardingOnOpening()
{
    QFETCH(RecordState, state);
    QFETCH(QStringList, kinds);
    QFETCH(bool, checksUpdate);

    LoginFixture f;
    f.storeRecord(state);
    // The fixture sets this to 1, which suppresses the update check; 0 lets the opening ask, and
    // asking raises it to 1 again.
    LoginView::STATIC_CONSENT_EXPS = 0;
    f.openLogin();
    // Compared without waiting, so the forwarding has to happen within openLogin(). Its result is
    // not used because the screen on top may no longer be a LoginView.
    QCOMPARE(f.nav.kinds(), kinds);
    QCOMPARE(LoginView::STATIC_CONSENT_EXPS, checksUpdate ? 1 : 0);
    // The request count is final only once nothing is in flight; without the wait, an expected 0
    // could pass too early.
    QVERIFY(f.waitUntil([] { return HttpConnect::requestsInFlight() == 0; }));
    QCOMPARE(f.server.requestsTo(TavoroService::CheckUpdatePath).size(), checksUpdate ? 1 : 0);
    // The record read back is the stored one, typed: the tags were known before the first read.
    if (state != RecordState::Absent)
        QCOMPARE(f.storedUser()->userID(), QStringLiteral("alice"));
}

void TestLoginView::comingBackForwardsAgain()
{
    LoginFixture f;
    f.storeRecord(RecordState::InUse);
    f.openLogin();
    QCOMPARE(f.nav.kinds(), (QStringList{kLogin, kCourseList}));
    // A QPointer, not a raw pointer: if the popped screen is deleted, a new one could get the same
    // address and look like the old one.
    QPointer<View> first = f.nav.currentView();
    f.nav.pop();
    QCOMPARE(f.nav.kinds(), (QStringList{kLogin, kCourseList}));
    QVERIFY(f.nav.currentView() != first);
}

void TestLoginView::updateNoticeOncePerRun()
{
    LoginFixture f;
    const QString url = QStringLiteral("http://downloads.example.test/tavoro/APP_Mobile.html?v=1.0.10");
    f.server.setAnswer(
        TavoroService::CheckUpdatePath,
        RecordingServer::Answer::text(
            QStringLiteral(R"({"verNum":"1.0.10","updateContent":"新增离线课程","updateUrl":"%1"})")
                .arg(url)));
    // 1.0.9 against 1.0.10 tells a comparison by number from one by text: as text "1.0.9" sorts
    // after "1.0.10", because '9' is greater than '1', and no notice would appear.
    f.device.version = QStringLiteral("1.0.9");
    LoginView::STATIC_CONSENT_EXPS = 0;
    LoginView* login = f.openLogin();
    QVERIFY(!login->updatePlaceVisible());
    QVERIFY(f.waitUntil([login] { return login->updatePlaceVisible(); }));
    QCOMPARE(login->updateContentText(), QStringLiteral("新增离线课程"));
    QCOMPARE(login->updateUrlText(), url);
    // The address is put on the clipboard along with the notice, without a press by the user.
    QCOMPARE(f.device.clipboard, url);

    login->updateToggleHandler();
    QVERIFY(!login->updatePlaceVisible());
    login->updateToggleHandler();
    QVERIFY(login->updatePlaceVisible());

    // Further login screens of the run, however often they open, ask no more.
    f.openLogin();
    f.openLogin();
    QVERIFY(f.waitUntil([] { return HttpConnect::requestsInFlight() == 0; }));
    QCOMPARE(f.server.requestsTo(TavoroService::CheckUpdatePath).size(), 1);
    // The notice belongs to the screen that asked. The current screen is fetched anew because
    // openLogin() has reset the stack since `login` was obtained.
    QVERIFY(!qobject_cast<LoginView*>(f.nav.currentView())->updatePlaceVisible());
}

// The test leaves the device version at TestDevice's default, so the row "same version" is what it
// says only while that default is 1.0.0.
void TestLoginView::noUpdateNotice_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("same version") << R"({"verNum":"1.0.0","updateContent":"x","updateUrl":"http://a.test/"})";
    QTest::newRow("older") << R"({"verNum":"0.9.9","updateContent":"x","updateUrl":"http://a.test/"})";
    QTest::newRow("not a version file") << "<html>404</html>";
}

void TestLoginView::noUpdateNotice()
{
    QFETCH(QString, answer);
    LoginFixture f;
    f.server.setAnswer(TavoroService::CheckUpdatePath, RecordingServer::Answer::text(answer));
    LoginView::STATIC_CONSENT_EXPS = 0;
    LoginView* login = f.openLogin();
    QVERIFY(f.waitUntil([] { return HttpConnect::requestsInFlight() == 0; }));
    // Shows that the answer was really asked for; otherwise the missing notice below would prove
    // nothing.
    QCOMPARE(f.server.requestsTo(TavoroService::CheckUpdatePath).size(), 1);
    QVERIFY(!login->updatePlaceVisible());
    QVERIFY(f.device.clipboard.isEmpty());
}

void TestLoginView::emptyFields_data()
{
    QTest::addColumn<QString>("userID");
    QTest::addColumn<QString>("userPW");
    QTest::newRow("no user name") << ""
                                  << "secret";
    QTest::newRow("no password") << "alice"
                                 << "";
    QTest::newRow("neither") << ""
                             << "";
}

void TestLoginView::emptyFields()
{
    QFETCH(QString, userID);
    QFETCH(QString, userPW);
    LoginFixture f;
    // This script would sign in at once, so a press that got as far as a connection would show up
    // in `made`.
    ScriptedAttempts attempts({{{Step::Login, 0}}});
    LoginView* login = f.openLogin();
    login->submitHandler(userID, userPW);
    QCOMPARE(f.toasts(), QStringList{LoginView::FillInToast});
    QVERIFY(attempts.made.isEmpty());
    QVERIFY(!login->signingIn());
    QVERIFY(!f.storedUser());
}

void TestLoginView::signInCreatesRecordWrittenAtOnce()
{
    LoginFixture f;
    ScriptedAttempts attempts({{{Step::Login, 30}}});
    LoginView* login = f.openLogin();
    // The login at 30 ms comes well before the check at 200 ms, so here the completion does the
    // forwarding and the check finds it done.
    login->signInCheck()->setInterval(200);

    // What storage held when the next screen came: the record is written before the forwarding.
    QByteArray storedAtForwarding;
    // The connection ends with this context, before the fixture's teardown moves the screens.
    QObject listening;
    // Connected after openLogin(), so the first change seen is the forwarding and not the opening
    // of the login screen.
    connect(&f.nav, &Navigator::currentChanged, &listening, [&] {
        // Once content has been captured it is kept, so a later change of screen cannot replace
        // what was on disk at the forwarding.
        if (storedAtForwarding.isNull())
            storedAtForwarding = f.storeFileContent() + "";
    });
    login->submitHandler(QStringLiteral("alice"), QStringLiteral("pw-7Qx!"));
    // The attempt is made within submitHandler(), so it can be inspected before the event loop
    // runs and any step is played.
    QCOMPARE(attempts.made.size(), 1);
    QCOMPARE(attempts.made[0]->attemptedJid(), jidOf("alice"));
    QVERIFY(attempts.made[0]->attemptedWithPassword(QStringLiteral("pw-7Qx!")));
    QCOMPARE(attempts.made[0]->port(), Platform::settings().xmppPort);
    QVERIFY(login->signingIn());

    QVERIFY(f.waitUntil([&] { return f.nav.currentKind() == kPreferences; }));
    QCOMPARE(f.nav.kinds(), (QStringList{kLogin, kPreferences}));
    QCOMPARE(f.toasts(), QStringList{LoginView::SignedInToast});
    QVERIFY(storedAtForwarding.contains("\"alice\""));
    QVERIFY(!storedAtForwarding.contains("pw-7Qx!"));

    // The check would have fired by now: still one success and one forwarding.
    f.idle(300);
    QCOMPARE(f.nav.kinds(), (QStringList{kLogin, kPreferences}));
    QCOMPARE(f.toasts(), QStringList{LoginView::SignedInToast});

    // The record as the next run reads it.
    f.nav.reset(kCourseList);
    // Drops the stores held in memory, so the record below comes from the file and not from the
    // object the screen created. The type tags must be registered again before the read.
    TestStores::resetAll();
    LocalStore* store = LocalStore::open(QStringLiteral("userData"));
    UserVO::registerTypeTags(store);
    const UserVO* user = store->readAs<UserVO>(QStringLiteral("user"));
    QVERIFY(user);
    QCOMPARE(user->userID(), QStringLiteral("alice"));
    QCOMPARE(user->userName(), QStringLiteral("alice"));
    QCOMPARE(user->userImg(), QStringLiteral("assets/noUserImg.jpg"));
    QVERIFY(user->userGrade().isNull() && user->userTextBook().isNull() && user->userChannel().isNull());
    QVERIFY(user->userSubject().isNull());
    // The parts exist although their codes are null. A record without its `channel` would count as
    // damaged on the next opening.
    QVERIFY(user->channel() && user->channel()->channelCode().isNull());
    QVERIFY(user->subject() && user->subject()->subjectID().isNull());
    QVERIFY(user->textBook() && user->textBook()->textBookID().isNull());
    QVERIFY(user->grade() && user->grade()->gradeCode().isNull());
    QCOMPARE(user->historyClass()->count(), 0);
    QCOMPARE(user->userSubjectArray()->count(), 0);
}

// The toast follows from the interface list alone: with none up it reports the network, otherwise
// the credentials, whatever error the connection gave.
void TestLoginView::failureAtCheck_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QList<NetworkInterfaceInfo>>("interfaces");
    QTest::addColumn<QString>("toast");

    const NetworkInterfaceInfo wifiUp{"wifi", "wlan0", true};
    const NetworkInterfaceInfo wifiDown{"wifi", "wlan0", false};
    const NetworkInterfaceInfo mobileUp{"mobile", "wwan0", true};
    const NetworkInterfaceInfo wiredUp{"eth0", "eth0", true};
    const Script refused{{Step::Fail, 10, XmppConnection::Unreachable}};

    QTest::newRow("refused, no interface")
        << refused << QList<NetworkInterfaceInfo>{} << LoginView::NoNetworkToast;
    // An interface that is listed but down counts the same as none.
    QTest::newRow("refused, interface down")
        << refused << QList<NetworkInterfaceInfo>{wifiDown} << LoginView::NoNetworkToast;
    QTest::newRow("wrong password on wifi")
        << Script{{Step::Fail, 10, XmppConnection::WrongCredentials}} << QList<NetworkInterfaceInfo>{wifiUp}
        << LoginView::CredentialsToast;
    QTest::newRow("certificate refused on mobile")
        << Script{{Step::Fail, 10, XmppConnection::TlsFailure}} << QList<NetworkInterfaceInfo>{mobileUp}
        << LoginView::CredentialsToast;
    // One interface that is up is enough, even behind one that is down and whatever its kind. The
    // empty script never reports, so the check alone ends this attempt.
    QTest::newRow("silent server, wired")
        << Script{} << QList<NetworkInterfaceInfo>{wifiDown, wiredUp} << LoginView::CredentialsToast;
}

void TestLoginView::failureAtCheck()
{
    QFETCH(Script, script);
    QFETCH(QList<NetworkInterfaceInfo>, interfaces);
    QFETCH(QString, toast);

    LoginFixture f;
    f.network.list = interfaces;
    ScriptedAttempts attempts({script});
    LoginView* login = f.openLogin();
    // The steps fail at 10 ms and the check fires at 150 ms, so the look at 60 ms falls between
    // the two: the failure is known but not yet reported.
    login->signInCheck()->setInterval(150);
    login->submitHandler(QStringLiteral("alice"), QStringLiteral("secret"));
    // Nothing is said before the check has judged, whatever the connection reported.
    f.idle(60);
    QVERIFY(f.toasts().isEmpty());
    QVERIFY(f.waitUntil([&] { return !f.toasts().isEmpty(); }));
    QCOMPARE(f.toasts(), QStringList{toast});
    QVERIFY(!login->signingIn());
    QCOMPARE(f.nav.kinds(), QStringList{kLogin});
    QVERIFY(!f.storedUser());
}

void TestLoginView::acceptedButCompletedLate()
{
    LoginFixture f;
    // The check at 150 ms finds the attempt accepted but not completed, and that is enough to
    // forward. The login step comes no earlier than 600 ms, so the limit of 550 ms below rules out
    // a forwarding by the completion.
    ScriptedAttempts attempts({{{Step::Accept, 10}, {Step::Login, 600}}});
    LoginView* login = f.openLogin();
    login->signInCheck()->setInterval(150);
    QElapsedTimer clock;
    clock.start();
    login->submitHandler(QStringLiteral("alice"), QStringLiteral("secret"));
    QVERIFY(f.waitUntil([&] { return f.nav.currentKind() == kPreferences; }));
    QVERIFY2(clock.elapsed() < 550, "forwarded at the check, not at the completion");
    QCOMPARE(f.toasts(), QStringList{LoginView::SignedInToast});
    // The completion that follows changes nothing.
    f.idle(600);
    QCOMPARE(f.nav.kinds(), (QStringList{kLogin, kPreferences}));
    QCOMPARE(f.toasts(), QStringList{LoginView::SignedInToast});
}

void TestLoginView::lateCompletionAfterReportedFailure()
{
    LoginFixture f;
    // The check at 100 ms reports a failure, but the attempt goes on and its login at 400 ms still
    // signs in.
    ScriptedAttempts attempts({{{Step::Login, 400}}});
    QPointer<LoginView> login = f.openLogin();
    login->signInCheck()->setInterval(100);
    login->submitHandler(QStringLiteral("alice"), QStringLiteral("secret"));
    QVERIFY(f.waitUntil([&] { return !f.toasts().isEmpty(); }));
    QCOMPARE(f.toasts(), QStringList{LoginView::CredentialsToast});
    QCOMPARE(f.nav.kinds(), QStringList{kLogin});

    QVERIFY(f.waitUntil([&] { return f.nav.currentKind() == kPreferences; }));
    // The earlier failure toast is not in this list because toasts() looks at the screen on top,
    // which is now the preferences screen.
    QCOMPARE(f.toasts(), QStringList{LoginView::SignedInToast});
    QCOMPARE(f.storedUser()->userID(), QStringLiteral("alice"));
}

void TestLoginView::secondPressJudgesNewestWithoutRestart()
{
    LoginFixture f;
    // The first attempt gets accepted; the second never hears from its server.
    ScriptedAttempts attempts({{{Step::Accept, 10}}, {}});
    LoginView* login = f.openLogin();
    login->signInCheck()->setInterval(500);
    login->submitHandler(QStringLiteral("alice"), QStringLiteral("secret"));
    f.idle(200);
    // Being accepted does not forward by itself; that waits for the check. If the check judged
    // this attempt instead of the newest, it would succeed.
    QVERIFY(attempts.made[0]->isSignedIn());
    login->submitHandler(QStringLiteral("alice"), QStringLiteral("secret2"));
    QCOMPARE(attempts.made.size(), 2);
    // About 200 of the 500 ms have passed, leaving some 300; a restart would put the remaining
    // time back to about 500, above the limit.
    QVERIFY2(login->signInCheck()->remainingTime() < 400, "the running check is not started again");

    QVERIFY(f.waitUntil([&] { return !f.toasts().isEmpty(); }));
    QCOMPARE(f.toasts(), QStringList{LoginView::CredentialsToast});
    QCOMPARE(f.nav.kinds(), QStringList{kLogin});
    // Earlier attempts are not ended by a new one.
    QVERIFY(attempts.made[0] && attempts.made[0]->isSignedIn());
}

void TestLoginView::lateSuccessOfEarlierAttemptSignsInItsUser()
{
    LoginFixture f;
    ScriptedAttempts attempts({{{Step::Login, 450}}, {}});
    LoginView* login = f.openLogin();
    login->signInCheck()->setInterval(100);
    login->submitHandler(QStringLiteral("alice"), QStringLiteral("alices-password"));
    // Waits for the check at 100 ms to report the first attempt, so the second press comes after
    // that failure and well before the first attempt's login at 450 ms. The second script is
    // empty, so only the first attempt can sign in.
    QVERIFY(f.waitUntil([&] { return f.toasts().size() == 1; }));
    // Meanwhile the field was changed to another name and the button pressed again.
    login->submitHandler(QStringLiteral("mallory"), QStringLiteral("guess"));
    QCOMPARE(attempts.made[1]->attemptedJid(), jidOf("mallory"));

    QVERIFY(f.waitUntil([&] { return f.nav.currentKind() == kPreferences; }));
    // The record belongs to the account that signed in, not to what the field says now.
    QCOMPARE(f.storedUser()->userID(), QStringLiteral("alice"));
    QCOMPARE(f.storedUser()->userName(), QStringLiteral("alice"));
}

void TestLoginView::damagedRecordGivesWayToSignIn()
{
    LoginFixture f;
    // Stored before the screen opens, because the record is judged on opening. The name "old" lets
    // the end of the test tell a new record from the damaged one.
    f.storeRecord(RecordState::Damaged, QStringLiteral("old"));
    ScriptedAttempts attempts({{{Step::Login, 20}}});
    LoginView* login = f.openLogin();
    QCOMPARE(f.nav.kinds(), QStringList{kLogin});
    login->submitHandler(QStringLiteral("bob"), QStringLiteral("secret"));
    QVERIFY(f.waitUntil([&] { return f.nav.currentKind() == kPreferences; }));
    const UserVO* user = f.storedUser();
    // A `channel` that is present again shows that the sign-in stored a complete record instead of
    // putting the new name into the damaged one.
    QVERIFY(user && user->channel());
    QCOMPARE(user->userID(), QStringLiteral("bob"));
    QCOMPARE(user->userSubjectArray()->count(), 0);
}

void TestLoginView::backKeyEndsApplication()
{
    LoginFixture f;
    f.openLogin();
    f.nav.backKey();
    // With the login screen alone on the stack, the back key asks the device to exit with code 0.
    // The test device records the code and the test runs on, so the stack can still be checked and
    // must be unchanged.
    QCOMPARE(f.device.exitCodes, QList<int>{0});
    QCOMPARE(f.nav.kinds(), QStringList{kLogin});
}

// Runs the tests on a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLoginView)
#include "tst_loginview.moc"
