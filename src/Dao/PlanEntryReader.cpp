/*
 * Pulls five header fields out of a plan's XML by two routes: a scanner that moves one cursor over
 * the raw UTF-8 bytes, and QXmlStreamReader over the decoded text. The scanner runs first and
 * writes to a scratch header; as soon as it gives up, the stream reader starts again from the
 * first byte. Both routes keep the same bookkeeping: a depth counter, a started flag per element
 * field and a list of open captures that collect text until the matching end tag. A change to what
 * one route captures therefore has to be made in the other too.
 */
#include "Dao/PlanEntryReader.h"

#include <QList>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <array>
#include <cstring>

namespace {

// The values index both the started flags and the array in fieldOf, so they must stay consecutive
// from zero with FieldCount last.
enum Field
{
    LearnPlanName,
    ReleaseDate,
    Size,
    FieldCount
};

QString* fieldOf(PlanEntryHeader& header, int field)
{
    // The order must follow Field. There is no bounds check, so callers test for -1 before they
    // get here.
    QString* fields[FieldCount] = {&header.learnPlanName, &header.releaseDate, &header.size};
    return fields[field];
}

// ---------------------------------------------------------------------------------------------
// The quick pass

// Bytes of character data that need a closer look: markup, references, the "]]>" sequence,
// control characters (carriage return included) and everything beyond ASCII.
constexpr std::array<bool, 256> makeSpecial()
{
    std::array<bool, 256> special{};
    // The counter is an int because an unsigned char could not reach 256 and the loop would not
    // end.
    for (int c = 0; c < 256; ++c)
        special[size_t(c)] = c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == ']';
    return special;
}
// Tab and newline are flagged although they are legal; text() sends them through plainChar, which
// sorts them from the forbidden controls. A '>' is not flagged, since it matters only after "]]",
// which the ']' entry catches.
constexpr std::array<bool, 256> Special = makeSpecial();

// The same for attribute values, whose quotes end them.
constexpr std::array<bool, 256> makeValueSpecial()
{
    std::array<bool, 256> special{};
    for (int c = 0; c < 256; ++c)
        special[size_t(c)] = c < 0x20 || c >= 0x80 || c == '<' || c == '&' || c == '"' || c == '\'';
    return special;
}
// One table serves both quote styles, so attributeValue still has to compare a quote it stops at
// with the one that opened the value. In a="it's" the apostrophe is stepped over as plain text.
constexpr std::array<bool, 256> ValueSpecial = makeValueSpecial();

constexpr std::array<bool, 256> makeNameChars()
{
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c)
        chars[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-';
    return chars;
}
// A colon and the bytes from 0x80 up are false here, so the scan in name() halts on them and can
// refuse the name.
constexpr std::array<bool, 256> NameChars = makeNameChars();

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The parameter is unsigned so that bytes from 0x80 up index the table as 128 to 255 and not as
// negative numbers.
bool isNameChar(unsigned char c)
{
    return NameChars[c];
}

// The length of the UTF-8 sequence at `p` when it encodes a character that every XML reader
// takes as text, 0 otherwise (malformed, overlong, a surrogate, a C1 control, a noncharacter,
// U+FEFF).
inline int utf8Length(const unsigned char* p, const unsigned char* end)
{
    // Leads E1 to EC cover U+1000 to U+CFFF, a range without overlong forms, surrogates or
    // noncharacters, which is why the first test below can skip the code point check.
    const unsigned c = p[0];
    // The bound is tested before the byte is read, so a sequence cut off by the end of input
    // counts as malformed.
    auto continuation = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    // Chinese text first: three bytes, lead E1 to EC, any two continuation bytes.
    if (c >= 0xE1 && c <= 0xEC && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
        return 3;
    // C0 and C1 could only start overlong forms, so the range begins at C2. C2 85 is a C1 control
    // and is refused; C2 A0 passes.
    if (c >= 0xC2 && c <= 0xDF) {
        if (!continuation(1) || (c == 0xC2 && p[1] < 0xA0))
            return 0;
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        // ED A0 80 gives 0xD000 + 0x800 = 0xD800, a surrogate, and E0 80 80 gives 0, an overlong
        // form; both are refused below.
        const unsigned cp = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        // U+FEFF is text, but a field decoded on its own would lose it as a byte order mark.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF) || cp == 0xFEFF ||
            cp >= 0xFFFE)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        const unsigned cp =
            ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        // The mask catches the last two code points of each plane, such as U+1FFFE and U+1FFFF. F4
        // 90 80 80 gives 0x110000 and fails the upper limit.
        if (cp < 0x10000 || cp > 0x10FFFF || (cp & 0xFFFE) == 0xFFFE)
            return 0;
        return 4;
    }
    return 0;
}

// A single-use scanner. Its methods advance m_p as they match and in general do not restore it on
// failure, so after a false result the object and the partly filled header must be dropped. Names
// and the cursor point into the input, which has to outlive the pass.
class QuickPass
{
public:
    QuickPass(QByteArrayView utf8, PlanEntryHeader& header)
        : m_p(reinterpret_cast<const unsigned char*>(utf8.data())), m_end(m_p + utf8.size()), m_header(header)
    {
    }

    // False: not sure, the general reader decides.
    bool run()
    {
        // No white space is skipped before the declaration, so it counts only at the first byte.
        // After a leading space, "<?xml" fails the root check below because '?' cannot start a
        // name.
        if (!declaration() || !misc())
            return false;
        if (m_end - m_p < 2 || *m_p != '<' || !isNameStart(char(m_p[1])))
            return false;
        if (!content())
            return false;
        // Once the root is closed only white space and comments may follow; a second element or
        // stray text leaves the cursor short of the end.
        return misc() && m_p == m_end;
    }

private:
    // A view into the input bytes, without a copy. Sizes are compared first, so memcmp stays
    // within both operands.
    struct Name
    {
        const unsigned char* begin;
        qsizetype size;
        bool operator==(const Name& o) const
        {
            return size == o.size && std::memcmp(begin, o.begin, size_t(size)) == 0;
        }
        bool is(const char* text) const
        {
            return size_t(size) == std::strlen(text) && std::memcmp(begin, text, size_t(size)) == 0;
        }
    };
    // The text of a field whose element is still open. It stays UTF-8 until the end tag at the
    // same depth, so that pieces are joined before they are decoded.
    struct Capture
    {
        int field;
        int depth;
        QByteArray text;
    };

    // Looks ahead without moving the cursor; input shorter than the text is simply no match.
    bool at(const char* text) const
    {
        const size_t n = std::strlen(text);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, text, n) == 0;
    }

    // The result tells whether there was any white space, which startTag and declaration need
    // where XML demands a separator.
    bool skipSpace()
    {
        const unsigned char* start = m_p;
        while (m_p < m_end && isSpace(char(*m_p)))
            ++m_p;
        return m_p != start;
    }

    bool name(Name& out)
    {
        if (m_p == m_end || !isNameStart(char(*m_p)))
            return false;
        const unsigned char* start = m_p++;
        while (m_p < m_end && isNameChar(*m_p))
            ++m_p;
        // A prefix or a name beyond ASCII: not ours to judge.
        if (m_p < m_end && (*m_p == ':' || *m_p >= 0x80))
            return false;
        out = {start, m_p - start};
        return true;
    }

    // `"literal"` or `'literal'`, exactly.
    bool quoted(const char* literal, bool ignoreCase = false)
    {
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const unsigned char quote = *m_p++;
        const size_t n = std::strlen(literal);
        // The extra byte is the closing quote, which the final comparison reads without another
        // bound check.
        if (size_t(m_end - m_p) < n + 1)
            return false;
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = m_p[i];
            // Only the input is raised to upper case, so a literal compared this way must itself
            // be upper case: "utf-8" matches "UTF-8".
            if (ignoreCase && c >= 'a' && c <= 'z')
                c = c - 'a' + 'A';
            if (c != static_cast<unsigned char>(literal[i]))
                return false;
        }
        m_p += n;
        return *m_p++ == quote;
    }

    bool pseudoAttribute(const char* name, const char* value, bool ignoreCase = false)
    {
        // This is a prefix match; a longer name such as "version2" is turned away at the '=' test.
        if (!at(name))
            return false;
        m_p += std::strlen(name);
        skipSpace();
        if (m_p == m_end || *m_p++ != '=')
            return false;
        skipSpace();
        return quoted(value, ignoreCase);
    }

    // The XML declaration, if any, in the one plain form: version 1.0, UTF-8, standalone or not.
    bool declaration()
    {
        if (!at("<?xml"))
            return true;
        // The prefix also fits "<?xml-stylesheet", but the white space required next rejects it.
        m_p += 5;
        if (!skipSpace() || !pseudoAttribute("version", "1.0"))
            return false;
        // The separator is remembered rather than demanded, because "?>" may follow directly. In
        // version="1.0"encoding="UTF-8" no space is seen, the encoding is not tried and the "?>"
        // test fails.
        bool space = skipSpace();
        if (space && at("encoding")) {
            if (!pseudoAttribute("encoding", "UTF-8", true))
                return false;
            space = skipSpace();
        }
        if (space && at("standalone")) {
            // A failed try for "yes" has already moved past the name and the quote, so the cursor
            // goes back before "no" is tried.
            const unsigned char* here = m_p;
            if (!pseudoAttribute("standalone", "yes")) {
                m_p = here;
                if (!pseudoAttribute("standalone", "no"))
                    return false;
            }
            skipSpace();
        }
        if (!at("?>"))
            return false;
        m_p += 2;
        return true;
    }

    // White space and comments outside the root element.
    bool misc()
    {
        // Stopping at other content is still true; false means a comment that could not be
        // accepted. The caller checks where the cursor ended up.
        for (;;) {
            skipSpace();
            if (at("<!--")) {
                if (!comment())
                    return false;
                continue;
            }
            return true;
        }
    }

    // At "<!--": the comment, to its "-->". Two dashes inside end it or make it malformed.
    bool comment()
    {
        // Stepping over the whole opener keeps its dashes from counting towards the end, so
        // "<!-->" is still an open comment.
        m_p += 4;
        while (m_p < m_end) {
            const unsigned char c = *m_p;
            // A single dash is ordinary text. "--->" is refused, because its first two dashes are
            // not followed by '>'.
            if (c == '-') {
                if (m_end - m_p >= 2 && m_p[1] == '-') {
                    if (m_end - m_p >= 3 && m_p[2] == '>') {
                        m_p += 3;
                        return true;
                    }
                    return false;
                }
                ++m_p;
            } else if (!plainChar()) {
                return false;
            }
        }
        return false;
    }

    // One character of text that is not markup, checked; false when it is not plainly valid.
    bool plainChar()
    {
        // The caller guarantees at least one byte. A bad sequence has length 0, so the cursor
        // stays on it.
        const unsigned char c = *m_p;
        if (c >= 0x80) {
            const int n = utf8Length(m_p, m_end);
            m_p += n;
            return n > 0;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        ++m_p;
        return true;
    }

    // At "&": one of the five predefined entities, its character in `out`.
    bool entity(char& out)
    {
        // The semicolon is part of each match, so "&amp" alone fails, as does a character
        // reference such as "&#65;".
        static const struct
        {
            const char* text;
            char value;
        } entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& e : entities) {
            if (at(e.text)) {
                m_p += std::strlen(e.text);
                out = e.value;
                return true;
            }
        }
        return false;
    }

    void capture(const unsigned char* begin, const unsigned char* end)
    {
        // Captures may nest, and each takes the text inside it:
        // <learnPlanName>A<size>3</size></learnPlanName> gives "A3" for the name and "3" for the
        // size.
        for (Capture& c : m_open)
            c.text.append(reinterpret_cast<const char*>(begin), end - begin);
    }

    // A run of character data up to the next markup; false when it needs the general reader.
    bool text()
    {
        // Marks the first byte not yet captured. Runs are copied in one piece, so "a&lt;b" is
        // appended as "a", "<" and "b".
        const unsigned char* start = m_p;
        while (m_p < m_end) {
            while (m_p < m_end && !Special[*m_p])
                ++m_p;
            if (m_p == m_end)
                break;
            const unsigned char c = *m_p;
            if (c == '<')
                break;
            if (c == '&') {
                // The run before the reference must be stored before entity() moves the cursor, or
                // its order in the captured text would be lost.
                capture(start, m_p);
                char value;
                if (!entity(value))
                    return false;
                for (Capture& open : m_open)
                    open.text.append(value);
                start = m_p;
                continue;
            }
            if (c == ']') {
                if (m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>')
                    return false;
                // Advances by one byte only, so that in "]]]>" the second bracket is still
                // examined and the "]]>" found.
                ++m_p;
                continue;
            }
            // Line ends inside a field would have to be normalised as the general reader does.
            if (c == '\r' && !m_open.isEmpty())
                return false;
            if (!plainChar())
                return false;
        }
        capture(start, m_p);
        return true;
    }

    // At "<![CDATA[": the section's text, raw.
    bool cdata()
    {
        m_p += 9;
        const unsigned char* start = m_p;
        while (m_p < m_end) {
            const unsigned char c = *m_p;
            // The first "]]>" closes the section. '<' and '&' have no meaning in here and pass as
            // plain characters.
            if (c == ']' && m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>') {
                capture(start, m_p);
                m_p += 3;
                return true;
            }
            if (c == '\r' && !m_open.isEmpty())
                return false;
            if (!plainChar())
                return false;
        }
        return false;
    }

    // An attribute value after its opening quote, up to the closing one. `plain`: no reference
    // and no white space to normalise, so the value is the bytes as they stand.
    bool attributeValue(unsigned char quote, bool& plain)
    {
        plain = true;
        while (m_p < m_end) {
            while (m_p < m_end && !ValueSpecial[*m_p])
                ++m_p;
            if (m_p == m_end)
                break;
            const unsigned char c = *m_p;
            if (c == quote) {
                ++m_p;
                return true;
            }
            if (c == '<')
                return false;
            if (c == '&') {
                // The character is not needed, only the check that the reference is valid;
                // clearing plain tells startTag that the raw bytes are not the value.
                char ignored;
                if (!entity(ignored))
                    return false;
                plain = false;
                continue;
            }
            // XML turns these into spaces in an attribute value, so the bytes as written would
            // differ from what the general reader returns.
            if (c == '\t' || c == '\n' || c == '\r')
                plain = false;
            if (!plainChar())
                return false;
        }
        return false;
    }

    void startElement(const Name& name)
    {
        ++m_depth;
        // The root is not a candidate for a field, even when its name is "size".
        if (m_depth == 1)
            return;
        int field = -1;
        if (name.is("learnPlanName"))
            field = LearnPlanName;
        else if (name.is("releaseDate"))
            field = ReleaseDate;
        else if (name.is("size"))
            field = Size;
        // The flag stays set after the element closes, so the first occurrence in document order
        // wins. A nested element of the same name opens no second capture, but its text still goes
        // to the outer one.
        if (field >= 0 && !m_started[field]) {
            m_started[field] = true;
            m_open.append({field, m_depth, QByteArray()});
        }
    }

    void endElement()
    {
        // Captures close in the reverse order of opening, so checking the last one is enough. The
        // comparison needs the depth before it is lowered.
        if (!m_open.isEmpty() && m_open.last().depth == m_depth) {
            *fieldOf(m_header, m_open.last().field) = QString::fromUtf8(m_open.last().text).trimmed();
            m_open.removeLast();
        }
        --m_depth;
    }

    // At "<" and a name: the start tag with its attributes.
    bool startTag(bool& empty)
    {
        ++m_p;
        Name element;
        if (!name(element))
            return false;
        // Holds the names seen in this tag for the duplicate check, a linear search that suits
        // short attribute lists.
        QVarLengthArray<Name, 12> attributes;
        for (;;) {
            const bool space = skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == '>') {
                ++m_p;
                empty = false;
                break;
            }
            if (*m_p == '/') {
                if (m_end - m_p < 2 || m_p[1] != '>')
                    return false;
                m_p += 2;
                empty = true;
                break;
            }
            Name attribute;
            // White space is optional before '>' and '/', but a further attribute needs it:
            // a="1"b="2" stops here. A default namespace declaration goes to the general reader.
            if (!space || !name(attribute) || attribute.is("xmlns"))
                return false;
            for (const Name& seen : attributes) {
                if (seen == attribute)
                    return false;
            }
            attributes.append(attribute);
            skipSpace();
            if (m_p == m_end || *m_p++ != '=')
                return false;
            skipSpace();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            const unsigned char quote = *m_p++;
            // attributeValue leaves the cursor one past the closing quote, so the length is m_p -
            // 1 - value: for ID="42" the cursor is three past the start, which gives 2.
            const unsigned char* value = m_p;
            bool plain = false;
            if (!attributeValue(quote, plain))
                return false;
            // The depth is raised only in startElement below, so zero here means the root's own
            // tag.
            if (m_depth == 0) {
                QString* field = attribute.is("ID")          ? &m_header.id
                                 : attribute.is("imgSource") ? &m_header.imgSource
                                                             : nullptr;
                if (field) {
                    // References and white space are tolerated in attributes that are not stored;
                    // a stored one must be usable byte for byte.
                    if (!plain)
                        return false;
                    *field = QString::fromUtf8(reinterpret_cast<const char*>(value), m_p - 1 - value);
                }
            }
        }
        startElement(element);
        // An empty element is opened and closed at once and not put on the stack, since no end tag
        // will follow. <size/> still claims its field, with empty text, and a later <size> is
        // ignored.
        if (empty)
            endElement();
        else
            m_elements.append(element);
        return true;
    }

    // At "</": the end tag of the innermost open element.
    bool endTag()
    {
        m_p += 2;
        Name element;
        // The emptiness test must come before last(), which needs an element to return.
        if (!name(element) || m_elements.isEmpty() || !(m_elements.last() == element))
            return false;
        skipSpace();
        if (m_p == m_end || *m_p++ != '>')
            return false;
        m_elements.removeLast();
        endElement();
        return true;
    }

    // The root element with everything inside it.
    bool content()
    {
        bool empty = false;
        if (!startTag(empty))
            return false;
        if (empty)
            return true;
        while (m_p < m_end) {
            // text() stops at '<', at the end of input or with a failure, so the loop cannot stall
            // here.
            if (*m_p != '<') {
                if (!text())
                    return false;
                continue;
            }
            if (m_end - m_p < 2)
                return false;
            const unsigned char next = m_p[1];
            if (next == '/') {
                if (!endTag())
                    return false;
                // The root has just closed; what follows it is left for run() to check.
                if (m_elements.isEmpty())
                    return true;
            } else if (next == '!') {
                if (at("<!--")) {
                    if (!comment())
                        return false;
                } else if (at("<![CDATA[")) {
                    if (!cdata())
                        return false;
                } else {
                    return false;
                }
            } else if (isNameStart(char(next))) {
                if (!startTag(empty))
                    return false;
            } else {
                // A processing instruction, or no markup at all.
                return false;
            }
        }
        // The input ended while the root was still open.
        return false;
    }

    const unsigned char* m_p;
    const unsigned char* m_end;
    PlanEntryHeader& m_header;
    // Number of open elements, the root included: 0 before the root's start tag is finished, 1
    // directly inside it.
    int m_depth = 0;
    bool m_started[FieldCount] = {};
    QVarLengthArray<Name, 32> m_elements;
    // Three inline places are enough, because the started flags let each field open one capture at
    // most.
    QVarLengthArray<Capture, 3> m_open;
};

} // namespace

PlanEntryReader::Quick PlanEntryReader::readQuick(QByteArrayView utf8, PlanEntryHeader& header)
{
    // The pass may fill some fields and then fail, so it works on a local header and the caller's
    // stays untouched unless the whole document was accepted.
    PlanEntryHeader read;
    QuickPass pass(utf8, read);
    if (!pass.run())
        return Quick::Unsure;
    header = std::move(read);
    return Quick::Accepted;
}

std::optional<PlanEntryHeader> PlanEntryReader::read(QByteArrayView utf8)
{
    PlanEntryHeader header;
    if (readQuick(utf8, header) == Quick::Accepted)
        return header;
    // Nothing from the quick pass is reused; the general reader parses the whole input again.
    return readGeneral(utf8);
}

std::optional<PlanEntryHeader> PlanEntryReader::readGeneral(QByteArrayView utf8)
{
    // Passing a decoded string instead of bytes is what keeps the declared encoding from having an
    // effect.
    QXmlStreamReader xml(QString::fromUtf8(utf8));
    PlanEntryHeader header;
    struct Capture
    {
        // Points into the local header, which therefore must stay in place while captures are
        // open.
        QString* field;
        int depth;
        QString text;
    };
    QList<Capture> open;
    bool started[FieldCount] = {false, false, false};
    int depth = 0;
    // atEnd also turns true after a parse error, so malformed input ends the loop as well and is
    // told apart afterwards.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            if (depth == 1) {
                const QXmlStreamAttributes attributes = xml.attributes();
                // A missing attribute yields an empty string, which equals the untouched field of
                // the quick pass.
                header.id = attributes.value(QLatin1String("ID")).toString();
                header.imgSource = attributes.value(QLatin1String("imgSource")).toString();
                break;
            }
            // The qualified name includes any prefix, so an element written "a:size" is not taken
            // for "size".
            const QStringView name = xml.qualifiedName();
            int which = -1;
            if (name == u"learnPlanName")
                which = LearnPlanName;
            else if (name == u"releaseDate")
                which = ReleaseDate;
            else if (name == u"size")
                which = Size;
            if (which >= 0 && !started[which]) {
                started[which] = true;
                open.append({fieldOf(header, which), depth, QString()});
            }
            break;
        }
        // The reader delivers CDATA content and resolved references as characters too, possibly in
        // several pieces, hence the appending.
        case QXmlStreamReader::Characters:
            for (Capture& c : open)
                c.text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty() && open.last().depth == depth) {
                *open.last().field = open.last().text.trimmed();
                open.removeLast();
            }
            --depth;
            break;
        default:
            break;
        }
    }
    // Fields collected before the error are discarded, so a document broken near its end yields no
    // header at all.
    if (xml.hasError())
        return std::nullopt;
    return header;
}
