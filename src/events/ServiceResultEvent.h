#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// A result of a server operation (or of a local short-cut), dispatched on the screen that asked.
// Events never bubble: only listeners registered on that very screen receive them.
class ServiceResultEvent
{
public:
    static inline const QString BaseDataStatus = QStringLiteral("baseData");
    static inline const QString CourseDataStatus = QStringLiteral("courseData");
    static inline const QString DownloadDataStatus = QStringLiteral("downloadData");
    static inline const QString AllCourseListStatus = QStringLiteral("allCourseList");
    static inline const QString CourseListStatus = QStringLiteral("courseList");
    static inline const QString AnswerUploadStatus = QStringLiteral("answerUpload");
    static inline const QString MarkUploadStatus = QStringLiteral("markUpload");
    static inline const QString AskUpdateStatus = QStringLiteral("askUpdate");
    static inline const QString NoteUploadStatus = QStringLiteral("noteUpload");
    static inline const QString CheckUpdate = QStringLiteral("checkUpdate");
    static inline const QString NewVersion = QStringLiteral("newVersion");
    static inline const QString CannotWatch = QStringLiteral("cannotWatch");

    explicit ServiceResultEvent(QString type, bool bubbles = false, bool cancelable = false)
        : m_type(std::move(type)), m_bubbles(bubbles), m_cancelable(cancelable)
    {
    }

    const QString& type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }

    // The result; absent (invalid) when the event carries none. Objects travel as QObject*.
    QVariant data;
    // The status array; used only by "newVersion".
    QVariantList eventStatus;

private:
    QString m_type;
    bool m_bubbles;
    bool m_cancelable;
};
