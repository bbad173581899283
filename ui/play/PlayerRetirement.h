#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Lets a released video stage (its platform player and video output, paused and hidden) go once
// its video sink is quiet. The GStreamer video sink hands every frame to the UI thread and waits
// there, up to 300 ms, holding the sink's lock; a state change of the pipeline made on the UI
// thread in that time (the player's destruction, or the output leaving its window) waits for the
// lock, and so the UI stands still until the sink gives up. A paused sink hands over at most the
// frame it pauses on: once no frame has reached the output for longer than the sink ever waits,
// none can be waiting, and the stage is deleted.
//
// It runs in C++ because the stage outlives the delegate whose QML context made it, and with that
// context its script handlers stop.
class PlayerRetirement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The item deleted at the end.
    Q_PROPERTY(QQuickItem* stage READ stage WRITE setStage NOTIFY stageChanged)
    // The video output's QVideoSink, whose frames keep the stage (null for audio).
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    // Longer than the sink waits for a frame to be taken (300 ms).
    static constexpr int QuietMs = 400;
    // However the sink behaves, the stage stays no longer than this.
    static constexpr int LimitMs = 4000;

    explicit PlayerRetirement(QObject* parent = nullptr);

    QQuickItem* stage() const { return m_stage; }
    void setStage(QQuickItem* stage);
    QObject* videoSink() const { return m_videoSink; }
    void setVideoSink(QObject* sink);
    bool running() const { return m_quiet.isActive(); }

    // Takes the stage out of its delegate into the window's content item, hidden, and starts
    // waiting for quiet; the stage goes when it comes.
    Q_INVOKABLE void start();

signals:
    void stageChanged();
    void videoSinkChanged();
    void runningChanged();

private:
    void frameShown();
    void finish();

    QPointer<QQuickItem> m_stage;
    QPointer<QObject> m_videoSink;
    QMetaObject::Connection m_frames;
    QTimer m_quiet;
    QTimer m_limit;
};
