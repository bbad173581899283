#pragma once

#include "Dao/HttpConnect.h"
#include "RecordingServer.h"
#include "ScreenProbe.h"
#include "TestFolders.h"
#include "WaitUntil.h"
#include "base/View.h"
#include "httpresult/GetBaseDataHttpResult.h"
#include "httpresult/GetDownloadDataHttpResult.h"
#include "platform/Platform.h"
#include "service/TavoroService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

#include <functional>
#include <memory>

// A screen with its facade, talking to a recording server on 127.0.0.1, in folders of its own.
struct ServiceFixture : EventLoopWaits
{
    ServiceFixture(const QString& basePath = QString())
    {
        Settings s = Platform::settings();
        s.baseUrl = server.baseUrl() + basePath;
        Platform::setSettings(s);
        server.setDefaultAnswer(RecordingServer::Answer::text(QStringLiteral("0")));
        view = std::make_unique<View>(QStringLiteral("screen"));
        service = std::make_unique<TavoroService>(view.get());
    }

    ~ServiceFixture()
    {
        // Every request of the test has ended, and every package it brought has been read and
        // written, before its screen goes: the next test starts with nothing running.
        settle();
        service.reset();
        view.reset();
    }

    // Every request started so far has ended (its handler has run, or the transfer failed), and no
    // package is being read or extracted any more.
    static bool settle()
    {
        return waitUntil([] {
            return HttpConnect::requestsInFlight() == 0 && !GetBaseDataHttpResult::isExtracting() &&
                   GetDownloadDataHttpResult::activeStagingFolders().isEmpty();
        });
    }

    static QJsonDocument json(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()); }
    static QJsonDocument json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)); }

    TestFolders folders;
    RecordingServer server;
    std::unique_ptr<View> view;
    std::unique_ptr<TavoroService> service;
};
