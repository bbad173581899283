/*
 * Builds the whole offer of the sample server in memory and makes its answers from it. load reads
 * catalogue.json, completes each plan's document, packs it with its resources and sorts the plans;
 * the const methods then only read that state. List and detail answers are JSON passed through
 * wrap, while the version file is plain JSON. load has to succeed before the answers mean
 * anything, and a new load invalidates pointers that plan gave out.
 */
#include "SampleCatalogue.h"

#include "EcmaEscape.h"
#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Nothing means the file could not be opened; an empty file gives an empty array, so load can tell
// a missing resource from an empty one.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The comparison is exact, case included; only an empty wanted code lets other values through.
bool matches(const QString& wanted, const QString& value)
{
    return wanted.isEmpty() || wanted == value;
}

} // namespace

QString SampleCatalogue::dateText(const QDateTime& utc)
{
    // The ".0" is added after formatting, as fixed text: it is no measured fraction of a second.
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(".0");
}

QString SampleCatalogue::wrap(const QString& json)
{
    // escape turns a quotation mark in the JSON into %22, so the two outer ones are the only ones
    // in the answer.
    return u'"' + EcmaEscape::escape(json) + u'"';
}

bool SampleCatalogue::load(const QString& contentDir, const QString& baseUrl, const QDateTime& now,
                           QString* error)
{
    m_contentDir = QDir(contentDir).absolutePath();
    m_baseUrl = baseUrl;
    m_plans.clear();
    // Returns false so that a caller can set the error and leave in one statement; a null `error`
    // is allowed. Plans read before the failure stay in m_plans, so a failed load leaves a partial
    // catalogue.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };

    const std::optional<QByteArray> catalogueText =
        readFile(m_contentDir + QStringLiteral("/catalogue.json"));
    if (!catalogueText)
        return fail(
            QStringLiteral("no catalogue.json in %1 (build the target sample_content)").arg(m_contentDir));
    const QJsonDocument catalogue = QJsonDocument::fromJson(*catalogueText);
    if (!catalogue.isObject())
        return fail(QStringLiteral("catalogue.json is not a JSON object"));

    for (const QJsonValue& value : catalogue.object().value(QLatin1String("plans")).toArray()) {
        const QJsonObject o = value.toObject();
        Plan plan;
        plan.id = o.value(QLatin1String("id")).toString();
        plan.name = o.value(QLatin1String("name")).toString();
        plan.channelCode = o.value(QLatin1String("channelCode")).toString();
        plan.subjectId = o.value(QLatin1String("subjectId")).toString();
        plan.textBookId = o.value(QLatin1String("textBookId")).toString();
        plan.gradeLevelCode = o.value(QLatin1String("gradeLevelCode")).toString();
        plan.teacher = o.value(QLatin1String("teacher")).toString();
        plan.imgSource = o.value(QLatin1String("imgSource")).toString();
        // The offset may be negative for a plan that has already started. Its fraction is cut off
        // before the conversion to seconds: 1.5 minutes adds 60 seconds, and a missing offset
        // means a start at `now`.
        plan.start =
            now.toUTC().addSecs(qint64(o.value(QLatin1String("startOffsetMinutes")).toDouble()) * 60);

        const QString folder = m_contentDir + u'/' + o.value(QLatin1String("folder")).toString();
        const QString documentName = o.value(QLatin1String("document")).toString();
        const std::optional<QByteArray> document = readFile(folder + u'/' + documentName);
        if (plan.id.isEmpty() || !document)
            return fail(QStringLiteral("plan %1: no document in %2").arg(plan.id, folder));
        // plan.start must be set by now, since the release date is made from it. Both the detail
        // answer and the package take this completed text, so they agree.
        plan.document = QString::fromUtf8(*document)
                            .replace(QLatin1String("{{SERVER}}"), m_baseUrl)
                            .replace(QLatin1String("{{RELEASE_DATE}}"), dateText(plan.start));

        QList<ZipWriter::Entry> entries;
        for (const QJsonValue& entryName : o.value(QLatin1String("packageEntries")).toArray()) {
            const QString name = entryName.toString();
            ZipWriter::Entry entry{name, {}};
            // The document goes in as completed above, not as it lies on disk, where the
            // placeholders are still open. A name ending in "/" is a folder entry and keeps its
            // empty content; other names must exist in the plan's folder.
            if (name == documentName) {
                entry.content = plan.document.toUtf8();
            } else if (!name.endsWith(u'/')) {
                const std::optional<QByteArray> bytes = readFile(folder + u'/' + name);
                if (!bytes)
                    return fail(QStringLiteral("plan %1: missing %2").arg(plan.id, name));
                entry.content = *bytes;
            }
            entries.append(entry);
        }
        plan.package = ZipWriter::write(entries);
        if (plan.package.isEmpty())
            return fail(QStringLiteral("plan %1: the package could not be made").arg(plan.id));
        m_plans.append(plan);
    }
    if (m_plans.isEmpty())
        return fail(QStringLiteral("catalogue.json lists no plans"));
    // Stable, so plans with the same start keep the order of catalogue.json and pages do not
    // change between runs.
    std::stable_sort(m_plans.begin(), m_plans.end(),
                     [](const Plan& a, const Plan& b) { return a.start > b.start; });

    const std::optional<QByteArray> baseData =
        readFile(m_contentDir + QStringLiteral("/appdata/BaseData.zip"));
    if (!baseData)
        return fail(QStringLiteral("no appdata/BaseData.zip in %1").arg(m_contentDir));
    m_baseData = *baseData;
    // Unlike the base data, a missing update page does not fail the load: it is served empty.
    m_updatePage =
        readFile(m_contentDir + QStringLiteral("/download/tvr/APP_Mobile.html")).value_or(QByteArray());
    return true;
}

const SampleCatalogue::Plan* SampleCatalogue::plan(const QString& id) const
{
    for (const Plan& plan : m_plans) {
        if (plan.id == id)
            return &plan;
    }
    // The pointer leads into m_plans, so it is valid only until the list changes. An unknown id
    // gives null, which callers must test.
    return nullptr;
}

QString SampleCatalogue::listJson(const Filter& filter, int page) const
{
    QList<const Plan*> selected;
    for (const Plan& plan : m_plans) {
        if (matches(filter.channelCode, plan.channelCode) &&
            matches(filter.gradeLevelCode, plan.gradeLevelCode) &&
            matches(filter.subjectId, plan.subjectId) && matches(filter.textBookId, plan.textBookId))
            selected.append(&plan);
    }
    QJsonArray entries;
    // With pageSize 6, page 2 starts at index 6 and ends before 12. The product is computed as
    // qsizetype, so a large page number does not overflow int where that type has 64 bits. Pages
    // below 1 are held at index 0 here, and the loop condition then gives them no entries.
    const qsizetype first = qsizetype(std::max(page - 1, 0)) * pageSize;
    for (qsizetype i = first; page >= 1 && i < selected.size() && i < first + pageSize; ++i) {
        const Plan& plan = *selected[i];
        entries.append(QJsonObject{
            {QStringLiteral("LearnPlanId"), plan.id},
            {QStringLiteral("LearnPlanName"), plan.name},
            {QStringLiteral("imgSource"), plan.imgSource},
            {QStringLiteral("startDate"), dateText(plan.start)},
            {QStringLiteral("teacher"), plan.teacher},
            {QStringLiteral("ChannelCode"), plan.channelCode},
            {QStringLiteral("SubjectId"), plan.subjectId},
        });
    }
    // Rounds up: 13 plans at 6 a page give (13 + 5) / 6 = 3 pages, and no plans give 0. pageSize
    // must be at least 1, as it is the divisor.
    const qsizetype pages = (selected.size() + pageSize - 1) / pageSize;
    const QJsonObject answer{
        {QStringLiteral("learnplanlist"), entries},
        {QStringLiteral("resource"), m_baseUrl + QStringLiteral("resource")},
        {QStringLiteral("currentpage"), page},
        {QStringLiteral("totalpage"), int(pages)},
    };
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

QString SampleCatalogue::listAnswer(const Filter& filter, int page) const
{
    return wrap(listJson(filter, page));
}

std::optional<QString> SampleCatalogue::detailAnswer(const QString& id) const
{
    const Plan* found = plan(id);
    if (!found)
        return std::nullopt;
    // `planurl` carries the two parameters that the server's download route asks for, so the
    // application can use it as it stands.
    const QJsonObject answer{
        {QStringLiteral("resource"), m_baseUrl + QStringLiteral("resource/") + found->id},
        {QStringLiteral("planurl"),
         m_baseUrl + QStringLiteral("ShopGoods/download/download.do?downloadType=learnPlan_m&learnPlanId=") +
             found->id},
        {QStringLiteral("planxml"), found->document},
    };
    return wrap(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}

QByteArray SampleCatalogue::versionFile(const QString& latest, const QString& content) const
{
    const QJsonObject file{
        {QStringLiteral("verNum"), latest},
        {QStringLiteral("updateContent"), content},
        {QStringLiteral("updateUrl"), m_baseUrl + QStringLiteral("download/tvr/APP_Mobile.html")},
    };
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}
