/*
 * Sends one request through HttpConnect to a local RecordingServer and waits until a CourseVO
 * reaches a listener on the View. detailAnswer() supplies the body, GetCourseDataHttpResult
 * handles it for the screen, and the test then reads the title and the period list from the course
 * it received.
 */
#include "Dao/HttpConnect.h"
#include "RecordingServer.h"
#include "base/View.h"
#include "dataOperation/EscapeCodec.h"
#include "httpresult/GetCourseDataHttpResult.h"
#include "model/vo/CourseVO.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
const QString kPlan =
    QStringLiteral("<learnPlan ID=\"LP1\" versionName=\"1.0.2\"><learnPlanName>分数</learnPlanName>"
                   "<segment name=\"S\"><activity name=\"A\"><period ID=\"v\" type=\"video\" "
                   "links=\"/v.mp4\"/></activity></segment>"
                   "</learnPlan>");

QString detailAnswer()
{
    const QJsonObject o{
        {"resource", "http://h.test/r"}, {"planurl", "http://h.test/p.zip"}, {"planxml", kPlan}};
    // The body is layered: plan XML inside compact JSON, that JSON escaped, and the result put
    // between double quotes.
    return "\"" + EscapeCodec::escape(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))) +
           "\"";
}
} // namespace

// The detail answer as it comes over HTTP, through the request channel, to the requesting screen.
class TestCourseDataChannel : public QObject
{
    Q_OBJECT
private slots:
    void throughTheRequestChannel();
};

void TestCourseDataChannel::throughTheRequestChannel()
{
    RecordingServer server;
    server.setAnswer("ShopGoods/ajax/learnPlan_learnplandetail_m.do",
                     RecordingServer::Answer::text(detailAnswer()));
    View screen("courseList");
    // Turns null again if the course is deleted, so the wait below accepts only a living course.
    QPointer<CourseVO> received;
    QObject listener;
    screen.addEventListener(ServiceResultEvent::CourseDataStatus, &listener, "k", [&](ServiceResultEvent& e) {
        received = qobject_cast<CourseVO*>(e.data.value<QObject*>());
    });
    HttpConnect channel(&screen);
    channel.connectHttp(server.url("ShopGoods/ajax/learnPlan_learnplandetail_m.do?learnPlanId=LP1"),
                        QString("{}"), std::make_unique<GetCourseDataHttpResult>(&screen),
                        AnswerFormat::Text);
    // The answer comes asynchronously; this runs the event loop until the listener has stored the
    // course or the wait times out.
    QTRY_VERIFY(received);
    QCOMPARE(received->title(), QStringLiteral("分数"));
    QCOMPARE(received->periods()->count(), 1);
}

QTEST_GUILESS_MAIN(TestCourseDataChannel)
#include "tst_coursedatachannel.moc"
