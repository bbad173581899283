/*
 * Deletes a video stage after a wait run by two single-shot timers. start() detaches the stage and
 * starts both; each frame restarts the quiet one, and whichever runs out first calls finish().
 */
#include "PlayerRetirement.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVideoSink>

PlayerRetirement::PlayerRetirement(QObject* parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(QuietMs);
    m_limit.setSingleShot(true);
    m_limit.setInterval(LimitMs);
    connect(&m_quiet, &QTimer::timeout, this, &PlayerRetirement::finish);
    connect(&m_limit, &QTimer::timeout, this, &PlayerRetirement::finish);
}

void PlayerRetirement::setStage(QQuickItem* stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    emit stageChanged();
}

void PlayerRetirement::setVideoSink(QObject* sink)
{
    if (sink == m_videoSink)
        return;
    disconnect(m_frames);
    m_videoSink = sink;
    if (auto* videoSink = qobject_cast<QVideoSink*>(sink))
        m_frames = connect(videoSink, &QVideoSink::videoFrameChanged, this, &PlayerRetirement::frameShown);
    emit videoSinkChanged();
}

void PlayerRetirement::start()
{
    // A repeated call must not push the limit back.
    if (m_quiet.isActive())
        return;
    if (m_stage) {
        // Out of the delegate, which goes now, into the window's content item, hidden; the same
        // window, so that the output keeps its video sink until the stage goes.
        QQuickItem* host = m_stage->window() ? m_stage->window()->contentItem() : nullptr;
        QQmlEngine::setObjectOwnership(m_stage, QQmlEngine::CppOwnership);
        m_stage->setVisible(false);
        // The QObject parent governs lifetime, the parent item the scene; both must leave the
        // delegate.
        m_stage->setParent(host);
        if (host)
            m_stage->setParentItem(host);
    }
    m_quiet.start();
    m_limit.start();
    emit runningChanged();
}

void PlayerRetirement::frameShown()
{
    // A frame at 300 ms moves the end from 400 to 700 ms; m_limit is not restarted, so 4000 ms
    // still holds.
    if (m_quiet.isActive())
        m_quiet.start();
}

void PlayerRetirement::finish()
{
    m_quiet.stop();
    m_limit.stop();
    disconnect(m_frames);
    // The QPointer is null if the stage was already destroyed, for instance with its window.
    if (m_stage)
        m_stage->deleteLater();
}
