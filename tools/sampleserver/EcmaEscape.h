#pragma once

#include <QString>

// The escape and unescape functions of ECMAScript (Annex B), as the course server applies them to
// its list and detail answers and as uploads arrive. Written here on their own, not taken from the
// application: the sample server is the application's counterpart, and a shared codec would hide
// a fault that both sides made the same way.
namespace EcmaEscape {

// A–Z a–z 0–9 @*_+-./ stay; other UTF-16 code units below 256 become %XX, the rest %uXXXX.
QString escape(const QString& text);
// %uXXXX and %XX become that code unit; every other "%" stays.
QString unescape(const QString& text);

} // namespace EcmaEscape
