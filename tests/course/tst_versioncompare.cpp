/*
 * Checks the free function isNewer(candidate, reference), which compares two dotted version
 * strings, against a table of cases. Qt Test runs isNewer_data first and then isNewer once for
 * each row, handing over the columns by name. The rows fix a numeric comparison from major to
 * patch in which an unreadable component counts as 0.
 */
#include "dataOperation/VersionCompare.h"

#include <QtTest>

class TestVersionCompare : public QObject
{
    Q_OBJECT
private slots:
    void isNewer_data();
    void isNewer();
};

void TestVersionCompare::isNewer_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("newer");
    QTest::newRow("equal") << "1.0.2"
                           << "1.0.2" << false;
    QTest::newRow("patch") << "1.0.3"
                           << "1.0.2" << true;
    QTest::newRow("patch numeric, not text") << "1.0.10"
                                             << "1.0.9" << true;
    QTest::newRow("minor beats patch") << "1.2"
                                       << "1.1.5" << true;
    QTest::newRow("missing patch is 0") << "1.1"
                                        << "1.1.5" << false;
    QTest::newRow("major beats the rest") << "2.0.0"
                                          << "1.9.9" << true;
    QTest::newRow("older major") << "0.9.9"
                                 << "1.0.0" << false;
    QTest::newRow("older minor, newer patch") << "1.0.9"
                                              << "1.1.0" << false;
    QTest::newRow("fourth component ignored") << "1.0.2.9"
                                              << "1.0.2" << false;
    QTest::newRow("empty") << ""
                           << "0.0.0" << false;
    QTest::newRow("empty reference") << "0.0.1"
                                     << "" << true;
    QTest::newRow("letters are 0") << "1.x.3"
                                   << "1.0.2" << true;
    // "3b" as a whole becomes 0 and is not cut to 3, so 1.0.0 stands against 1.0.2.
    QTest::newRow("number with letters is 0") << "1.0.3b"
                                              << "1.0.2" << false;
    QTest::newRow("empty component is 0") << "1..3"
                                          << "1.0.2" << true;
    QTest::newRow("white space around") << " 1.0. 3 "
                                        << "1.0.2" << true;
    QTest::newRow("no signs") << "1.0.+3"
                              << "1.0.2" << false;
    // Twenty digits do not fit in 64 bits, so the patch becomes 0, which is below 2.
    QTest::newRow("too long is 0") << "1.0.99999999999999999999"
                                   << "1.0.2" << false;
    // 9999999999 is beyond 32 bits, so a component needs a wider type than a 32-bit int.
    QTest::newRow("large but valid") << "1.0.9999999999"
                                     << "1.0.2" << true;
}

void TestVersionCompare::isNewer()
{
    QFETCH(QString, candidate);
    QFETCH(QString, reference);
    QFETCH(bool, newer);
    // The leading :: is needed: inside this class the plain name finds the test slot, which takes
    // no arguments.
    QCOMPARE(::isNewer(candidate, reference), newer);
}

QTEST_GUILESS_MAIN(TestVersionCompare)
#include "tst_versioncompare.moc"
