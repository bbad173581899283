/*
 * Checks how a View passes events to its listeners and how long a screen lives after it is closed.
 * Listeners are tied to an owner object and an event type, and dispatchEvent() runs the matching
 * ones before it returns, so the tests look at the recorded calls directly afterwards. The last
 * test covers the hold that a pending request has on a closed screen.
 */
#include "base/View.h"
#include "events/EventDispatcher.h"

#include <QtTest>

class Listener : public QObject
{
    Q_OBJECT
public:
    QStringList seen;
    void onCourse(ServiceResultEvent& e) { seen << "course:" + e.data.toString(); }
    void onOther(ServiceResultEvent& e) { seen << "other:" + e.type(); }
};

class TestEventDispatcher : public QObject
{
    Q_OBJECT
private slots:
    void sameListenerTwiceRunsOnce();
    void registrationOrderAndNoBubbling();
    void listenerOfDeletedOwnerIsDropped();
    void leftScreenLivesWhileRequestsPend();
};

void TestEventDispatcher::sameListenerTwiceRunsOnce()
{
    View screen("s");
    Listener l;
    // Registering the same owner and method three times counts as one registration, so a single
    // event leaves one entry, "course:x".
    for (int i = 0; i < 3; ++i)
        screen.addEventListener(ServiceResultEvent::CourseDataStatus, &l, &Listener::onCourse);
    ServiceResultEvent e(ServiceResultEvent::CourseDataStatus);
    e.data = "x";
    screen.dispatchEvent(e);
    QCOMPARE(l.seen, QStringList{"course:x"});
}

void TestEventDispatcher::registrationOrderAndNoBubbling()
{
    View parentScreen("parent");
    View* child = new View("child", &parentScreen);
    Listener a, b, onParent;
    QStringList order;
    // Both owners use the key "k" and both callbacks run, so equal keys replace nothing across
    // owners. The further registration of a with a method also stands beside its callback.
    child->addEventListener("courseList", &a, "k", [&](ServiceResultEvent&) { order << "a"; });
    child->addEventListener("courseList", &b, "k", [&](ServiceResultEvent&) { order << "b"; });
    child->addEventListener("courseList", &a, &Listener::onOther);
    parentScreen.addEventListener("courseList", &onParent, &Listener::onOther);

    child->dispatchEvent(ServiceResultEvent("courseList"));
    QCOMPARE(order, (QStringList{"a", "b"}));
    QCOMPARE(a.seen, QStringList{"other:courseList"});
    // The parent listens for the same type but hears nothing: an event stays with the object it
    // was dispatched on.
    QVERIFY(onParent.seen.isEmpty());
    child->dispatchEvent(ServiceResultEvent("allCourseList"));
    // The second event has another type, so the count stays at 2.
    QCOMPARE(order.size(), 2);
}

void TestEventDispatcher::listenerOfDeletedOwnerIsDropped()
{
    View screen("s");
    auto* l = new Listener;
    screen.addEventListener("markUpload", l, &Listener::onOther);
    QVERIFY(screen.hasEventListener("markUpload"));
    delete l;
    // Deleting the owner removes its registration at once, before any further dispatch.
    QVERIFY(!screen.hasEventListener("markUpload"));
    screen.dispatchEvent(ServiceResultEvent("markUpload")); // must not touch the deleted owner
}

void TestEventDispatcher::leftScreenLivesWhileRequestsPend()
{
    QPointer<View> screen = new View("s");
    screen->holdForRequest();
    screen->close();
    // Deferred deletions are forced to run here. A screen that close() had already scheduled for
    // deletion would be gone now, so its survival comes from the hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(screen);
    screen->releaseRequest();
    // Releasing the last hold lets the closed screen go. The QPointer turns null once the object
    // is deleted, which may take a turn of the event loop.
    QTRY_VERIFY(!screen);
}

QTEST_GUILESS_MAIN(TestEventDispatcher)
#include "tst_eventdispatcher.moc"
