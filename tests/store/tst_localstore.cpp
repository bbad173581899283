/*
 * Checks a persistent record store from the outside: tests change a UserVO record in memory, let
 * the event loop turn or close the store, then inspect the JSON file or read the record back
 * through a fresh store. Sample records come from the builders at the top, while a path lookup and
 * a recursive comparison serve as the measuring tools. TestStores::resetAll stands in for a
 * restart of the application, so what is read after it must have come from disk. The executable
 * also has a second role: started with a special argument, it becomes a writer process that
 * rewrites the record endlessly until the kill test ends it.
 */
#include "TestFolders.h"
#include "TestStores.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

using Change = std::function<void(UserVO*)>;
// Puts the function type into Qt's meta-type system, through which addColumn and QFETCH carry the
// values of a data table.
Q_DECLARE_METATYPE(Change)
using Build = std::function<UserVO*()>;
Q_DECLARE_METATYPE(Build)

namespace {

const QString kStoreName = QStringLiteral("userData");
// The tests read, delete and forge this file directly, so the name must match the one the store
// derives from kStoreName.
const QString kFileName = QStringLiteral("userData.store.json");

// Opening the same name again yields the same store until a reset, so tests call this freely in
// place of keeping a pointer. The tags are registered on each call because a store opened after a
// reset needs them before it can turn "$type" values back into objects.
LocalStore* openStore()
{
    LocalStore* store = LocalStore::open(kStoreName);
    UserVO::registerTypeTags(store);
    return store;
}

// The record as the login screen creates it.
UserVO* newRecord()
{
    // Fields not set here, such as userGrade and userChannel, stay null rather than empty;
    // roundTrip relies on that when it looks for JSON nulls.
    auto* user = new UserVO;
    user->setUserID("student01");
    user->setUserName("student01");
    user->setUserImg("assets/noUserImg.jpg");
    return user;
}

ClassItemVO* classItem(const QString& id, const QString& title)
{
    auto* item = new ClassItemVO;
    item->setId(id);
    item->setTitle(title);
    item->setImgSource("http://127.0.0.1:8765/img/" + id + ".png");
    item->setReleaseDate("3天前");
    return item;
}

// Channel, textbook and grade are fixed, so two combinations differ only in the subject passed in.
UserSubjectVO* combination(const QString& subjectID, const QString& subjectName)
{
    auto* saved = new UserSubjectVO;
    saved->setChannelCode("C0001");
    saved->setChannelName("初中");
    saved->setSubjectID(subjectID);
    saved->setSubjectName(subjectName);
    saved->setTextBookID("20038");
    saved->setTextBookName("人教版");
    saved->setGradeCode("GO004");
    saved->setGradeName("八年级下册");
    return saved;
}

// Every type, every list, and texts that are unset, empty and set side by side.
UserVO* fullRecord()
{
    // Other tests count on the sizes built here: three history entries and two combinations. An
    // appended history entry therefore lands at index 3, an appended combination at index 2, and
    // removing one history entry leaves 2.
    UserVO* user = newRecord();
    user->setUserName("张三 \"quoted\" \\ /");
    user->setUserTextBook(QStringLiteral(""));
    user->setUserSubject("00000");
    user->historyClass()->append(classItem("1001", "勾股定理"));
    ClassItemVO* offline = classItem("1002", "");
    offline->setSize("12.5M");
    user->historyClass()->append(offline);
    // Only the id and an empty size are set, so this entry puts null texts and an empty text next
    // to each other in one object.
    ClassItemVO* bare = new ClassItemVO;
    bare->setId("1003");
    bare->setSize(QStringLiteral(""));
    user->historyClass()->append(bare);
    user->grade()->setGradeCode("GO004");
    user->grade()->setGradeName("八年级下册");
    user->grade()->setChannelCode("C0001");
    user->grade()->setTextBookID("20038");
    user->grade()->setSubjectID(QStringLiteral(""));
    user->channel()->setChannelCode("C0001");
    user->channel()->setChannelName("初中");
    user->subject()->setSubjectID("10002");
    user->subject()->setSubjectName("数学");
    user->subject()->setChannelCode("C0001");
    user->textBook()->setTextBookID("20038");
    user->textBook()->setTextBookName("人教版");
    user->userSubjectArray()->append(combination("10002", "数学"));
    user->userSubjectArray()->append(combination("10003", "英语"));
    return user;
}

QString filePath()
{
    return QDir(Platform::privateFolder()).filePath(kFileName);
}

// A missing file and one that does not parse both give an empty object, so tests that care about
// the file itself check QFile::exists as well.
QJsonObject storedEntries()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("entries").toObject();
}

// A value inside the stored user record: "grade/gradeName", "historyClass/0/id", "historyClass/#".
QJsonValue storedAt(const QString& path)
{
    // Walks down from the user entry one step at a time. For "historyClass/0/id" it takes the
    // member historyClass, then element 0, then the member id. A step that leads nowhere gives
    // Undefined, which differs from Null, so a missing key cannot pass for a field stored as null.
    QJsonValue value = storedEntries().value("user");
    for (const QString& step : path.split(u'/')) {
        // Ends the walk with the length of the array reached so far. Something that is not an
        // array gives Undefined instead of 0, so a lost list is not mistaken for an empty one.
        if (step == u'#')
            return value.isArray() ? QJsonValue(value.toArray().size()) : QJsonValue(QJsonValue::Undefined);
        bool index = false;
        const int i = step.toInt(&index);
        value = index ? value.toArray().at(i) : value.toObject().value(step);
    }
    return value;
}

// Where two records differ, or an empty text; an unset text and an empty one differ.
QString difference(const QObject* a, const QObject* b, const QString& where)
{
    if (!a || !b)
        return a == b ? QString() : where + ": present on one side only";
    if (qstrcmp(a->metaObject()->className(), b->metaObject()->className()) != 0)
        return where + ": " + a->metaObject()->className() + " against " + b->metaObject()->className();
    // Lists are compared by element type, length and elements in order, and return before the
    // property loop below. The class names already match here, which is why the cast of b goes
    // without a null test.
    if (const auto* listA = qobject_cast<const ObservableList*>(a)) {
        const auto* listB = qobject_cast<const ObservableList*>(b);
        if (listA->count() != listB->count() || listA->elementType() != listB->elementType())
            return where + ": lists differ in length or element type";
        for (int i = 0; i < listA->count(); ++i) {
            const QString d = difference(listA->at(i), listB->at(i), where + u'/' + QString::number(i));
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    const QMetaObject* meta = a->metaObject();
    // Starts after the properties of QObject itself, so objectName is not part of the comparison.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty field = meta->property(i);
        const QString at = where + u'/' + field.name();
        // Pointers to other objects are followed rather than compared by address, since the two
        // records never share children.
        if (field.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
            const QString d =
                difference(field.read(a).value<QObject*>(), field.read(b).value<QObject*>(), at);
            if (!d.isEmpty())
                return d;
            continue;
        }
        const QString textA = field.read(a).toString();
        const QString textB = field.read(b).toString();
        // In Qt a null QString equals an empty one, so the second test is what notices an unset
        // text that came back as "".
        if (textA != textB || textA.isNull() != textB.isNull())
            return at + ": \"" + textA + "\" against \"" + textB + "\"";
    }
    return {};
}

// --- the writer that the kill test ends at random moments ---------------------------------------

QString generationName(int generation)
{
    return QStringLiteral("generation %1").arg(generation);
}

// Every generation touches the whole record, so that a torn or mixed file could not pass `generationOf`.
void fillGeneration(UserVO* user, int generation, int entries)
{
    const QString name = generationName(generation);
    user->setUserID("writer");
    user->setUserName(name);
    user->grade()->setGradeName(name);
    ObservableList* history = user->historyClass();
    while (history->count() < entries) {
        auto* item = new ClassItemVO;
        item->setId(QString::number(history->count()));
        history->append(item);
    }
    for (int i = 0; i < entries; ++i) {
        history->atAs<ClassItemVO>(i)->setTitle(
            QStringLiteral("%1 · 第%2课 · a fairly long title that makes the record big").arg(name).arg(i));
    }
    user->userSubjectArray()->clear();
    for (int i = 0; i <= generation % 4; ++i)
        user->userSubjectArray()->append(combination(QString::number(10000 + i), name));
}

// The generation that the record holds throughout, or -1.
int generationOf(const UserVO* user, int entries)
{
    const QString prefix = QStringLiteral("generation ");
    if (!user || !user->userName().startsWith(prefix))
        return -1;
    bool ok = false;
    const int generation = user->userName().mid(prefix.size()).toInt(&ok);
    const QString name = generationName(generation);
    // The number is 0 when the conversion fails, so ok has to be tested before the generation is
    // believed.
    if (!ok || user->grade()->gradeName() != name || user->historyClass()->count() != entries ||
        user->userSubjectArray()->count() != generation % 4 + 1)
        return -1;
    for (int i = 0; i < entries; ++i) {
        const ClassItemVO* item = user->historyClass()->atAs<ClassItemVO>(i);
        // The separator after the name matters: without it, a title of "generation 12" would pass
        // as one of "generation 1".
        if (!item || item->id() != QString::number(i) || !item->title().startsWith(name + " · 第"))
            return -1;
    }
    for (const UserSubjectVO* saved : user->userSubjectArray()->itemsAs<UserSubjectVO>()) {
        if (saved->subjectName() != name)
            return -1;
    }
    return generation;
}

// Body of the child process. It returns only if the first write fails, with code 2; otherwise it
// loops until it is killed.
int runKillableWriter(const QString& dataDir, int entries)
{
    Settings settings = Platform::settings();
    // Points this process at the folder of the parent test before the store is opened, so both
    // work on the same file.
    settings.dataDir = dataDir;
    Platform::setSettings(settings);
    LocalStore* store = openStore();
    auto* user = new UserVO;
    fillGeneration(user, 0, entries);
    store->set("user", user);
    if (!store->write())
        return 2;
    std::fputs("ready\n", stdout);
    // Output to a pipe is buffered, and a kill would discard what is still in the buffer, so each
    // message is flushed at once.
    std::fflush(stdout);
    // Changes made in place reach the file through the store's own per-turn write; after the turn
    // in which generation N was written, the writer says "wrote N".
    for (int generation = 1;; ++generation) {
        fillGeneration(user, generation, entries);
        // Runs the turn in which the store writes the changes just made; the line printed next is
        // therefore a promise that this generation is already in the file.
        QCoreApplication::processEvents();
        std::fprintf(stdout, "wrote %d\n", generation);
        std::fflush(stdout);
    }
}

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each run, including each
// row supplied by a slot ending in _data.
class TestLocalStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void fieldsMissingFromTheFileKeepTheirNewValue();
    void everyOpenerSharesStoreAndRecord();
    void settingTheSameRecordAgainChangesNothing();
    void clearRemovesRecordFromMemoryAndStorage();
    void changeReachesStorageWithinTheTurn_data();
    void changeReachesStorageWithinTheTurn();
    void closeWritesPendingChanges();
    void quittingWritesPendingChanges();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void failedWriteKeepsPreviousFileAndIsRetried();
    void killedWriterLeavesACompleteRecord();
    void temporaryFilesOfAKilledWriteAreRemovedAtStart();

private:
    // Made anew in init and released in cleanup, so no test or row sees files left by another.
    std::unique_ptr<TestFolders> m_folders;
};

void TestLocalStore::init()
{
    TestStores::resetAll();
    m_folders = std::make_unique<TestFolders>();
}

void TestLocalStore::cleanup()
{
    // The order matters: closing a store can still write pending changes, so the folders must
    // exist until that is done. Deferred deletions come next, and the folders go last.
    TestStores::resetAll();
    // Deletions requested with deleteLater are not carried out by processEvents, so they are
    // delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folders.reset();
}

void TestLocalStore::roundTrip_data()
{
    // The column holds builders instead of finished records because the test needs two equal but
    // separate records for each row.
    QTest::addColumn<Build>("build");

    QTest::newRow("full record") << Build(fullRecord);
    QTest::newRow("record as created at sign-in") << Build(newRecord);
    QTest::newRow("damaged record without a stage") << Build([] {
        UserVO* user = fullRecord();
        user->setChannel(nullptr);
        return user;
    });
}

void TestLocalStore::roundTrip()
{
    QFETCH(Build, build);
    // The store takes over this record and destroys it on reset, which the QPointer makes visible;
    // its twin below stays with the test as the untouched reference.
    QPointer<UserVO> user = build();
    std::unique_ptr<UserVO> expected(build());

    openStore()->set("user", user);
    QVERIFY(openStore()->write());

    // The file carries the type tags, and unset texts as null.
    const QJsonObject stored = storedEntries().value("user").toObject();
    QCOMPARE(stored.value("$type").toString(), QStringLiteral("model.vo.UserVO"));
    // A key that is absent would be Undefined, for which isNull() is false, so this proves that
    // the field was written as null and not left out.
    QVERIFY(stored.value("userGrade").isNull());
    QVERIFY(stored.value("historyClass").isArray());
    for (const QJsonValue& item : stored.value("historyClass").toArray())
        QCOMPARE(item.toObject().value("$type").toString(), QStringLiteral("model.vo.ClassItemVO"));
    QCOMPARE(stored.value("grade").toObject().value("$type").toString(), QStringLiteral("model.vo.GradeVO"));

    TestStores::resetAll();
    // The first record is gone, so what is read next can only have been built from the file.
    QVERIFY(!user);
    auto* reread = openStore()->readAs<UserVO>("user");
    QVERIFY(reread);
    const QString d = difference(expected.get(), reread, "user");
    QVERIFY2(d.isEmpty(), qPrintable(d));
    QVERIFY(reread->userGrade().isNull() && reread->userChannel().isNull());
    // Rebuilt entries must belong to their list, as that decides who deletes them.
    for (ClassItemVO* item : reread->historyClass()->itemsAs<ClassItemVO>())
        QCOMPARE(item->parent(), reread->historyClass());
}

void TestLocalStore::fieldsMissingFromTheFileKeepTheirNewValue()
{
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written by hand before the store is opened. It lacks most fields and has one, "unknown",
    // that the record does not know; neither may make the file unreadable.
    file.write(R"({"format":1,"entries":{"user":{"$type":"model.vo.UserVO","userID":"old","unknown":1}}})");
    file.close();

    auto* user = openStore()->readAs<UserVO>("user");
    QVERIFY(user);
    QCOMPARE(user->userID(), QStringLiteral("old"));
    QVERIFY(user->userName().isNull());
    QVERIFY(user->channel() && user->channel()->channelCode().isNull());
    QVERIFY(user->historyClass() && user->historyClass()->count() == 0);
}

void TestLocalStore::everyOpenerSharesStoreAndRecord()
{
    LocalStore* first = openStore();
    QCOMPARE(LocalStore::open(kStoreName), first);
    QCOMPARE(LocalStore::open(kStoreName)->read("user"), nullptr);
    // A name that would lead out of the folder and an empty name are both refused with a null
    // store.
    QCOMPARE(LocalStore::open("../userData"), nullptr);
    QCOMPARE(LocalStore::open(""), nullptr);

    UserVO* user = newRecord();
    first->set("user", user);
    // Setting a record makes the store its parent, and with that its owner.
    QCOMPARE(user->parent(), first);
    QCOMPARE(LocalStore::open(kStoreName)->read("user"), user);
    QVERIFY(first->write());

    // In a new run every opener gets the one record read from storage.
    TestStores::resetAll();
    LocalStore* store = openStore();
    // Read without naming a type: the class is found through the "$type" tag alone.
    QObject* record = store->read("user");
    QVERIFY(qobject_cast<UserVO*>(record));
    QCOMPARE(LocalStore::open(kStoreName), store);
    QCOMPARE(LocalStore::open(kStoreName)->read("user"), record);
}

void TestLocalStore::settingTheSameRecordAgainChangesNothing()
{
    LocalStore* store = openStore();
    UserVO* user = newRecord();
    store->set("user", user);
    QCoreApplication::processEvents();
    QVERIFY(QFile::exists(filePath()));

    // The deleted file serves as a probe. If setting the same record again scheduled a write, the
    // file would be back after the next turn.
    QVERIFY(QFile::remove(filePath()));
    store->set("user", user);
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(filePath()));
    QCOMPARE(store->read("user"), user);
}

void TestLocalStore::clearRemovesRecordFromMemoryAndStorage()
{
    LocalStore* store = openStore();
    // Follows the record beyond clear(), which drops it from the store at once but leaves the
    // object alive until deferred deletions are delivered.
    QPointer<UserVO> user = fullRecord();
    store->set("user", user);
    QVERIFY(store->write());

    store->clear();
    QCOMPARE(store->read("user"), nullptr);
    QVERIFY(!QFile::exists(filePath()));
    // A screen that still holds the record in this turn changes nothing on storage.
    QVERIFY(user);
    user->setUserName("late change");
    user->historyClass()->append(classItem("9", "late"));
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(filePath()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!user);

    TestStores::resetAll();
    QCOMPARE(openStore()->read("user"), nullptr);

    // Removing the one entry leaves nothing on storage either.
    openStore()->set("user", newRecord());
    QVERIFY(openStore()->write());
    openStore()->remove("user");
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(filePath()));
}

void TestLocalStore::changeReachesStorageWithinTheTurn_data()
{
    // Each row names a change to the full record, the path where it must appear in the file, and
    // the value expected there.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("expected");

    QTest::newRow("field of the record")
        << Change([](UserVO* u) { u->setUserSubject("10002"); }) << "userSubject" << QJsonValue("10002");
    QTest::newRow("field emptied") << Change([](UserVO* u) { u->setUserName(QStringLiteral("")); })
                                   << "userName" << QJsonValue("");
    QTest::newRow("field unset") << Change([](UserVO* u) { u->setUserImg(QString()); }) << "userImg"
                                 << QJsonValue(QJsonValue::Null);
    QTest::newRow("field of the current selection")
        << Change([](UserVO* u) { u->grade()->setGradeName("七年级上册"); }) << "grade/gradeName"
        << QJsonValue("七年级上册");
    QTest::newRow("combination appended")
        << Change([](UserVO* u) { u->userSubjectArray()->append(combination("10009", "物理")); })
        << "userSubjectArray/2/subjectID" << QJsonValue("10009");
    QTest::newRow("history entry removed")
        << Change([](UserVO* u) { u->historyClass()->remove(u->historyClass()->at(0)); }) << "historyClass/#"
        << QJsonValue(2);
    // The id matches the last history entry, 1003. The item passed in is destroyed when the lambda
    // returns, before the turn's write, so the title can reach the file only if the record does
    // not depend on that object.
    QTest::newRow("plan moved to the front") << Change([](UserVO* u) {
        std::unique_ptr<ClassItemVO> opened(classItem("1003", "reopened"));
        u->moveToFrontOfHistory(opened.get());
    }) << "historyClass/0/title" << QJsonValue("reopened");
    QTest::newRow("field of a history entry")
        << Change([](UserVO* u) { u->historyClass()->atAs<ClassItemVO>(1)->setTitle("renamed"); })
        << "historyClass/1/title" << QJsonValue("renamed");
    // The lambda runs a turn of its own in the middle, so the entry has already been written when
    // its title changes. The row passes only if the store also notices changes in objects added
    // after set(). The next two rows do the same for a replaced record and a replaced list.
    QTest::newRow("field of an entry appended in an earlier turn") << Change([](UserVO* u) {
        ClassItemVO* item = classItem("2001", "first");
        u->historyClass()->append(item);
        QCoreApplication::processEvents();
        item->setTitle("changed later");
    }) << "historyClass/3/title" << QJsonValue("changed later");
    QTest::newRow("field of a record put in an earlier turn") << Change([](UserVO* u) {
        u->setChannel(new ChannelVO);
        QCoreApplication::processEvents();
        u->channel()->setChannelCode("C0002");
    }) << "channel/channelCode" << QJsonValue("C0002");
    QTest::newRow("entry of a list put in an earlier turn") << Change([](UserVO* u) {
        u->setHistoryClass(new ObservableList(&ClassItemVO::staticMetaObject));
        QCoreApplication::processEvents();
        u->historyClass()->append(classItem("3001", "new list"));
    }) << "historyClass/0/id" << QJsonValue("3001");
    QTest::newRow("stage record gone")
        << Change([](UserVO* u) { u->setChannel(nullptr); }) << "channel" << QJsonValue(QJsonValue::Null);
}

void TestLocalStore::changeReachesStorageWithinTheTurn()
{
    QFETCH(Change, change);
    QFETCH(QString, path);
    QFETCH(QJsonValue, expected);

    UserVO* user = fullRecord();
    openStore()->set("user", user);
    QVERIFY(openStore()->write());
    // Guards the row itself: if the expected value were in the file already, the test would pass
    // without any write.
    QVERIFY(storedAt(path) != expected);

    change(user);
    // No call to write() here; the store has to save the change by itself within this one turn.
    QCoreApplication::processEvents();
    QCOMPARE(storedAt(path), expected);
}

void TestLocalStore::closeWritesPendingChanges()
{
    UserVO* user = newRecord();
    openStore()->set("user", user);
    QVERIFY(openStore()->write());
    // No events are processed after these changes, so only the closing of the store can bring them
    // into the file.
    user->channel()->setChannelCode("C0001");
    user->userSubjectArray()->append(combination("10002", "数学"));

    TestStores::resetAll();
    auto* reread = openStore()->readAs<UserVO>("user");
    QVERIFY(reread);
    QCOMPARE(reread->channel()->channelCode(), QStringLiteral("C0001"));
    QCOMPARE(reread->userSubjectArray()->count(), 1);
}

void TestLocalStore::quittingWritesPendingChanges()
{
    UserVO* user = newRecord();
    openStore()->set("user", user);
    QVERIFY(openStore()->write());
    // The last turn changes the record and ends the application: its write is left to the quit.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [user] {
            user->setUserSubject("10002");
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    // The file is checked straight after the loop ends, with the store still open, so the write
    // cannot be credited to closing it.
    QCoreApplication::exec();
    QCOMPARE(storedAt("userSubject"), QJsonValue("10002"));
}

void TestLocalStore::unreadableFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");

    // An unfinished beginning that leaves three objects open: the root, the entries and the user.
    // Rows that build on it add their own content and then three closing braces, except the one
    // that is meant to be cut short.
    const QByteArray head = R"({"format":1,"entries":{"user":{"$type":"model.vo.UserVO",)";
    QTest::newRow("not JSON") << QByteArray("user=student01");
    QTest::newRow("cut short") << QByteArray(head + R"("userID":"stu)");
    // The file exists but has no bytes, which must count as unreadable and not as a store that was
    // never written.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("an array") << QByteArray("[]");
    QTest::newRow("another format") << QByteArray(R"({"format":2,"entries":{}})");
    QTest::newRow("no entries") << QByteArray(R"({"format":1})");
    QTest::newRow("unknown type tag")
        << QByteArray(R"({"format":1,"entries":{"user":{"$type":"model.vo.StrangerVO"}}})");
    QTest::newRow("record without a tag") << QByteArray(R"({"format":1,"entries":{"user":{"userID":"a"}}})");
    // From here on the JSON is well formed but does not fit the declared type of a field. Unlike
    // an unknown field, such a mismatch rejects the whole file.
    QTest::newRow("text holds a number") << QByteArray(head + R"("userID":5}}})");
    QTest::newRow("record of another type")
        << QByteArray(head + R"("grade":{"$type":"model.vo.ChannelVO"}}}})");
    QTest::newRow("list of another type")
        << QByteArray(head + R"("historyClass":[{"$type":"model.vo.GradeVO"}]}}})");
    QTest::newRow("list that is no array")
        << QByteArray(head + R"("historyClass":{"$type":"model.vo.ClassItemVO"}}}})");
}

void TestLocalStore::unreadableFileIsKeptAside()
{
    QFETCH(QByteArray, content);
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    LocalStore* store = openStore();
    QCOMPARE(store->read("user"), nullptr);
    // The damaged file is moved away under a new name, not copied, which leaves its old name free
    // for the next write.
    QVERIFY(!QFile::exists(filePath()));
    const QDir folder(Platform::privateFolder());
    const QStringList aside = folder.entryList({kFileName + ".unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(folder.filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);

    // A new record is stored beside it.
    store->set("user", newRecord());
    QVERIFY(store->write());
    TestStores::resetAll();
    QVERIFY(openStore()->readAs<UserVO>("user"));
    // Still the same single file: neither the new write nor the second opening removed it or set
    // another one aside.
    QCOMPARE(folder.entryList({kFileName + ".unreadable-*"}, QDir::Files), aside);
}

void TestLocalStore::failedWriteKeepsPreviousFileAndIsRetried()
{
    LocalStore* store = openStore();
    UserVO* user = fullRecord();
    store->set("user", user);
    QVERIFY(store->write());
    // The exact bytes of the last good file, to be compared after the failed writes.
    const QByteArray previous = [] {
        QFile f(filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // A record that cannot be written (no type tag) leaves the previous file as it was.
    auto* stranger = new QObject;
    user->historyClass()->append(stranger);
    user->setUserName("changed");
    QVERIFY(!store->write());
    // Gives the store's own write at the end of the turn a chance as well; it must fail without
    // harming the file, just like the explicit one.
    QCoreApplication::processEvents();
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), previous);
    file.close();

    // The folder is gone: writes fail until it is back, and the next change then writes everything.
    user->historyClass()->remove(stranger);
    // Both paths are fetched while the folder still exists, so the checks made during its absence
    // use plain strings.
    const QString folder = Platform::privateFolder();
    const QString path = QDir(folder).filePath(kFileName);
    QVERIFY(QDir(folder).removeRecursively());
    user->setUserImg("assets/other.jpg");
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(path));
    // The failed write must not have created the folder again.
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QDir().mkpath(folder));
    user->setUserSubject("10002");
    QCoreApplication::processEvents();
    // Only userSubject changed in this turn. The name and image come from turns whose writes
    // failed, which shows that nothing was lost and that the whole record is written.
    QCOMPARE(storedAt("userName"), QJsonValue("changed"));
    QCOMPARE(storedAt("userImg"), QJsonValue("assets/other.jpg"));
    QCOMPARE(storedAt("userSubject"), QJsonValue("10002"));
    QCOMPARE(storedAt("historyClass/#"), QJsonValue(3));
}

// The writer is killed at known points of its work: after the first write, then after ever more
// rewrites, so that the kill lands while it fills and writes the following generation, whatever
// the speed of the machine.
void TestLocalStore::killedWriterLeavesACompleteRecord()
{
    constexpr int kEntries = 2000;
    constexpr int kKills = 10;
    const QString dataDir = Platform::privateFolder();
    for (int kill = 0; kill < kKills; ++kill) {
        // Runs from 1 to 10, so each round lets the writer get one rewrite further before the
        // kill.
        const int afterWrites = 1 + kill;
        QProcess writer;
        // Starts this same executable again; main recognises the argument and runs the writer
        // instead of the tests.
        writer.start(QCoreApplication::applicationFilePath(),
                     {"--killable-writer", dataDir, QString::number(kEntries)});
        QVERIFY(writer.waitForStarted());
        // The newline is part of the mark, so "wrote 1" is not found inside "wrote 10". The output
        // is collected in one buffer because a message can arrive in pieces.
        const QByteArray mark = "wrote " + QByteArray::number(afterWrites) + "\n";
        QByteArray said;
        while (!said.contains(mark) && writer.waitForReadyRead(20000))
            said += writer.readAllStandardOutput();
        QVERIFY2(said.contains(mark), writer.readAllStandardError().constData());
        writer.kill();
        QVERIFY(writer.waitForFinished(5000));
        // Confirms that the writer was still running when killed; had it returned by itself, the
        // exit would be a normal one.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        // Drops the store of the previous round, so the record below is read from the file the
        // killed process left.
        TestStores::resetAll();
        const auto* user = openStore()->readAs<UserVO>("user");
        const int generation = generationOf(user, kEntries);
        QVERIFY2(
            generation >= afterWrites,
            qPrintable(
                QStringLiteral("killed after write %1: generation %2").arg(afterWrites).arg(generation)));
        QVERIFY(QDir(dataDir).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
        // The next start removed what a write cut short had left.
        QCOMPARE(QDir(dataDir).entryList(QDir::Files), QStringList{kFileName});
    }
}

// A write replaces the file through a temporary file beside it ("<file>.XXXXXX"); a kill between
// the two steps leaves that file behind, and the next start removes it, and nothing else.
void TestLocalStore::temporaryFilesOfAKilledWriteAreRemovedAtStart()
{
    openStore()->set("user", newRecord());
    QVERIFY(openStore()->write());
    TestStores::resetAll();
    const QDir folder(Platform::privateFolder());
    // Both have the shape of a leftover: the full file name, a dot and exactly six letters or
    // digits.
    const QStringList left = {kFileName + ".sBBvfP", kFileName + ".Ab3dE9"};
    // Near misses that must survive: suffixes that are longer or shorter than six characters, a
    // six-letter suffix on the file of another store, and an unrelated file.
    const QStringList kept = {kFileName + ".unreadable-20240101T000000Z", kFileName + ".bak",
                              kFileName + ".abcdefg", "other.store.json.AbCdEf", "notes.txt"};
    for (const QString& name : left + kept) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is cut off in the middle of a key, so the correct userID below also shows
        // that none of these files was taken for the record.
        file.write(R"({"format":1,"entries":{"user":{"$type":"model.vo.UserVO","use)");
    }

    QVERIFY(openStore()->readAs<UserVO>("user"));
    QCOMPARE(openStore()->readAs<UserVO>("user")->userID(), QStringLiteral("student01"));
    QStringList expected = kept;
    expected << kFileName;
    // The folder listing comes back ordered by name, so the expected list is sorted before the two
    // are compared.
    expected.sort();
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), expected);
}

// Written out instead of using Qt's ready-made test main because the executable has two roles.
int main(int argc, char** argv)
{
    // Created before the roles part, since the writer also needs an application object to process
    // events.
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--killable-writer") == 0)
        return runKillableWriter(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    TestLocalStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localstore.moc"
