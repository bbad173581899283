#include "dataOperation/UploadResultCode.h"

#include <cmath>
#include <limits>

qint64 UploadResultCode::valueOf(const QString& answer)
{
    bool ok = false;
    // toDouble reads decimal numbers only and ignores white space around them. It does take "inf"
    // and "nan", which are words here; a decimal number past the range of a double comes back as an
    // infinity with ok false.
    const double value = answer.toDouble(&ok);
    if (ok && !std::isfinite(value))
        return 0;
    if (!ok && !std::isinf(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (whole <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(whole);
}
