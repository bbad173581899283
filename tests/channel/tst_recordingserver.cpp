/*
 * Checks RecordingServer on its own, with plain Qt clients and without HttpConnect. Two tests look
 * at what the server records and how it chooses an answer, one reads the raw bytes of a cut answer
 * from a socket, and one destroys the server while clients are still waiting. Each test makes its
 * own server, and the posts share one network manager.
 */
#include "RecordingServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QtTest>

using Answer = RecordingServer::Answer;

// The test server is what every network test stands on: check that it records and answers as it
// says, that a cut really is a cut on the wire, and that stopping never hangs.
class TestRecordingServer : public QObject
{
    Q_OBJECT
private slots:
    void recordsRequestsAndDefaultsTo404();
    void responderSeesTheRequest();
    void cutSendsHeadersAndPartOfTheBodyThenCloses();
    void stopsPromptlyWithHeldAndHangingRequests();

private:
    QNetworkAccessManager m_nam;

    // The caller owns the reply and puts it in a unique_ptr. m_nam belongs to the test object and
    // so outlives it.
    QNetworkReply* post(const QUrl& url, const QByteArray& body, const QByteArray& type)
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, type);
        return m_nam.post(request, body);
    }
};

void TestRecordingServer::recordsRequestsAndDefaultsTo404()
{
    RecordingServer server;
    QVERIFY(server.baseUrl().endsWith('/'));
    // The key x appears twice and both kinds of plus are used, so the query must be recorded as
    // raw text, without decoding or merging.
    std::unique_ptr<QNetworkReply> json(
        post(server.url("a/b?x=%2B&y=1+2&x=3"), "{\"answer\":1}", "application/json"));
    std::unique_ptr<QNetworkReply> form(
        post(server.url("c"), "answer=a%2Bb+c&other=1", "application/x-www-form-urlencoded"));
    QVERIFY(server.waitForRequests(2));
    QTRY_VERIFY(json->isFinished() && form->isFinished());

    QCOMPARE(json->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    QCOMPARE(json->readAll(), QByteArray("not found"));

    const auto a = server.requestsTo("/a/b");
    QCOMPARE(a.size(), 1);
    QCOMPARE(a.first().method, QStringLiteral("POST"));
    QCOMPARE(a.first().query, QByteArray("x=%2B&y=1+2&x=3"));
    QCOMPARE(a.first().body, QByteArray("{\"answer\":1}"));
    QVERIFY(!a.first().answer.has_value()); // not a form
    const auto c = server.requestsTo("c");
    QCOMPARE(c.size(), 1);
    // In a form %2B stands for a plus and a bare plus for a space, so "a%2Bb+c" reads "a+b c".
    QCOMPARE(c.first().answer, std::optional<QString>(QStringLiteral("a+b c")));
    QCOMPARE(c.first().formFieldCount, 2);
    QCOMPARE(c.first().contentType, QByteArray("application/x-www-form-urlencoded"));
}

void TestRecordingServer::responderSeesTheRequest()
{
    RecordingServer server;
    // The responder builds its answer from the recorded request: the query comes back as the body,
    // and page=2 turns the status into 500.
    server.setResponder("list", [](const RecordingServer::Request& r) {
        return Answer::text(QString::fromUtf8(r.query)).withStatus(r.query.contains("page=2") ? 500 : 200);
    });
    std::unique_ptr<QNetworkReply> reply(post(server.url("list?page=2"), {}, "text/plain"));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
    QCOMPARE(reply->readAll(), QByteArray("page=2"));
}

void TestRecordingServer::cutSendsHeadersAndPartOfTheBodyThenCloses()
{
    RecordingServer server;
    server.setAnswer("cut", Answer::text(QString(100, QLatin1Char('y'))).cutAfterBytes(40));
    // A bare socket shows the bytes as they were sent, where an HTTP client would report the cut
    // as an error of its own.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(2000));
    socket.write("POST /cut HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    QByteArray wire;
    QElapsedTimer clock;
    clock.start();
    // These blocking waits run no event loop, so the server has to work without one in this
    // thread. The 3 second limit ends the loop if the connection stays open.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 3000) {
        socket.waitForReadyRead(100);
        wire += socket.readAll();
    }
    // Picks up what arrived together with the close, after the last read in the loop.
    wire += socket.readAll();
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    const qsizetype split = wire.indexOf("\r\n\r\n");
    QVERIFY(split > 0);
    QVERIFY(wire.startsWith("HTTP/1.1 200"));
    QVERIFY(wire.left(split).toLower().contains("content-length: 100"));
    // Skips the four bytes of the blank line; 40 of the announced 100 bytes must remain.
    QCOMPARE(wire.mid(split + 4), QByteArray(40, 'y'));
}

void TestRecordingServer::stopsPromptlyWithHeldAndHangingRequests()
{
    QElapsedTimer clock;
    // Declared outside the block so that the replies outlive the server and can be examined
    // afterwards.
    std::unique_ptr<QNetworkReply> hanging, held;
    {
        RecordingServer server;
        server.setAnswer("hang", Answer::hang());
        server.setAnswer("held", Answer::text("x").heldUntil("never"));
        hanging.reset(post(server.url("hang"), "a", "text/plain"));
        held.reset(post(server.url("held"), "b", "text/plain"));
        QVERIFY(server.waitForRequests(2));
        // Started as the last step in the block, so the time measured is that of the server's
        // destructor.
        clock.start();
    }
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Neither client got an answer it could take for a real one.
    QTRY_VERIFY(hanging->isFinished() && held->isFinished());
    QVERIFY(hanging->error() != QNetworkReply::NoError);
    QVERIFY(held->error() != QNetworkReply::NoError);
}

QTEST_GUILESS_MAIN(TestRecordingServer)
#include "tst_recordingserver.moc"
