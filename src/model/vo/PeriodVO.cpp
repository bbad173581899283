/*
 * Keeps a period's values and announces their changes. Each setter first compares, then stores,
 * then signals, so listeners read the new value and setting an equal one stays silent. Four text
 * setters share setObservable(), which adds a generic notice with the old and new value;
 * initialise() bypasses all signals. The play starts from the view: periodPlay() resolves it to a
 * player and registers the period there, which overrides build on.
 */
#include "model/vo/PeriodVO.h"

#include "base/PlayScreen.h"

#include <QMetaMethod>

PeriodVO::PeriodVO(QObject* parent) : QObject(parent) {}

PeriodVO::~PeriodVO() = default;

void PeriodVO::setObservable(QString& field, const QString& value, const char* name,
                             void (PeriodVO::*notify)())
{
    if (sameText(field, value))
        return;
    // The old value is taken out in the same step as the new one goes in, because the notice below
    // needs both.
    const QString old = std::exchange(field, value);
    emit(this->*notify)();
    // Building the notice costs more than the change itself; a period being read has no listener.
    static const QMetaMethod changeSignal = QMetaMethod::fromSignal(&PeriodVO::propertyChange);
    // Without a listener the two QVariants and the converted name are never built.
    if (isSignalConnected(changeSignal))
        emit propertyChange(QString::fromLatin1(name), QVariant(old), QVariant(field));
}

void PeriodVO::setTitle(const QString& value)
{
    setObservable(m_title, value, "title", &PeriodVO::titleChanged);
}

void PeriodVO::setPicLink(const QString& value)
{
    setObservable(m_picLink, value, "picLink", &PeriodVO::picLinkChanged);
}

void PeriodVO::setPeriodUrl(const QString& value)
{
    setObservable(m_periodUrl, value, "periodUrl", &PeriodVO::periodUrlChanged);
}

void PeriodVO::setImgSource(const QString& value)
{
    setObservable(m_imgSource, value, "imgSource", &PeriodVO::imgSourceChanged);
}

void PeriodVO::setId(const QString& value)
{
    if (sameText(m_id, value))
        return;
    m_id = value;
    emit idChanged();
}

void PeriodVO::setBelongSegment(const QString& value)
{
    if (sameText(m_belongSegment, value))
        return;
    m_belongSegment = value;
    emit belongSegmentChanged();
}

void PeriodVO::setBelongActivity(const QString& value)
{
    if (sameText(m_belongActivity, value))
        return;
    m_belongActivity = value;
    emit belongActivityChanged();
}

void PeriodVO::setSegmentOrder(int value)
{
    if (m_segmentOrder == value)
        return;
    m_segmentOrder = value;
    emit segmentOrderChanged();
}

void PeriodVO::setActivityOrder(int value)
{
    if (m_activityOrder == value)
        return;
    m_activityOrder = value;
    emit activityOrderChanged();
}

void PeriodVO::setPeriodOrder(int value)
{
    if (m_periodOrder == value)
        return;
    m_periodOrder = value;
    emit periodOrderChanged();
}

void PeriodVO::setView(View* value)
{
    if (m_view == value)
        return;
    m_view = value;
    emit viewChanged();
}

void PeriodVO::setIsDownload(bool value)
{
    if (m_isDownload == value)
        return;
    m_isDownload = value;
    emit isDownloadChanged();
}

void PeriodVO::initialise(Fields&& fields)
{
    // The strings are moved out of `fields`, so the caller must not read them afterwards.
    // `picLink`, `imgSource`, the view and the content policy are not part of it and keep their
    // values.
    m_id = std::move(fields.id);
    m_title = std::move(fields.title);
    m_periodUrl = std::move(fields.periodUrl);
    m_belongSegment = std::move(fields.belongSegment);
    m_belongActivity = std::move(fields.belongActivity);
    m_segmentOrder = fields.segmentOrder;
    m_activityOrder = fields.activityOrder;
    m_periodOrder = fields.periodOrder;
    m_isDownload = fields.isDownload;
}

PlayScreen* PeriodVO::player() const
{
    return qobject_cast<PlayScreen*>(m_view.data());
}

void PeriodVO::periodPlay()
{
    // Without a player this does nothing and reports nothing, so overrides check player() again
    // before they build their display.
    if (PlayScreen* screen = player())
        screen->setPeriod(this);
}

QString PeriodVO::showTypePic(bool isPlaying)
{
    Q_UNUSED(isPlaying)
    return QStringLiteral("");
}

void PeriodVO::removePeriod() {}
