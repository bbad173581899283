#pragma once

#include "Dao/HttpConnect.h"
#include "FixedNetworkInterfaces.h"
#include "RecordingServer.h"
#include "ScreenProbe.h"
#include "TestDevice.h"
#include "TestFolders.h"
#include "TestStores.h"
#include "WaitUntil.h"
#include "base/Navigator.h"
#include "base/View.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Platform.h"
#include "platform/XmppConnection.h"
#include "service/TavoroService.h"
#include "views/LoginView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

// The states of the stored record that the login screen tells apart.
enum class RecordState
{
    Absent,
    Created,      // a record whose stage has no code
    Staged,       // a stage, no saved combination
    InUse,        // a stage and a saved combination
    Damaged,      // no `channel` record
    SavedNoStage, // a saved combination, but the stage has no code
};

// A login screen on a screen stack of its own, without a page, in folders of its own, talking to
// a recording server; the screens it forwards to are plain stand-ins. The device, the network
// interface list and the settings are the test's. Every test starts a new run of the store and
// with the update check already asked for, unless it says otherwise.
struct LoginFixture : EventLoopWaits
{
    LoginFixture()
    {
        Settings s = Platform::settings();
        s.baseUrl = server.baseUrl();
        Platform::setSettings(s);
        Platform::setDevice(&device);
        network.list = {{QStringLiteral("wifi"), QStringLiteral("wlan0"), true}};
        Platform::setNetworkInterfaces(&network);
        TestStores::resetAll();
        LoginView::STATIC_CONSENT_EXPS = 1;
        server.setDefaultAnswer(RecordingServer::Answer::text(QStringLiteral("{}")));

        nav.setOpensWithoutPage(true);
        nav.registerScreen(QStringLiteral("LoginView"), QStringLiteral("qrc:/LoginView.qml"),
                           [](const QVariant&) { return new LoginView; });
        for (const QString& kind : {QStringLiteral("PreferencesView"), QStringLiteral("TavoroView")}) {
            nav.registerScreen(kind, QStringLiteral("qrc:/%1.qml").arg(kind),
                               [kind](const QVariant&) { return new View(kind); });
        }
    }

    ~LoginFixture()
    {
        XmppConnection::setFactory({});
        nav.reset(QStringLiteral("TavoroView"));
        waitUntil([] { return HttpConnect::requestsInFlight() == 0; });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestStores::resetAll();
        Platform::setNetworkInterfaces(nullptr);
        Platform::setDevice(nullptr);
    }

    // Writes a record in that state, as an earlier run left it.
    void storeRecord(RecordState state, const QString& userName = QStringLiteral("alice"))
    {
        if (state == RecordState::Absent)
            return;
        LocalStore* store = LocalStore::open(QStringLiteral("userData"));
        UserVO::registerTypeTags(store);
        auto* user = new UserVO;
        user->setUserID(userName);
        user->setUserName(userName);
        user->setUserImg(LoginView::NoUserImg);
        if (state == RecordState::Staged || state == RecordState::InUse) {
            user->channel()->setChannelCode(QStringLiteral("C0001"));
            user->channel()->setChannelName(QStringLiteral("小学"));
        }
        if (state == RecordState::InUse || state == RecordState::SavedNoStage) {
            auto* saved = new UserSubjectVO;
            saved->setChannelCode(QStringLiteral("C0001"));
            saved->setSubjectID(QStringLiteral("10002"));
            saved->setTextBookID(QStringLiteral("20038"));
            saved->setGradeCode(QStringLiteral("GO004"));
            user->userSubjectArray()->append(saved);
        }
        if (state == RecordState::Damaged)
            user->setChannel(nullptr);
        store->set(QStringLiteral("user"), user);
        store->write();
        // What the next run reads comes from the file.
        TestStores::resetAll();
    }

    LoginView* openLogin()
    {
        nav.reset(QStringLiteral("LoginView"));
        return qobject_cast<LoginView*>(nav.currentView());
    }

    QString storeFile() const { return QDir(folders.privateFolder()).filePath("userData.store.json"); }
    QByteArray storeFileContent() const
    {
        QFile file(storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    UserVO* storedUser() const
    {
        LocalStore* store = LocalStore::open(QStringLiteral("userData"));
        if (!store)
            return nullptr;
        UserVO::registerTypeTags(store);
        return store->readAs<UserVO>(QStringLiteral("user"));
    }

    // Toasts over the screen on top.
    QStringList toasts() const { return ScreenProbe::toasts(nav.currentView()); }

    // Lets the event loop run for `ms`, for what must not happen in that time.
    static void idle(int ms) { QTest::qWait(ms); }

    TestFolders folders;
    RecordingServer server;
    TestDevice device;
    FixedNetworkInterfaces network;
    Navigator nav;
};
