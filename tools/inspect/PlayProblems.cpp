/*
 * Collects what of a learning plan will not be shown, from two sources: the plan's XML text and
 * the course read from it. checkDocument streams the XML and judges where a period stands and what
 * type it has; checkCourse asks each period's content policy about its link. Both report through
 * add, which keeps the JSON list and the readable text in step, and report makes the final answer
 * from them. Neither check needs the other to run first; problems stay in the order they were
 * found.
 */
#include "PlayProblems.h"

#include "base/ObservableList.h"
#include "dataOperation/ContentUrlPolicy.h"
#include "model/vo/CourseVO.h"
#include "model/vo/DocumentVO.h"
#include "model/vo/PaperVO.h"
#include "model/vo/PeriodVO.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/WeblinkVO.h"

#include <QJsonObject>
#include <QSet>
#include <QXmlStreamReader>

namespace {

QString periodName(const QString& id, const QString& title)
{
    // Both values go in with a single arg call, so a title that holds "%1" or "%2" stays as it is.
    return QStringLiteral("period %1 \"%2\"").arg(id, title);
}

} // namespace

// Problems go in through here because report tests the array but prints the text: one filled
// without the other would give a false "no problems found" or a bare heading.
void PlayProblems::add(const QString& what, const QString& where)
{
    problems.append(QJsonObject{{QStringLiteral("what"), what}, {QStringLiteral("where"), where}});
    text += QStringLiteral("  %1: %2\n").arg(what, where);
}

void PlayProblems::checkDocument(const QString& planxml)
{
    static const QSet<QString> played{QStringLiteral("video"),    QStringLiteral("media"),
                                      QStringLiteral("picture"),  QStringLiteral("interaction"),
                                      QStringLiteral("question"), QStringLiteral("paper"),
                                      QStringLiteral("document"), QStringLiteral("webpage")};
    QXmlStreamReader xml(planxml);
    // Without namespace processing a prefix stays part of the name compared below, and an
    // undeclared prefix is no error.
    xml.setNamespaceProcessing(false);
    // Per open element: the depth of the innermost segment and of an activity below a segment.
    QList<QString> open;
    QList<int> segmentAt;  // depth of each open segment
    QList<int> activityAt; // depth of each open activity that lies below a segment
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.qualifiedName().toString();
            const int depth = int(open.size());
            open << name;
            // The root counts for nothing, whatever its name, but it is already on the stack, so
            // its end tag still pairs up.
            if (depth == 0)
                continue;
            if (name == QLatin1String("segment")) {
                segmentAt << depth;
            } else if (name == QLatin1String("activity")) {
                if (!segmentAt.isEmpty())
                    activityAt << depth;
            } else if (name == QLatin1String("period")) {
                const QXmlStreamAttributes a = xml.attributes();
                const QString where = periodName(a.value(QLatin1String("ID")).toString(),
                                                 a.value(QLatin1String("name")).toString());
                const QString type = a.value(QLatin1String("type")).toString();
                // In plan > segment > activity > period, segmentAt holds 1 and activityAt holds 2
                // when the period is met at depth 3, so its type is judged. A misplaced period
                // gets only the first message, whatever its type.
                if (activityAt.isEmpty())
                    add(QStringLiteral("period outside an activity of a segment: never read"), where);
                else if (!played.contains(type))
                    add(QStringLiteral("period of a type the application does not play (\"%1\"): it shows "
                                       "nothing")
                            .arg(type),
                        where);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The depth at which the ending element was pushed: 3 when four are open. An element
            // has one name, so at most one of the two lists holds this depth, as its last entry.
            const int depth = int(open.size()) - 1;
            open.removeLast();
            if (!activityAt.isEmpty() && activityAt.last() == depth)
                activityAt.removeLast();
            else if (!segmentAt.isEmpty() && segmentAt.last() == depth)
                segmentAt.removeLast();
        }
    }
}

void PlayProblems::checkCourse(const CourseVO& course)
{
    if (!course.periods())
        return;
    for (const PeriodVO* period : course.periods()->itemsAs<PeriodVO>()) {
        const QString where = periodName(period->id(), period->title());
        const QString url = period->periodUrl();
        const ContentUrlPolicy& policy = period->contentPolicy();
        // Web links are finished within this branch: the policy is asked with true for them and
        // with false for the kinds below.
        if (qobject_cast<const WeblinkVO*>(period)) {
            const QString refusal = policy.refusalOf(url, true);
            if (!refusal.isEmpty())
                add(refusal + QStringLiteral(": refused"), where + QStringLiteral(": ") + url);
            else if (WeblinkVO::extensionOf(url) == QLatin1String("swf"))
                add(QStringLiteral("web link to an swf movie: refused"), where + QStringLiteral(": ") + url);
            continue;
        }
        const auto* question = qobject_cast<const QuestionVO*>(period);
        if (!question && !qobject_cast<const DocumentVO*>(period) && !qobject_cast<const PaperVO*>(period))
            continue;
        // A refusal is tested before the empty page, so a question gets one problem here, not two.
        const QString refusal = policy.refusalOf(url, false);
        if (!refusal.isEmpty())
            add(refusal + QStringLiteral(": refused"), where + QStringLiteral(": ") + url);
        else if (question && url.isEmpty())
            add(QStringLiteral("question page is missing: the question shows no page"), where);
    }
}

QString PlayProblems::report() const
{
    return problems.isEmpty() ? QStringLiteral("no problems found\n") : QStringLiteral("problems:\n") + text;
}
