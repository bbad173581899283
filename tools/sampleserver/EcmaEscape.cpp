/*
 * Turns text into percent escapes and back, one UTF-16 code unit at a time. escape sorts each unit
 * into kept, %XX or %uXXXX; unescape reads both escaped forms through hexAt, whose -1 marks a
 * damaged escape that then stays as plain text. A character beyond U+FFFF is two units, so it
 * becomes two %uXXXX escapes, and unescape restores the pair by writing both units in turn.
 */
#include "EcmaEscape.h"

namespace {

bool staysAsItIs(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'@' ||
           c == u'*' || c == u'_' || c == u'+' || c == u'-' || c == u'.' || c == u'/';
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The value of `count` hexadecimal digits at `pos`, or -1.
int hexAt(const QString& text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = hexValue(text[pos + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

QString EcmaEscape::escape(const QString& text)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() * 3);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (staysAsItIs(c)) {
            out += ch;
        } else if (c < 256) {
            out += u'%';
            out += QLatin1Char(digits[c >> 4]);
            out += QLatin1Char(digits[c & 15]);
        } else {
            // U+4E2D gives its digits at shifts 12, 8, 4 and 0: "%u4E2D".
            out += QLatin1String("%u");
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QLatin1Char(digits[(c >> shift) & 15]);
        }
    }
    return out;
}

QString EcmaEscape::unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            if (i + 1 < text.size() && text[i + 1] == u'u') {
                const int value = hexAt(text, i + 2, 4);
                if (value >= 0) {
                    out += QChar(char16_t(value));
                    // Five here and one from the loop make the six characters of %uXXXX. Decoded
                    // text is not read again, so "%2541" becomes "%41".
                    i += 5;
                    continue;
                }
            }
            // A broken %u form also arrives here and fails, since "u" is no hexadecimal digit.
            const int value = hexAt(text, i + 1, 2);
            if (value >= 0) {
                out += QChar(char16_t(value));
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
