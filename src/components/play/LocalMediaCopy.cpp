/*
 * Streams a remote medium into a temporary file and reports one outcome. Each readyRead runs
 * take(), which appends the received bytes and now and then checks free space; finish() drains the
 * rest and emits ready or failed. Problems on the way go through fail(), which aborts first.
 * m_finished and the cleared m_reply mark the end, and the slots test them before touching the
 * reply.
 */
#include "components/play/LocalMediaCopy.h"

#include "platform/FreeSpace.h"
#include "platform/Platform.h"
#include "platform/ThreadNetwork.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

namespace {
// How often, in bytes written, the free space is looked at again.
constexpr qint64 CheckEveryBytes = qint64(1024) * 1024;
} // namespace

// The file name keeps the medium's suffix: a path ending in "clip.flv" gives a name ending in
// ".flv".
LocalMediaCopy::LocalMediaCopy(const QUrl& remote, QObject* parent)
    : QObject(parent),
      m_file(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tavoro-media-XXXXXX.") +
                                              QFileInfo(remote.path()).suffix()))
{
    QNetworkAccessManager* manager = threadNetwork();
    if (!m_file->open() || !manager) {
        // Told once the caller could listen.
        QMetaObject::invokeMethod(
            this, [this] { fail(QStringLiteral("no room for a copy of the medium")); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(remote);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // As for the requests to the server: a stall ends the copy, a long transfer does not.
    const int stallMs = Platform::settings().requestStallTimeoutMs;
    if (stallMs > 0)
        request.setTransferTimeout(stallMs);
    m_reply = manager->get(request);
    connect(m_reply, &QIODevice::readyRead, this, &LocalMediaCopy::take);
    connect(m_reply, &QNetworkReply::finished, this, &LocalMediaCopy::finish);
}

LocalMediaCopy::~LocalMediaCopy()
{
    abort();
}

bool LocalMediaCopy::isNeededFor(const QUrl& source)
{
    const QString scheme = source.scheme().toLower();
    // Only the path is tested, so "/a.FLV?x=1" matches despite its query and capitals.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           source.path().endsWith(QLatin1String(".flv"), Qt::CaseInsensitive);
}

void LocalMediaCopy::abort()
{
    m_finished = true;
    if (QNetworkReply* reply = m_reply.data()) {
        // Cleared and disconnected before the abort, because QNetworkReply::abort() emits
        // finished() itself and would otherwise re-enter finish().
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void LocalMediaCopy::take()
{
    if (!m_reply || m_finished)
        return;
    const QByteArray bytes = m_reply->readAll();
    if (m_file->write(bytes) != bytes.size()) {
        fail(QStringLiteral("the copy of the medium could not be written"));
        return;
    }
    // With the last check at 0, reaching 1,200,000 bytes passes the 1,048,576 step and triggers a
    // check; the next is due from 2,248,576.
    if (m_file->pos() - m_checkedAt >= CheckEveryBytes) {
        m_checkedAt = m_file->pos();
        const std::optional<FreeSpace> space = FreeSpace::ofDescriptor(m_file->handle());
        // When the free space cannot be determined, the copy goes on.
        if (space && space->availableBytes < quint64(KeepFreeBytes))
            fail(QStringLiteral("no room for a copy of the medium"));
    }
}

void LocalMediaCopy::finish()
{
    if (!m_reply || m_finished)
        return;
    // Bytes may still be buffered in the reply. This call can itself fail and clear m_reply, hence
    // the second test of m_finished before the reply is read.
    take();
    if (m_finished)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    const QString reason = m_reply->errorString();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_reply->deleteLater();
    m_reply = nullptr;
    m_finished = true;
    if (error != QNetworkReply::NoError || status >= 400) {
        emit failed(reason);
        return;
    }
    // Pushes buffered bytes out of the still open file, so that a reader opening it by name finds
    // the whole medium.
    m_file->flush();
    emit ready(QUrl::fromLocalFile(m_file->fileName()));
}

void LocalMediaCopy::fail(const QString& reason)
{
    // Holds back the constructor's queued failure when abort() was called before it arrived.
    if (m_finished && !m_reply)
        return;
    abort();
    emit failed(reason);
}
