// The course list answer against QJsonDocument: where QJsonDocument reads the unwrapped text as an
// object, our reader gives the same records; where it refuses, ours refuses too.
//
// Each input is tried twice: as the answer exactly as the server sends it, and as plain JSON
// wrapped in one character at each end (so that mutations of the JSON itself stay JSON-like).
#include "FuzzSupport.h"

#include "base/ObservableList.h"
#include "dataOperation/DateStringDispose.h"
#include "httpresult/CourseListAnswer.h"
#include "model/vo/ClassItemVO.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>
#include <QVariant>

#include <memory>

namespace {

// A value as the list reads it: a text as it stands, a number as its decimal text, anything else
// (and nothing at all) as the empty text.
QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return QStringLiteral("");
}

QString releaseText(const QString& startDate, const QDateTime& now, const QTimeZone& zone)
{
    const QString text = DateStringDispose::dateStringDisposed(startDate, now, zone);
    return text.isNull() ? QStringLiteral("") : text;
}

QString show(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(" {}[]:,\"'"));
}

void compare(const QString& answer, const QDateTime& now, const QTimeZone& zone)
{
    const QString json = CourseListAnswer::unwrap(answer);
    // QJsonDocument reads UTF-8: a lone surrogate would not survive the way there.
    if (QString::fromUtf8(json.toUtf8()) != json)
        return;
    QJsonParseError error{};
    const QJsonDocument reference = QJsonDocument::fromJson(json.toUtf8(), &error);
    const bool accepted = error.error == QJsonParseError::NoError && reference.isObject();

    const std::unique_ptr<ObservableList> ours(CourseListAnswer::decode(answer, now, zone));
    FUZZ_CHECK(bool(ours) == accepted, QStringLiteral("QJsonDocument %1 (%2), our reader %3: %4")
                                           .arg(accepted ? "accepts" : "refuses", error.errorString(),
                                                ours ? "accepts" : "refuses", show(json)));
    if (!ours)
        return;

    const QJsonObject root = reference.object();
    const QString resource = textOf(root.value(QLatin1String("resource")));
    const QJsonValue listValue = root.value(QLatin1String("learnplanlist"));
    const QJsonArray list = listValue.isArray() ? listValue.toArray() : QJsonArray();
    FUZZ_CHECK(ours->count() == list.size(), QStringLiteral("%1 entries, QJsonDocument %2: %3")
                                                 .arg(ours->count())
                                                 .arg(list.size())
                                                 .arg(show(json)));
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject entry = list.at(i).toObject();
        const ClassItemVO* item = ours->atAs<ClassItemVO>(i);
        FUZZ_CHECK(item, QStringLiteral("entry %1 is no ClassItemVO").arg(i));
        const QString expected[] = {textOf(entry.value(QLatin1String("LearnPlanId"))),
                                    textOf(entry.value(QLatin1String("LearnPlanName"))),
                                    resource + textOf(entry.value(QLatin1String("imgSource"))),
                                    releaseText(textOf(entry.value(QLatin1String("startDate"))), now, zone)};
        const QString got[] = {item->id(), item->title(), item->imgSource(), item->releaseDate()};
        const char* names[] = {"id", "title", "imgSource", "releaseDate"};
        for (int f = 0; f < 4; ++f) {
            FUZZ_CHECK(got[f] == expected[f] && got[f].isNull() == expected[f].isNull(),
                       QStringLiteral("entry %1 %2: ours \"%3\", QJsonDocument \"%4\": %5")
                           .arg(i)
                           .arg(names[f], show(got[f]), show(expected[f]), show(json)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    fuzz::ensureApplication();
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    // A zone with summer time, and now just before it ends, so that the list's fixed-offset
    // shortcut for release dates meets both sides of a change.
    static const QTimeZone zone("Europe/Berlin");
    static const QDateTime now(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC);
    compare(text, now, zone);
    compare(u'"' + text + u'"', now, zone);
    return 0;
}
