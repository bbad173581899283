#include "model/vo/CourseVO.h"

#include <QJSEngine>

#include <algorithm>

CourseVO::CourseVO(QObject* parent) : QObject(parent)
{
    // Handed to QML as a plain pointer; QML must never collect it, its holders decide.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

CourseVO::~CourseVO() = default;

void CourseVO::setId(const QString& value)
{
    if (sameText(m_id, value))
        return;
    m_id = value;
    emit idChanged();
}

void CourseVO::setTitle(const QString& value)
{
    if (sameText(m_title, value))
        return;
    m_title = value;
    emit titleChanged();
}

void CourseVO::setType(const QString& value)
{
    if (sameText(m_type, value))
        return;
    m_type = value;
    emit typeChanged();
}

void CourseVO::setSubject(const QString& value)
{
    if (sameText(m_subject, value))
        return;
    m_subject = value;
    emit subjectChanged();
}

void CourseVO::setChannel(const QString& value)
{
    if (sameText(m_channel, value))
        return;
    m_channel = value;
    emit channelChanged();
}

void CourseVO::setGrade(const QString& value)
{
    if (sameText(m_grade, value))
        return;
    m_grade = value;
    emit gradeChanged();
}

void CourseVO::setTextBook(const QString& value)
{
    if (sameText(m_textBook, value))
        return;
    m_textBook = value;
    emit textBookChanged();
}

void CourseVO::setReleaseDate(const QString& value)
{
    if (sameText(m_releaseDate, value))
        return;
    m_releaseDate = value;
    emit releaseDateChanged();
}

void CourseVO::setShareLevel(const QString& value)
{
    if (sameText(m_shareLevel, value))
        return;
    m_shareLevel = value;
    emit shareLevelChanged();
}

void CourseVO::setTeacher(const QString& value)
{
    if (sameText(m_teacher, value))
        return;
    m_teacher = value;
    emit teacherChanged();
}

void CourseVO::setSize(const QString& value)
{
    if (sameText(m_size, value))
        return;
    m_size = value;
    emit sizeChanged();
}

void CourseVO::setPlayCounts(int value)
{
    if (m_playCounts == value)
        return;
    m_playCounts = value;
    emit playCountsChanged();
}

void CourseVO::setIntroduction(const QString& value)
{
    if (sameText(m_introduction, value))
        return;
    m_introduction = value;
    emit introductionChanged();
}

void CourseVO::setKnowledge(const QString& value)
{
    if (sameText(m_knowledge, value))
        return;
    m_knowledge = value;
    emit knowledgeChanged();
}

void CourseVO::setImgSource(const QString& value)
{
    if (sameText(m_imgSource, value))
        return;
    m_imgSource = value;
    emit imgSourceChanged();
}

void CourseVO::setView(View* value)
{
    if (m_view == value)
        return;
    m_view = value;
    emit viewChanged();
}

void CourseVO::setPlayingPeriod(PeriodVO* value)
{
    if (m_playingPeriod == value)
        return;
    m_playingPeriod = value;
    emit playingPeriodChanged();
}

void CourseVO::setDownloadUrl(const QString& value)
{
    if (sameText(m_downloadUrl, value))
        return;
    m_downloadUrl = value;
    emit downloadUrlChanged();
}

void CourseVO::setIsDownload(bool value)
{
    if (m_isDownload == value)
        return;
    m_isDownload = value;
    emit isDownloadChanged();
}

void CourseVO::setIsDownloading(bool value)
{
    if (m_isDownloading == value)
        return;
    m_isDownloading = value;
    emit isDownloadingChanged();
}

void CourseVO::setPeriods(ObservableList* value)
{
    if (m_periods == value)
        return;
    ObservableList* old = m_periods;
    m_periods = value;
    if (value)
        value->setParent(this);
    if (old && old->parent() == this)
        old->deleteLater();
    emit periodsChanged();
}

double CourseVO::downloadProgress() const
{
    if (m_downloadTotal <= 0)
        return -1.0;
    return std::clamp(double(m_downloadReceived) / double(m_downloadTotal), 0.0, 1.0);
}

void CourseVO::setDownloadProgress(qint64 received, qint64 total)
{
    if (total <= 0)
        total = -1;
    if (m_downloadReceived == received && m_downloadTotal == total)
        return;
    m_downloadReceived = received;
    m_downloadTotal = total;
    emit downloadProgressChanged();
}

void CourseVO::hold(QObject* holder)
{
    if (!holder || m_holders.contains(holder))
        return;
    m_holders.append(holder);
    connect(holder, &QObject::destroyed, this, [this, holder] { dropHolder(holder); });
}

void CourseVO::release(QObject* holder)
{
    if (!m_holders.contains(holder))
        return;
    disconnect(holder, &QObject::destroyed, this, nullptr);
    dropHolder(holder);
}

void CourseVO::dropHolder(QObject* holder)
{
    if (m_holders.removeOne(holder) && m_holders.isEmpty())
        deleteLater();
}
