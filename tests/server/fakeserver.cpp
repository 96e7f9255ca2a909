/*
 * Serves raw HTTP on a loopback port from a thread of its own, so that a test can block in a
 * client call and still be answered. Bytes gather per socket until a request is whole; the request
 * is then recorded and given to the test's handler, and the reply is sent, held back or replaced
 * by an aborted connection. The handler and the recorded calls are shared between the two threads
 * under one mutex, while sockets, buffers and held replies stay on the worker's thread. The
 * constructor returns once the port is known, and a release is queued to the worker.
 */
#include "fakeserver.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace kvtest {

class FakeServer::Worker : public QObject {
public:
    explicit Worker(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    quint16 listen()
    {
        // Made in this call, which the constructor runs on the worker's thread, so that the server
        // and its sockets belong to that thread.
        m_server = new QTcpServer(this);
        // Port 0 lets the system pick a free port; a returned 0 therefore means failure.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server->nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return m_server->serverPort();
    }

    void release()
    {
        // The list is emptied before anything is sent, so a second release() cannot send a reply
        // twice. A client that has gone leaves a null QPointer and is skipped.
        const auto held = std::exchange(m_held, {});
        for (const auto &[socket, reply] : held)
            if (socket)
                send(socket, reply);
    }

private:
    void onRead(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        // A request may come in pieces. Until the blank line is there the bytes stay in the buffer
        // for the next readyRead.
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        RawCall call;
        qsizetype length = 0;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        call.path = lines.first().split(' ').value(1);
        for (const QByteArray &raw : lines.mid(1)) {
            const QByteArray line = raw.trimmed();
            const qsizetype colon = line.indexOf(':');
            const QByteArray key = line.left(colon).trimmed().toLower();
            if (key == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
            else if (key == "authorization")
                call.authorization = line.mid(colon + 1).trimmed();
        }
        // With the blank line at 100 and a length of 20, the request is whole at 124 bytes.
        if (buf.size() < end + 4 + length)
            return;
        call.body = buf.mid(end + 4, length);
        // This ends the life of buf, so the body is copied out first.
        m_buffers.remove(s);
        call.inputs = QJsonDocument::fromJson(call.body).object().value(QStringLiteral("_parameters")).toArray();

        RawReply reply;
        {
            // The handler runs with the mutex held and must not call setHandler() or calls(),
            // which would lock it again.
            QMutexLocker lock(&m_shared->mutex);
            m_shared->calls << call;
            if (m_shared->handler)
                reply = m_shared->handler(call);
        }
        switch (reply.mode) {
        case RawReply::Drop:
            s->abort();
            s->deleteLater();
            break;
        case RawReply::Hold:
            m_held.append({QPointer<QTcpSocket>(s), reply});
            break;
        case RawReply::Answer:
            send(s, reply);
            break;
        }
    }

    static void send(QTcpSocket *s, const RawReply &reply)
    {
        if (!reply.raw.isEmpty()) {
            s->write(reply.raw);
            // Bytes still waiting to be written go out before the socket closes.
            s->disconnectFromHost();
            return;
        }
        const QByteArray reason = reply.status == 200   ? "OK"
                                  : reply.status == 401 ? "Unauthorized"
                                  : reply.status == 500 ? "Internal Server Error"
                                                        : "Error";
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reason + "\r\n";
        out += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
               "\r\nConnection: close\r\n\r\n" + reply.body;
        s->write(out);
        s->disconnectFromHost();
    }

    std::shared_ptr<Shared> m_shared;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<std::pair<QPointer<QTcpSocket>, RawReply>> m_held;
};

FakeServer::FakeServer() : m_shared(std::make_shared<Shared>()), m_thread(std::make_unique<QThread>())
{
    m_worker = new Worker(m_shared);
    m_worker->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    // Blocks until the worker has listened, so m_port is set before the next line reads it.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
    if (m_port == 0)
        qFatal("FakeServer: cannot listen on 127.0.0.1");
}

FakeServer::~FakeServer()
{
    m_thread->quit();
    // The thread must have ended before its QThread object is destroyed.
    m_thread->wait();
}

void FakeServer::setHandler(std::function<RawReply(const RawCall &)> handler)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->handler = std::move(handler);
}

QList<RawCall> FakeServer::calls() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->calls;
}

void FakeServer::release()
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->release(); }, Qt::QueuedConnection);
}

} // namespace kvtest
