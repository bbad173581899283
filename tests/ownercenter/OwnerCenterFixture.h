#pragma once

#include "../offline/ScreenFixture.h"
#include "dataOperation/EscapeCodec.h"
#include "service/TavoroService.h"
#include "views/OwnerCenterView.h"

#include <QJsonDocument>
#include <QJsonObject>

// The offline screens' fixture with the personal centre on the stack, and the web server's
// answers for a plan's detail.
struct OwnerCenterFixture : ScreenFixture
{
    OwnerCenterFixture()
    {
        nav.registerScreen(QStringLiteral("OwnerCenterView"), QStringLiteral("qrc:/OwnerCenterView.qml"),
                           [](const QVariant&) { return new OwnerCenterView; });
    }

    OwnerCenterView* ownerCenter() const { return qobject_cast<OwnerCenterView*>(nav.currentView()); }

    // A learning plan document as the server sends it inside the detail answer.
    static QString planDocument(const QString& id, const QString& rootAttributes = QString())
    {
        return QStringLiteral("<learnPlan ID=\"%1\" imgSource=\"/cover.jpg\" %2>"
                              "<learnPlanName>分数的加法</learnPlanName>"
                              "<releaseDate>2013-05-06 10:20:30.0</releaseDate>"
                              "<segment name=\"S\"><activity name=\"A\">"
                              "<period ID=\"v1\" type=\"video\" name=\"看视频\" links=\"/v1.mp4\"/>"
                              "</activity></segment></learnPlan>")
            .arg(id, rootAttributes);
    }

    // The detail answer: the JSON text escaped and wrapped in one character at each end.
    QString detailAnswer(const QString& xml) const
    {
        const QJsonObject o{{"resource", server.baseUrl() + QStringLiteral("res")},
                            {"planurl", server.baseUrl() + QStringLiteral("pkg.zip")},
                            {"planxml", xml}};
        return u'"' +
               EscapeCodec::escape(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))) + u'"';
    }

    void serveDetail(const QString& id, const QString& rootAttributes = QString())
    {
        server.setAnswer(TavoroService::CourseDataPath,
                         RecordingServer::Answer::text(detailAnswer(planDocument(id, rootAttributes))));
    }
};
