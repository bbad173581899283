#pragma once

#include "RecordingServer.h"

#include <QFile>
#include <QString>
#include <QUrl>

// The sample content's two lesson videos (tools/sampleserver/content-src/media): as file URLs, and
// as the answers of a test server at web/lesson.mp4 and web/lesson.flv. A test that includes this
// defines TAVORO_SAMPLE_MEDIA_DIR.

inline QString sampleVideoUrl(const QString& name)
{
    return QUrl::fromLocalFile(QStringLiteral(TAVORO_SAMPLE_MEDIA_DIR "/") + name).toString();
}

inline void serveSampleVideos(RecordingServer& server)
{
    const auto answer = [](const QString& name, const char* type) {
        QFile file(QStringLiteral(TAVORO_SAMPLE_MEDIA_DIR "/") + name);
        return RecordingServer::Answer::bytes(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                                              type);
    };
    server.setAnswer(QStringLiteral("web/lesson.mp4"), answer(QStringLiteral("lesson.mp4"), "video/mp4"));
    server.setAnswer(QStringLiteral("web/lesson.flv"), answer(QStringLiteral("lesson.flv"), "video/x-flv"));
}
