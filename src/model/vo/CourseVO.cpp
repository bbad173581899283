/*
 * Keeps a learning plan's header and periods, and drives the player through them. A row tap,
 * findPrev and findNext all end in switchTo, which stops the playing period, starts the next one
 * and has createList rebuild the rows. The view must be a PlayScreen for any list work; with
 * another view, or none, that part is skipped. Apart from playing, the course counts its holders
 * and deletes itself when the last one goes.
 */
#include "model/vo/CourseVO.h"

#include "base/PlayScreen.h"
#include "model/vo/PeriodListComponent.h"

#include <QJSEngine>

#include <algorithm>

CourseVO::CourseVO(QObject* parent) : QObject(parent)
{
    // Handed to QML as a plain pointer; QML must never collect it, its holders decide.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

CourseVO::~CourseVO() = default;

// The text setters share this pattern: sameText decides whether the value is a change, and the
// field is stored before the signal so that handlers read the new text.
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

// The view is kept in a QPointer, so it turns null when the screen is destroyed; the course does
// not own it.
void CourseVO::setView(View* value)
{
    if (m_view == value)
        return;
    m_view = value;
    emit viewChanged();
}

// Only records the period; stopping the old one and starting the new one is done in switchTo.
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
    // The course becomes the list's parent, so the list is destroyed with it.
    if (value)
        value->setParent(this);
    // Only a list that is still the course's own child is deleted. deleteLater leaves it alive for
    // handlers of periodsChanged that still refer to it.
    if (old && old->parent() == this)
        old->deleteLater();
    emit periodsChanged();
}

double CourseVO::downloadProgress() const
{
    if (m_downloadTotal <= 0)
        return -1.0;
    // Cast before dividing, as a whole-number division would give 0 until the end. 50 of 200 gives
    // 0.25; 250 of 200 is capped at 1.0.
    return std::clamp(double(m_downloadReceived) / double(m_downloadTotal), 0.0, 1.0);
}

void CourseVO::setDownloadProgress(qint64 received, qint64 total)
{
    // Brought to -1 before the comparison, so a report with total 0 after one with -1 and the same
    // received count emits nothing.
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
    // Covers holders that die without calling release. The lambda uses the pointer only to find
    // the list entry, since the holder is already being destroyed when this signal comes.
    connect(holder, &QObject::destroyed, this, [this, holder] { dropHolder(holder); });
}

void CourseVO::release(QObject* holder)
{
    if (!m_holders.contains(holder))
        return;
    // Without this, a holder that releases and later holds again would have two connections to the
    // course.
    disconnect(holder, &QObject::destroyed, this, nullptr);
    dropHolder(holder);
}

void CourseVO::dropHolder(QObject* holder)
{
    // Deletes only when an entry was really removed, so a course that was never held is left to
    // its creator. A new hold does not call off a deletion already scheduled.
    if (m_holders.removeOne(holder) && m_holders.isEmpty())
        deleteLater();
}

void CourseVO::addPeriod(PeriodVO* period)
{
    if (!period)
        return;
    // Goes through setPeriods so that the new list gets its parent and periodsChanged is emitted;
    // that signal comes while the list is still empty.
    if (!m_periods)
        setPeriods(new ObservableList(&PeriodVO::staticMetaObject));
    m_periods->append(period);
}

int CourseVO::getPeriodsLength() const
{
    return m_periods ? m_periods->count() : 0;
}

// Does not start the period, and does not clear listP first: createList adds its rows to those
// already there.
void CourseVO::showPeriods(PeriodVO* period)
{
    setPlayingPeriod(period);
    createList();
}

void CourseVO::findPrev(PeriodVO* period)
{
    if (!m_periods)
        return;
    const int i = m_periods->indexOf(period);
    // Index 0 has no predecessor, and a period that is not in the list fails the same test.
    if (i > 0)
        switchTo(m_periods->atAs<PeriodVO>(i - 1), false);
}

void CourseVO::findNext(PeriodVO* period)
{
    if (!m_periods)
        return;
    const int i = m_periods->indexOf(period);
    // The lower bound matters: for a missing period, -1 + 1 would start the first one. With 5
    // periods, index 4 is the last and goes nowhere.
    if (i >= 0 && i < m_periods->count() - 1)
        switchTo(m_periods->atAs<PeriodVO>(i + 1), false);
}

void CourseVO::periodListItem_clickHandler(PeriodListComponent* row)
{
    if (row && row->period())
        switchTo(row->period(), true);
}

void CourseVO::switchTo(PeriodVO* next, bool fromRow)
{
    if (!next)
        return;
    auto* shownOn = qobject_cast<PlayScreen*>(m_view.data());
    // A row tap hides the list; hidden before the new period plays, its web view starts at full
    // width (it takes its width from whether the list is shown).
    if (fromRow && shownOn)
        shownOn->setPeriodListVisible(false);
    // Runs before m_playingPeriod changes, while the old period can still be reached. If next is
    // the playing period itself, it is stopped here and starts afresh below.
    if (m_playingPeriod)
        m_playingPeriod->removePeriod();
    setPlayingPeriod(next);
    // The view has to be set before periodPlay, because periods put their controls on that screen.
    next->setView(m_view);
    next->periodPlay();
    // Looked up again after the play, since m_view is null if the screen has been destroyed
    // meanwhile.
    auto* player = qobject_cast<PlayScreen*>(m_view.data());
    if (player)
        player->setPeriod(next);
    // createList only appends, so the old rows must go first.
    if (player)
        player->listP()->clear();
    createList();
    if (player) {
        player->bringPeriodListToFront();
        // Hidden above for a row tap, and no stageChange: the new web view is at full width.
    }
}

// With a row height of 45, 2 rows before give 45, and 3 give 45 × 2 + 10 × 1 = 100.
qreal CourseVO::listOffsetFor(int rowsBefore)
{
    if (rowsBefore <= 1)
        return -1;
    return PeriodListComponent::RowHeight * (rowsBefore - 1) + 10 * (rowsBefore - 2);
}

void CourseVO::createList()
{
    auto* player = qobject_cast<PlayScreen*>(m_view.data());
    if (!player || !m_periods)
        return;
    const QString playingId = m_playingPeriod ? m_playingPeriod->id() : QString();
    // Kept apart from the ID, because an empty ID would equal the empty playingId even when
    // nothing plays.
    const bool anyPlaying = m_playingPeriod;
    int before = 0;
    bool playingSeen = false;
    QList<QObject*> rows;
    rows.reserve(m_periods->count());
    for (QObject* element : m_periods->elements()) {
        auto* period = qobject_cast<PeriodVO*>(element);
        if (!period)
            continue;
        // By identifier: every period that shares the playing period's ID gets a playing row.
        const bool isPlaying = anyPlaying && period->id() == playingId;
        if (isPlaying)
            playingSeen = true;
        else if (!playingSeen)
            ++before;
        auto* row = new PeriodListComponent(PeriodListComponent::shortTitle(period->title()), period,
                                            isPlaying, period->showTypePic(isPlaying));
        connect(row, &PeriodListComponent::clicked, this, &CourseVO::periodListItem_clickHandler);
        rows.append(row);
    }
    player->listP()->appendAll(rows);
    const qreal offset = listOffsetFor(before);
    if (offset >= 0)
        player->setListPScrollOffset(offset);
    // Runs even when the offset was left alone, since a shorter list may have made the old one too
    // large.
    if (player->listPScrollOffset() > player->listPHeight())
        player->setListPScrollOffset(player->listPHeight());
}
