/*
 * Turns a downloaded version file into an event for the screen. httpResult hands the text and the
 * installed version to evaluate and dispatches the list it returns; when evaluate returns nothing,
 * no event is sent.
 */
#include "httpresult/CheckUpdateHttpResult.h"

#include "dataOperation/VersionCompare.h"
#include "platform/Device.h"
#include "platform/Platform.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Members are texts; a number still reads as the text it stands for, anything else as "".
QString textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // A number loses its written form: 1.10 without quotes becomes "1.1" and compares as 1.1.0,
    // not 1.10.0.
    if (value.isDouble())
        return value.toVariant().toString();
    return QString();
}
} // namespace

std::optional<QVariantList> CheckUpdateHttpResult::evaluate(const QString& versionFile,
                                                            const QString& ownVersion)
{
    const QJsonDocument document = QJsonDocument::fromJson(versionFile.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject file = document.object();
    const auto verNum = file.constFind(QLatin1String("verNum"));
    // Only verNum must be present; the other two members read as "" when missing. A verNum of null
    // passes here, reads as "" and counts as 0.0.0, which is never newer.
    if (verNum == file.constEnd())
        return std::nullopt;
    const int status = isNewer(textOf(*verNum), ownVersion) ? Newer : NotNewer;
    return QVariantList{status, textOf(file.value(QLatin1String("updateContent"))),
                        textOf(file.value(QLatin1String("updateUrl")))};
}

QString CheckUpdateHttpResult::applicationVersion()
{
    if (Device* device = Platform::device())
        return device->applicationVersion();
    return QStringLiteral(TAVORO_VERSION);
}

void CheckUpdateHttpResult::httpResult(const HttpAnswer& answer)
{
    const auto result = evaluate(answer.text(), applicationVersion());
    if (!result)
        return;
    ServiceResultEvent event(ServiceResultEvent::CheckUpdate);
    event.data = *result;
    dispatch(event);
}
