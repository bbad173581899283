#pragma once

#include "dataOperation/ContentUrlPolicy.h"
#include "model/vo/CourseVO.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <memory>
#include <optional>

class PeriodVO;

// What differs between reading a learning plan document that came from the server and one kept in
// the offline library: the version gate, how document paths become URLs, the pictures, and two
// flags. The reader asks its policy and nothing else; `OnlineCoursePolicy` below is the server's,
// the offline library brings its own.
//
// Paths given to the policy are as they stand in the document: relative to the plan's root,
// beginning with "/", possibly empty (an absent attribute). They are views into the reader's
// buffer, valid only during the call. The reader calls the policy on its own thread, once per
// course or period and field, in reading order.
class CourseReadPolicy
{
public:
    virtual ~CourseReadPolicy() = default;

    // True when a document with this root `versionName` (possibly empty) must not be read.
    virtual bool refuses(const QString& versionName) const
    {
        Q_UNUSED(versionName)
        return false;
    }
    // True when the plan comes from the offline library: the course and every period get
    // `isDownload` true, and a question keeps its class's kind name (the document's
    // `questionTypeName` is not taken).
    virtual bool fromLibrary() const = 0;

    // The URL of a document path: the content of every period whose `links` is a path (all but
    // web links, which are complete URLs and are used unchanged), and by default the cover.
    virtual QString documentUrl(QStringView path) const = 0;
    // The course's cover picture, from the root `imgSource`.
    virtual QString courseImage(QStringView imgSource) const { return documentUrl(imgSource); }
    // A period's thumbnail picture, from its `imgSource`. `record` is the period as far as it has
    // been read: its class is final; its id, title, positions, class fields and content URLs are
    // set. A null QString leaves the picture unset.
    virtual QString periodImage(const PeriodVO& record, QStringView imgSource) const = 0;
    // A page of a page question (one without `resourceID`): `page` is "Show.html" (the question
    // page, which becomes `periodUrl`) or "Answer.html" (`answerUrl`). The page lives in the
    // question's folder `links` and is named after the period's ID. An empty text means that the
    // page is not there.
    virtual QString questionPage(QStringView links, const QString& periodId, QStringView page) const = 0;

    // Where the plan's content may come from; every period gets it (PeriodVO::contentPolicy).
    virtual ContentUrlPolicy contentPolicy() const { return ContentUrlPolicy::server(); }

    // The course's release text from the `releaseDate` element: relative to the current instant,
    // unless a clock is set (tools that must give the same answer at any time set one).
    QString relativeDate(const QString& releaseDate) const;
    void setClock(const QDateTime& now, const QTimeZone& zone);

private:
    std::optional<QDateTime> m_now;
    QTimeZone m_zone;
};

// The server's reading: every path is appended to the answer's `resource` prefix as plain text,
// without a separator; the pages of a page question are always given; the document's version is
// tested against the recognised one.
class OnlineCoursePolicy : public CourseReadPolicy
{
public:
    // `recognizeVersion` empty: no version gate.
    explicit OnlineCoursePolicy(const QString& resource, const QString& recognizeVersion = QString());

    bool refuses(const QString& versionName) const override;
    bool fromLibrary() const override { return false; }
    ContentUrlPolicy contentPolicy() const override { return ContentUrlPolicy::server(); }
    QString documentUrl(QStringView path) const override;
    QString periodImage(const PeriodVO& record, QStringView imgSource) const override;
    QString questionPage(QStringView links, const QString& periodId, QStringView page) const override;

    const QString& resource() const { return m_resource; }

private:
    QString m_resource;
    QString m_recognizeVersion;
};

// Reads a learning plan document into a CourseVO with a streaming XML reader.
//
// The document: root attributes `ID`, `imgSource`, `versionName`, `version`, `versionDiscribe`;
// header elements (`learnPlanName`, `type`, `channel`, ...) looked up among all descendants of the
// root, so a wrapper element around them is allowed: each is expected once, and when one occurs
// more than once the first in document order counts. An element's text is all the text inside
// it, child elements' included, without leading and trailing white space. The body: every
// `segment` anywhere (in document order), every `activity` anywhere below a segment, every
// `period` anywhere below an activity. A segment nested in a segment, or an activity nested in an
// activity, reads the periods below it once for each enclosing element of that name, each time
// as a new record with the positions of that enclosing pair. Element and attribute names are
// matched exactly as written (prefix included; namespaces play no part); absent attributes and
// elements read as empty text, never as unset.
//
// Speed: one pass that builds the records as it goes. Only a document that nests segments in
// segments or activities in activities is read a second time, in an order-keeping way.
//
// Thread: any; the course and its periods belong to the calling thread.
class CourseDocumentReader
{
public:
    enum class Outcome
    {
        Read,      // `course` holds the plan
        Refused,   // the policy refused the document's version; no course
        Malformed, // the text is not a well-formed XML document; no course
    };

    // The root element's attributes as written (empty when absent).
    struct Root
    {
        QString id;
        QString imgSource;
        QString versionName;
        QString version;
        QString versionDiscribe;
    };

    struct Result
    {
        Outcome outcome = Outcome::Malformed;
        // Set for Read, with no parent and no holder: the caller owns it.
        std::unique_ptr<CourseVO> course;
        Root root;
        // For Malformed: what the XML reader found wrong, and where.
        QString error;
        qint64 line = 0;
        qint64 column = 0;
    };

    // An empty text, or one of white space only, is no error: it reads as a plan with empty header
    // fields, an empty `id` and no periods (the version gate passes it). A refused document is
    // still checked to its end, so a malformed one is Malformed whatever its version says.
    //
    // The QString form reads the text as it stands (an encoding declaration plays no part); the
    // QByteArray form decodes the bytes as XML says (byte order mark, encoding declaration,
    // UTF-8 by default).
    static Result read(const QString& xml, const CourseReadPolicy& policy);
    static Result read(const QByteArray& xml, const CourseReadPolicy& policy);

    // The integer part of a number written as text ("12.7" gives 12, "-3.9" gives -3, "1e3" gives
    // 1000); white space around it is allowed. Anything not a finite number gives 0; a number
    // beyond the 32-bit range gives the nearest 32-bit value.
    static int integerPart(QStringView text);
};
