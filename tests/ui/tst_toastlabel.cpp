/*
 * Shows toasts and a picture notice over a QML scene and checks how long they last, where they
 * stand, which is in front and which pixels are drawn. PopmanagerTip puts each pop-up on a View,
 * and the scene's PopupLayer draws what that view holds, so the view is set as `screen` before the
 * scene is loaded and the pop-ups come after. The view and the tip are declared before the window,
 * so that the window and its items are destroyed first. Tests that do not measure time give their
 * toasts a minute, so that none goes during the checks.
 */
#include "QmlTestWindow.h"

#include "base/ShellFace.h"
#include "base/View.h"
#include "dataOperation/ImageNotice.h"
#include "dataOperation/PopmanagerTip.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A screen with a bar on top and its content below; the pop-up layer covers the content, and a
// card declared after it across the middle must still be beneath the toasts.
const QByteArray kScene = R"(
import QtQuick
import Tavoro
Item {
    Rectangle { width: parent.width; height: 64; color: Theme.primary }
    Rectangle {
        objectName: "content"
        y: 64; width: parent.width; height: parent.height - 64
        color: Theme.background
        PopupLayer { view: screen }
        Rectangle { y: parent.height / 2 - 100; width: parent.width; height: 200; color: Theme.surface }
    }
}
)";

// Gives one text for each label found, so comparing the result with a one-element list also rules
// out a second toast.
QStringList shownTexts(const QmlTestWindow& w)
{
    QStringList texts;
    for (QQuickItem* label : w.findItems(QStringLiteral("compToastStr")))
        texts << label->property("text").toString();
    return texts;
}

// Returns the label's parent, so that place and stacking are checked on the whole toast with its
// padding; null when no shown toast has this text.
QQuickItem* toastWithText(const QmlTestWindow& w, const QString& text)
{
    for (QQuickItem* label : w.findItems(QStringLiteral("compToastStr"))) {
        if (label->property("text").toString() == text)
            return label->parentItem();
    }
    return nullptr;
}

// Stands in for the application object, which offers the scale to the pages.
class Shell : public ShellFace
{
public:
    // Differs from the scale of 1 used elsewhere, so a page that ignored the shell would be
    // noticed.
    qreal scaleFactor() const override { return 2; }
};

} // namespace

class TestToastLabel : public QObject
{
    Q_OBJECT
private slots:
    void goesAfterItsTime_data();
    void goesAfterItsTime();
    void laterToastStandsInFront_data();
    void laterToastStandsInFront();
    void placement_data();
    void placement();
    void drawnOverTheScreen();
    void frontToastHidesWhatIsBehind();
    void scaleFollowsTheShell();
    void pictureNotice();
};

void TestToastLabel::goesAfterItsTime_data()
{
    QTest::addColumn<int>("sec"); // 0: the default time
    QTest::addColumn<int>("expected");
    QTest::newRow("default") << 0 << 1500;
    QTest::newRow("1000") << 1000 << 1000;
}

void TestToastLabel::goesAfterItsTime()
{
    QFETCH(int, sec);
    QFETCH(int, expected);
    View screen("login");
    PopmanagerTip tip;
    QmlTestWindow w;
    w.setContextObject("screen", &screen);
    QVERIFY2(w.loadScene(kScene), qPrintable(w.errors()));

    const QString text = QStringLiteral("登录成功！");
    QElapsedTimer clock;
    // The clock starts before the toast is asked for, so the time it takes to appear is part of
    // the measured time.
    clock.start();
    // For 0 the time is left out of the call altogether, which exercises the default argument; 0
    // itself is not passed.
    if (sec == 0)
        tip.toast(&screen, text);
    else
        tip.toast(&screen, text, sec);

    QTRY_COMPARE_WITH_TIMEOUT(shownTexts(w), QStringList{text}, 500);
    QQuickItem* label = w.findItem("compToastStr");
    QCOMPARE(QmlTestWindow::accessibleName(label), text);
    QVERIFY(QmlTestWindow::sceneRect(label).isValid());

    // The wait is longer than the limit checked below, so a toast that goes somewhat late fails
    // with its measured time. For 1000 ms it waits up to 2500 ms, but accepts 900 to 1400 ms.
    QTRY_VERIFY_WITH_TIMEOUT(shownTexts(w).isEmpty(), expected + 1500);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= expected - 100 && elapsed <= expected + 400, qPrintable(QString::number(elapsed)));
    // The pop-up must have left the view's list, not merely be out of sight.
    QCOMPARE(screen.popups()->count(), 0);
}

void TestToastLabel::laterToastStandsInFront_data()
{
    QTest::addColumn<int>("laterMs");
    // Both 1500 ms: the later one outlives the first by the 200 ms between them.
    QTest::newRow("same time") << 1500;
    // The later one is shorter: the first, with time left, is seen again once it has gone.
    QTest::newRow("later shorter") << 1000;
}

void TestToastLabel::laterToastStandsInFront()
{
    QFETCH(int, laterMs);
    View screen("period");
    PopmanagerTip tip;
    QmlTestWindow w;
    w.setContextObject("screen", &screen);
    QVERIFY2(w.loadScene(kScene), qPrintable(w.errors()));

    const QString first = QStringLiteral("成功提交答案！");
    const QString later = QStringLiteral("成功修改标记状态！");
    QElapsedTimer clock;
    clock.start();
    tip.toast(&screen, first);
    QTest::qWait(200);
    // Read from the clock rather than taken as 200, since qWait() may run over.
    const qint64 laterStart = clock.elapsed();
    tip.toast(&screen, later, laterMs);

    QTRY_COMPARE_WITH_TIMEOUT(shownTexts(w).size(), 2, 500);
    QQuickItem* a = toastWithText(w, first);
    QQuickItem* b = toastWithText(w, later);
    QVERIFY(a && b);
    // Asked both ways round, so that a check that said yes to every pair would fail.
    QVERIFY(QmlTestWindow::isInFront(b, a));
    QVERIFY(!QmlTestWindow::isInFront(a, b));
    // At the same place, the later one over the earlier.
    QCOMPARE(QmlTestWindow::sceneCenter(a).toPoint(), QmlTestWindow::sceneCenter(b).toPoint());

    // Watch both go, each after its own time counted from its own start.
    qint64 firstGone = -1;
    qint64 laterGone = -1;
    bool firstSeenAgain = false;
    // The limit of 4 s ends the loop if a toast stays; its time is then still -1 and the range
    // checks below fail.
    while ((firstGone < 0 || laterGone < 0) && clock.elapsed() < 4000) {
        QTest::qWait(10);
        const QStringList texts = shownTexts(w);
        if (firstGone < 0 && !texts.contains(first))
            firstGone = clock.elapsed();
        if (laterGone < 0 && !texts.contains(later))
            laterGone = clock.elapsed();
        // Counts when the first toast is the sole one left after the later has gone.
        if (texts == QStringList{first} && laterGone >= 0)
            firstSeenAgain = true;
    }
    QVERIFY2(firstGone >= 1400 && firstGone <= 1900, qPrintable(QString::number(firstGone)));
    const qint64 laterShown = laterGone - laterStart;
    QVERIFY2(laterShown >= laterMs - 100 && laterShown <= laterMs + 400,
             qPrintable(QString::number(laterShown)));
    // With 1500 the later toast ends at about 1700 ms, after the first, so the first is not seen
    // alone again. With 1000 it ends at about 1200 ms and leaves the first alone until about 1500
    // ms; the condition gives 1000 < 1300.
    QCOMPARE(firstSeenAgain, laterMs < 1500 - 200);
}

void TestToastLabel::placement_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("offset"); // -1: none
    QTest::newRow("centred") << 1.0 << -1;
    QTest::newRow("offset 70") << 1.0 << 70;
    // 0 is a real offset, with the toast's bottom edge on the content's; a negative one means
    // centred.
    QTest::newRow("offset 0") << 1.0 << 0;
    QTest::newRow("centred, scale 1.5") << 1.5 << -1;
    QTest::newRow("offset 70, scale 1.5") << 1.5 << 70;
}

void TestToastLabel::placement()
{
    QFETCH(qreal, scale);
    QFETCH(int, offset);
    View screen("video");
    PopmanagerTip tip;
    QmlTestWindow w;
    w.setContextObject("screen", &screen);
    w.setScale(scale);
    QCOMPARE(w.scale(), scale);
    QVERIFY2(w.loadScene(kScene), qPrintable(w.errors()));

    tip.toast(&screen, QStringLiteral("您还没有写问题！"), 60000, offset);
    QTRY_VERIFY_WITH_TIMEOUT(w.findItem("toastLabel"), 500);
    const QRectF toast = QmlTestWindow::sceneRect(w.findItem("toastLabel"));
    const QRectF content = QmlTestWindow::sceneRect(w.findItem("content"));
    QVERIFY(content.contains(toast));
    QVERIFY(qAbs(toast.center().x() - content.center().x()) <= 1);
    // The offset is given unscaled and measured up from the content's bottom edge: 70 at scale 1.5
    // is a gap of 105 pixels.
    if (offset < 0)
        QVERIFY(qAbs(toast.center().y() - content.center().y()) <= 1);
    else
        QVERIFY2(qAbs(content.bottom() - toast.bottom() - offset * scale) <= 1,
                 qPrintable(QStringLiteral("toast bottom %1, content bottom %2")
                                .arg(toast.bottom())
                                .arg(content.bottom())));
}

void TestToastLabel::drawnOverTheScreen()
{
    View screen("s");
    PopmanagerTip tip;
    QmlTestWindow w;
    w.setContextObject("screen", &screen);
    QVERIFY2(w.loadScene(kScene), qPrintable(w.errors()));
    // Taken before any toast is shown, to give the page's own colour at the point that is read
    // again later.
    const QImage before = w.window()->grabWindow();

    tip.toast(&screen, QStringLiteral("加载离线课程！"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(w.findItem("toastLabel"), 500);
    QTest::qWait(50); // one frame
    const QRectF toast = QmlTestWindow::sceneRect(w.findItem("toastLabel"));
    const QImage shown = w.window()->grabWindow();
    // Inside the padding, left of the text: dark over the light page.
    const QPoint inPadding(int(toast.left() + 8), int(toast.center().y()));
    // Scene coordinates serve as picture coordinates here, which needs a device pixel ratio of 1.
    const QColor page = before.pixelColor(inPadding);
    const QColor back = shown.pixelColor(inPadding);
    QVERIFY2(back.lightness() < 90 && page.lightness() > 200,
             qPrintable(QStringLiteral("%1 over %2").arg(back.name(), page.name())));
    // The text itself is white: some pixel in the toast is much lighter than its background.
    int lightest = 0;
    for (int x = int(toast.left()); x < int(toast.right()); ++x)
        lightest = std::max(lightest, shown.pixelColor(x, int(toast.center().y())).lightness());
    QVERIFY(lightest > 200);
}

// At the first sign-in two toasts stand at one place: the later, shorter one must be readable over
// the text of the earlier, longer one, which must not show through it.
void TestToastLabel::frontToastHidesWhatIsBehind()
{
    View screen("s");
    PopmanagerTip tip;
    QmlTestWindow w;
    w.setContextObject("screen", &screen);
    QVERIFY2(w.loadScene(kScene), qPrintable(w.errors()));
    tip.toast(&screen, QStringLiteral("请稍等，正在下载基础数据包！"), 60000);
    tip.toast(&screen, QStringLiteral("登录成功！"), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(shownTexts(w).size(), 2, 500);
    QTest::qWait(50); // one frame
    QQuickItem* front = toastWithText(w, QStringLiteral("登录成功！"));
    QQuickItem* back = toastWithText(w, QStringLiteral("请稍等，正在下载基础数据包！"));
    QVERIFY(QmlTestWindow::isInFront(front, back));
    const QRectF f = QmlTestWindow::sceneRect(front);
    // Makes sure that the two toasts really overlap; without that the pixel check below would
    // prove nothing.
    QVERIFY(QmlTestWindow::sceneRect(back).contains(f.center()));
    const QImage shown = w.window()->grabWindow();
    // The front toast's left padding lies over the back toast's text: it shows only its own
    // background there.
    const QColor own = shown.pixelColor(QPoint(int(f.left() + 6), int(f.top() + 6)));
    // Looks for the lightest pixel in a strip 4 to 18 pixels from the left edge, leaving out 8
    // pixels at top and bottom. White text showing through from behind would lift it more than 8
    // above the reference.
    int brightest = 0;
    for (int x = int(f.left() + 4); x < int(f.left() + 18); ++x) {
        for (int y = int(f.top() + 8); y < int(f.bottom() - 8); ++y)
            brightest = std::max(brightest, shown.pixelColor(x, y).lightness());
    }
    QVERIFY2(brightest - own.lightness() <= 8,
             qPrintable(QStringLiteral("%1 over a background of %2").arg(brightest).arg(own.lightness())));
}

void TestToastLabel::scaleFollowsTheShell()
{
    View screen("s");
    PopmanagerTip tip;
    Shell shell;
    QmlTestWindow w;
    // The variant has to hold a ShellFace pointer, not a Shell pointer, as these are different
    // types to QVariant. It is set before loading, and setScale() is not called, so the 2.0
    // checked below comes from the shell.
    w.engine()->setProperty("tavoroShell", QVariant::fromValue<ShellFace*>(&shell));
    w.setContextObject("screen", &screen);
    QVERIFY2(w.loadScene(kScene), qPrintable(w.errors()));
    QCOMPARE(w.scale(), 2.0);

    tip.toast(&screen, QStringLiteral("您还没有写笔记！"), 60000, 70);
    QTRY_VERIFY_WITH_TIMEOUT(w.findItem("toastLabel"), 500);
    const QRectF toast = QmlTestWindow::sceneRect(w.findItem("toastLabel"));
    const QRectF content = QmlTestWindow::sceneRect(w.findItem("content"));
    // 70 unscaled at the shell's scale of 2 is 140 pixels.
    QVERIFY(qAbs(content.bottom() - toast.bottom() - 140) <= 1);
}

void TestToastLabel::pictureNotice()
{
    // Declared before the window, so the folder with the picture outlives the items that show it.
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = dir.filePath("notice.png");
    QVERIFY(picture.save(file));

    View screen("s");
    PopmanagerTip tip;
    ImageNotice notice;
    QmlTestWindow w;
    w.setContextObject("screen", &screen);
    QVERIFY2(w.loadScene(kScene), qPrintable(w.errors()));

    tip.tipPopup(&notice, QUrl::fromLocalFile(file).toString(), &screen);
    QTRY_VERIFY_WITH_TIMEOUT(w.findItem("imageNotice"), 500);
    QQuickItem* image = w.findItem("imageNotice");
    // The size is checked after the picture is ready, because an image without a set size takes it
    // from the loaded picture.
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    const QRectF rect = QmlTestWindow::sceneRect(image);
    const QRectF content = QmlTestWindow::sceneRect(w.findItem("content"));
    QCOMPARE(rect.size(), QSizeF(40, 30));
    QVERIFY(qAbs(rect.center().x() - content.center().x()) <= 1);
    QVERIFY(qAbs(rect.center().y() - content.center().y()) <= 1);

    tip.stopTimer(&notice);
    // Checked without waiting and with hidden items included: stopTimer() must remove the item at
    // once, not just hide it. `image` must not be used after this.
    QVERIFY(!w.findItem("imageNotice", false));
}

QTEST_MAIN(TestToastLabel)
#include "tst_toastlabel.moc"
