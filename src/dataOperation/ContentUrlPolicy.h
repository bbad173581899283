#pragma once

#include <QString>
#include <QUrl>

// Where a plan's content may come from, and what its pages may load. A plan's documents, papers,
// question pages and web links are written by a teacher or handed out by a server, so they are
// untrusted: a page of a downloaded plan may reach files of its own plan folder only, and content
// from the server may reach no local file at all.
//
// One policy belongs to each period (the reading of the plan gives it) and goes with the period's
// web view to the page guard, which asks it about every load the page makes. It is a small value,
// copied freely.
class ContentUrlPolicy
{
public:
    // What the student hears when a period's link is refused, as for a resource that cannot play.
    static inline const QString RefusedToast = QStringLiteral("系统无法播放当前资源！");

    // Content from the server (the default): only http and https.
    ContentUrlPolicy() = default;
    static ContentUrlPolicy server() { return ContentUrlPolicy(); }
    // Content of a downloaded plan, in the plan folder `folder` (absolute).
    static ContentUrlPolicy planFolder(const QString& folder);

    bool fromPlanFolder() const { return !m_folder.isEmpty(); }
    // The plan folder, cleaned, without a trailing "/"; empty for content from the server.
    const QString& folder() const { return m_folder; }

    // Whether a period may load its content (a document, paper or question page, a question
    // picture) from `url`: from the server an http or https URL; from a plan folder a file URL
    // that stays inside the folder once "." and ".." are resolved (and links followed, for a file
    // that exists). An empty address is no link at all and is allowed: it shows nothing.
    bool allowsContent(const QString& url) const;
    // Whether a web link may be presented: a complete http or https URL, whatever the plan's origin.
    static bool allowsWebLink(const QString& url);
    // Whether a page shown under this policy may load `url` (a picture, a script, a frame, a
    // request, a navigation): file URLs only inside the plan folder, and none for content from
    // the server; every other scheme is left to the web engine's own rules.
    bool allowsPageLoad(const QUrl& url) const;

    // Why a content (or, with `webLink`, a web link) address is refused, in a few words for the
    // inspector; "" when it is allowed.
    QString refusalOf(const QString& url, bool webLink) const;

private:
    static bool isWebUrl(const QUrl& url);
    bool insideFolder(const QUrl& fileUrl) const;

    QString m_folder;
};
