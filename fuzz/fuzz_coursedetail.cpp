// The plan detail answer and the plan document. The input is a plan document (or anything else):
// it is read as text and as bytes, by the server's policy with and without the version gate and by
// the offline library's, and handed inside a detail answer to the answer's handler. Whatever the
// policy, a document is well-formed or not alike; a read gives a course, nothing else does.
#include "FuzzSupport.h"

#include "Dao/CourseDocumentReader.h"
#include "Dao/DownloadDataObtain.h"
#include "base/ObservableList.h"
#include "dataOperation/EscapeCodec.h"
#include "httpresult/GetCourseDataHttpResult.h"
#include "model/vo/CourseVO.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

using Outcome = CourseDocumentReader::Outcome;

const char* nameOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Read:
        return "Read";
    case Outcome::Refused:
        return "Refused";
    case Outcome::Malformed:
        return "Malformed";
    }
    return "?";
}

void checkResult(const CourseDocumentReader::Result& result, const char* how)
{
    FUZZ_CHECK(bool(result.course) == (result.outcome == Outcome::Read),
               QStringLiteral("%1: %2 with%3 a course")
                   .arg(how, nameOf(result.outcome), result.course ? "" : "out"));
    if (result.outcome == Outcome::Malformed)
        FUZZ_CHECK(!result.error.isEmpty(), QStringLiteral("%1: malformed without a reason").arg(how));
    if (result.course)
        FUZZ_CHECK(result.course->periods(), QStringLiteral("%1: a course without a period list").arg(how));
}

void sameCourse(const CourseDocumentReader::Result& a, const CourseDocumentReader::Result& b, const char* how)
{
    FUZZ_CHECK(a.outcome == b.outcome,
               QStringLiteral("%1: %2 against %3").arg(how, nameOf(a.outcome), nameOf(b.outcome)));
    if (!a.course || !b.course)
        return;
    FUZZ_CHECK(a.course->id() == b.course->id() && a.course->title() == b.course->title(),
               QStringLiteral("%1: header differs").arg(how));
    FUZZ_CHECK(a.course->periods()->count() == b.course->periods()->count(),
               QStringLiteral("%1: %2 periods against %3")
                   .arg(how)
                   .arg(a.course->periods()->count())
                   .arg(b.course->periods()->count()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256 * 1024)
        return 0;
    fuzz::ensureApplication();
    static QTemporaryDir planFolder;
    static const QDateTime now(QDate(2024, 9, 1), QTime(8, 0), Qt::UTC);
    static const QTimeZone zone("Asia/Shanghai");

    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = QString::fromUtf8(bytes);

    OnlineCoursePolicy gated(QStringLiteral("http://127.0.0.1/res"), QStringLiteral("1.0.2"));
    OnlineCoursePolicy open(QStringLiteral("http://127.0.0.1/res"));
    OfflineCoursePolicy offline(planFolder.path());
    for (CourseReadPolicy* policy :
         {static_cast<CourseReadPolicy*>(&gated), static_cast<CourseReadPolicy*>(&open),
          static_cast<CourseReadPolicy*>(&offline)})
        policy->setClock(now, zone);

    const auto asGated = CourseDocumentReader::read(text, gated);
    const auto asOpen = CourseDocumentReader::read(text, open);
    const auto asOffline = CourseDocumentReader::read(text, offline);
    const auto asBytes = CourseDocumentReader::read(bytes, open);
    checkResult(asGated, "gated");
    checkResult(asOpen, "ungated");
    checkResult(asOffline, "offline");
    checkResult(asBytes, "bytes");
    FUZZ_CHECK(asOpen.outcome != Outcome::Refused, QStringLiteral("refused without a version gate"));
    FUZZ_CHECK((asGated.outcome == Outcome::Malformed) == (asOpen.outcome == Outcome::Malformed),
               QStringLiteral("the version gate changes well-formedness: %1 against %2")
                   .arg(nameOf(asGated.outcome), nameOf(asOpen.outcome)));
    if (asGated.outcome != Outcome::Refused)
        sameCourse(asGated, asOpen, "gated against ungated");
    sameCourse(asOpen, asOffline, "online against offline");
    // Plain UTF-8 without a byte order mark or declaration reads the same as text and as bytes.
    if (!bytes.startsWith("\xEF\xBB\xBF") && !bytes.contains("<?xml") && text.toUtf8() == bytes &&
        !bytes.contains('\0'))
        sameCourse(asOpen, asBytes, "text against bytes");

    // The same document inside a detail answer, as the server sends it.
    const QJsonObject answer{{QStringLiteral("resource"), QStringLiteral("http://127.0.0.1/res/")},
                             {QStringLiteral("planurl"), QStringLiteral("http://127.0.0.1/plan.zip")},
                             {QStringLiteral("planxml"), text}};
    const QString json = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    GetCourseDataHttpResult handler(nullptr);
    handler.setClock(now, zone);
    handler.handleText(u'"' + EscapeCodec::escape(json) + u'"');
    // And the input as the whole answer.
    handler.handleText(text);
    return 0;
}
