// Relative dates. The input: eight bytes of "now" (seconds, brought into 1900 to 2200),
// one byte choosing the time zone, then the start date text. An accepted text always gives a text,
// one not accepted gives none; a future start always ends in "开始" and a past one never does; a
// count in the text is never negative.
#include "FuzzSupport.h"

#include "dataOperation/DateStringDispose.h"

#include <QTimeZone>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 9 || size > 4096)
        return 0;
    static const QList<QByteArray> zones = {
        "UTC",          "Asia/Shanghai",     "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
        "Pacific/Apia", "America/Sao_Paulo", "Asia/Kathmandu"};
    quint64 raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    // From 1900 to 2200: the dates of every plan and then some.
    constexpr qint64 year = 365 * 24 * 3600;
    const qint64 seconds = qint64(raw % quint64(300 * year)) - 70 * year;
    const QTimeZone zone(zones.at(data[8] % zones.size()));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    const QString text = QString::fromUtf8(fuzz::bytesOf(data + 9, size - 9));

    const auto instant = DateStringDispose::parse(text);
    const QString relative = DateStringDispose::dateStringDisposed(text, now, zone);
    const QString detail =
        QStringLiteral("\"%1\" at %2 in %3 gives \"%4\"")
            .arg(text, now.toString(Qt::ISODate), QString::fromLatin1(zone.id()), relative);
    FUZZ_CHECK(bool(instant) == !relative.isEmpty(), detail);
    if (!instant)
        return 0;
    FUZZ_CHECK(DateStringDispose::isDateAfter(text, now) == (*instant > now), detail);
    FUZZ_CHECK(relative.endsWith(QStringLiteral("开始")) == (*instant > now), detail);
    FUZZ_CHECK(!relative.contains(u'-'), detail);
    return 0;
}
