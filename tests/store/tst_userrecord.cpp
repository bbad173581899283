/*
 * Checks how the user record is saved, read back and used to fill part of an upload record, by way
 * of the static calls of UserRecord. The stores outlive a single test function, so init() and
 * cleanup() reset them around every function and every data row. Small builder functions make user
 * records in the states the upload test needs. Its table carries the builders instead of finished
 * records, so each record is made inside the test, after init() has run for that row.
 */
#include "TestFolders.h"
#include "TestStores.h"
#include "model/vo/UserRecord.h"
#include "model/vo/UserVO.h"
#include "platform/LocalStore.h"

#include <QtTest>

#include <functional>
#include <memory>

using Build = std::function<UserVO*()>;
// QTest keeps table cells as QVariant, so the builder type has to be known to the meta-type system
// before a column can hold it.
Q_DECLARE_METATYPE(Build)

namespace {

ClassItemVO* plan(const QString& id)
{
    auto* item = new ClassItemVO;
    // A null id skips the setter and leaves the field as the constructor made it, which is how a
    // history entry without an id comes about.
    if (!id.isNull())
        item->setId(id);
    item->setTitle(QStringLiteral("勾股定理"));
    return item;
}

// The ids are appended in the order given, so the first one is the front of the history.
UserVO* signedIn(std::initializer_list<QString> history)
{
    auto* user = new UserVO;
    user->setUserID(QStringLiteral("student01"));
    for (const QString& id : history)
        user->historyClass()->append(plan(id));
    return user;
}

UserVO* twoPlansOpened()
{
    return signedIn({QStringLiteral("plan-2"), QStringLiteral("plan-1")});
}

UserVO* noPlanOpened()
{
    return signedIn({});
}

// The second entry does have an id. The test expects an unset plan all the same, so a lookup that
// went on to "plan-1" would fail.
UserVO* frontEntryWithoutId()
{
    return signedIn({QString(), QStringLiteral("plan-1")});
}

UserVO* emptyIds()
{
    UserVO* user = signedIn({QStringLiteral("")});
    user->setUserID(QStringLiteral(""));
    return user;
}

UserVO* withoutUserId()
{
    UserVO* user = signedIn({QStringLiteral("plan-1")});
    user->setUserID(QString());
    return user;
}

// A field as the test compares it: "unset", or the text in quotes.
QString shown(const std::optional<QString>& value)
{
    // The quotes keep a field that holds the text unset apart from a field that has no value.
    return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("unset");
}

} // namespace

// The one way to the stored user record: the store "userData" under the key "user", and the part of
// every upload record that the user record gives.
class TestUserRecord : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void recordWrittenInAnEarlierRunIsReadWithoutRegisteringFirst();
    void saveKeepsTheRecordUnderItsKey();
    void uploadRecordNamesUserPlanAndPeriod_data();
    void uploadRecordNamesUserPlanAndPeriod();

private:
    std::unique_ptr<TestFolders> m_folders;
};

void TestUserRecord::init()
{
    TestStores::resetAll();
    m_folders = std::make_unique<TestFolders>();
}

void TestUserRecord::cleanup()
{
    TestStores::resetAll();
    // Objects passed to deleteLater() while the stores were reset are destroyed here, while the
    // folders still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_folders.reset();
}

void TestUserRecord::recordWrittenInAnEarlierRunIsReadWithoutRegisteringFirst()
{
    UserRecord::save(signedIn({QStringLiteral("plan-1")}));
    // The record has to be written out before the reset below, because read() can then only get it
    // from what was stored.
    QVERIFY(UserRecord::store()->write());
    TestStores::resetAll();

    // A new run whose first reader is not the login screen: the type tags come with the accessor.
    const UserVO* user = UserRecord::read();
    // QVERIFY leaves the function on failure, so the lines below never dereference a null user.
    QVERIFY(user);
    QCOMPARE(user->userID(), QStringLiteral("student01"));
    QCOMPARE(user->currentClass()->id(), QStringLiteral("plan-1"));
    QCOMPARE(UserRecord::store(), LocalStore::open(QStringLiteral("userData")));
}

void TestUserRecord::saveKeepsTheRecordUnderItsKey()
{
    QVERIFY(!UserRecord::read());
    QPointer<UserVO> user = signedIn({});
    UserRecord::save(user);
    // These are pointer comparisons: the store hands back the very object that was saved, not a
    // copy. The QPointer would turn null if saving had destroyed it.
    QCOMPARE(LocalStore::open(QStringLiteral("userData"))->read(QStringLiteral("user")), user.data());
    QCOMPARE(UserRecord::read(), user.data());

    // Saving null takes the record away, so read() is back to the answer it gave at the start.
    UserRecord::save(nullptr);
    QVERIFY(!UserRecord::read());
}

void TestUserRecord::uploadRecordNamesUserPlanAndPeriod_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("learnPlanId");

    const QString unset = QStringLiteral("unset");
    const QString student = QStringLiteral("\"student01\"");
    // The expected texts are in the form shown() returns, hence the inner quotes. twoPlansOpened()
    // appends "plan-2" first, so the front entry is the one expected.
    QTest::newRow("the plan opened last") << Build(twoPlansOpened) << student << "\"plan-2\"";
    QTest::newRow("no plan opened yet") << Build(noPlanOpened) << student << unset;
    QTest::newRow("front entry without an id") << Build(frontEntryWithoutId) << student << unset;
    QTest::newRow("empty ids are sent as they are") << Build(emptyIds) << "\"\""
                                                    << "\"\"";
    QTest::newRow("record without a user ID") << Build(withoutUserId) << unset << "\"plan-1\"";
    // An empty std::function tests as false, so this row saves nothing and uploadRecord() meets
    // the store as init() left it.
    QTest::newRow("no stored record") << Build(nullptr) << unset << unset;
}

void TestUserRecord::uploadRecordNamesUserPlanAndPeriod()
{
    QFETCH(Build, build);
    QFETCH(QString, userName);
    QFETCH(QString, learnPlanId);
    if (build)
        UserRecord::save(build());

    const UploadAnswerContent record = UserRecord::uploadRecord(QStringLiteral("period-7"));
    QCOMPARE(shown(record.value(UploadAnswerContent::UserName)), userName);
    QCOMPARE(shown(record.value(UploadAnswerContent::LearnPlanId)), learnPlanId);
    // The period comes from the argument alone, so it is set in every row, even with no stored
    // record.
    QCOMPARE(shown(record.value(UploadAnswerContent::ResourceID)), QStringLiteral("\"period-7\""));
    // The rest is the uploading period's to fill.
    for (auto field :
         {UploadAnswerContent::AnswerContent, UploadAnswerContent::Mark, UploadAnswerContent::Flag,
          UploadAnswerContent::SubInteractionID, UploadAnswerContent::Content})
        QVERIFY2(!record.isSet(field), qPrintable(UploadAnswerContent::fieldName(field)));
}

// Sets up a QCoreApplication without a GUI, which cleanup() needs for its posted events.
QTEST_GUILESS_MAIN(TestUserRecord)
#include "tst_userrecord.moc"
