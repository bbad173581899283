#pragma once

#include <QJsonArray>
#include <QString>

class CourseVO;

// What of a learning plan the application will not show, for a teacher to see before the
// students do: the periods it never reads or cannot play and every link it refuses. Each problem
// is {"what", "where"}, as the package check gives them; `text` is the readable form.
struct PlayProblems
{
    QJsonArray problems;
    QString text;

    void add(const QString& what, const QString& where);

    // From the learning plan document: periods outside an activity of a segment (never read) and
    // periods of a type that no period class plays.
    void checkDocument(const QString& planxml);
    // From the course as read: links that the content policy refuses, "swf" web links, question
    // pages that are missing.
    void checkCourse(const CourseVO& course);

    // The readable list ("problems:" and one line each, or "no problems found").
    QString report() const;
};
