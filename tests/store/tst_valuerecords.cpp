/*
 * Checks the value records behind the user data: the fields they expose, their unset state, change
 * signals, copying, ownership and the order of the class history. The field tests go through the
 * meta-object, so one table and one loop serve all seven record types. The rest use the typed
 * setters and getters. Where a record is replaced or the history is reordered, the tests send the
 * deferred deletes themselves, since no event loop runs inside a test function, and then look at
 * what is left.
 */
#include "model/vo/UserVO.h"

#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Counting starts after the properties of QObject itself, so objectName is left out. The names
// come in declaration order, for ChannelVO channelCode and then channelName.
QStringList fieldNames(const QMetaObject* meta)
{
    QStringList names;
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    return names;
}

// Without a parent the new entry belongs to the caller until something else takes it over.
ClassItemVO* entry(const QString& id, const QString& title, QObject* parent = nullptr)
{
    auto* item = new ClassItemVO(parent);
    item->setId(id);
    item->setTitle(title);
    return item;
}

QStringList idsOf(const ObservableList* list)
{
    QStringList ids;
    for (const ClassItemVO* item : list->itemsAs<ClassItemVO>())
        ids << item->id();
    return ids;
}

} // namespace

class TestValueRecords : public QObject
{
    Q_OBJECT
private slots:
    void fieldsInOrderAndUnset_data();
    void fieldsInOrderAndUnset();
    void newUserRecordHasEmptySelectionAndLists();
    void emptyIsNotUnset();
    void cloneCopiesEveryField();
    void subRecordsAreOwned();
    void moveToFront_data();
    void moveToFront();
    void moveToFrontOfAnEntryOfTheHistory();
};

// Tags and field names are spelled out as literals, so renaming a property, moving it or changing
// a tag fails here. A new field in a record has to be added to its row at the same position.
void TestValueRecords::fieldsInOrderAndUnset_data()
{
    QTest::addColumn<const QMetaObject*>("type");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expectedTag");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("ChannelVO") << &ChannelVO::staticMetaObject << ChannelVO::typeTag() << "model.vo.ChannelVO"
                               << QStringList{"channelCode", "channelName"};
    QTest::newRow("SubjectVO") << &SubjectVO::staticMetaObject << SubjectVO::typeTag() << "model.vo.SubjectVO"
                               << QStringList{"subjectID", "subjectName", "channelCode"};
    QTest::newRow("TextBookVO") << &TextBookVO::staticMetaObject << TextBookVO::typeTag()
                                << "model.vo.TextBookVO"
                                << QStringList{"textBookID", "textBookName", "subjectID", "channelCode"};
    QTest::newRow("GradeVO") << &GradeVO::staticMetaObject << GradeVO::typeTag() << "model.vo.GradeVO"
                             << QStringList{"gradeCode", "gradeName", "channelCode", "textBookID",
                                            "subjectID"};
    QTest::newRow("UserSubjectVO") << &UserSubjectVO::staticMetaObject << UserSubjectVO::typeTag()
                                   << "model.vo.UserSubjectVO"
                                   << QStringList{"channelCode", "channelName",  "subjectID", "subjectName",
                                                  "textBookID",  "textBookName", "gradeCode", "gradeName"};
    QTest::newRow("ClassItemVO") << &ClassItemVO::staticMetaObject << ClassItemVO::typeTag()
                                 << "model.vo.ClassItemVO"
                                 << QStringList{"id", "title", "imgSource", "releaseDate", "size"};
    QTest::newRow("UserVO") << &UserVO::staticMetaObject << UserVO::typeTag() << "model.vo.UserVO"
                            << QStringList{"userID",          "userName",    "userImg",     "userGrade",
                                           "userTextBook",    "userChannel", "userSubject", "historyClass",
                                           "grade",           "channel",     "subject",     "textBook",
                                           "userSubjectArray"};
}

void TestValueRecords::fieldsInOrderAndUnset()
{
    QFETCH(const QMetaObject*, type);
    QFETCH(QString, tag);
    QFETCH(QString, expectedTag);
    QFETCH(QStringList, fields);

    QCOMPARE(tag, expectedTag);
    // A list comparison, so the order counts as well as the names. It also guarantees that the
    // lookups by name below find a property.
    QCOMPARE(fieldNames(type), fields);

    // The store builds records through the meta-object; every text field starts unset.
    std::unique_ptr<QObject> record(type->newInstance());
    // newInstance() gives null when the type has no invokable constructor without arguments.
    QVERIFY(record);
    for (const QString& name : fields) {
        const QMetaProperty field = type->property(type->indexOfProperty(name.toLatin1()));
        // The name is passed as the message, as the loop would otherwise not tell which field
        // failed.
        QVERIFY2(field.isWritable() && field.hasNotifySignal(), qPrintable(name));
        // Unset means a null QString, not just an empty one. Fields of other types, such as the
        // lists of UserVO, are passed over here and looked at in the next test.
        if (field.metaType() == QMetaType::fromType<QString>())
            QVERIFY2(field.read(record.get()).toString().isNull(), qPrintable(name));
    }
}

void TestValueRecords::newUserRecordHasEmptySelectionAndLists()
{
    UserVO user;
    const QList<QObject*> selection{user.grade(), user.channel(), user.subject(), user.textBook()};
    for (QObject* record : selection) {
        QVERIFY(record);
        // With the user as parent, the sub-records are destroyed along with it.
        QCOMPARE(record->parent(), &user);
        const QMetaObject* meta = record->metaObject();
        // Reads every field of the sub-record, again starting past the properties of QObject. A
        // selection therefore exists from the start, but with nothing chosen in it.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
            QVERIFY(meta->property(i).read(record).toString().isNull());
    }
    QVERIFY(user.historyClass() && user.historyClass()->count() == 0);
    QVERIFY(user.userSubjectArray() && user.userSubjectArray()->count() == 0);
    // Each list carries the meta-object of the records it is meant to hold.
    QCOMPARE(user.historyClass()->elementType(), &ClassItemVO::staticMetaObject);
    QCOMPARE(user.userSubjectArray()->elementType(), &UserSubjectVO::staticMetaObject);
    // With an empty history there is no current class, so callers have to expect null.
    QCOMPARE(user.currentClass(), nullptr);
}

// The signal count follows the state: null on a new record changes nothing (0), the step from null
// to empty is a change (1), the same empty text again is not (still 1), and going back to null is
// one more (2). A setter that compared with == alone would miss the first and last change, because
// QString treats null and empty as equal.
void TestValueRecords::emptyIsNotUnset()
{
    ChannelVO channel;
    QSignalSpy changed(&channel, &ChannelVO::channelCodeChanged);
    channel.setChannelCode(QString());
    QCOMPARE(changed.count(), 0);
    channel.setChannelCode(QStringLiteral(""));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!channel.channelCode().isNull());
    channel.setChannelCode(QStringLiteral(""));
    QCOMPARE(changed.count(), 1);
    channel.setChannelCode(QString());
    QCOMPARE(changed.count(), 2);
    QVERIFY(channel.channelCode().isNull());
}

void TestValueRecords::cloneCopiesEveryField()
{
    ClassItemVO item;
    item.setId("1001");
    item.setTitle("勾股定理");
    item.setImgSource("http://127.0.0.1/cover.png");
    item.setReleaseDate("3天前");
    item.setSize(QStringLiteral(""));
    QObject owner;
    // The copy has two owners, the unique_ptr and its parent. That works because copy is declared
    // after owner and so goes first, taking itself off the parent's list of children. In the
    // opposite order it would be deleted twice.
    std::unique_ptr<ClassItemVO> copy(item.clone(&owner));
    QCOMPARE(copy->parent(), &owner);
    QCOMPARE(copy->id(), item.id());
    QCOMPARE(copy->title(), item.title());
    QCOMPARE(copy->imgSource(), item.imgSource());
    QCOMPARE(copy->releaseDate(), item.releaseDate());
    // Comparing with == could not tell empty from null, so both properties are checked.
    QVERIFY(!copy->size().isNull() && copy->size().isEmpty());

    ClassItemVO blank;
    std::unique_ptr<ClassItemVO> blankCopy(blank.clone());
    // The other side of the same rule: fields never set stay null in the copy.
    QVERIFY(blankCopy->id().isNull() && blankCopy->size().isNull());
}

void TestValueRecords::subRecordsAreOwned()
{
    UserVO user;
    // The QPointer turns null when the channel is destroyed, which makes the moment of deletion
    // visible below.
    QPointer<ChannelVO> old = user.channel();
    QSignalSpy changed(&user, &UserVO::channelChanged);
    auto* replacement = new ChannelVO;
    user.setChannel(replacement);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(replacement->parent(), &user);
    // Setting the channel it already holds must do nothing: no second signal, and no release of a
    // record that is still in use.
    user.setChannel(replacement);
    QCOMPARE(changed.count(), 1);
    // The one let go of lives to the end of the turn, then goes.
    QVERIFY(old);
    // Deferred deletes wait for an event loop, so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);

    // Null is accepted and leaves the user without a channel, so channel() is not certain to
    // return a record.
    user.setChannel(nullptr);
    QCOMPARE(user.channel(), nullptr);
}

void TestValueRecords::moveToFront_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("expected");

    // Each row gives the ids before, the id opened and the ids after. The opened id ends up in
    // front exactly once and the others keep their order: b, a, c with a opened becomes a, b, c.
    QTest::newRow("first plan") << QStringList{} << "a" << QStringList{"a"};
    QTest::newRow("new id goes first") << QStringList{"b", "c"} << "a" << QStringList{"a", "b", "c"};
    QTest::newRow("existing id in the middle")
        << QStringList{"b", "a", "c"} << "a" << QStringList{"a", "b", "c"};
    QTest::newRow("existing id at the front") << QStringList{"a", "b"} << "a" << QStringList{"a", "b"};
    QTest::newRow("existing id at the end")
        << QStringList{"b", "c", "a"} << "a" << QStringList{"a", "b", "c"};
    // All three entries with the id a are removed and one is put in front, leaving a, b, c.
    QTest::newRow("duplicates all go")
        << QStringList{"a", "b", "a", "c", "a"} << "a" << QStringList{"a", "b", "c"};
}

void TestValueRecords::moveToFront()
{
    QFETCH(QStringList, history);
    QFETCH(QString, opened);
    QFETCH(QStringList, expected);

    UserVO user;
    // The titles start with "old" here and with "opened" for the entry passed in, so the title
    // check below shows which of the two supplied the values.
    for (const QString& id : history)
        user.historyClass()->append(entry(id, "old " + id));

    // The entry comes from another list (a course list) and keeps its values there.
    ObservableList courseList(&ClassItemVO::staticMetaObject);
    // The course list is the parent, so the entry stays its property and is destroyed with it.
    ClassItemVO* fromList = entry(opened, "opened " + opened, &courseList);
    fromList->setImgSource("assets/cover.png");
    fromList->setReleaseDate("昨天");
    courseList.append(fromList);

    ClassItemVO* front = user.moveToFrontOfHistory(fromList);
    // Entries dropped from the history may still be waiting for deletion. Sending the deletes
    // first means the checks below run on what really survives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(idsOf(user.historyClass()), expected);
    QCOMPARE(user.currentClass(), front);
    // The history holds a copy of its own. Sharing the object would tie the history to the
    // lifetime of the course list.
    QVERIFY(front != fromList);
    QCOMPARE(front->parent(), user.historyClass());
    QCOMPARE(front->title(), "opened " + opened);
    QCOMPARE(front->imgSource(), QStringLiteral("assets/cover.png"));
    QCOMPARE(front->releaseDate(), QStringLiteral("昨天"));
    // The size was never set on the source, and the copy keeps it unset.
    QVERIFY(front->size().isNull());
    QCOMPARE(courseList.at(0), fromList);
    QCOMPARE(fromList->title(), "opened " + opened);
}

// Here the argument is itself an entry of the history and is displaced by the call, so its values
// have to be taken over before it goes. With a, b, c and index 1 the entry is b, and the result is
// b, a, c with the title still intact after the deletes.
void TestValueRecords::moveToFrontOfAnEntryOfTheHistory()
{
    UserVO user;
    for (const char* id : {"a", "b", "c"})
        user.historyClass()->append(entry(id, QStringLiteral("title ") + id));
    ClassItemVO* reopened = user.historyClass()->atAs<ClassItemVO>(1);

    ClassItemVO* front = user.moveToFrontOfHistory(reopened);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(idsOf(user.historyClass()), (QStringList{"b", "a", "c"}));
    QCOMPARE(front->title(), QStringLiteral("title b"));
    // Null is answered with null and leaves the three entries as they are.
    QCOMPARE(user.moveToFrontOfHistory(nullptr), nullptr);
    QCOMPARE(user.historyClass()->count(), 3);
}

// The deferred deletes sent in the tests need an application object, and this main provides one
// without a GUI.
QTEST_GUILESS_MAIN(TestValueRecords)
#include "tst_valuerecords.moc"
