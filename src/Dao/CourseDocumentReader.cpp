#include "Dao/CourseDocumentReader.h"

#include "dataOperation/DateStringDispose.h"
#include "dataOperation/VersionCompare.h"
#include "model/vo/CheckboxQVO.h"
#include "model/vo/DocumentVO.h"
#include "model/vo/JudgeQVO.h"
#include "model/vo/MediaVO.h"
#include "model/vo/PaperVO.h"
#include "model/vo/PictureVO.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/RadioQVO.h"
#include "model/vo/SubjectiveQVO.h"
#include "model/vo/VideoVO.h"
#include "model/vo/WeblinkVO.h"

#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

const QString& emptyText()
{
    static const QString empty = QStringLiteral("");
    return empty;
}

// A text read from the document: never unset, since absent reads as empty.
QString textOf(QStringView view)
{
    return view.isEmpty() ? emptyText() : view.toString();
}

QString textOf(const QString& text)
{
    return text.isNull() ? emptyText() : text;
}

// Equality with a name known at compile time, for names tested on every element and attribute.
template <qsizetype N> bool is(QStringView text, const char16_t (&name)[N])
{
    return text.size() == N - 1 && std::memcmp(text.utf16(), name, (N - 1) * sizeof(char16_t)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Policies

QString CourseReadPolicy::relativeDate(const QString& releaseDate) const
{
    return m_now ? DateStringDispose::dateStringDisposed(releaseDate, *m_now, m_zone)
                 : DateStringDispose::dateStringDisposed(releaseDate);
}

void CourseReadPolicy::setClock(const QDateTime& now, const QTimeZone& zone)
{
    m_now = now;
    m_zone = zone;
}

OnlineCoursePolicy::OnlineCoursePolicy(const QString& resource, const QString& recognizeVersion)
    : m_resource(textOf(resource)), m_recognizeVersion(recognizeVersion)
{
}

bool OnlineCoursePolicy::refuses(const QString& versionName) const
{
    // A document that names no version is read without a check.
    if (versionName.isEmpty() || m_recognizeVersion.isEmpty())
        return false;
    return isNewer(versionName, m_recognizeVersion);
}

QString OnlineCoursePolicy::documentUrl(QStringView path) const
{
    if (path.isEmpty())
        return m_resource;
    QString url;
    url.reserve(m_resource.size() + path.size());
    url.append(m_resource).append(path);
    return url;
}

QString OnlineCoursePolicy::periodImage(const PeriodVO& record, QStringView imgSource) const
{
    Q_UNUSED(record)
    return documentUrl(imgSource);
}

QString OnlineCoursePolicy::questionPage(QStringView links, const QString& periodId, QStringView page) const
{
    QString url;
    url.reserve(m_resource.size() + links.size() + 1 + periodId.size() + page.size());
    url.append(m_resource).append(links).append(u'/').append(periodId).append(page);
    return url;
}

// ---------------------------------------------------------------------------------------------
// The reading

namespace {

enum Header
{
    LearnPlanName,
    Type,
    Channel,
    Grade,
    Subject,
    TextBook,
    ReleaseDate,
    Knowledge,
    ShareLevel,
    Teacher,
    Size,
    PlayCounts,
    Introduction,
    HeaderCount
};

enum class Element
{
    Other,
    Segment,
    Activity,
    Period,
    Header
};

// What an element name means. Periods are by far the most frequent elements.
Element classify(QStringView name, Header& header)
{
    auto headerNamed = [&](QStringView expected, Header h) {
        if (name != expected)
            return false;
        header = h;
        return true;
    };
    switch (name.size()) {
    case 4:
        if (headerNamed(u"type", Type) || headerNamed(u"size", Size))
            return Element::Header;
        break;
    case 5:
        if (headerNamed(u"grade", Grade))
            return Element::Header;
        break;
    case 6:
        if (is(name, u"period"))
            return Element::Period;
        break;
    case 7:
        if (is(name, u"segment"))
            return Element::Segment;
        if (headerNamed(u"channel", Channel) || headerNamed(u"subject", Subject) ||
            headerNamed(u"teacher", Teacher))
            return Element::Header;
        break;
    case 8:
        if (is(name, u"activity"))
            return Element::Activity;
        if (headerNamed(u"textBook", TextBook))
            return Element::Header;
        break;
    case 9:
        if (headerNamed(u"knowledge", Knowledge))
            return Element::Header;
        break;
    case 10:
        if (headerNamed(u"shareLevel", ShareLevel) || headerNamed(u"playCounts", PlayCounts))
            return Element::Header;
        break;
    case 11:
        if (headerNamed(u"releaseDate", ReleaseDate))
            return Element::Header;
        break;
    case 12:
        if (headerNamed(u"introduction", Introduction))
            return Element::Header;
        break;
    case 13:
        if (headerNamed(u"learnPlanName", LearnPlanName))
            return Element::Header;
        break;
    default:
        break;
    }
    return Element::Other;
}

// A period's attributes as written; views into the XML reader's buffer or into a StoredPeriod.
struct PeriodAttributes
{
    QStringView id;
    QStringView name;
    QStringView type;
    QStringView questionType;
    QStringView questionTypeName;
    QStringView resourceID;
    QStringView optionCount;
    QStringView imgSource;
    QStringView links;
};

PeriodAttributes periodAttributes(const QXmlStreamAttributes& attributes)
{
    PeriodAttributes p;
    for (const QXmlStreamAttribute& a : attributes) {
        const QStringView name = a.qualifiedName();
        QStringView* field = nullptr;
        switch (name.size()) {
        case 2:
            field = is(name, u"ID") ? &p.id : nullptr;
            break;
        case 4:
            field = is(name, u"name") ? &p.name : is(name, u"type") ? &p.type : nullptr;
            break;
        case 5:
            field = is(name, u"links") ? &p.links : nullptr;
            break;
        case 9:
            field = is(name, u"imgSource") ? &p.imgSource : nullptr;
            break;
        case 10:
            field = is(name, u"resourceID") ? &p.resourceID : nullptr;
            break;
        case 11:
            field = is(name, u"optionCount") ? &p.optionCount : nullptr;
            break;
        case 12:
            field = is(name, u"questionType") ? &p.questionType : nullptr;
            break;
        case 16:
            field = is(name, u"questionTypeName") ? &p.questionTypeName : nullptr;
            break;
        default:
            break;
        }
        if (field)
            *field = a.value();
    }
    return p;
}

// A period's attributes kept beyond the reader's buffer, for the order-keeping reading.
struct StoredPeriod
{
    explicit StoredPeriod(const PeriodAttributes& p)
        : id(textOf(p.id)), name(textOf(p.name)), type(textOf(p.type)), questionType(textOf(p.questionType)),
          questionTypeName(textOf(p.questionTypeName)), resourceID(textOf(p.resourceID)),
          optionCount(textOf(p.optionCount)), imgSource(textOf(p.imgSource)), links(textOf(p.links))
    {
    }
    PeriodAttributes view() const
    {
        return {id, name, type, questionType, questionTypeName, resourceID, optionCount, imgSource, links};
    }

    QString id, name, type, questionType, questionTypeName, resourceID, optionCount, imgSource, links;
};

enum class Family
{
    Plain,
    Weblink,
    Question
};

// The record of a period: its class by `type` and `questionType` (compared exactly), with the
// class fields these name.
PeriodVO* createRecord(const PeriodAttributes& p, Family& family)
{
    family = Family::Plain;
    const QStringView type = p.type;
    if (is(type, u"video"))
        return new VideoVO;
    if (is(type, u"media"))
        return new MediaVO;
    if (is(type, u"picture"))
        return new PictureVO;
    if (is(type, u"paper"))
        return new PaperVO;
    if (is(type, u"document"))
        return new DocumentVO;
    if (is(type, u"webpage")) {
        family = Family::Weblink;
        return new WeblinkVO;
    }
    const bool interaction = is(type, u"interaction");
    if (!interaction && !is(type, u"question"))
        return new PeriodVO;

    family = Family::Question;
    const QStringView q = p.questionType;
    QuestionVO* record;
    bool takesOptionCount = false;
    if (is(q, u"radio")) {
        record = new RadioQVO;
        takesOptionCount = true;
    } else if (is(q, u"checkbox")) {
        record = new CheckboxQVO;
        takesOptionCount = true;
    } else if (is(q, u"judge")) {
        record = new JudgeQVO;
    } else if (is(q, u"subjective")) {
        record = new SubjectiveQVO;
    } else {
        record = new QuestionVO;
    }
    // A page question ("question") keeps an empty resourceID and its class's number of options.
    if (interaction) {
        record->setResourceID(textOf(p.resourceID));
        if (takesOptionCount)
            record->setSelectNum(CourseDocumentReader::integerPart(p.optionCount));
    }
    return record;
}

// Makes the period records, in reading order.
class RecordMaker
{
public:
    explicit RecordMaker(const CourseReadPolicy& policy) : m_policy(policy), m_content(policy.contentPolicy())
    {
    }
    ~RecordMaker() { qDeleteAll(m_records); }

    void add(const PeriodAttributes& p, const QString& segment, const QString& activity, int i, int j, int k)
    {
        Family family;
        PeriodVO* record = createRecord(p, family);
        m_records.append(record);
        PeriodVO::Fields fields{textOf(p.id),          textOf(p.name), QString(), segment, activity, i, j, k,
                                m_policy.fromLibrary()};
        switch (family) {
        case Family::Question: {
            auto* question = static_cast<QuestionVO*>(record);
            if (question->resourceID().isEmpty()) {
                fields.periodUrl = textOf(m_policy.questionPage(p.links, fields.id, u"Show.html"));
                question->setAnswerUrl(textOf(m_policy.questionPage(p.links, fields.id, u"Answer.html")));
            } else {
                fields.periodUrl = textOf(m_policy.documentUrl(p.links));
            }
            if (!m_policy.fromLibrary())
                question->setQuestionTypeName(textOf(p.questionTypeName));
            break;
        }
        case Family::Weblink:
            // A web link is a complete URL of its own, never below the plan's resources.
            fields.periodUrl = textOf(p.links);
            break;
        case Family::Plain:
            fields.periodUrl = textOf(m_policy.documentUrl(p.links));
            break;
        }
        record->initialise(std::move(fields));
        record->setContentPolicy(m_content);
        record->setImgSource(m_policy.periodImage(*record, p.imgSource));
    }

    // Hands the records over; the maker keeps none.
    QList<QObject*> take() { return std::exchange(m_records, {}); }

private:
    const CourseReadPolicy& m_policy;
    const ContentUrlPolicy m_content;
    QList<QObject*> m_records;
};

// A segment, an activity or a period, in document order, for the order-keeping reading. `end` is
// the index after the last item inside it, so the items below item i are i + 1 .. end - 1.
struct Item
{
    Element kind;
    int end;
    int index; // into the names (segment, activity) or the stored periods
};

// One header element whose text is being gathered, at the element depth where it ends.
struct OpenHeader
{
    Header field;
    int depth;
    QString text;
};

// One pass over the document.
//
// Streaming: the records are made as their periods come. Without nesting, every period that is
// read at all lies below exactly one segment and one activity, and the reading order is the
// document order, so the positions are known when the period comes. A segment inside a segment
// or an activity inside an activity ends this pass with `Nested`.
//
// Order-keeping: the segments, activities and periods are kept with their extents, and the
// records are made afterwards by the nested loops of the reading rule, which may read a period
// several times.
class Pass
{
public:
    enum class Mode
    {
        Streaming,
        OrderKeeping
    };
    enum class End
    {
        Done,
        Malformed,
        Nested
    };

    Pass(QXmlStreamReader& reader, const CourseReadPolicy& policy, Mode mode)
        : m_reader(reader), m_policy(policy), m_mode(mode), m_records(policy)
    {
        m_root = {emptyText(), emptyText(), emptyText(), emptyText(), emptyText()};
        for (QString& text : m_header)
            text = emptyText();
    }

    End run();
    std::unique_ptr<CourseVO> course();

    const CourseDocumentReader::Root& root() const { return m_root; }
    bool refused() const { return m_refused; }

private:
    void startElement(int depth);
    void endElement(int depth);
    bool startStreaming(Element kind, int depth); // false: nesting found
    void makeOrderKept();

    QXmlStreamReader& m_reader;
    const CourseReadPolicy& m_policy;
    Mode m_mode;

    CourseDocumentReader::Root m_root;
    bool m_refused = false;
    QString m_header[HeaderCount];
    bool m_claimed[HeaderCount] = {};
    QVarLengthArray<OpenHeader, 4> m_open;

    RecordMaker m_records;

    // Streaming: the open segment and activity (depth -1 when none) and the position counters.
    int m_segmentDepth = -1;
    int m_activityDepth = -1;
    bool m_activityCounts = false; // the open activity lies below the open segment
    int m_segments = 0;            // segments seen
    int m_activitiesInSegment = 0; // activities seen below the open segment
    int m_i = 0, m_j = 0, m_k = 0;
    QString m_segmentName;
    QString m_activityName;

    // Order-keeping.
    QVarLengthArray<int, 32> m_itemAtDepth; // per open element: its item, or -1
    std::vector<Item> m_items;
    std::vector<QString> m_names;
    std::vector<StoredPeriod> m_periods;
};

Pass::End Pass::run()
{
    m_reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!m_reader.atEnd()) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (depth == 0) {
                const QXmlStreamAttributes attributes = m_reader.attributes();
                m_root.id = textOf(attributes.value(QLatin1StringView("ID")));
                m_root.imgSource = textOf(attributes.value(QLatin1StringView("imgSource")));
                m_root.versionName = textOf(attributes.value(QLatin1StringView("versionName")));
                m_root.version = textOf(attributes.value(QLatin1StringView("version")));
                m_root.versionDiscribe = textOf(attributes.value(QLatin1StringView("versionDiscribe")));
                m_refused = m_policy.refuses(m_root.versionName);
                if (m_mode == Mode::OrderKeeping)
                    m_itemAtDepth.append(-1);
            } else if (!m_refused) {
                Header header = HeaderCount;
                const Element kind = classify(m_reader.qualifiedName(), header);
                if (kind == Element::Header && !m_claimed[header]) {
                    m_claimed[header] = true;
                    m_open.append({header, depth, QString()});
                }
                if (m_mode == Mode::Streaming) {
                    if (!startStreaming(kind, depth))
                        return End::Nested;
                } else {
                    int item = -1;
                    if (kind == Element::Period) {
                        item = int(m_items.size());
                        m_items.push_back({kind, 0, int(m_periods.size())});
                        m_periods.emplace_back(periodAttributes(m_reader.attributes()));
                    } else if (kind == Element::Segment || kind == Element::Activity) {
                        item = int(m_items.size());
                        m_items.push_back({kind, 0, int(m_names.size())});
                        m_names.push_back(textOf(m_reader.attributes().value(QLatin1StringView("name"))));
                    }
                    m_itemAtDepth.append(item);
                }
            } else if (m_mode == Mode::OrderKeeping) {
                m_itemAtDepth.append(-1);
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            endElement(depth);
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // Header elements nest only by accident; an outer one's text includes the inner's.
            for (OpenHeader& h : m_open)
                h.text += m_reader.text();
            break;
        default:
            break;
        }
    }
    return m_reader.hasError() ? End::Malformed : End::Done;
}

bool Pass::startStreaming(Element kind, int depth)
{
    switch (kind) {
    case Element::Period:
        if (m_activityCounts)
            m_records.add(periodAttributes(m_reader.attributes()), m_segmentName, m_activityName, m_i, m_j,
                          m_k++);
        return true;
    case Element::Segment:
        if (m_segmentDepth >= 0)
            return false;
        m_segmentDepth = depth;
        m_i = m_segments++;
        m_activitiesInSegment = 0;
        m_segmentName = textOf(m_reader.attributes().value(QLatin1StringView("name")));
        return true;
    case Element::Activity:
        if (m_activityDepth >= 0)
            return false;
        m_activityDepth = depth;
        // An activity outside every segment reads nothing; a segment that starts inside it has no
        // activity of its own above its periods.
        m_activityCounts = m_segmentDepth >= 0;
        if (m_activityCounts) {
            m_j = m_activitiesInSegment++;
            m_k = 0;
            m_activityName = textOf(m_reader.attributes().value(QLatin1StringView("name")));
        }
        return true;
    case Element::Header:
    case Element::Other:
        return true;
    }
    return true;
}

void Pass::endElement(int depth)
{
    if (!m_open.isEmpty() && m_open.last().depth == depth) {
        OpenHeader done = std::move(m_open.last());
        m_open.removeLast();
        m_header[done.field] = textOf(QStringView(done.text).trimmed());
    }
    if (m_mode == Mode::Streaming) {
        if (depth == m_activityDepth) {
            m_activityDepth = -1;
            m_activityCounts = false;
        } else if (depth == m_segmentDepth) {
            m_segmentDepth = -1;
            // A segment that started inside an activity ends inside it, and that activity never
            // counted: nothing more to undo.
        }
        return;
    }
    if (m_itemAtDepth.isEmpty())
        return;
    const int item = m_itemAtDepth.last();
    m_itemAtDepth.removeLast();
    if (item >= 0)
        m_items[size_t(item)].end = int(m_items.size());
}

// For each segment (position i), each activity below it (j), each period below that (k).
void Pass::makeOrderKept()
{
    const int n = int(m_items.size());
    int i = 0;
    for (int s = 0; s < n; ++s) {
        const Item& segment = m_items[size_t(s)];
        if (segment.kind != Element::Segment)
            continue;
        int j = 0;
        for (int a = s + 1; a < segment.end; ++a) {
            const Item& activity = m_items[size_t(a)];
            if (activity.kind != Element::Activity)
                continue;
            int k = 0;
            for (int p = a + 1; p < activity.end; ++p) {
                const Item& period = m_items[size_t(p)];
                if (period.kind != Element::Period)
                    continue;
                m_records.add(m_periods[size_t(period.index)].view(), m_names[size_t(segment.index)],
                              m_names[size_t(activity.index)], i, j, k++);
            }
            ++j;
        }
        ++i;
    }
}

std::unique_ptr<CourseVO> Pass::course()
{
    if (m_mode == Mode::OrderKeeping)
        makeOrderKept();

    auto course = std::make_unique<CourseVO>();
    const QString* h = m_header;
    course->setId(m_root.id);
    course->setTitle(h[LearnPlanName]);
    course->setType(h[Type]);
    course->setSubject(h[Subject]);
    course->setChannel(h[Channel]);
    course->setGrade(h[Grade]);
    course->setTextBook(h[TextBook]);
    course->setReleaseDate(textOf(m_policy.relativeDate(h[ReleaseDate])));
    course->setShareLevel(h[ShareLevel]);
    course->setTeacher(h[Teacher]);
    course->setSize(h[Size]);
    course->setPlayCounts(CourseDocumentReader::integerPart(h[PlayCounts]));
    course->setIntroduction(h[Introduction]);
    course->setKnowledge(h[Knowledge]);
    course->setImgSource(textOf(m_policy.courseImage(m_root.imgSource)));
    course->setIsDownload(m_policy.fromLibrary());

    auto* periods = new ObservableList(&PeriodVO::staticMetaObject);
    course->setPeriods(periods);
    periods->appendAll(m_records.take());
    return course;
}

// XML's own white space, nothing more.
bool isBlank(QStringView xml)
{
    for (QChar c : xml) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

bool isBlank(const QByteArray& xml)
{
    for (char c : xml) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

CourseDocumentReader::Result finish(Pass& pass, Pass::End end, const QXmlStreamReader& reader)
{
    using Outcome = CourseDocumentReader::Outcome;
    CourseDocumentReader::Result result;
    if (end == Pass::End::Malformed) {
        result.outcome = Outcome::Malformed;
        result.error = reader.errorString();
        result.line = reader.lineNumber();
        result.column = reader.columnNumber();
        return result;
    }
    result.root = pass.root();
    if (pass.refused()) {
        result.outcome = Outcome::Refused;
        return result;
    }
    result.outcome = Outcome::Read;
    result.course = pass.course();
    return result;
}

template <typename Input>
CourseDocumentReader::Result readInput(const Input& xml, const CourseReadPolicy& policy)
{
    if (isBlank(xml)) {
        QXmlStreamReader none;
        Pass pass(none, policy, Pass::Mode::Streaming);
        return finish(pass, Pass::End::Done, none);
    }
    {
        QXmlStreamReader reader(xml);
        Pass pass(reader, policy, Pass::Mode::Streaming);
        const Pass::End end = pass.run();
        if (end != Pass::End::Nested)
            return finish(pass, end, reader);
    }
    // Rare: read again, keeping the order that the nesting asks for.
    QXmlStreamReader reader(xml);
    Pass pass(reader, policy, Pass::Mode::OrderKeeping);
    const Pass::End end = pass.run();
    return finish(pass, end, reader);
}

} // namespace

CourseDocumentReader::Result CourseDocumentReader::read(const QString& xml, const CourseReadPolicy& policy)
{
    return readInput(xml, policy);
}

CourseDocumentReader::Result CourseDocumentReader::read(const QByteArray& xml, const CourseReadPolicy& policy)
{
    return readInput(xml, policy);
}

int CourseDocumentReader::integerPart(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (whole <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(whole);
}
