#pragma once

#include "Dao/HttpConnect.h"
#include "RecordingServer.h"
#include "TestDevice.h"
#include "TestFolders.h"
#include "TestStores.h"
#include "WaitUntil.h"
#include "base/Navigator.h"
#include "components/play/AnswerPlaceBg.h"
#include "components/play/SelectImg.h"
#include "dataOperation/ToastLabelComponent.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/CourseVO.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"
#include "platform/Platform.h"
#include "service/TavoroService.h"
#include "views/PeriodPlayView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>

// Question periods as the player plays them: a real screen stack (without pages) with the real
// lesson player above a stand-in of the course detail screen, the real store "userData" with a
// signed-in user whose history starts with the plan "LP7", folders of the test's own, and a
// recording server on 127.0.0.1 as the web server, which answers uploads with "0" unless told
// otherwise. The course outlives every player screen, as it does under the course detail screen.
struct QuestionFixture : EventLoopWaits
{
    struct Toast
    {
        QString text;
        int bottomOffset;
    };

    QuestionFixture()
    {
        Settings s = Platform::settings();
        s.baseUrl = server.baseUrl();
        Platform::setSettings(s);
        Platform::setDevice(&device);
        TestStores::resetAll();
        storeUser();
        server.setAnswer(TavoroService::UploadAnswerPath, RecordingServer::Answer::text(QStringLiteral("0")));
        server.setAnswer(TavoroService::UploadMarkPath, RecordingServer::Answer::text(QStringLiteral("0")));

        nav.setOpensWithoutPage(true);
        nav.registerScreen(QStringLiteral("PrepareClassView"), QStringLiteral("qrc:/stand-in.qml"),
                           [](const QVariant&) { return new View(QStringLiteral("PrepareClassView")); });
        nav.registerScreen(QStringLiteral("PeriodPlayView"), QStringLiteral("qrc:/PeriodPlayView.qml"),
                           [this](const QVariant& data) {
                               auto* player = new PeriodPlayView(data);
                               watchToasts(player);
                               return player;
                           });

        course = new CourseVO;
        course->setId(QStringLiteral("LP7"));
        course->hold(&courseHolder);
    }

    ~QuestionFixture()
    {
        settle();
        TestStores::resetAll();
        Platform::setDevice(nullptr);
    }

    void storeUser()
    {
        LocalStore* store = LocalStore::open(QStringLiteral("userData"));
        UserVO::registerTypeTags(store);
        auto* user = new UserVO;
        user->setUserID(QStringLiteral("stu042"));
        user->setUserName(QStringLiteral("stu042"));
        for (const char* plan : {"LP7", "LP1"}) {
            auto* entry = new ClassItemVO;
            entry->setId(QString::fromLatin1(plan));
            user->historyClass()->append(entry);
        }
        store->set(QStringLiteral("user"), user);
    }

    // A question of kind T in the course: a page question when `resourceID` is "", an interaction
    // question otherwise; `selectNum` as the plan gives it (-1: the kind's own).
    template <typename T>
    T* add(const QString& id, const QString& periodUrl = QStringLiteral("http://127.0.0.1:1/q.html"),
           const QString& resourceID = QString(), int selectNum = -1)
    {
        auto* q = new T;
        q->setId(id);
        q->setTitle(QStringLiteral("题目") + id);
        q->setPeriodUrl(periodUrl);
        if (!resourceID.isNull())
            q->setResourceID(resourceID);
        if (selectNum >= 0)
            q->setSelectNum(selectNum);
        course->addPeriod(q);
        return q;
    }

    // Opens the player on `period`, above the course detail stand-in.
    PeriodPlayView* play(PeriodVO* period)
    {
        nav.reset(QStringLiteral("PrepareClassView"));
        nav.push(QStringLiteral("PeriodPlayView"), QVariantList{QVariant::fromValue<QObject*>(course.data()),
                                                                QVariant::fromValue<QObject*>(period)});
        return player();
    }
    PeriodPlayView* player() const { return qobject_cast<PeriodPlayView*>(nav.currentView()); }

    // The option images that the playing question shows, in order.
    static QList<SelectImg*> options(QuestionVO* q)
    {
        QList<SelectImg*> out;
        if (q->answerPlace()) {
            for (QObject* element : q->answerPlace()->answerPlaceHGroup()->elements()) {
                if (auto* image = qobject_cast<SelectImg*>(element))
                    out.append(image);
            }
        }
        return out;
    }
    // Taps option n of the playing question, as the page does.
    static void tapOption(QuestionVO* q, int n)
    {
        for (SelectImg* image : options(q)) {
            if (image->imgNum() == n)
                image->tap();
        }
    }

    // Every toast shown on any player screen so far, in order.
    void watchToasts(View* screen)
    {
        ElementList* layer = screen->popups();
        QObject::connect(layer, &QAbstractItemModel::rowsInserted, layer,
                         [this, layer](const QModelIndex&, int first, int last) {
                             for (int i = first; i <= last; ++i) {
                                 if (auto* t = layer->atAs<ToastLabelComponent>(i))
                                     toasts.append({t->toastStr(), t->bottomOffset()});
                             }
                         });
    }
    QStringList toastTexts() const
    {
        QStringList out;
        for (const Toast& t : toasts)
            out << t.text;
        return out;
    }

    QList<RecordingServer::Request> answers() const
    {
        return server.requestsTo(TavoroService::UploadAnswerPath);
    }
    QList<RecordingServer::Request> marks() const { return server.requestsTo(TavoroService::UploadMarkPath); }
    static QJsonObject record(const RecordingServer::Request& request)
    {
        return QJsonDocument::fromJson(request.answer.value_or(QString()).toUtf8()).object();
    }
    // A request's `resourceID`, which the tests use to tell questions apart on the server.
    static QString resourceOf(const RecordingServer::Request& request)
    {
        return record(request).value(QStringLiteral("resourceID")).toString();
    }

    static bool settle()
    {
        return waitUntil([] { return HttpConnect::requestsInFlight() == 0; });
    }

    TestFolders folders;
    RecordingServer server;
    TestDevice device;
    QObject courseHolder;
    QPointer<CourseVO> course;
    Navigator nav;
    QList<Toast> toasts;
};
