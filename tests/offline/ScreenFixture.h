#pragma once

#include "../library/LibraryFixture.h"
#include "Dao/HttpConnect.h"
#include "RecordingServer.h"
#include "TestDevice.h"
#include "TestFolders.h"
#include "TestStores.h"
#include "WaitUntil.h"
#include "base/Navigator.h"
#include "dataOperation/ToastLabelComponent.h"
#include "model/vo/CourseVO.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"
#include "platform/Platform.h"
#include "views/DeleteDownloadCourseView.h"
#include "views/DownloadView.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>

#include <functional>

// The offline screens and the personal centre as the application runs them: a real screen stack
// (without pages), the real store "userData", real library folders of the test's own and a
// recording server on 127.0.0.1 as the web server (register the personal centre with its own test).
// The screens of other parts of the application
// are stand-ins that only show where navigation went, with what; a stand-in for the course detail
// screen holds the course it was given, as the real one does.
struct ScreenFixture : EventLoopWaits
{
    struct Arrival
    {
        QString kind;
        QVariant data;
    };

    ScreenFixture()
    {
        Settings s = Platform::settings();
        s.baseUrl = server.baseUrl();
        Platform::setSettings(s);
        Platform::setDevice(&device);
        TestStores::resetAll();

        nav.setOpensWithoutPage(true);
        nav.registerScreen(QStringLiteral("DownloadView"), QStringLiteral("qrc:/DownloadView.qml"),
                           [](const QVariant&) { return new DownloadView; });
        nav.registerScreen(QStringLiteral("DeleteDownloadCourseView"),
                           QStringLiteral("qrc:/DeleteDownloadCourseView.qml"),
                           [](const QVariant&) { return new DeleteDownloadCourseView; });
        for (const char* kind : {"TavoroView", "PrepareClassView", "LoginView", "PreferencesView"}) {
            const QString name = QString::fromLatin1(kind);
            nav.registerScreen(name, QStringLiteral("qrc:/stand-in.qml"), [this, name](const QVariant& data) {
                arrivals.append({name, data});
                auto* view = new View(name);
                if (auto* course = qobject_cast<CourseVO*>(data.value<QObject*>()))
                    course->hold(view);
                return view;
            });
        }
    }

    ~ScreenFixture()
    {
        settle();
        nav.reset(QStringLiteral("LoginView"));
        TestStores::resetAll();
        Platform::setDevice(nullptr);
    }

    QString libraryFolder() const { return folders.documentsFolder() + QStringLiteral("/.learnPlanDocs"); }

    // A downloaded plan as an extracted package leaves it: its folder with its document, and a
    // cover picture when `withCover`.
    void putPlan(const QString& id, const QString& title, bool withCover = true,
                 const QString& body = QString()) const
    {
        const QString folder = libraryFolder() + u'/' + id;
        LibraryFixture::write(folder + u'/' + id + QStringLiteral(".xml"),
                              LibraryFixture::planXml(id, title, QStringLiteral("/img/cover.png"), body));
        if (withCover)
            LibraryFixture::write(folder + QStringLiteral("/img/cover.png"), coverPicture());
    }

    // A small real picture, so that pages can show it.
    static QByteArray coverPicture()
    {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(QColor(0x2e, 0x8b, 0x7a));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    bool hasPlanFolder(const QString& id) const { return QFileInfo::exists(libraryFolder() + u'/' + id); }

    static LocalStore* store()
    {
        LocalStore* s = LocalStore::open(QStringLiteral("userData"));
        UserVO::registerTypeTags(s);
        return s;
    }

    // A signed-in user in use, stored as the shared record, with these plans in the history list.
    UserVO* storeUser(const QStringList& history = {}, const QString& userName = QStringLiteral("stu042"))
    {
        auto* user = new UserVO;
        user->setUserID(QStringLiteral("stu042"));
        user->setUserName(userName);
        user->setUserImg(QStringLiteral("assets/noUserImg.jpg"));
        user->channel()->setChannelCode(QStringLiteral("C0001"));
        user->channel()->setChannelName(QStringLiteral("初中"));
        user->subject()->setSubjectID(QStringLiteral("10002"));
        user->subject()->setSubjectName(QStringLiteral("数学"));
        user->textBook()->setTextBookID(QStringLiteral("20038"));
        user->textBook()->setTextBookName(QStringLiteral("人教版"));
        user->grade()->setGradeCode(QStringLiteral("GO004"));
        user->grade()->setGradeName(QStringLiteral("七年级上"));
        for (const QString& id : history)
            user->historyClass()->append(historyEntry(id));
        store()->set(QStringLiteral("user"), user);
        return user;
    }

    static ClassItemVO* historyEntry(const QString& id)
    {
        auto* item = new ClassItemVO;
        item->setId(id);
        item->setTitle(QStringLiteral("计划 ") + id);
        item->setImgSource(QStringLiteral("http://127.0.0.1:1/") + id + QStringLiteral(".jpg"));
        item->setReleaseDate(QStringLiteral("3天前"));
        return item;
    }

    static QStringList historyIds(const UserVO* user)
    {
        QStringList ids;
        for (const ClassItemVO* item : user->historyClass()->itemsAs<ClassItemVO>())
            ids << item->id();
        return ids;
    }

    // The record as the next run reads it from the store's file.
    static QStringList storedHistoryIds()
    {
        TestStores::resetAll();
        auto* user = store()->readAs<UserVO>(QStringLiteral("user"));
        return user ? historyIds(user) : QStringList{QStringLiteral("<no record>")};
    }

    static QStringList toasts(const View* view)
    {
        QStringList out;
        for (QObject* e : view->popups()->elements()) {
            if (auto* t = qobject_cast<ToastLabelComponent*>(e))
                out << t->toastStr();
        }
        return out;
    }

    // Opens `kind` as the only screen with a history of screens below it (kinds pushed first).
    template <typename T> T* show(const QString& kind, const QStringList& below = {})
    {
        for (const QString& b : below)
            nav.push(b);
        nav.push(kind);
        return qobject_cast<T*>(nav.currentView());
    }

    QString lastKind() const { return arrivals.isEmpty() ? QString() : arrivals.last().kind; }
    CourseVO* lastCourse() const
    {
        return arrivals.isEmpty() ? nullptr : qobject_cast<CourseVO*>(arrivals.last().data.value<QObject*>());
    }

    static bool settle()
    {
        return waitUntil([] { return HttpConnect::requestsInFlight() == 0; });
    }

    TestFolders folders;
    RecordingServer server;
    TestDevice device;
    Navigator nav;
    QList<Arrival> arrivals;
};
