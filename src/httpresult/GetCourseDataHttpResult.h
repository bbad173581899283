#pragma once

#include "Dao/IHttpResult.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <utility>

class CourseVO;

// The result handler of the learning plan detail request. The answer text is unwrapped (unescaped,
// its first and last character dropped, JSON), its learning plan document passed through the
// version gate and read into a new CourseVO, which goes to the requesting screen with
// "courseData". A document of a newer format than `recognizeVersion` gives "newVersion" with
// [0, the document's `version`, the refusal message] instead; a document that is not well-formed
// XML gives only a toast; an answer that is not a JSON object gives nothing at all.
//
// The course dispatched with "courseData" is held by the requesting screen (CourseVO::hold): it
// lives as long as that screen, or longer when a listener holds it too. A listener that keeps it
// (the course detail screen, the player) holds it itself.
class GetCourseDataHttpResult : public IHttpResult
{
public:
    static inline const QString RefusalText =
        QStringLiteral("您当前的学案版本比我能识别的版本高，请您升级系统。");
    static inline const QString NewFeaturesText = QStringLiteral("新版本增加的功能：");
    static inline const QString MalformedToast = QStringLiteral("本次课程文件有错误，请联系授课老师。");

    explicit GetCourseDataHttpResult(View* screen);

    void httpResult(const HttpAnswer& answer) override;

    // Handles an answer text as `httpResult` does.
    void handleText(const QString& answer);

    // The refusal message for a document whose format is newer than this handler can read.
    static QString refusalMessage(const QString& versionDiscribe);

    // Fixes the instant against which the release date becomes relative text; the device's clock
    // and time zone otherwise.
    void setClock(const QDateTime& now, const QTimeZone& zone);

    // The recognised document format version.
    QString recognizeVersion = QStringLiteral("1.0.2");

private:
    QString resource;
    QString planurl;
    std::optional<std::pair<QDateTime, QTimeZone>> m_clock;
};
