#include "httpresult/CourseListAnswer.h"

#include "base/ObservableList.h"
#include "dataOperation/DateStringDispose.h"
#include "dataOperation/EscapeCodec.h"
#include "model/vo/ClassItemVO.h"

#include <QList>
#include <QVariant>
#include <array>

namespace {

// A JSON reader over the decoded answer that keeps only what a course list needs and steps over
// everything else without building it: a page of a thousand plans is decoded on the user-interface
// thread, and a general document tree costs about as much as everything else together.
//
// It accepts exactly the texts that the platform's JSON reader (QJsonDocument) accepts, leniencies
// included, so that a page the server has always got away with is never dropped: control characters
// inside strings, unknown escapes of an ASCII character ("\x" is "x"; a backslash before any other
// character is refused, as there), numbers such as "1." and ".5", a byte order mark in front. A byte
// order mark inside a string is an ordinary character, there as here. Nesting is limited as there,
// so that a hostile answer cannot exhaust the stack.
class ListReader
{
public:
    static constexpr int NestingLimit = 1024;

    // The four members read from each entry, in the order of `entryKeys`.
    enum EntryField
    {
        LearnPlanId,
        LearnPlanName,
        ImgSource,
        StartDate,
        EntryFieldCount
    };
    using Entry = std::array<QString, EntryFieldCount>;

    explicit ListReader(QStringView text)
        : m_p(reinterpret_cast<const char16_t*>(text.data())), m_end(m_p + text.size())
    {
    }

    // Reads the whole text; false when it is not one JSON object.
    bool read()
    {
        if (m_p < m_end && *m_p == u'\uFEFF')
            ++m_p;
        if (peek() != u'{' ||
            !readObject(0, [this](QStringView key, int depth) { return rootMember(key, depth); }))
            return false;
        skipWhitespace();
        return m_p == m_end;
    }

    QString resource;
    QList<Entry> entries;

private:
    bool rootMember(QStringView key, int depth)
    {
        // A member given twice counts once, with its last value, as in a document tree.
        if (key == u"learnplanlist") {
            entries.clear();
            if (peek() != u'[')
                return skipValue(depth);
            return readArray(depth, [this](int d) {
                Entry& entry = entries.emplace_back();
                for (QString& field : entry)
                    field = QString(QLatin1String(""));
                if (peek() != u'{')
                    return skipValue(d);
                return readObject(
                    d, [&entry, this](QStringView k, int dd) { return entryMember(entry, k, dd); });
            });
        }
        if (key == u"resource")
            return readText(depth, resource);
        return skipValue(depth);
    }

    bool entryMember(Entry& entry, QStringView key, int depth)
    {
        static constexpr std::array<std::u16string_view, EntryFieldCount> entryKeys = {
            u"LearnPlanId", u"LearnPlanName", u"imgSource", u"startDate"};
        for (int i = 0; i < EntryFieldCount; ++i) {
            if (key == QStringView(entryKeys[i].data(), qsizetype(entryKeys[i].size())))
                return readText(depth, entry[i]);
        }
        return skipValue(depth);
    }

    void skipWhitespace()
    {
        while (m_p < m_end && (*m_p == u' ' || *m_p == u'\n' || *m_p == u'\r' || *m_p == u'\t'))
            ++m_p;
    }

    char16_t peek()
    {
        skipWhitespace();
        return m_p < m_end ? *m_p : u'\0';
    }

    bool expect(char16_t c)
    {
        if (peek() != c)
            return false;
        ++m_p;
        return true;
    }

    // {"key": value, ...}; `member(key, depth)` reads each value.
    template <typename Member> bool readObject(int depth, Member member)
    {
        if (++depth > NestingLimit || !expect(u'{'))
            return false;
        if (peek() == u'}') {
            ++m_p;
            return true;
        }
        QString keyStorage;
        for (;;) {
            QStringView key;
            if (!readString(&key, &keyStorage) || !expect(u':') || !member(key, depth))
                return false;
            if (expect(u','))
                continue;
            return expect(u'}');
        }
    }

    // [value, ...]; `element(depth)` reads each value.
    template <typename Element> bool readArray(int depth, Element element)
    {
        if (++depth > NestingLimit || !expect(u'['))
            return false;
        if (peek() == u']') {
            ++m_p;
            return true;
        }
        for (;;) {
            if (!element(depth))
                return false;
            if (expect(u','))
                continue;
            return expect(u']');
        }
    }

    // A member read as text: a string as it stands, a number as its decimal text, anything else "".
    bool readText(int depth, QString& out)
    {
        const char16_t c = peek();
        if (c == u'"') {
            QStringView view;
            QString storage;
            if (!readString(&view, &storage))
                return false;
            out = storage.isNull() ? view.toString() : std::move(storage);
            return true;
        }
        if (c == u'-' || c == u'.' || (c >= u'0' && c <= u'9')) {
            QStringView token;
            if (!readNumber(&token))
                return false;
            out = numberText(token);
            return true;
        }
        out = QString(QLatin1String(""));
        return skipValue(depth);
    }

    // The number as a document tree would give it back as text: integers that fit 64 bits exactly,
    // everything else through a double.
    static QString numberText(QStringView token)
    {
        bool ok = false;
        const qint64 v = token.toLongLong(&ok);
        if (ok)
            return QString::number(v);
        return QVariant(token.toDouble()).toString();
    }

    bool skipValue(int depth)
    {
        switch (peek()) {
        case u'{':
            return readObject(depth, [this](QStringView, int d) { return skipValue(d); });
        case u'[':
            return readArray(depth, [this](int d) { return skipValue(d); });
        case u'"':
            return readString(nullptr, nullptr);
        case u't':
            return literal(u"true");
        case u'f':
            return literal(u"false");
        case u'n':
            return literal(u"null");
        default:
            return readNumber(nullptr);
        }
    }

    bool literal(std::u16string_view word)
    {
        if (m_end - m_p < qsizetype(word.size()) || std::u16string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    // Scanned as the platform's reader scans: an optional "-", "0" or digits, an optional "." with
    // digits, an optional exponent; the token must then convert (so "1." and ".5" are numbers, "-",
    // "1e" and numbers beyond the range of a double are not).
    bool readNumber(QStringView* token)
    {
        const char16_t* start = m_p;
        if (m_p < m_end && *m_p == u'-')
            ++m_p;
        if (m_p < m_end && *m_p == u'0') {
            ++m_p;
        } else {
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        bool isInteger = true;
        if (m_p < m_end && *m_p == u'.') {
            ++m_p;
            while (m_p < m_end && isDigit(*m_p)) {
                isInteger = false;
                ++m_p;
            }
        }
        if (m_p < m_end && (*m_p == u'e' || *m_p == u'E')) {
            isInteger = false;
            ++m_p;
            if (m_p < m_end && (*m_p == u'+' || *m_p == u'-'))
                ++m_p;
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        const QStringView number(start, m_p - start);
        bool ok = false;
        if (isInteger)
            static_cast<void>(number.toLongLong(&ok));
        if (!ok)
            static_cast<void>(number.toDouble(&ok));
        if (!ok)
            return false;
        if (token)
            *token = number;
        return true;
    }

    static int hexValue(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    // A string at the current position. Without escapes, `view` points into the text and `storage`
    // stays null; with escapes, the decoded text is put in `storage` and `view` shows it. Both may be
    // null to step over the string.
    bool readString(QStringView* view, QString* storage)
    {
        if (!expect(u'"'))
            return false;
        const char16_t* start = m_p;
        while (m_p < m_end && *m_p != u'"' && *m_p != u'\\')
            ++m_p;
        if (m_p >= m_end)
            return false;
        if (*m_p == u'"') {
            if (view)
                *view = QStringView(start, m_p - start);
            if (storage)
                *storage = QString();
            ++m_p;
            return true;
        }
        QString decoded;
        if (view)
            decoded.append(QStringView(start, m_p - start));
        while (m_p < m_end) {
            char16_t c = *m_p++;
            if (c == u'"') {
                if (view && storage) {
                    *storage = std::move(decoded);
                    *view = *storage;
                }
                return true;
            }
            if (c == u'\\') {
                if (m_p >= m_end)
                    return false;
                switch (*m_p++) {
                case u'b':
                    c = u'\b';
                    break;
                case u'f':
                    c = u'\f';
                    break;
                case u'n':
                    c = u'\n';
                    break;
                case u'r':
                    c = u'\r';
                    break;
                case u't':
                    c = u'\t';
                    break;
                case u'u': {
                    if (m_end - m_p < 4)
                        return false;
                    int code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int h = hexValue(*m_p++);
                        if (h < 0)
                            return false;
                        code = (code << 4) | h;
                    }
                    c = char16_t(code);
                    break;
                }
                default:
                    // '"', '\\', '/' and any other ASCII character stand for themselves. The platform's
                    // reader escapes single bytes of UTF-8: after a backslash, the first byte of a longer
                    // character is taken as the escaped one, and the rest of it is then invalid.
                    c = m_p[-1];
                    if (c >= 0x80)
                        return false;
                    break;
                }
            }
            if (view)
                decoded.append(QChar(c));
        }
        return false;
    }

    const char16_t* m_p;
    const char16_t* m_end;
};

} // namespace

QString CourseListAnswer::unwrap(const QString& answer)
{
    const QString decoded = EscapeCodec::unescape(answer);
    if (decoded.size() < 2)
        return QString();
    return decoded.mid(1, decoded.size() - 2);
}

ObservableList* CourseListAnswer::decode(const QString& answer, QObject* parent)
{
    return decode(answer, QDateTime::currentDateTimeUtc(), QTimeZone::systemTimeZone(), parent);
}

ObservableList* CourseListAnswer::decode(const QString& answer, const QDateTime& now, const QTimeZone& zone,
                                         QObject* parent)
{
    const QString decoded = EscapeCodec::unescape(answer);
    if (decoded.size() < 2)
        return nullptr;
    ListReader reader(QStringView(decoded).mid(1, decoded.size() - 2));
    if (!reader.read())
        return nullptr;

    DateStringDispose::Batch dates(now, zone);
    QList<QObject*> items;
    items.reserve(reader.entries.size());
    for (const ListReader::Entry& entry : std::as_const(reader.entries)) {
        auto* item = new ClassItemVO;
        item->setId(entry[ListReader::LearnPlanId]);
        item->setTitle(entry[ListReader::LearnPlanName]);
        item->setImgSource(reader.resource + entry[ListReader::ImgSource]);
        const QString date = dates.text(entry[ListReader::StartDate]);
        item->setReleaseDate(date.isNull() ? QString(QLatin1String("")) : date);
        items.append(item);
    }
    auto* list = new ObservableList(&ClassItemVO::staticMetaObject, parent);
    list->appendAll(items);
    return list;
}

void CourseListHttpResult::httpResult(const HttpAnswer& answer)
{
    View* target = screen();
    if (!target)
        return;
    ObservableList* list = CourseListAnswer::decode(answer.text(), target);
    if (!list)
        return;
    ServiceResultEvent event(m_eventName);
    event.data = QVariant::fromValue<QObject*>(list);
    dispatch(event);
}
