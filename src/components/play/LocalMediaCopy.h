#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QTemporaryFile;

// A copy of a remote medium in a temporary file, for the platform player to read from the file
// instead of from the network. Flash video needs it: the platform's FLV demuxer, fed from a
// network stream (push mode), releases the seek event of every flushing seek once too often, and
// the player seeks on stop, on every loop and whenever its outputs change (which includes its own
// destruction), so each flv link played over the network used freed memory and, now and then,
// crashed the application well after the switch. Read from a file (pull mode) the same demuxer
// seeks soundly.
//
// The copy starts at once; `ready` gives the file's URL, `failed` the reason. Redirects are
// followed only within the medium's own origin, a stall ends the copy as it ends a request to the
// server (Settings::requestStallTimeoutMs); a copy that would leave less than 64 MB free on
// the temporary folder's file system fails. The file is removed with the object.
class LocalMediaCopy : public QObject
{
    Q_OBJECT
public:
    explicit LocalMediaCopy(const QUrl& remote, QObject* parent = nullptr);
    ~LocalMediaCopy() override;

    // A network address of Flash video (http or https, a path ending in ".flv"): the media that
    // are played from a copy.
    static bool isNeededFor(const QUrl& source);

    // Stops the transfer; neither `ready` nor `failed` comes afterwards.
    void abort();
    bool isFinished() const { return m_finished; }

    static constexpr qint64 KeepFreeBytes = 64LL * 1024 * 1024;

signals:
    void ready(const QUrl& file);
    void failed(const QString& reason);

private:
    void take();
    void finish();
    void fail(const QString& reason);

    std::unique_ptr<QTemporaryFile> m_file;
    QPointer<QNetworkReply> m_reply;
    qint64 m_checkedAt = 0;
    bool m_finished = false;
};
