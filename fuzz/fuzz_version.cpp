// The version file and the version comparison. The input: the installed version on the first
// line, the version file after it. The file is read exactly where QJsonDocument reads an object
// with "verNum"; the answer says "newer" exactly when the comparison does; and the comparison is a
// strict order on the first three components.
#include "FuzzSupport.h"

#include "dataOperation/VersionCompare.h"
#include "httpresult/CheckUpdateHttpResult.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <tuple>

namespace {

auto key(const QString& version)
{
    const VersionCompare::Components c = VersionCompare::components(version);
    return std::make_tuple(c.major, c.minor, c.patch);
}

void checkOrder(const QString& a, const QString& b)
{
    const QString detail = QStringLiteral("\"%1\" against \"%2\"").arg(a, b);
    FUZZ_CHECK(!isNewer(a, a), detail);
    FUZZ_CHECK(!(isNewer(a, b) && isNewer(b, a)), detail);
    FUZZ_CHECK(isNewer(a, b) == (key(a) > key(b)), detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const qsizetype line = bytes.indexOf('\n');
    const QString own = QString::fromUtf8(line < 0 ? bytes : bytes.left(line));
    const QString file = QString::fromUtf8(line < 0 ? QByteArray() : bytes.mid(line + 1));

    const QJsonDocument reference = QJsonDocument::fromJson(file.toUtf8());
    const bool readable = reference.isObject() && reference.object().contains(QLatin1String("verNum"));
    const auto result = CheckUpdateHttpResult::evaluate(file, own);
    FUZZ_CHECK(bool(result) == readable,
               QStringLiteral("read: %1, QJsonDocument: %2").arg(bool(result)).arg(readable));
    if (result) {
        FUZZ_CHECK(result->size() == 3, QStringLiteral("%1 elements").arg(result->size()));
        const QJsonValue verNum = reference.object().value(QLatin1String("verNum"));
        if (verNum.isString()) {
            const int expected = isNewer(verNum.toString(), own) ? CheckUpdateHttpResult::Newer
                                                                 : CheckUpdateHttpResult::NotNewer;
            FUZZ_CHECK(result->at(0).toInt() == expected,
                       QStringLiteral("\"%1\" against \"%2\"").arg(verNum.toString(), own));
            checkOrder(verNum.toString(), own);
        }
    }
    checkOrder(own, file.left(64));
    return 0;
}
