/*
 * Checks how Navigator creates, drops and keeps screens, by means of probe screens that write
 * their openings into a shared string list. A test registers the kinds A, B and C through setUp(),
 * drives the navigator, and compares its stack and the list with the expected order. Deferred
 * deletes are flushed by hand where a test checks whether a left screen still exists.
 */
#include "base/Navigator.h"
#include "base/View.h"

#include <QtTest>

// A screen that counts its openings and may forward at once.
class ProbeView : public View
{
    Q_OBJECT
public:
    ProbeView(const QString& name, QString forwardTo, QStringList* log)
        : View(name), m_forward(std::move(forwardTo)), m_log(log)
    {
    }
    void open() override
    {
        *m_log << "open " + screenName();
        // The opening is logged before the forward is asked for, so "open A" stands ahead of the
        // "open C" it causes.
        if (!m_forward.isEmpty())
            navigator()->replace(m_forward);
    }

private:
    QString m_forward;
    QStringList* m_log;
};

class TestNavigator : public QObject
{
    Q_OBJECT
private slots:
    void pushPopRecreatesScreenBelow();
    void forwardDuringOpenRunsAfterIt();
    void leftScreenWithPendingRequestSurvives();

private:
    void setUp(Navigator& nav, QStringList& log, const QString& forwardFromA = {})
    {
        nav.setOpensWithoutPage(true);
        for (const QString kind : {"A", "B", "C"}) {
            // The factory holds log by reference, so the list must still exist whenever a screen
            // is made.
            nav.registerScreen(kind, "qrc:/" + kind + ".qml", [kind, &log, forwardFromA](const QVariant&) {
                return new ProbeView(kind, kind == "A" ? forwardFromA : QString(), &log);
            });
        }
    }
};

void TestNavigator::pushPopRecreatesScreenBelow()
{
    Navigator nav;
    QStringList log;
    setUp(nav, log);
    nav.reset("A");
    QPointer<View> firstA = nav.currentView();
    nav.push("B", 7);
    QCOMPARE(nav.kinds(), (QStringList{"A", "B"}));
    QCOMPARE(nav.currentPage(), QString("qrc:/B.qml"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!firstA); // only the top screen exists
    nav.backKey();
    QCOMPARE(nav.currentKind(), QString("A"));
    QVERIFY(nav.currentView() != firstA);
    QCOMPARE(log, (QStringList{"open A", "open B", "open A"}));
    nav.pop(); // the last screen stays
    QCOMPARE(nav.depth(), 1);
}

void TestNavigator::forwardDuringOpenRunsAfterIt()
{
    Navigator nav;
    QStringList log;
    setUp(nav, log, "C");
    nav.reset("A");
    // A's replace() leaves one entry, not A with C on top.
    QCOMPARE(nav.kinds(), QStringList{"C"});
    QCOMPARE(log, (QStringList{"open A", "open C"}));
}

void TestNavigator::leftScreenWithPendingRequestSurvives()
{
    Navigator nav;
    QStringList log;
    setUp(nav, log);
    nav.reset("A");
    QPointer<View> a = nav.currentView();
    // While held, the view is closed on leaving but not deleted; releaseRequest() lets it go.
    a->holdForRequest();
    nav.push("B");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(a);
    QVERIFY(a->isClosed());
    a->releaseRequest();
    QTRY_VERIFY(!a);
}

QTEST_GUILESS_MAIN(TestNavigator)
#include "tst_navigator.moc"
