/*
 * Runs a listening socket on its own thread and answers a client only as far as the chosen point.
 * The outer object creates the thread, hands the Listener over to it and waits for the port. From
 * then on the Listener accepts peers there and raises the owner's atomic counters, which other
 * threads can read. The destructor ends the thread, and the Listener goes with it.
 */
#include "SilentXmppServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// Lives on the server's thread: every socket and the listening server are made and dropped there.
class SilentXmppServer::Listener : public QObject
{
public:
    Listener(SilentXmppServer* owner, SilentFrom from, QString domain)
        : m_owner(owner), m_from(from), m_domain(std::move(domain))
    {
    }

    // Runs on the server's thread, so the QTcpServer made here belongs to it. Returns 0 if
    // listening fails.
    quint16 listen()
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = m_server->nextPendingConnection())
                accept(peer);
        });
        return m_server->serverPort();
    }

private:
    void accept(QTcpSocket* peer)
    {
        ++m_owner->m_accepted;
        peer->setParent(this);
        if (m_from == SilentFrom::Accept)
            return; // what the client sends stays unread, and nothing ever goes back
        auto received = std::make_shared<QByteArray>();
        connect(peer, &QTcpSocket::readyRead, this, [this, peer, received] {
            // Both flags are taken before the new bytes are added, so each reply goes out once, on
            // the read that completes its tag. If "<start" and "tls" arrive separately, only the
            // second read triggers it.
            const bool opened = received->contains("<stream:stream");
            const bool asked = received->contains("<starttls");
            *received += peer->readAll();
            if (!opened && received->contains("<stream:stream")) {
                peer->write("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                            "xmlns:stream='http://etherx.jabber.org/streams' version='1.0' from='" +
                            m_domain.toUtf8() +
                            "' id='silent'><stream:features><starttls "
                            "xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>"
                            "</stream:features>");
            }
            if (!asked && received->contains("<starttls")) {
                peer->write("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
                peer->flush();
                ++m_owner->m_proceeded;
            }
        });
    }

    SilentXmppServer* m_owner;
    SilentFrom m_from;
    QString m_domain;
    QTcpServer* m_server = nullptr;
};

SilentXmppServer::SilentXmppServer(SilentFrom from, const QString& domain) : m_thread(new QThread)
{
    m_listener = new Listener(this, from, domain);
    m_listener->moveToThread(m_thread.get());
    // Emitted on the server's thread once its loop has stopped: the sockets go where they lived.
    Listener* listener = m_listener;
    // The thread object lives in the creating thread, so without a direct connection the deletion
    // would be queued there instead.
    QObject::connect(
        m_thread.get(), &QThread::finished, m_thread.get(), [listener] { delete listener; },
        Qt::DirectConnection);
    m_thread->start();
    // Blocks until listen() has run, so the port is set when the constructor returns.
    QMetaObject::invokeMethod(
        m_listener, [this] { m_port = m_listener->listen(); }, Qt::BlockingQueuedConnection);
}

SilentXmppServer::~SilentXmppServer()
{
    // Waiting keeps the counters alive until the Listener that writes them is gone.
    m_thread->quit();
    m_thread->wait();
}
