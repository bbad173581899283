/*
 * Converts text to and from the percent form of JavaScript's global `escape` and `unescape`. Both
 * directions work on single UTF-16 code units, so a character outside the basic plane becomes two
 * "%uXXXX" groups, and decoding writes its two halves back side by side. Unescaping never fails: a
 * "%" that starts no complete group is copied as it stands.
 */
#include "dataOperation/EscapeCodec.h"

namespace {
constexpr char16_t hexDigits[] = u"0123456789ABCDEF";

// "%" is not in this set, so a literal one is written as "%25" and text that already looks escaped
// survives a round trip.
constexpr bool isUnreserved(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'@' ||
           c == u'*' || c == u'_' || c == u'+' || c == u'-' || c == u'.' || c == u'/';
}

// The value of an ASCII hex digit, or -1.
constexpr int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

QString EscapeCodec::escape(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    QString out;
    // Enough for text that is mostly ASCII (JSON with "%22" quotes and "%20" blanks) in one block;
    // Chinese text grows it a few times at most.
    out.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (isUnreserved(c)) {
            out.append(QChar(c));
            continue;
        }
        char16_t code[6] = {u'%'};
        qsizetype len;
        // Two digits hold the code unit itself, not UTF-8 bytes: é (U+00E9) gives "%E9".
        if (c < 256) {
            code[1] = hexDigits[c >> 4];
            code[2] = hexDigits[c & 0xF];
            len = 3;
        } else {
            // Four digits, highest first: 中 (U+4E2D) gives "%u4E2D".
            code[1] = u'u';
            code[2] = hexDigits[c >> 12];
            code[3] = hexDigits[(c >> 8) & 0xF];
            code[4] = hexDigits[(c >> 4) & 0xF];
            code[5] = hexDigits[c & 0xF];
            len = 6;
        }
        out.append(reinterpret_cast<const QChar*>(code), len);
    }
    return out;
}

QString EscapeCodec::unescape(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    // The result is never longer than the input.
    QString out(n, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c == u'%') {
            // The bound keeps all four digits inside the input; a group that ends exactly at the
            // last character still passes.
            if (i + 5 < n && in[i + 1] == u'u') {
                const int a = hexValue(in[i + 2]), b = hexValue(in[i + 3]), d = hexValue(in[i + 4]),
                          e = hexValue(in[i + 5]);
                // A bad digit is -1, all bits set, which makes the whole OR negative; good digits
                // (0 to 15) cannot.
                if ((a | b | d | e) >= 0) {
                    *o++ = char16_t((a << 12) | (b << 8) | (d << 4) | e);
                    // Five here and one from the loop step over the six characters of the group.
                    i += 5;
                    continue;
                }
            }
            // A malformed "%u" group also gets here, but "u" is no hex digit, so its "%" is copied
            // and reading goes on at the "u".
            if (i + 2 < n) {
                const int a = hexValue(in[i + 1]), b = hexValue(in[i + 2]);
                if ((a | b) >= 0) {
                    *o++ = char16_t((a << 4) | b);
                    i += 2;
                    continue;
                }
            }
        }
        *o++ = c;
    }
    // Cuts off the uninitialised tail left because groups shrink: "%u4E2D" fills one of its six
    // places.
    out.truncate(o - reinterpret_cast<const char16_t*>(out.constData()));
    return out;
}
