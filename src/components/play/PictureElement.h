/*
 * Holds what a page needs to draw one picture: its source, four margins and a spoken description.
 * Setters store the value and emit a change signal, through which bound QML properties refresh.
 * The four margins share a single signal, so a listener reads all of them again whichever one
 * moved.
 */
#pragma once

#include "components/play/PlayElement.h"

#include <QString>

// A picture in an area of the player (kind "picture", ui/play/PictureElement.qml). It fills its
// area less the four margins (design pixels; all 0 by default, so it fills the whole area), scaled
// to fit and centred. `description` is what a screen reader says of it. Clearing `source` shows
// nothing.
class PictureElement : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal leftMargin READ leftMargin WRITE setLeftMargin NOTIFY marginsChanged)
    Q_PROPERTY(qreal topMargin READ topMargin WRITE setTopMargin NOTIFY marginsChanged)
    Q_PROPERTY(qreal rightMargin READ rightMargin WRITE setRightMargin NOTIFY marginsChanged)
    Q_PROPERTY(qreal bottomMargin READ bottomMargin WRITE setBottomMargin NOTIFY marginsChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
public:
    explicit PictureElement(QObject* parent = nullptr) : PlayElement(QStringLiteral("picture"), parent) {}
    // Delegates to the other constructor for the kind and parent, then fills the field directly:
    // nothing can be connected to the new object yet, so no signal is needed.
    explicit PictureElement(const QString& source, QObject* parent = nullptr) : PictureElement(parent)
    {
        m_source = source;
    }

    const QString& source() const { return m_source; }
    void setSource(const QString& source)
    {
        if (source == m_source)
            return;
        m_source = source;
        emit sourceChanged();
    }
    qreal leftMargin() const { return m_left; }
    qreal topMargin() const { return m_top; }
    qreal rightMargin() const { return m_right; }
    qreal bottomMargin() const { return m_bottom; }
    void setLeftMargin(qreal v) { setMargin(m_left, v); }
    void setTopMargin(qreal v) { setMargin(m_top, v); }
    void setRightMargin(qreal v) { setMargin(m_right, v); }
    void setBottomMargin(qreal v) { setMargin(m_bottom, v); }
    // Stores all four before its one signal, so a listener never lays the picture out with a mix
    // of old and new margins. Unlike the single setters it emits even when nothing changed.
    void setMargins(qreal left, qreal top, qreal right, qreal bottom)
    {
        m_left = left;
        m_top = top;
        m_right = right;
        m_bottom = bottom;
        emit marginsChanged();
    }
    const QString& description() const { return m_description; }
    void setDescription(const QString& text)
    {
        if (text == m_description)
            return;
        m_description = text;
        emit descriptionChanged();
    }

signals:
    void sourceChanged();
    void marginsChanged();
    void descriptionChanged();

private:
    // Takes the field by reference so that the four single setters share one comparison and one
    // signal. The comparison is exact, so even a tiny difference is stored and told.
    void setMargin(qreal& field, qreal v)
    {
        if (field == v)
            return;
        field = v;
        emit marginsChanged();
    }

    QString m_source;
    qreal m_left = 0;
    qreal m_top = 0;
    qreal m_right = 0;
    qreal m_bottom = 0;
    // A general text meaning "picture", which gives a screen reader something to say until
    // setDescription supplies a better one.
    QString m_description = QStringLiteral("图片");
};
