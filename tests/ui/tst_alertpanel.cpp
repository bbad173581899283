/*
 * Shows the alert component in a QML scene and checks its size and centring, its texts, its
 * answers to taps and presses, and what is left once it is closed. The scene's Repeater builds one
 * panel for each element of the group, so the tests change the C++ objects and then look the items
 * up by object name. init() prepares the group and the window but leaves loading to load(),
 * because a test may choose a scale first. The root item counts the taps that reach the page,
 * which tells whether a panel blocks them or lets them through.
 */
#include "QmlTestWindow.h"

#include "base/ElementList.h"
#include "components/play/AlertComponent.h"

#include <QQuickItem>
#include <QtTest>

namespace {

// A container of a screen's layout, placed off-centre so that centring in it is not centring in
// the window, with a tappable page beneath (taps that reach it are counted).
const QByteArray kScene = R"(
import QtQuick
import Tavoro
Item {
    property int pageTaps: 0
    MouseArea { anchors.fill: parent; onClicked: parent.pageTaps++ }
    Item {
        objectName: "alertBox"
        x: 10; y: 120; width: 460; height: 520
        Repeater {
            model: group
            delegate: AlertComponent { element: model.element }
        }
    }
}
)";

} // namespace

class TestAlertPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sizeAndPlace_data();
    void sizeAndPlace();
    void showsItsTexts();
    void tapOnCaption_data();
    void tapOnCaption();
    void closedAlertTakesNoTaps();

private:
    bool load(qreal scale = 1);

    ElementList* m_group = nullptr;
    AlertComponent* m_alert = nullptr;
    QmlTestWindow* m_window = nullptr;
};

void TestAlertPanel::init()
{
    m_group = new ElementList;
    // The group is told to own its elements, so nothing here deletes m_alert or an alert appended
    // later by a test.
    m_group->setOwnsElements(true);
    m_alert = new AlertComponent;
    m_alert->setAlertContent(QStringLiteral("您手机没有接入wifi，是否继续下载导学案？"));
    m_group->append(m_alert);
    m_window = new QmlTestWindow;
    // The scene's Repeater reads `group`, so it has to be set before load().
    m_window->setContextObject("group", m_group);
}

void TestAlertPanel::cleanup()
{
    // The window goes first: its items are still bound to the group and the alerts in it.
    delete m_window;
    delete m_group;
}

bool TestAlertPanel::load(qreal scale)
{
    m_window->setScale(scale);
    if (!m_window->loadScene(kScene)) {
        qWarning() << m_window->errors();
        return false;
    }
    // Waiting for the panel here lets the tests look it up straight after load(); if it does not
    // show within a second, the result is false and the caller's QVERIFY fails.
    return QTest::qWaitFor([this] { return m_window->findItem("alertPanel"); }, 1000);
}

void TestAlertPanel::sizeAndPlace_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
}

void TestAlertPanel::sizeAndPlace()
{
    QFETCH(qreal, scale);
    QVERIFY(load(scale));
    const QRectF panel = QmlTestWindow::sceneRect(m_window->findItem("alertPanel"));
    const QRectF box = QmlTestWindow::sceneRect(m_window->findItem("alertBox"));
    // 300 x 150 at scale 1 becomes 450 x 225 at scale 1.5.
    QCOMPARE(panel.size(), QSizeF(300 * scale, 150 * scale));
    // One pixel of difference is allowed on each axis, for rounding.
    QVERIFY(qAbs(panel.center().x() - box.center().x()) <= 1);
    QVERIFY(qAbs(panel.center().y() - box.center().y()) <= 1);
    for (const char* name : {"alertContent", "alertOK", "alertCancel"})
        QVERIFY2(panel.contains(QmlTestWindow::sceneRect(m_window->findItem(name))), name);
}

void TestAlertPanel::showsItsTexts()
{
    QVERIFY(load());
    QQuickItem* content = m_window->findItem("alertContent");
    QQuickItem* ok = m_window->findItem("alertOK");
    QQuickItem* cancel = m_window->findItem("alertCancel");
    QVERIFY(content && ok && cancel);
    QCOMPARE(content->property("text").toString(), m_alert->alertContent());
    QCOMPARE(ok->property("text").toString(), QStringLiteral("确定"));
    QCOMPARE(cancel->property("text").toString(), QStringLiteral("取消"));

    // The network-failure alert sets its captions the other way round.
    m_alert->setAlertContent(QStringLiteral("网络连接失败，请检查网络连接..."));
    // These setters run on an alert already on screen and the texts are compared without waiting,
    // so the captions have to follow the properties at once.
    m_alert->setAlertCancel(QStringLiteral("重试"));
    m_alert->setAlertOK(QStringLiteral("取消"));
    QCOMPARE(content->property("text").toString(), QStringLiteral("网络连接失败，请检查网络连接..."));
    QCOMPARE(cancel->property("text").toString(), QStringLiteral("重试"));
    QCOMPARE(ok->property("text").toString(), QStringLiteral("取消"));
    // The accessible names must follow the change too, or a screen reader would read out the old
    // captions.
    QCOMPARE(QmlTestWindow::accessibleName(content), QStringLiteral("网络连接失败，请检查网络连接..."));
    QCOMPARE(QmlTestWindow::accessibleName(cancel), QStringLiteral("重试"));
    QCOMPARE(QmlTestWindow::accessibleName(ok), QStringLiteral("取消"));
}

void TestAlertPanel::tapOnCaption_data()
{
    // The caption is both the object name to look up and the key that decides which signal is
    // expected.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("byScreenReader");
    QTest::newRow("alertOK, finger") << "alertOK" << false;
    QTest::newRow("alertCancel, finger") << "alertCancel" << false;
    QTest::newRow("alertOK, press action") << "alertOK" << true;
    QTest::newRow("alertCancel, press action") << "alertCancel" << true;
}

void TestAlertPanel::tapOnCaption()
{
    QFETCH(QString, caption);
    QFETCH(bool, byScreenReader);
    QVERIFY(load());
    QSignalSpy ok(m_alert, &AlertComponent::okTapped);
    QSignalSpy cancel(m_alert, &AlertComponent::cancelTapped);
    QQuickItem* item = m_window->findItem(caption);
    QVERIFY(item);
    if (byScreenReader)
        QVERIFY(QmlTestWindow::accessiblePress(item));
    else
        m_window->tap(item);
    // For "alertOK" this expects one okTapped and no cancelTapped, and the reverse for
    // "alertCancel".
    QCOMPARE(ok.count(), caption == "alertOK" ? 1 : 0);
    QCOMPARE(cancel.count(), caption == "alertCancel" ? 1 : 0);
    // A tap on a caption must not also reach the MouseArea beneath the alert.
    QCOMPARE(m_window->rootItem()->property("pageTaps").toInt(), 0);
}

void TestAlertPanel::closedAlertTakesNoTaps()
{
    QVERIFY(load());
    QSignalSpy ok(m_alert, &AlertComponent::okTapped);
    QSignalSpy cancel(m_alert, &AlertComponent::cancelTapped);
    QQuickItem* okItem = m_window->findItem("alertOK");
    QQuickItem* cancelItem = m_window->findItem("alertCancel");
    // The positions are taken while the panel is still shown, so that the later taps land where
    // the captions were.
    const QPointF okAt = QmlTestWindow::sceneCenter(okItem);
    const QPointF cancelAt = QmlTestWindow::sceneCenter(cancelItem);

    m_alert->close();
    QTRY_VERIFY(!m_window->findItem("alertPanel"));
    m_window->tapAt(okAt);
    m_window->tapAt(cancelAt);
    // A screen reader may still hold on to a hidden caption; pressing it does nothing either.
    QmlTestWindow::accessiblePress(okItem);
    QmlTestWindow::accessiblePress(cancelItem);
    // The results of the two presses are not checked, since a hidden caption may refuse them; what
    // counts is that no signal came.
    QCOMPARE(ok.count(), 0);
    QCOMPARE(cancel.count(), 0);
    // The taps went to the page beneath: the hidden panel is not in the way.
    QCOMPARE(m_window->rootItem()->property("pageTaps").toInt(), 2);
    // Still in its container, hidden, until the container is emptied.
    QCOMPARE(m_group->count(), 1);
    // With false as second argument hidden items are found as well; the plain lookup above no
    // longer finds this panel.
    QCOMPARE(m_window->findItems("alertPanel", false).size(), 1);

    // The next question brings a panel of its own, which answers.
    auto* next = new AlertComponent;
    m_group->append(next);
    QSignalSpy nextOk(next, &AlertComponent::okTapped);
    QTRY_VERIFY(m_window->findItem("alertPanel"));
    // The closed alert still has a hidden caption of this name, but the plain lookup gives the one
    // on show.
    m_window->tap(m_window->findItem("alertOK"));
    QCOMPARE(nextOk.count(), 1);
    QCOMPARE(ok.count(), 0);

    // Clearing the group takes the items of both alerts away, so okItem and cancelItem must not be
    // used after this.
    m_group->clear();
    QTRY_COMPARE(m_window->findItems("alertPanel", false).size(), 0);
}

QTEST_MAIN(TestAlertPanel)
#include "tst_alertpanel.moc"
