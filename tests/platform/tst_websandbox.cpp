/*
 * Passes user id, switch value and flag string to WebEngineSandbox::refuses as plain arguments, so
 * one table covers root and an ordinary user in the same run, and then checks that the explanation
 * names both the cause and the environment variable.
 */
#include "platform/WebEngineSandbox.h"

#include <QtTest>

// When the web engine refuses to start: only for root, and only without its own switch.
class TestWebSandbox : public QObject
{
    Q_OBJECT
private slots:
    void refuses_data();
    void refuses();
    void explanationNamesTheWayOut();
};

void TestWebSandbox::refuses_data()
{
    QTest::addColumn<unsigned>("uid");
    QTest::addColumn<QByteArray>("disable");
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("refused");
    QTest::newRow("user") << 1000u << QByteArray() << QByteArray() << false;
    QTest::newRow("root") << 0u << QByteArray() << QByteArray() << true;
    QTest::newRow("root, other flags") << 0u << QByteArray() << QByteArray("--disable-gpu") << true;
    QTest::newRow("root, switch") << 0u << QByteArray("1") << QByteArray() << false;
    // The doubled space leaves an empty piece between the flags, which must not keep --no-sandbox
    // from being found.
    QTest::newRow("root, --no-sandbox")
        << 0u << QByteArray() << QByteArray("--disable-gpu  --no-sandbox") << false;
    // Begins with the accepted flag but is longer, so a plain substring search would wrongly give
    // false here.
    QTest::newRow("root, look-alike flag") << 0u << QByteArray() << QByteArray("--no-sandboxing") << true;
}

void TestWebSandbox::refuses()
{
    QFETCH(unsigned, uid);
    QFETCH(QByteArray, disable);
    QFETCH(QByteArray, flags);
    QFETCH(bool, refused);
    QCOMPARE(WebEngineSandbox::refuses(uid, disable, flags), refused);
}

void TestWebSandbox::explanationNamesTheWayOut()
{
    const QString text = WebEngineSandbox::explanation();
    QVERIFY(text.contains("root"));
    QVERIFY(text.contains("QTWEBENGINE_DISABLE_SANDBOX"));
    QVERIFY(WebEngineSandbox::webViewsAllowed());
}

QTEST_GUILESS_MAIN(TestWebSandbox)
#include "tst_websandbox.moc"
