#pragma once

#include <QObject>
#include <QString>

// What the pages read of the application itself: the scale from design pixels to the device's
// and the version that the start screen shows. The application is the one face of a run; a page
// shown without it (a test's window) reads this plain one: scale 1, no version.
class ShellFace : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal scaleFactor READ scaleFactor CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    using QObject::QObject;

    virtual qreal scaleFactor() const { return 1; }
    virtual QString version() const { return {}; }
};
