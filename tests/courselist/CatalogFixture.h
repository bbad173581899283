#pragma once

#include "Dao/HttpConnect.h"
#include "FixedNetworkInterfaces.h"
#include "RecordingServer.h"
#include "TestDevice.h"
#include "TestFolders.h"
#include "TestStores.h"
#include "WaitUntil.h"
#include "base/Navigator.h"
#include "dataOperation/EscapeCodec.h"
#include "httpresult/GetDownloadDataHttpResult.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Platform.h"
#include "service/TavoroService.h"
#include "views/PrepareClassView.h"
#include "views/TavoroView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <functional>
#include <memory>

// The catalogue screens as the application runs them: a real screen stack (without pages), the
// real store "userData" and folders of the test's own, the base data present, a device double and
// a recording server on 127.0.0.1 as the web server. The screens of other parts of the application
// are stand-ins that only show where navigation went.
struct CatalogFixture : EventLoopWaits
{
    struct Plan
    {
        QString id;
        QString title;
        QString startDate = QStringLiteral("2013-05-06 10:20:30.0");
        QString imgSource = QStringLiteral("img/cover.jpg");
    };

    CatalogFixture()
    {
        Settings s = Platform::settings();
        s.baseUrl = server.baseUrl();
        Platform::setSettings(s);
        QDir().mkpath(folders.privateFolder() + QStringLiteral("/BaseData"));
        Platform::setDevice(&device);
        Platform::setNetworkInterfaces(&network);
        setNetwork(QStringLiteral("wifi"));
        TestStores::resetAll();
        TavoroView::STATIC_CONSENT_EXP = 0;
        // A version file that announces nothing new, unless a test says otherwise.
        server.setAnswer(TavoroService::CheckUpdatePath,
                         RecordingServer::Answer::text(versionFile(QStringLiteral("1.0.0"))));

        nav.setOpensWithoutPage(true);
        nav.registerScreen(QStringLiteral("TavoroView"), QStringLiteral("qrc:/TavoroView.qml"),
                           [](const QVariant&) { return new TavoroView; });
        nav.registerScreen(QStringLiteral("PrepareClassView"), QStringLiteral("qrc:/PrepareClassView.qml"),
                           [](const QVariant& data) { return new PrepareClassView(data); });
        for (const char* kind : {"PreferencesView", "OwnerCenterView", "DownloadView", "PeriodPlayView"}) {
            const QString name = QString::fromLatin1(kind);
            nav.registerScreen(name, QStringLiteral("qrc:/stand-in.qml"), [this, name](const QVariant& data) {
                standInData = data;
                return new View(name);
            });
        }
    }

    ~CatalogFixture()
    {
        settle();
        TestStores::resetAll();
        Platform::setNetworkInterfaces(nullptr);
        Platform::setDevice(nullptr);
    }

    // The network the device is on: "wifi", "mobile", "usb" or "failure" (no active interface).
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

    // A signed-in user whose stage is `channelCode`, stored as the shared record.
    UserVO* storeUser(const QString& channelCode = QStringLiteral("C0001"),
                      const QString& channelName = QStringLiteral("初中"))
    {
        LocalStore* store = LocalStore::open(QStringLiteral("userData"));
        UserVO::registerTypeTags(store);
        auto* user = new UserVO;
        user->setUserID(QStringLiteral("stu042"));
        user->setUserName(QStringLiteral("stu042"));
        user->channel()->setChannelCode(channelCode);
        user->channel()->setChannelName(channelName);
        store->set(QStringLiteral("user"), user);
        return user;
    }

    static UserSubjectVO* addCombination(UserVO* user, const QString& channelCode, const QString& subjectID,
                                         const QString& subjectName)
    {
        auto* c = new UserSubjectVO;
        c->setChannelCode(channelCode);
        c->setChannelName(channelCode == QLatin1String("C0001") ? QStringLiteral("初中")
                                                                : QStringLiteral("高中"));
        c->setSubjectID(subjectID);
        c->setSubjectName(subjectName);
        c->setTextBookID(QStringLiteral("T") + subjectID);
        c->setTextBookName(subjectName + QStringLiteral("版"));
        c->setGradeCode(QStringLiteral("GO00") + subjectID.right(1));
        c->setGradeName(QStringLiteral("七年级上"));
        user->userSubjectArray()->append(c);
        return c;
    }

    static ClassItemVO* historyEntry(const QString& id, const QString& title)
    {
        auto* item = new ClassItemVO;
        item->setId(id);
        item->setTitle(title);
        item->setReleaseDate(QStringLiteral("3天前"));
        return item;
    }

    // The course list answer as the server sends it: escaped JSON wrapped in one character at each end.
    QString listAnswer(const QList<Plan>& plans) const
    {
        QJsonArray entries;
        for (const Plan& p : plans) {
            entries.append(QJsonObject{{"LearnPlanId", p.id},
                                       {"LearnPlanName", p.title},
                                       {"imgSource", p.imgSource},
                                       {"startDate", p.startDate}});
        }
        const QJsonObject answer{{"resource", server.baseUrl() + QStringLiteral("res/")},
                                 {"learnplanlist", entries}};
        return EscapeCodec::escape(
            u'(' + QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)) + u')');
    }

    // Page `page` of a list: two plans named after the page and `prefix`.
    QString pageAnswer(const QString& prefix, int page) const
    {
        return listAnswer(
            {{prefix + QString::number(page) + QStringLiteral("-1"), QStringLiteral("计划一")},
             {prefix + QString::number(page) + QStringLiteral("-2"), QStringLiteral("计划二")}});
    }

    static int pageOf(const RecordingServer::Request& r)
    {
        return QUrlQuery(QString::fromLatin1(r.query)).queryItemValue(QStringLiteral("currentpage")).toInt();
    }
    static QString queryValue(const RecordingServer::Request& r, const QString& key)
    {
        return QUrlQuery(QString::fromLatin1(r.query)).queryItemValue(key, QUrl::FullyDecoded);
    }
    QList<int> pagesAsked(const QString& path) const
    {
        QList<int> pages;
        for (const RecordingServer::Request& r : server.requestsTo(path))
            pages << pageOf(r);
        return pages;
    }

    // Every list request answers with two plans of its page ("a<page>-1", "a<page>-2"; "s..." for a
    // subject); pages after `lastPage` are empty.
    void servePages(int lastPage = 100)
    {
        for (const auto& [path, prefix] : {std::pair{TavoroService::AllCourseListPath, QStringLiteral("a")},
                                           std::pair{TavoroService::CourseListPath, QStringLiteral("s")}}) {
            const QString pre = prefix;
            server.setResponder(path, [this, pre, lastPage](const RecordingServer::Request& r) {
                const int page = pageOf(r);
                return RecordingServer::Answer::text(page <= lastPage ? pageAnswer(pre, page)
                                                                      : listAnswer({}));
            });
        }
    }

    static QString versionFile(const QString& verNum,
                               const QString& url = QStringLiteral("http://u.test/new.apk"))
    {
        return QString::fromUtf8(
            QJsonDocument(
                QJsonObject{{"verNum", verNum}, {"updateContent", "修复了问题"}, {"updateUrl", url}})
                .toJson(QJsonDocument::Compact));
    }

    // A learning plan document with two periods.
    static QString planXml(const QString& id, const QString& rootAttributes = QString())
    {
        return QStringLiteral("<learnPlan ID=\"%1\" imgSource=\"/cover.jpg\" %2>"
                              "<learnPlanName>分数的加法</learnPlanName><type>新授课</type>"
                              "<channel>初中</channel><subject>数学</subject><textBook>人教版</textBook>"
                              "<grade>七年级上</grade><teacher>王老师</teacher>"
                              "<introduction>认识分数。</introduction>"
                              "<releaseDate>2013-05-06 10:20:30.0</releaseDate>"
                              "<segment name=\"S\"><activity name=\"A\">"
                              "<period ID=\"v1\" type=\"video\" name=\"看视频\" links=\"/v1.mp4\" "
                              "imgSource=\"/v1.jpg\"/>"
                              "<period ID=\"p2\" type=\"picture\" name=\"看图片\" links=\"/p2.jpg\" "
                              "imgSource=\"/p2s.jpg\"/>"
                              "</activity></segment></learnPlan>")
            .arg(id, rootAttributes);
    }

    // The detail answer as the server sends it.
    QString detailAnswer(const QString& xml) const
    {
        const QJsonObject o{{"resource", server.baseUrl() + QStringLiteral("res")},
                            {"planurl", server.baseUrl() + QStringLiteral("pkg.zip")},
                            {"planxml", xml}};
        return u'"' +
               EscapeCodec::escape(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))) + u'"';
    }

    // The pictures that the canned answers name (the covers and the period pictures), as the
    // server gives them: the default cover of the application. Only QML tests have it at hand.
    bool servePictures()
    {
        QFile picture(QStringLiteral(":/qt/qml/Tavoro/assets/class1.jpg"));
        if (!picture.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = picture.readAll();
        for (const char* path :
             {"res/img/cover.jpg", "res/img/c.jpg", "res/cover.jpg", "res/v1.jpg", "res/p2s.jpg"})
            server.setAnswer(QString::fromLatin1(path), RecordingServer::Answer::bytes(bytes, "image/jpeg"));
        return true;
    }

    // A plan in the offline library, as an extracted package leaves it.
    void putInLibrary(const QString& id) const
    {
        const QString folder = folders.documentsFolder() + QStringLiteral("/.learnPlanDocs/") + id;
        QDir().mkpath(folder);
        QFile f(folder + u'/' + id + QStringLiteral(".xml"));
        if (f.open(QIODevice::WriteOnly))
            f.write(planXml(id).toUtf8());
    }

    TavoroView* courseList() const { return qobject_cast<TavoroView*>(nav.currentView()); }
    PrepareClassView* detail() const { return qobject_cast<PrepareClassView*>(nav.currentView()); }

    // Every request started so far has ended, and every package it brought has been written.
    static bool settle()
    {
        return waitUntil([] {
            return HttpConnect::requestsInFlight() == 0 &&
                   GetDownloadDataHttpResult::activeStagingFolders().isEmpty();
        });
    }

    TestFolders folders;
    RecordingServer server;
    TestDevice device;
    FixedNetworkInterfaces network;
    Navigator nav;
    QVariant standInData;
};
