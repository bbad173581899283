#include "dataOperation/VersionCompare.h"

#include <QList>
#include <QStringView>

namespace VersionCompare {

namespace {
// A decimal integer, perhaps with white space around it; no sign, no other base. Anything else
// (or a number too long for 64 bits) is 0.
qint64 component(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}
} // namespace

Components components(const QString& version)
{
    Components out;
    qint64* fields[] = {&out.major, &out.minor, &out.patch};
    int index = 0;
    for (QStringView part : QStringView(version).split(u'.')) {
        if (index == 3)
            break;
        *fields[index++] = component(part);
    }
    return out;
}

bool isNewer(const QString& candidate, const QString& reference)
{
    const Components c = components(candidate);
    const Components r = components(reference);
    if (c.major != r.major)
        return c.major > r.major;
    if (c.minor != r.minor)
        return c.minor > r.minor;
    return c.patch > r.patch;
}

} // namespace VersionCompare
