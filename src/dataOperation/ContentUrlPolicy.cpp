#include "dataOperation/ContentUrlPolicy.h"

#include <QDir>
#include <QFileInfo>

ContentUrlPolicy ContentUrlPolicy::planFolder(const QString& folder)
{
    ContentUrlPolicy policy;
    QString cleaned = QDir::cleanPath(folder);
    // The root is no plan folder: it would let every file through.
    if (cleaned.isEmpty() || cleaned == QLatin1String("/") || !QDir::isAbsolutePath(cleaned))
        cleaned = QStringLiteral("/nonexistent-plan-folder");
    policy.m_folder = cleaned;
    return policy;
}

bool ContentUrlPolicy::isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool ContentUrlPolicy::insideFolder(const QUrl& url) const
{
    if (!fromPlanFolder() || !url.isLocalFile() || !url.host().isEmpty())
        return false;
    // toLocalFile decodes "%2e%2e" and the like, so ".." cannot hide from cleanPath.
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QString prefix = m_folder + u'/';
    if (!path.startsWith(prefix))
        return false;
    // A link inside the folder that leads out of it (a package places none, but a folder on the
    // phone may hold one) counts where it leads.
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonicalFolder = QFileInfo(m_folder).canonicalFilePath();
        const QString canonical = info.canonicalFilePath();
        if (canonicalFolder.isEmpty() || !canonical.startsWith(canonicalFolder + u'/'))
            return false;
    }
    return true;
}

bool ContentUrlPolicy::allowsContent(const QString& url) const
{
    if (url.isEmpty())
        return true;
    const QUrl parsed(url, QUrl::StrictMode);
    return fromPlanFolder() ? insideFolder(parsed) : isWebUrl(parsed);
}

bool ContentUrlPolicy::allowsWebLink(const QString& url)
{
    return url.isEmpty() || isWebUrl(QUrl(url, QUrl::StrictMode));
}

bool ContentUrlPolicy::allowsPageLoad(const QUrl& url) const
{
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return true;
    return insideFolder(url);
}

QString ContentUrlPolicy::refusalOf(const QString& url, bool webLink) const
{
    if (webLink)
        return allowsWebLink(url) ? QString() : QStringLiteral("web link is not an http or https address");
    if (allowsContent(url))
        return QString();
    return fromPlanFolder() ? QStringLiteral("link leads outside the plan folder")
                            : QStringLiteral("link from the server is not an http or https address");
}
