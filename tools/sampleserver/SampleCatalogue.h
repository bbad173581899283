#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The content the sample course server offers, read from the built content folder once at start
// and answered from memory afterwards (so the answers can be given from any thread).
//
// Plan documents and packages are completed at start: "{{SERVER}}" becomes the server's own base
// URL (web links are complete URLs) and "{{RELEASE_DATE}}" the plan's start, which is kept relative
// to the moment the server starts, so a plan that has not started yet stays in the future.
class SampleCatalogue
{
public:
    struct Plan
    {
        QString id;
        QString name;
        QString channelCode;
        QString subjectId;
        QString textBookId;
        QString gradeLevelCode;
        QString teacher;
        QString imgSource; // relative to the list's `resource`
        QDateTime start;   // UTC
        QString document;  // the learning plan document, completed
        QByteArray package;
    };

    // Which plans a one-subject list holds; an empty code matches every plan.
    struct Filter
    {
        QString channelCode;
        QString gradeLevelCode;
        QString subjectId;
        QString textBookId;
    };

    // Reads `contentDir` (made by content-src/build_content.py) for a server at `baseUrl` (ending
    // in "/"), with plan starts relative to `now`. False, with `error` set, when the content is
    // missing or damaged.
    bool load(const QString& contentDir, const QString& baseUrl, const QDateTime& now, QString* error);

    // The plans, newest start first (that is the order of the lists).
    const QList<Plan>& plans() const { return m_plans; }
    const Plan* plan(const QString& id) const;

    // A page (from 1) of a course list answer: the JSON object escaped and wrapped in one character
    // at each end, as the server sends it. A page past the end has an empty `learnplanlist`.
    QString listAnswer(const Filter& filter, int page) const;
    // The JSON text inside a list answer, before escaping (for tests and the index page).
    QString listJson(const Filter& filter, int page) const;
    // The detail answer of a plan: {resource, planurl, planxml}, escaped and wrapped.
    std::optional<QString> detailAnswer(const QString& id) const;
    const QByteArray& baseDataPackage() const { return m_baseData; }
    // The version file naming `latest` as the newest application version.
    QByteArray versionFile(const QString& latest, const QString& content) const;
    const QByteArray& updatePage() const { return m_updatePage; }

    const QString& baseUrl() const { return m_baseUrl; }
    const QString& contentDir() const { return m_contentDir; }

    int pageSize = 6;

    // The date form of the lists and documents: "yyyy-MM-dd hh:mm:ss.0", in UTC.
    static QString dateText(const QDateTime& utc);
    // One character at each end of the escaped JSON text.
    static QString wrap(const QString& json);

private:
    QString m_contentDir;
    QString m_baseUrl;
    QList<Plan> m_plans;
    QByteArray m_baseData;
    QByteArray m_updatePage;
};
