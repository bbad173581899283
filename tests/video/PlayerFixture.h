#pragma once

#include "Dao/HttpConnect.h"
#include "FixedNetworkInterfaces.h"
#include "RecordingServer.h"
#include "TestDevice.h"
#include "TestFolders.h"
#include "TestStores.h"
#include "model/vo/CourseVO.h"
#include "model/vo/MediaVO.h"
#include "model/vo/PeriodVO.h"
#include "model/vo/UserVO.h"
#include "model/vo/VideoVO.h"
#include "platform/LocalStore.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Platform.h"
#include "service/TavoroService.h"
#include "views/PeriodPlayView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>

#include <memory>

// The lesson player as the application runs it, without its page: a course held by a stand-in for
// the detail screen (so its periods outlive every player screen), the real store "userData" with
// a signed-in user who opened the plan "LP9" last, folders of the test's own, a device double, a
// network list of the test's choice and a recording server on 127.0.0.1 as the web server, which
// answers every note and question with "0" unless a test says otherwise.
struct PlayerFixture
{
    PlayerFixture()
    {
        Settings s = Platform::settings();
        s.baseUrl = server.baseUrl();
        Platform::setSettings(s);
        Platform::setDevice(&device);
        Platform::setNetworkInterfaces(&network);
        setNetwork(QStringLiteral("wifi"));
        TestStores::resetAll();
        storeUser();
        server.setAnswer(TavoroService::NoteAndAskPath, RecordingServer::Answer::text(QStringLiteral("0")));
        course = new CourseVO;
        course->setId(QStringLiteral("LP9"));
        course->hold(&detail);
    }

    ~PlayerFixture()
    {
        closePlayer();
        settle();
        TestStores::resetAll();
        Platform::setNetworkInterfaces(nullptr);
        Platform::setDevice(nullptr);
    }

    // "wifi", "mobile", "usb" or "failure" (only an inactive interface).
    void setNetwork(const QString& type)
    {
        network.list.clear();
        if (type == QLatin1String("failure"))
            network.list.append({QStringLiteral("wifi"), QStringLiteral("wlan0"), false});
        else if (type == QLatin1String("usb"))
            network.list.append({QStringLiteral("usb0"), QStringLiteral("usb0"), true});
        else
            network.list.append({type, type + QStringLiteral("0"), true});
    }

    void storeUser()
    {
        LocalStore* store = LocalStore::open(QStringLiteral("userData"));
        UserVO::registerTypeTags(store);
        auto* user = new UserVO;
        user->setUserID(QStringLiteral("stu042"));
        for (const char* id : {"LP9", "LP1"}) {
            auto* entry = new ClassItemVO;
            entry->setId(QString::fromLatin1(id));
            entry->setTitle(QStringLiteral("导学案"));
            user->historyClass()->append(entry);
        }
        store->set(QStringLiteral("user"), user);
    }

    template <typename T> T* addPeriod(const QString& id, const QString& url = QString(), bool stored = false)
    {
        auto* period = new T;
        period->setId(id);
        period->setTitle(QStringLiteral("课时 ") + id);
        period->setPeriodUrl(
            url.isNull() ? server.baseUrl() + QStringLiteral("media/") + id + QStringLiteral(".mp4") : url);
        period->setIsDownload(stored);
        course->addPeriod(period);
        return period;
    }

    // The player on `period` as the detail screen pushes it, not yet open (its page comes first).
    PeriodPlayView* makePlayer(PeriodVO* period)
    {
        closePlayer();
        player = new PeriodPlayView(QVariantList{QVariant::fromValue<QObject*>(course.data()),
                                                 QVariant::fromValue<QObject*>(period)});
        return player;
    }
    // Opens the player on `period`, as the screen stack does.
    PeriodPlayView* openPlayer(PeriodVO* period)
    {
        makePlayer(period)->open();
        return player;
    }

    // Leaves the player with the back key; the screen goes once no request holds it.
    void closePlayer()
    {
        if (!player)
            return;
        player->backKeyHandler();
        player->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every request has ended and nothing is left to delete.
    void settle()
    {
        QDeadlineTimer deadline(5000);
        while (HttpConnect::requestsInFlight() > 0 && !deadline.hasExpired())
            QTest::qWait(5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    RecordingServer server;
    TestFolders folders;
    TestDevice device;
    FixedNetworkInterfaces network;
    QObject detail;
    QPointer<CourseVO> course;
    QPointer<PeriodPlayView> player;
};
