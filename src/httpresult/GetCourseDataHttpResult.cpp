#include "httpresult/GetCourseDataHttpResult.h"

#include "Dao/CourseDocumentReader.h"
#include "dataOperation/EscapeCodec.h"
#include "dataOperation/PopmanagerTip.h"
#include "model/vo/CourseVO.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {
// A member's text; a missing member, or one that is not a text, reads as empty.
QString memberText(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QStringLiteral("");
}
} // namespace

GetCourseDataHttpResult::GetCourseDataHttpResult(View* screen)
    : IHttpResult(screen), resource(QStringLiteral(""))
{
}

void GetCourseDataHttpResult::setClock(const QDateTime& now, const QTimeZone& zone)
{
    m_clock = std::make_pair(now, zone);
}

QString GetCourseDataHttpResult::refusalMessage(const QString& versionDiscribe)
{
    return RefusalText + u'\n' + NewFeaturesText + versionDiscribe;
}

void GetCourseDataHttpResult::httpResult(const HttpAnswer& answer)
{
    handleText(answer.text());
}

void GetCourseDataHttpResult::handleText(const QString& answer)
{
    // The server escapes the answer and wraps it in one character at each end.
    const QString unescaped = EscapeCodec::unescape(answer);
    if (unescaped.size() < 2)
        return;
    QJsonParseError error{};
    const QJsonDocument json =
        QJsonDocument::fromJson(QStringView(unescaped).mid(1, unescaped.size() - 2).toUtf8(), &error);
    // Only an object can carry the plan; anything else is as unusable as no JSON at all.
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return;
    const QJsonObject object = json.object();
    resource = memberText(object, QLatin1StringView("resource"));
    planurl = memberText(object, QLatin1StringView("planurl"));
    const QString planxml = memberText(object, QLatin1StringView("planxml"));

    OnlineCoursePolicy policy(resource, recognizeVersion);
    if (m_clock)
        policy.setClock(m_clock->first, m_clock->second);
    CourseDocumentReader::Result read = CourseDocumentReader::read(planxml, policy);

    switch (read.outcome) {
    case CourseDocumentReader::Outcome::Malformed: {
        // The toast is the only sign; the screen is otherwise left as it is.
        if (View* view = screen()) {
            PopmanagerTip tip;
            tip.toast(view, MalformedToast);
        }
        return;
    }
    case CourseDocumentReader::Outcome::Refused: {
        ServiceResultEvent event(ServiceResultEvent::NewVersion);
        event.eventStatus = {0, read.root.version, refusalMessage(read.root.versionDiscribe)};
        dispatch(event);
        return;
    }
    case CourseDocumentReader::Outcome::Read:
        break;
    }

    View* view = screen();
    if (!view)
        return; // nobody to tell; the course goes with `read`
    CourseVO* course = read.course.release();
    course->setDownloadUrl(planurl);
    course->hold(view);
    ServiceResultEvent event(ServiceResultEvent::CourseDataStatus);
    event.data = QVariant::fromValue<QObject*>(course);
    dispatch(event);
}
