/*
 * Checks EscapeCodec::escape and EscapeCodec::unescape against tables of expected strings. The
 * escape table is run in both directions, so its rows must also survive the way back. The unescape
 * table runs one way and adds input that escape does not produce, such as broken escapes and
 * lower-case hex. A last test sends all UTF-16 code units through both functions and checks the
 * length as well as the content.
 */
#include "dataOperation/EscapeCodec.h"

#include <QtTest>

namespace {
// Literals with their exact length, so that NUL and lone surrogates survive.
template <qsizetype N> QString u16(const char16_t (&text)[N])
{
    // N counts the literal's closing NUL, so u"\x0\x0" has N = 3 and gives a string of two code
    // units.
    return QString::fromUtf16(text, N - 1);
}
} // namespace

class TestEscapeCodec : public QObject
{
    Q_OBJECT
private slots:
    void escape_data();
    void escape();
    void unescape_data();
    void unescape();
    void largeText();
};

// Expected values were taken from the ECMAScript reference implementation's escape/unescape.
void TestEscapeCodec::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    auto row = [](const char* name, const QString& text, const QString& escaped) {
        // The values must be streamed in the order and with the types of the addColumn calls.
        QTest::newRow(name) << text << escaped;
    };
    row("reference", QStringLiteral("选A B+/@*_-."), QStringLiteral("%u9009A%20B+/@*_-."));
    row("empty", QString(), QString());
    row("unreserved", QStringLiteral("ABCXYZabcxyz0189@*_+-./"), QStringLiteral("ABCXYZabcxyz0189@*_+-./"));
    row("ascii punctuation", u16(u"\"{}:,%&=?#~!'()[]\\^`|<>;$ "),
        QStringLiteral("%22%7B%7D%3A%2C%25%26%3D%3F%23%7E%21%27%28%29%5B%5D%5C%5E%60%7C%3C%3E%3B%24%20"));
    row("controls", u16(u"\x0\x9\xA\xD\x1F\x7F"), QStringLiteral("%00%09%0A%0D%1F%7F"));
    row("latin1", u16(u"\x80\xA0\xE9\xFF"), QStringLiteral("%80%A0%E9%FF"));
    // 0x100 is the first unit that needs the %u form; 0xFF in the row above is the last with two
    // digits.
    row("bmp bounds", u16(u"\x100\x4E2D\xFFFF"), QStringLiteral("%u0100%u4E2D%uFFFF"));
    // Code units are escaped, not characters: U+1F600 is the pair D83D DE00 and becomes two
    // escapes.
    row("surrogate pair", QStringLiteral("😀"), QStringLiteral("%uD83D%uDE00"));
    // The x also ends the hex escape; a letter from a to f there would become part of the number.
    row("lone surrogates", u16(u"\xD800x\xDFFF"), QStringLiteral("%uD800x%uDFFF"));
    row("json body", QStringLiteral("{\"answer\":\"A,B\",\"text\":\"你好 world+1%\"}"),
        QStringLiteral("%7B%22answer%22%3A%22A%2CB%22%2C%22text%22%3A%22%u4F60%u597D%20world+1%25%22%7D"));
}

void TestEscapeCodec::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(EscapeCodec::escape(text), escaped);
    QCOMPARE(EscapeCodec::unescape(escaped), text);
}

void TestEscapeCodec::unescape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unescaped");

    auto row = [](const char* name, const QString& text, const QString& unescaped) {
        QTest::newRow(name) << text << unescaped;
    };
    row("reference", QStringLiteral("%u9009%41%zz%"), QStringLiteral("选A%zz%"));
    // These are the UTF-8 bytes of 选, yet they must come out as three code units.
    row("bytes are latin1, not utf-8", QStringLiteral("%e9%80%89"), u16(u"\xE9\x80\x89"));
    row("empty", QString(), QString());
    row("no escapes", QStringLiteral("abc+def ghi"), QStringLiteral("abc+def ghi"));
    row("plus stays", QStringLiteral("a+b%20c"), QStringLiteral("a+b c"));
    row("surrogate pair", QStringLiteral("%uD83D%uDE00"), QStringLiteral("😀"));
    row("lone surrogate", QStringLiteral("%uDE00x"), u16(u"\xDE00x"));
    row("lower-case hex", QStringLiteral("%ud83d%ude00%2b%2B%c3%A9"), u16(u"\xD83D\xDE00++\xC3\xA9"));
    row("cjk", QStringLiteral("abc%u4e2d%u6587"), QStringLiteral("abc中文"));
    row("maximum values", QStringLiteral("%uFFFF%FF"), u16(u"\xFFFF\xFF"));
    row("nul", QStringLiteral("%00%u0000"), u16(u"\x0\x0"));
    row("capital U is no escape", QStringLiteral("%U9009"), QStringLiteral("%U9009"));
    row("short u at end", QStringLiteral("%u004"), QStringLiteral("%u004"));
    row("u with bad digit", QStringLiteral("%u12G4"), QStringLiteral("%u12G4"));
    // The incomplete %u stays as text, but the %41 right after it must still be decoded.
    row("u followed by escape", QStringLiteral("%u%41"), QStringLiteral("%uA"));
    row("u then more digits", QStringLiteral("%u0041B"), QStringLiteral("AB"));
    row("percent percent", QStringLiteral("%%41"), QStringLiteral("%A"));
    // One pass only: %25 gives %, which must not join the following 41 to a new escape.
    row("escaped percent not decoded again", QStringLiteral("%2541"), QStringLiteral("%41"));
    row("single digit", QStringLiteral("%4"), QStringLiteral("%4"));
    row("single digit then text", QStringLiteral("%4g"), QStringLiteral("%4g"));
    row("lone percent", QStringLiteral("%"), QStringLiteral("%"));
    row("trailing percent", QStringLiteral("abc%"), QStringLiteral("abc%"));
    // Fullwidth digits count as digits in Unicode, so a test such as QChar::isDigit would wrongly
    // take them for hex.
    row("fullwidth digits", QStringLiteral("%１２"), QStringLiteral("%１２"));
}

void TestEscapeCodec::unescape()
{
    QFETCH(QString, text);
    QFETCH(QString, unescaped);
    QCOMPARE(EscapeCodec::unescape(text), unescaped);
}

// A whole list answer round-trips, with every code unit once.
void TestEscapeCodec::largeText()
{
    QString all;
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (int round = 0; round < 4; ++round)
        for (char32_t c = 0; c <= 0xFFFF; ++c)
            all.append(QChar(char16_t(c)));
    // The 69 unchanged units are 62 letters and digits plus the seven characters @*_+-./, so one
    // round gives 69 + 561 + 391680 = 392310 characters.
    const QString escaped = EscapeCodec::escape(all);
    // 69 code units stay, the other 187 below 256 take 3, the rest 6.
    QCOMPARE(escaped.size(), 4 * (69 + 187 * 3 + (0x10000 - 256) * 6));
    QCOMPARE(EscapeCodec::unescape(escaped), all);
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEscapeCodec)
#include "tst_escapecodec.moc"
