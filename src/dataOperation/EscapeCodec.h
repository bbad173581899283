#pragma once

#include <QString>

// The escape and unescape functions of ECMAScript (ECMA-262 Annex B), which the web server uses
// for upload texts. They work on UTF-16 code units, not on UTF-8 bytes: "选" is "%u9009", and
// "%e9%80%89" unescapes to three Latin-1 characters.
class EscapeCodec
{
public:
    // A–Z a–z 0–9 @*_+-./ stay; other code units below 256 become %XX, the rest %uXXXX (upper-case
    // hex; a surrogate pair gives two %uXXXX).
    static QString escape(const QString& text);
    // %uXXXX and %XX (either case of hex) become that code unit; any other "%" stays as it is.
    static QString unescape(const QString& text);
};
