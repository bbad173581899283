#pragma once

#include "FixedNetworkInterfaces.h"
#include "TestDevice.h"
#include "base/Navigator.h"
#include "base/ObservableList.h"
#include "base/View.h"
#include "model/vo/CourseVO.h"
#include "model/vo/IWebViewExtension.h"
#include "model/vo/PeriodVO.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Platform.h"
#include "views/PeriodPlayView.h"

#include <QStringList>
#include <memory>

// A period that writes what the player and the course ask of it into a shared log ("p2 play",
// "p2 remove", "p2 stage"), so that tests can check the order of the calls across periods. With
// `webView` it counts as a web-view period.
class LoggingPeriod : public PeriodVO, public IWebViewExtension
{
    Q_OBJECT
    Q_INTERFACES(IWebViewExtension)
public:
    LoggingPeriod(QStringList* log, bool webView) : m_log(log), m_webView(webView) {}

    void periodPlay() override
    {
        PeriodVO::periodPlay();
        m_log->append(id() + QStringLiteral(" play"));
    }
    void removePeriod() override { m_log->append(id() + QStringLiteral(" remove")); }
    QString showTypePic(bool isPlaying) override
    {
        return isPlaying ? QStringLiteral("assets/mini_doc1.png") : QStringLiteral("assets/mini_doc.png");
    }
    void stageChange() override
    {
        if (m_webView)
            m_log->append(id() + QStringLiteral(" stage"));
    }

private:
    QStringList* m_log;
    bool m_webView;
};

// The player above a stand-in for the course detail screen, on a stack that opens screens without
// pages; the device and the network list are doubles.
struct PlayerFixture
{
    TestDevice device;
    FixedNetworkInterfaces network{{{QStringLiteral("wifi"), QStringLiteral("wlan0"), true}}};
    Navigator nav;
    QStringList log;
    CourseVO* course = nullptr;

    PlayerFixture()
    {
        Platform::setDevice(&device);
        Platform::setNetworkInterfaces(&network);
        nav.setOpensWithoutPage(true);
        nav.registerScreen(QStringLiteral("Before"), QString(),
                           [](const QVariant&) { return new View(QStringLiteral("Before")); });
        nav.registerScreen(QStringLiteral("PeriodPlayView"), QString(),
                           [](const QVariant& data) { return new PeriodPlayView(data); });
        nav.reset(QStringLiteral("Before"));
        course = new CourseVO;
        // The stand-in holds the course as the detail screen does.
        course->hold(nav.currentView());
    }

    ~PlayerFixture()
    {
        nav.reset(QStringLiteral("Before"));
        Platform::setNetworkInterfaces(nullptr);
        Platform::setDevice(nullptr);
    }

    // Periods p0, p1, ... with the given titles (a title "pN" when none is given).
    QList<PeriodVO*> addLogging(int count, bool webView = false)
    {
        QList<PeriodVO*> added;
        for (int i = 0; i < count; ++i) {
            auto* period = new LoggingPeriod(&log, webView);
            period->setId(QStringLiteral("p%1").arg(course->getPeriodsLength()));
            period->setTitle(period->id());
            course->addPeriod(period);
            added << period;
        }
        return added;
    }

    PeriodVO* period(int index) const { return course->periods()->atAs<PeriodVO>(index); }

    PeriodPlayView* open(PeriodVO* first)
    {
        nav.push(QStringLiteral("PeriodPlayView"),
                 QVariantList{QVariant::fromValue<QObject*>(course), QVariant::fromValue<QObject*>(first)});
        return player();
    }

    PeriodPlayView* player() const { return qobject_cast<PeriodPlayView*>(nav.currentView()); }
};
