/*
 * Pins down the behaviour of the course and period records without reading a document: change
 * notices, property order, per-class default values, ownership and download progress. Properties
 * are reached through Qt's meta-object system where one test covers several fields or classes, and
 * signals are counted with QSignalSpy. Much of it turns on the difference between an unset (null)
 * text and an empty one, which QString's comparison treats as equal and which is therefore checked
 * with isNull().
 */
#include "model/vo/CheckboxQVO.h"
#include "model/vo/CourseVO.h"
#include "model/vo/DocumentVO.h"
#include "model/vo/IWebViewExtension.h"
#include "model/vo/JudgeQVO.h"
#include "model/vo/MediaVO.h"
#include "model/vo/PaperVO.h"
#include "model/vo/PictureVO.h"
#include "model/vo/QuestionVO.h"
#include "model/vo/RadioQVO.h"
#include "model/vo/SubjectiveQVO.h"
#include "model/vo/VideoVO.h"
#include "model/vo/WeblinkVO.h"

#include <QtTest>

class TestCourseModel : public QObject
{
    Q_OBJECT
private slots:
    void observableFields_data();
    void observableFields();
    void otherFieldsSendNoChangeNotice();
    void fieldOrder();
    void classValues_data();
    void classValues();
    void periodContractDefaults();
    void courseDefaults();
    void downloadProgress();
};

void TestCourseModel::observableFields_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("title") << QByteArray("title");
    QTest::newRow("picLink") << QByteArray("picLink");
    QTest::newRow("periodUrl") << QByteArray("periodUrl");
    QTest::newRow("imgSource") << QByteArray("imgSource");
}

void TestCourseModel::observableFields()
{
    QFETCH(QByteArray, field);
    // A subclass sends the same notices as the base.
    RadioQVO period;
    // Finding the property by name lets one function cover the four fields. An unknown name gives
    // index -1 and an invalid property, which the next check reports.
    const QMetaProperty property =
        period.metaObject()->property(period.metaObject()->indexOfProperty(field.constData()));
    QVERIFY(property.isValid() && property.isWritable() && property.hasNotifySignal());
    QSignalSpy changes(&period, &PeriodVO::propertyChange);
    // Two signals are watched: propertyChange, shared by the observable fields with name, old and
    // new value as arguments, and the property's own notify signal. Both must fire equally often.
    QSignalSpy notify(&period, property.notifySignal());

    // Unset to empty text is a change; the notice names the field and carries old and new value.
    QVERIFY(property.write(&period, QString("")));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), QString::fromLatin1(field));
    QVERIFY(changes.at(0).at(1).toString().isNull());
    QCOMPARE(changes.at(0).at(2).toString(), QStringLiteral(""));
    // The comparison above would also pass for a null text, so being empty but set needs its own
    // check.
    QVERIFY(!changes.at(0).at(2).toString().isNull());

    property.write(&period, QStringLiteral("a"));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(1).toString(), QStringLiteral(""));
    QCOMPARE(changes.at(1).at(2).toString(), QStringLiteral("a"));
    // The field already holds its new value when listeners hear of it.
    QCOMPARE(property.read(&period).toString(), QStringLiteral("a"));

    // The same value again: no notice.
    property.write(&period, QStringLiteral("a"));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(notify.size(), 2);

    // Going back to unset is a change too, and the new value must arrive as null rather than as
    // empty text.
    property.write(&period, QString());
    QCOMPARE(changes.size(), 3);
    QCOMPARE(changes.at(2).at(1).toString(), QStringLiteral("a"));
    QVERIFY(changes.at(2).at(2).toString().isNull());
    QCOMPARE(notify.size(), 3);
}

// These setters must stay silent on propertyChange, or a listener for the observable fields would
// be called for them as well. The ID still has its own signal, sent for a new value and not for a
// repeated one.
void TestCourseModel::otherFieldsSendNoChangeNotice()
{
    QuestionVO period;
    QSignalSpy changes(&period, &PeriodVO::propertyChange);
    QSignalSpy idChanged(&period, &PeriodVO::idChanged);
    period.setId("p1");
    period.setBelongSegment("S");
    period.setSegmentOrder(3);
    period.setIsDownload(true);
    period.setAnswerUrl("u");
    period.setSelectNum(5);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(idChanged.size(), 1);
    period.setId("p1");
    QCOMPARE(idChanged.size(), 1);
}

void TestCourseModel::fieldOrder()
{
    // The records' fields, in their order (tools list them so).
    auto names = [](const QMetaObject& mo) {
        QStringList out;
        // Starting at QObject's own property count skips objectName. Inherited properties come
        // before a class's own, so a subclass lists its base's fields first.
        for (int i = QObject::staticMetaObject.propertyCount(); i < mo.propertyCount(); ++i)
            out << QString::fromLatin1(mo.property(i).name());
        return out;
    };
    QCOMPARE(names(CourseVO::staticMetaObject), (QStringList{"id",
                                                             "title",
                                                             "type",
                                                             "subject",
                                                             "channel",
                                                             "grade",
                                                             "textBook",
                                                             "releaseDate",
                                                             "shareLevel",
                                                             "teacher",
                                                             "size",
                                                             "playCounts",
                                                             "introduction",
                                                             "knowledge",
                                                             "imgSource",
                                                             "periods",
                                                             "view",
                                                             "playingPeriod",
                                                             "downloadUrl",
                                                             "isDownload",
                                                             "isDownloading",
                                                             "downloadReceived",
                                                             "downloadTotal",
                                                             "downloadProgress"}));
    const QStringList period{"id",
                             "title",
                             "picLink",
                             "periodUrl",
                             "imgSource",
                             "belongSegment",
                             "belongActivity",
                             "segmentOrder",
                             "activityOrder",
                             "periodOrder",
                             "view",
                             "isDownload"};
    QCOMPARE(names(PeriodVO::staticMetaObject), period);
    const QStringList question{"typeID",    "typeName",  "questionTypeName",
                               "selectNum", "answerUrl", "resourceID"};
    // The answer state the question periods keep follows the fields read from the document.
    const QStringList answerState{"answerContents", "answersExplanation", "isMarked"};
    // The expected list is joined in order of inheritance: the period's fields, then the
    // question's, then the answer state. A property inserted or moved in a base class shifts the
    // lists of its subclasses.
    QCOMPARE(names(CheckboxQVO::staticMetaObject), period + question + answerState);
}

// The records get the test object as parent, so they live until it is destroyed and the rows can
// hold bare pointers. The cast to QObject* is needed because the value's type must match the
// column's.
void TestCourseModel::classValues_data()
{
    QTest::addColumn<QObject*>("record");
    QTest::addColumn<QString>("typeID");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("selectNum");
    QTest::newRow("QuestionVO") << static_cast<QObject*>(new QuestionVO(this)) << "subjective"
                                << "主观题" << 10;
    QTest::newRow("RadioQVO") << static_cast<QObject*>(new RadioQVO(this)) << "radio"
                              << "单项选择题" << 4;
    QTest::newRow("CheckboxQVO") << static_cast<QObject*>(new CheckboxQVO(this)) << "checkbox"
                                 << "多项选择题" << 4;
    QTest::newRow("JudgeQVO") << static_cast<QObject*>(new JudgeQVO(this)) << "judge"
                              << "判断题" << 2;
    QTest::newRow("SubjectiveQVO") << static_cast<QObject*>(new SubjectiveQVO(this)) << "subjective"
                                   << "主观题" << 1;
}

void TestCourseModel::classValues()
{
    QFETCH(QObject*, record);
    QFETCH(QString, typeID);
    QFETCH(QString, typeName);
    QFETCH(int, selectNum);
    auto* q = qobject_cast<QuestionVO*>(record);
    QVERIFY(q);
    QCOMPARE(q->typeID(), typeID);
    QCOMPARE(q->typeName(), typeName);
    QCOMPARE(q->selectNum(), selectNum);
    QCOMPARE(q->questionTypeName(), QStringLiteral(""));
    QCOMPARE(q->resourceID(), QStringLiteral(""));
    // The answer URL starts unset while the two texts above start empty, so a reader of the record
    // can tell "never set" from "set to nothing".
    QVERIFY(q->answerUrl().isNull());
    QVERIFY(qobject_cast<IWebViewExtension*>(record));
}

void TestCourseModel::periodContractDefaults()
{
    PeriodVO plain;
    QCOMPARE(plain.showTypePic(true), QStringLiteral(""));
    // Called on a bare period that has neither content nor view: the base versions must cope with
    // that, and the checks below find the defaults still in place.
    plain.periodPlay();
    plain.removePeriod();
    QVERIFY(plain.id().isNull());
    QCOMPARE(plain.segmentOrder(), 0);
    QVERIFY(!plain.isDownload());
    QVERIFY(plain.view() == nullptr);

    View player("periodPlay");
    plain.setView(&player);
    QCOMPARE(plain.view(), &player);

    // Web-view periods, and only they, answer to the web view interface.
    VideoVO video;
    MediaVO media;
    PictureVO picture;
    DocumentVO document;
    PaperVO paper;
    WeblinkVO weblink;
    QVERIFY(!qobject_cast<IWebViewExtension*>(&plain));
    QVERIFY(!qobject_cast<IWebViewExtension*>(&video));
    QVERIFY(!qobject_cast<IWebViewExtension*>(&media));
    QVERIFY(!qobject_cast<IWebViewExtension*>(&picture));
    // The list needs its element type spelled out, since pointers to three different classes would
    // not agree on one by themselves.
    for (QObject* web : std::initializer_list<QObject*>{&document, &paper, &weblink}) {
        IWebViewExtension* extension = qobject_cast<IWebViewExtension*>(web);
        QVERIFY(extension);
        extension->stageChange(); // not on a screen: ignored
    }
}

void TestCourseModel::courseDefaults()
{
    CourseVO course;
    QVERIFY(course.periods() == nullptr); // none until read
    QVERIFY(course.view() == nullptr);
    QVERIFY(course.playingPeriod() == nullptr);
    QCOMPARE(course.playCounts(), 0);
    QVERIFY(!course.isDownload());
    QVERIFY(!course.isDownloading());
    QVERIFY(course.downloadUrl().isNull());

    QSignalSpy downloading(&course, &CourseVO::isDownloadingChanged);
    course.setIsDownloading(true);
    // The repeated value must not send a second signal; the spy expects one for the two calls.
    course.setIsDownloading(true);
    QCOMPARE(downloading.size(), 1);

    // The course owns its period list; the list owns its periods.
    auto* periods = new ObservableList(&PeriodVO::staticMetaObject);
    // Guarded pointer, so the test can see the period disappear when its list is deleted.
    QPointer<PeriodVO> period = new VideoVO;
    periods->append(period);
    course.setPeriods(periods);
    QCOMPARE(periods->parent(), &course);
    course.setPlayingPeriod(period);
    QCOMPARE(course.playingPeriod(), period.data());
    // Deletes the list directly, behind the course's back. The period goes with its list, and both
    // getters of the course must then give null instead of dangling pointers.
    delete periods;
    QVERIFY(!period);
    QVERIFY(course.periods() == nullptr);
    QVERIFY(course.playingPeriod() == nullptr);
}

// Progress is received divided by total, or -1 while the total is unknown. 100 of -1 stays at
// -1.0, 250 of 1000 gives 0.25 and 1000 of 1000 gives 1.0.
void TestCourseModel::downloadProgress()
{
    CourseVO course;
    QSignalSpy spy(&course, &CourseVO::downloadProgressChanged);
    QCOMPARE(course.downloadProgress(), -1.0);
    course.setDownloadProgress(100, -1);
    QCOMPARE(course.downloadReceived(), 100);
    QCOMPARE(course.downloadProgress(), -1.0);
    course.setDownloadProgress(250, 1000);
    QCOMPARE(course.downloadProgress(), 0.25);
    course.setDownloadProgress(250, 1000);
    // Two notices for three calls: repeating 250 of 1000 is no change, while the first call counts
    // although the fraction stayed at -1.
    QCOMPARE(spy.size(), 2);
    course.setDownloadProgress(1000, 1000);
    QCOMPARE(course.downloadProgress(), 1.0);
    QCOMPARE(course.downloadTotal(), 1000);
}

QTEST_GUILESS_MAIN(TestCourseModel)
#include "tst_coursemodel.moc"
