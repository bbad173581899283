#pragma once

#include "Dao/CourseDocumentReader.h"
#include "base/ObservableList.h"
#include "base/View.h"
#include "model/vo/ClassItemVO.h"
#include "model/vo/CourseVO.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

// The offline library: the learning plans downloaded into ".learnPlanDocs/" in the documents
// folder, one folder per plan named by its ID, holding "{ID}.xml" beside the plan's resources.
//
// Every construction scans the library: it deletes what is not a plan folder, moves "{ID}_m"
// folders into place and lists the plans it can read, in folder name order. Packages being
// extracted are not in the library yet (they are written beside it, see GetDownloadDataHttpResult),
// so a scan never sees half a plan and never deletes one being written.
//
// Nothing outside the library folder and its staging area is ever written or deleted: a plan ID is
// used as a folder name only when it is one plain name, links found in the library are removed as
// links and never followed, and so is a link in the place of the library or its staging area.
class DownloadDataObtain : public QObject
{
    Q_OBJECT
public:
    static inline const QString downPlanListUrl = QStringLiteral(".learnPlanDocs/");
    static inline const QString StagingFolderName = QStringLiteral(".learnPlanStaging");
    static inline const QString DefaultCover = QStringLiteral("assets/class1.jpg");

    // Runs the library scan in the documents folder of the platform. The object lives with `view`
    // unless given another parent.
    explicit DownloadDataObtain(View* view, QObject* parent = nullptr);

    View* view() const { return m_view; }
    // The listed plans (ClassItemVO with id, title, imgSource, releaseDate and size).
    ObservableList* getDownPlanClassItemList() const { return m_list; }

    // A listed plan read anew from its folder, or nullptr when no entry has this ID or its document
    // is gone or no longer readable. The library's screen is made the course's first holder; with
    // no screen the caller owns the course.
    CourseVO* getDownloadCourseData(const QString& id);

    // Deletes the listed plans with the IDs of `plans` from disk and from the list, in order. An ID
    // that is not listed touches nothing; a plan whose folder cannot be deleted keeps its entry.
    void deleteLearnPlan(const QList<ClassItemVO*>& plans);
    void deleteLearnPlan(const ObservableList* plans);

    // The library folder and the staging area beside it, absolute, in the platform's documents
    // folder (or in `documentsFolder`).
    static QString libraryFolder();
    static QString libraryFolder(const QString& documentsFolder);
    static QString stagingArea();
    static QString stagingArea(const QString& documentsFolder);

    // The plan folder exists in the library and the library can list it (its document "{ID}.xml"
    // is well formed and names this ID), or a package of the plan is being extracted: either way
    // the plan need not (and must not) be requested again. False for an ID that is not one plain
    // folder name, and for a folder that the library cannot list (a new package replaces it).
    static bool isPlanPresentOrExtracting(const QString& id);
    static bool isPlanPresent(const QString& id);

    // What one scan found and did (or, without `apply`, would do). Paths are relative to the
    // documents folder.
    struct ScanResult
    {
        QList<ClassItemVO*> entries;
        QStringList deleted;
        QList<QPair<QString, QString>> moved;
    };
    // The library scan of `documentsFolder`. Without `apply` nothing on disk is changed, and the
    // entries are those the scan would list. The entries get `entryParent`. An invalid `now` means
    // the current time, for the relative release texts.
    static ScanResult scanLibrary(const QString& documentsFolder, bool apply, QObject* entryParent,
                                  const QDateTime& now = QDateTime());

    // The offline reading of the plan `id` from the library of `documentsFolder`, without any
    // scan and without changing anything. Empty when the ID is not a plain folder name or the
    // document cannot be read. An invalid `now` means the current time, for the release text.
    static std::unique_ptr<CourseVO> readPlan(const QString& documentsFolder, const QString& id,
                                              const QDateTime& now = QDateTime());

private:
    QPointer<View> m_view;
    ObservableList* m_list;
};

// How the offline library forms URLs and pictures for the course reader: document paths become
// file URLs of the plan folder P followed by the path (no separator added); a period picture that
// is missing on disk gives the period class's default picture; a page question's pages are given
// only when they exist on disk.
class OfflineCoursePolicy : public CourseReadPolicy
{
public:
    // `planFolder`: the plan's folder, absolute, without a trailing "/".
    explicit OfflineCoursePolicy(QString planFolder);

    bool fromLibrary() const override { return true; }
    ContentUrlPolicy contentPolicy() const override { return ContentUrlPolicy::planFolder(m_planFolder); }
    QString documentUrl(QStringView path) const override;
    QString periodImage(const PeriodVO& record, QStringView imgSource) const override;
    QString questionPage(QStringView links, const QString& periodId, QStringView page) const override;

    // The picture of a period class when it has none of its own (null for a plain PeriodVO).
    static QString defaultPicture(const PeriodVO& record);

private:
    QString m_planFolder;
};
