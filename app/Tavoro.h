#pragma once

#include "base/ShellFace.h"

#include <memory>

class Device;
class Navigator;
class QQmlApplicationEngine;

// The application object: it configures the screen stack (design density, resizing for the
// on-screen keyboard), keeps the device awake once it has created itself, and opens the user
// record's store. It is the pages' face of the application (Tavoro.Core's Shell).
class Tavoro : public ShellFace
{
    Q_OBJECT
public:
    static constexpr int DesignDensity = 240;

    explicit Tavoro(Device* device, QObject* parent = nullptr);
    ~Tavoro() override;

    // Loads the first screen; false when the window could not be created.
    bool start(QQmlApplicationEngine& engine);

    qreal scaleFactor() const override;
    QString version() const override;

    Navigator* navigator() const { return m_navigator; }

private:
    void trimHeapAfterFirstFrame(QQmlApplicationEngine& engine);

    Device* m_device;
    Navigator* m_navigator;
};
