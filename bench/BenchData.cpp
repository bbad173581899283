/*
 * Generates the content the benchmarks are timed on, and a digest by which two scans of a library
 * can be compared. Plan documents are built as one string by cycling through a fixed table of
 * period kinds, and the offline library stores one such document per plan folder beside small
 * filler resources. Course lists are built as plain JSON first; escaping and wrapping is a
 * separate step, so a caller can take either form. The documents and lists depend on nothing but
 * the arguments, so that repeated runs work on the same text.
 */
#include "BenchData.h"

#include "base/ObservableList.h"
#include "dataOperation/EscapeCodec.h"
#include "model/vo/ClassItemVO.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <iterator>

namespace BenchData {

namespace {

// A row of the table below. planDocument puts the strings into XML attributes as they are, so they
// must not contain quotes, ampersands or angle brackets.
struct Kind
{
    const char* type;
    const char* questionType; // nullptr: none
    const char* links;
    // Set for rows that also get resourceID, optionCount and answer attributes.
    bool interaction;
};

// The mix of a typical plan: media, pages, links and questions of every kind.
const Kind Kinds[] = {
    {"video", nullptr, "/media/lesson.mp4", false},
    {"media", nullptr, "/media/reading.mp3", false},
    {"picture", nullptr, "/img/scene.png", false},
    {"document", nullptr, "/doc/text.html", false},
    {"paper", nullptr, "/paper/sheet.html", false},
    {"webpage", nullptr, "http://127.0.0.1:8765/web/page.html", false},
    {"question", "radio", "/q", false},
    {"question", "checkbox", "/q", false},
    {"interaction", "radio", "/interaction/p.png", true},
    {"interaction", "checkbox", "/interaction/p.png", true},
    {"question", "judge", "/q", false},
    {"interaction", "subjective", "/interaction/s.png", true},
};

// Creates the parent folder first: section() with 0 and -2 drops the last part, so "a/b/c.xml"
// gives "a/b". An existing file is replaced, and one that cannot be opened is passed over without
// a report.
void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

} // namespace

// Each of the three loops tests n as well as its own counter, so the last segment and activity may
// be short, and zero periods give a body without segments.
QString planDocument(const QString& id, int periods)
{
    const int activitiesPerSegment = 10;
    // A tenth of the periods, held between 1 and 50. 5000 periods give 50 per activity, so 500 per
    // segment and 10 segments; 30 periods give 3 per activity and a single segment.
    const int periodsPerActivity = std::max(1, std::min(50, periods / 10));
    QString xml;
    // An estimate of the final length, so that the many appends below seldom reallocate; a wrong
    // estimate costs only time or memory.
    xml.reserve(periods * 220 + 2048);
    xml += QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<learnPlan ID=\"%1\" imgSource=\"/cover.png\" "
               "versionName=\"1.0.2\" version=\"1.0\">\n<learnPlanInfo>\n"
               "<learnPlanName>函数的概念与表示（第一课时）</learnPlanName><type>新授课</type>"
               "<channel>高中</channel><grade>高一上册</grade><subject>数学</subject>"
               "<textBook>新知版</textBook><releaseDate>2024-09-01 08:00:00.0</releaseDate>"
               "<knowledge>函数的概念；定义域与值域</knowledge><shareLevel>校级共享</shareLevel>"
               "<teacher>李明老师</teacher><size>12.5MB</size><playCounts>128</playCounts>"
               "<introduction>通过生活中的实例认识函数，理解函数的三种表示法。</introduction>\n"
               "</learnPlanInfo>\n<learnPlanBody>\n")
               .arg(id);
    int n = 0;
    for (int s = 0; n < periods; ++s) {
        xml += QStringLiteral("<segment name=\"第%1环节：课堂学习\">\n").arg(s + 1);
        for (int a = 0; a < activitiesPerSegment && n < periods; ++a) {
            xml += QStringLiteral("<activity name=\"活动%1：观察与思考\">\n").arg(a + 1);
            for (int p = 0; p < periodsPerActivity && n < periods; ++p, ++n) {
                // n counts through the whole document, so the mix goes on across activity borders:
                // period 18 is row 18 % 12 = 6 again, a radio question.
                const Kind& k = Kinds[n % std::size(Kinds)];
                xml += QStringLiteral("<period ID=\"P%1\" name=\"课时%1：函数图像的观察与分析\" type=\"%2\"")
                           .arg(n)
                           .arg(QLatin1String(k.type));
                if (k.questionType)
                    xml += QStringLiteral(" questionType=\"%1\" questionTypeName=\"概念辨析\"")
                               .arg(QLatin1String(k.questionType));
                // The option count runs from 2 to 10: period 8 gets 2 + 8 = 10, period 9 gets 2 +
                // 0 = 2.
                if (k.interaction)
                    xml += QStringLiteral(" resourceID=\"R%1\" optionCount=\"%2\" answer=\"B\"")
                               .arg(n)
                               .arg(2 + n % 9);
                xml += QStringLiteral(" imgSource=\"/img/thumb%1.png\" links=\"%2\"/>\n")
                           .arg(n % 7)
                           .arg(QLatin1String(k.links));
            }
            xml += QStringLiteral("</activity>\n");
        }
        xml += QStringLiteral("</segment>\n");
    }
    xml += QStringLiteral("</learnPlanBody>\n</learnPlan>\n");
    return xml;
}

QString courseListJson(int entries)
{
    QJsonArray list;
    for (int i = 0; i < entries; ++i) {
        // Unique per entry, with the index once in hexadecimal and once in decimal: entry 10
        // starts with 0000000a and ends with 000000000010.
        const QString id = QStringLiteral("%1-c8c0-4290-9959-%2")
                               .arg(i, 8, 16, QLatin1Char('0'))
                               .arg(i, 12, 10, QLatin1Char('0'));
        // Days stop at 28, so the date exists in every month. Entry 13 starts on 2024-02-14 at
        // 13:20:30.
        list.append(QJsonObject{
            {QStringLiteral("LearnPlanId"), id},
            {QStringLiteral("LearnPlanName"), QStringLiteral("第%1课 函数的概念与表示（新授课）").arg(i + 1)},
            {QStringLiteral("imgSource"), QStringLiteral("/%1/cover.png").arg(id)},
            {QStringLiteral("startDate"), QStringLiteral("2024-%1-%2 %3:20:30.0")
                                              .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                              .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                              .arg(i % 24, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("teacher"), QStringLiteral("李明老师")},
            {QStringLiteral("ChannelCode"), QStringLiteral("C0003")},
        });
    }
    const QJsonObject answer{{QStringLiteral("learnplanlist"), list},
                             {QStringLiteral("resource"), QStringLiteral("http://127.0.0.1:8765/resource")}};
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

// Only the inner text is escaped; the two quotes added afterwards stay plain.
QString courseListAnswer(const QString& json)
{
    return u'"' + EscapeCodec::escape(json) + u'"';
}

// The id names both the folder and the document in it, as in plan-0007/plan-0007.xml. The paths
// are returned in index order.
QStringList makeLibrary(const QString& documentsFolder, int plans, int periodsPerPlan)
{
    QStringList documents;
    const QString library = documentsFolder + QStringLiteral("/.learnPlanDocs/");
    const QByteArray picture(4096, 'p');
    for (int i = 0; i < plans; ++i) {
        const QString id = QStringLiteral("plan-%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString folder = library + id;
        const QString document = folder + u'/' + id + QStringLiteral(".xml");
        write(document, planDocument(id, periodsPerPlan).toUtf8());
        write(folder + QStringLiteral("/cover.png"), picture);
        for (int f = 0; f < 5; ++f)
            write(folder + QStringLiteral("/img/thumb%1.png").arg(f), picture);
        for (int f = 0; f < 4; ++f)
            write(folder + QStringLiteral("/q/P%1Show.html").arg(f), "<p>?</p>");
        documents << document;
    }
    return documents;
}

// The hash depends on the order of the entries, so both sides of a comparison have to list them
// alike.
QString entriesDigest(const ObservableList* list)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const ClassItemVO* e : list->itemsAs<ClassItemVO>()) {
        const QStringList fields{e->id(), e->title(), e->releaseDate(), e->size(), e->imgSource()};
        // The separator keeps field borders in the hash: "ab","c" and "a","bc" would otherwise
        // give the same bytes. The byte added after each entry does the same between entries.
        hash.addData(fields.join(QChar(0x1f)).toUtf8());
        hash.addData(QByteArrayView("\x1e"));
    }
    // Sixteen hexadecimal digits are the first 8 bytes of the hash.
    return QStringLiteral("%1:%2")
        .arg(list->count())
        .arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

} // namespace BenchData
