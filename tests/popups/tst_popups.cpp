/*
 * Checks how pop-ups enter and leave the list that holds them. PopmanagerTip puts a notice or
 * toast into the popups list of a screen and starts a timer that takes it out again; stopTimer
 * does the same for a notice ahead of time. Alerts have no timer: they report taps by signal, and
 * a closed one stays in its list until that is cleared. Timers are reached through lastTimer,
 * which has to be read before the next pop-up replaces it.
 */
#include "base/ElementList.h"
#include "base/View.h"
#include "components/play/AlertComponent.h"
#include "dataOperation/ImageNotice.h"
#include "dataOperation/PopmanagerTip.h"
#include "dataOperation/ToastLabelComponent.h"

#include <QtTest>
#include <memory>

// The C++ side of toasts, picture notices and alerts, without a window.
class TestPopups : public QObject
{
    Q_OBJECT
private slots:
    void alertDefaultsAndTaps();
    void closedAlertStaysUntilContainerEmptied();
    void pictureNoticeGoesAfterTwoSeconds();
    void stopTimerRemovesAtOnce();
    void stopTimerAfterScreenWent();
    void toastShownOnceKeepsItsTime();
    void everyToastHasItsOwnTimer();
};

void TestPopups::alertDefaultsAndTaps()
{
    AlertComponent alert;
    QCOMPARE(alert.kind(), QStringLiteral("alert"));
    QCOMPARE(alert.alertOK(), QStringLiteral("确定"));
    QCOMPARE(alert.alertCancel(), QStringLiteral("取消"));
    QCOMPARE(alert.designWidth(), 300);
    QCOMPARE(alert.designHeight(), 150);
    QVERIFY(alert.isVisible());

    QSignalSpy ok(&alert, &AlertComponent::okTapped);
    QSignalSpy cancel(&alert, &AlertComponent::cancelTapped);
    alert.alertOKHandler();
    QCOMPARE(ok.count(), 1);
    QCOMPARE(cancel.count(), 0);
    // The OK tap has not closed the alert, so the cancel tap still counts. Closing is left to
    // whoever receives the signal.
    alert.alertCancelHandler();
    QCOMPARE(cancel.count(), 1);

    QSignalSpy hidden(&alert, &AlertComponent::visibleChanged);
    alert.close();
    QVERIFY(!alert.isVisible());
    QCOMPARE(hidden.count(), 1);
    alert.alertOKHandler();
    alert.alertCancelHandler();
    QCOMPARE(ok.count(), 1);
    QCOMPARE(cancel.count(), 1);
}

void TestPopups::closedAlertStaysUntilContainerEmptied()
{
    ElementList group;
    // The list owns its elements, so the two alerts made with new need no delete here, and their
    // pointers must not be used after clear.
    group.setOwnsElements(true);
    auto* first = new AlertComponent;
    group.append(first);
    first->close();
    QCOMPARE(group.count(), 1);
    QVERIFY(group.contains(first));

    // The next question gets a panel of its own; the closed one stays where it was.
    auto* second = new AlertComponent;
    group.append(second);
    QCOMPARE(group.count(), 2);
    QSignalSpy ok(second, &AlertComponent::okTapped);
    second->alertOKHandler();
    QCOMPARE(ok.count(), 1);

    group.clear();
    QCOMPARE(group.count(), 0);
}

void TestPopups::pictureNoticeGoesAfterTwoSeconds()
{
    // Two notices at once: one whose manager lives on, one whose manager is gone before its time
    // ran out. Both leave after their 2000 ms.
    View kept("kept");
    View orphaned("orphaned");
    PopmanagerTip tip;
    auto gone = std::make_unique<PopmanagerTip>();
    ImageNotice a;
    ImageNotice b;

    QElapsedTimer clock;
    clock.start();
    tip.tipPopup(&a, QStringLiteral("assets/notice.png"), &kept);
    gone->tipPopup(&b, QStringLiteral("assets/notice.png"), &orphaned);
    QVERIFY(tip.lastTimer());
    QCOMPARE(tip.lastTimer()->interval(), PopmanagerTip::PictureNoticeMs);
    // The notice and its timer must not depend on the manager: b still has to leave on time after
    // this.
    gone.reset();

    QCOMPARE(a.source(), QStringLiteral("assets/notice.png"));
    QVERIFY(kept.popups()->contains(&a));
    QVERIFY(orphaned.popups()->contains(&b));

    QTRY_VERIFY_WITH_TIMEOUT(!kept.popups()->contains(&a) && !orphaned.popups()->contains(&b), 3500);
    const qint64 elapsed = clock.elapsed();
    // Qt's default coarse timers may be 5% off, which is 100 ms of 2000 and matches the lower
    // bound of 1900. The upper bound leaves room for the polling above.
    QVERIFY2(elapsed >= 1900 && elapsed <= 2500, qPrintable(QString::number(elapsed)));
    QVERIFY(a.source().isEmpty());
    QVERIFY(b.source().isEmpty());
}

void TestPopups::stopTimerRemovesAtOnce()
{
    View screen("s");
    PopmanagerTip tip;
    ImageNotice notice;
    tip.tipPopup(&notice, QStringLiteral("assets/a.png"), &screen);
    // Stopping may delete the timer, so it is held in a guarded pointer and the check after the
    // stop accepts null as well as an inactive timer.
    QPointer<QTimer> timer = tip.lastTimer();
    QVERIFY(timer && timer->isActive());

    // The notice lives on the stack and is shown again below, so stopTimer must take it out of the
    // list without deleting it.
    tip.stopTimer(&notice);
    QVERIFY(!screen.popups()->contains(&notice));
    QVERIFY(notice.source().isEmpty());
    QVERIFY(!timer || !timer->isActive());

    // Shown again, it stands with its own fresh time; the stopped timer has no say any more.
    tip.tipPopup(&notice, QStringLiteral("assets/b.png"), &screen);
    QVERIFY(tip.lastTimer() != timer);
    QCOMPARE(screen.popups()->count(), 1);
    QCOMPARE(notice.source(), QStringLiteral("assets/b.png"));
    tip.stopTimer(&notice);
    tip.stopTimer(&notice); // a second stop finds nothing to do
    QCOMPARE(screen.popups()->count(), 0);
}

void TestPopups::stopTimerAfterScreenWent()
{
    PopmanagerTip tip;
    ImageNotice notice;
    auto screen = std::make_unique<View>("s");
    tip.tipPopup(&notice, QStringLiteral("assets/a.png"), screen.get());
    // The screen takes its popups list along but not the notice, whose source still has to be
    // emptied by the stop that follows.
    screen.reset();
    tip.stopTimer(&notice); // the layer is gone with its screen: nothing to remove it from
    QVERIFY(notice.source().isEmpty());
}

void TestPopups::toastShownOnceKeepsItsTime()
{
    View screen("s");
    PopmanagerTip tip;
    auto* ele = new ToastLabelComponent(QStringLiteral("下载完毕！"));
    tip.toast(&screen, ele, &screen);
    QPointer<QTimer> first = tip.lastTimer();
    tip.toast(&screen, ele, &screen, 10); // shown already: ignored
    QCOMPARE(tip.lastTimer(), first.data());
    QCOMPARE(screen.popups()->count(), 1);
    // Had the second call counted, its 10 ms would have run out well within this wait and the list
    // would be empty.
    QTest::qWait(100);
    QCOMPARE(screen.popups()->count(), 1);
    QCOMPARE(first->interval(), PopmanagerTip::DefaultToastMs);
}

void TestPopups::everyToastHasItsOwnTimer()
{
    View screen("s");
    PopmanagerTip tip;
    tip.toast(&screen, QStringLiteral("成功提交笔记"));
    QPointer<QTimer> first = tip.lastTimer();
    tip.toast(&screen, QStringLiteral("您还没有写笔记！"), 1000, 70);
    QPointer<QTimer> second = tip.lastTimer();
    QVERIFY(first && second && first != second);
    // Both run side by side: a later toast neither stops nor replaces the earlier one.
    QVERIFY(first->isActive() && second->isActive());
    QCOMPARE(second->interval(), 1000);

    QCOMPARE(screen.popups()->count(), 2);
    auto* later = screen.popups()->atAs<ToastLabelComponent>(1);
    QVERIFY(later);
    QCOMPARE(later->toastStr(), QStringLiteral("您还没有写笔记！"));
    QCOMPARE(later->bottomOffset(), 70);
    QVERIFY(!screen.popups()->atAs<ToastLabelComponent>(0)->hasBottomOffset());

    // The toasts go with their screen; their timers with them.
    tip.toast(nullptr, QStringLiteral("x"));
    // Without a screen no toast is shown and no timer starts, so the last timer is still that of
    // the second toast.
    QCOMPARE(tip.lastTimer(), second.data());
}

QTEST_GUILESS_MAIN(TestPopups)
#include "tst_popups.moc"
