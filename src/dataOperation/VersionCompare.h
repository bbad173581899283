#pragma once

#include <QString>

// Version numbers as the server writes them: decimal components joined by ".", of which only the
// first three (major, minor, patch) count. A component that is missing, empty or not a decimal
// integer (white space around it allowed, no sign) counts as 0, so "1.1" is 1.1.0 and "1.x.3" is
// 1.0.3. Used by the learning plan version
// gate and by the application version check, which must agree on what "newer" means.
namespace VersionCompare {

// The first three components of `version`.
struct Components
{
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
};
Components components(const QString& version);

// True when `candidate` is strictly newer than `reference`: a greater major; or equal majors and a
// greater minor; or equal majors and minors and a greater patch.
bool isNewer(const QString& candidate, const QString& reference);

} // namespace VersionCompare

using VersionCompare::isNewer;
