// The escape codec against the sample server's own ECMAScript escape and unescape (written apart
// from it), and against itself: unescaping an escaped text gives the text back, and an escaped
// text holds only what escape may write. The input is taken as UTF-8 and as raw UTF-16 units.
#include "FuzzSupport.h"

#include "EcmaEscape.h"
#include "dataOperation/EscapeCodec.h"

#include <cstring>

namespace {

QString show(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += c.unicode() < 0x80 && c.isPrint()
                   ? QString(c)
                   : QStringLiteral("<%1>").arg(int(c.unicode()), 4, 16, QChar(u'0'));
    return out;
}

bool escapedForm(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                        QStringView(u"@*_+-./%").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

void check(const QString& text)
{
    const QString escaped = EscapeCodec::escape(text);
    FUZZ_CHECK(escaped == EcmaEscape::escape(text),
               QStringLiteral("escape(%1): ours %2, the server's %3")
                   .arg(show(text), show(escaped), show(EcmaEscape::escape(text))));
    FUZZ_CHECK(escapedForm(escaped), QStringLiteral("escape(%1) = %2").arg(show(text), show(escaped)));
    FUZZ_CHECK(
        EscapeCodec::unescape(escaped) == text,
        QStringLiteral("unescape(escape(%1)) = %2").arg(show(text), show(EscapeCodec::unescape(escaped))));
    const QString unescaped = EscapeCodec::unescape(text);
    FUZZ_CHECK(unescaped == EcmaEscape::unescape(text),
               QStringLiteral("unescape(%1): ours %2, the server's %3")
                   .arg(show(text), show(unescaped), show(EcmaEscape::unescape(text))));
    FUZZ_CHECK(unescaped.size() <= text.size(), QStringLiteral("unescape(%1) grew").arg(show(text)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    check(QString::fromUtf8(bytes));
    QString units(bytes.size() / 2, Qt::Uninitialized);
    std::memcpy(units.data(), bytes.constData(), size_t(units.size()) * sizeof(QChar));
    check(units);
    return 0;
}
