// The reachability probe against real sockets: refused, answering with an error status,
// accepting and saying nothing, hanging up, a name that does not resolve, and a proxy that
// would answer for a server that is not there.

#include "mainwindowfixture.h"
#include "ports.h"
#include "waits.h"
#include "windowtestmain.h"

#include "InitialConnnectionCheckUnit1.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// What a test server does with each connection.
enum class Reply { NotFound, Silent, HangUp };

class FakeServer : public QTcpServer {
public:
    explicit FakeServer(Reply reply) : m_reply(reply)
    {
        connect(this, &QTcpServer::newConnection, this, &FakeServer::serve);
    }
    QByteArray requestLine; // the first line of the last request read

private:
    void serve()
    {
        while (QTcpSocket *s = nextPendingConnection()) {
            s->setParent(this);
            if (m_reply == Reply::HangUp) {
                s->abort();
                continue;
            }
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                m_buffer += s->readAll();
                const int end = m_buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                requestLine = m_buffer.left(m_buffer.indexOf("\r\n"));
                if (m_reply == Reply::NotFound) {
                    s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                }
            });
        }
    }

    Reply m_reply;
    QByteArray m_buffer;
};

} // namespace

class TestReachabilityProbe : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void init() { Form5->simpleconnectionstatus = scsDoingNothing; }
    void cleanupTestCase() { m_fixture.reset(); }

    void closedPortFailsAtOnce();
    void errorStatusCountsAsReachable();
    void silentServerFailsAtTheTimeout();
    void hangUpWithoutAnswerFails();
    void unknownHostFails();
    void proxyIsNotAsked();

private:
    // Starts a probe the way the connection state machine does; the object frees itself.
    static QPointer<simpleconnect> probe(const QString &address, quint16 port, int timeoutms)
    {
        auto *p = new simpleconnect;
        p->theaddress = address;
        p->theport = port;
        p->timeoutms = timeoutms;
        p->start();
        return p;
    }

    std::unique_ptr<MainWindowFixture> m_fixture;
};

void TestReachabilityProbe::closedPortFailsAtOnce()
{
    const quint16 port = closedPort();
    QVERIFY(port != 0);
    // The probe's own limit lies beyond the wait, so a failure seen within it came from the
    // refusal and not from the probe giving up.
    QPointer<simpleconnect> p = probe(QStringLiteral("127.0.0.1"), port, 2 * kvtest::kEventWaitMs);
    KV_TRY_COMPARE(Form5->simpleconnectionstatus, scsConnectionFailed);
    KV_TRY_VERIFY(p.isNull());
}

void TestReachabilityProbe::errorStatusCountsAsReachable()
{
    FakeServer server(Reply::NotFound);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QPointer<simpleconnect> p = probe(QStringLiteral("127.0.0.1"), server.serverPort(), 5000);
    KV_TRY_VERIFY(p.isNull());
    QCOMPARE(Form5->simpleconnectionstatus, scsConnectionSuccessful);
    QCOMPARE(server.requestLine, QByteArray("GET /1 HTTP/1.1"));
}

void TestReachabilityProbe::silentServerFailsAtTheTimeout()
{
    FakeServer server(Reply::Silent);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const int timeout = 400;
    QElapsedTimer clock;
    clock.start();
    QPointer<simpleconnect> p = probe(QStringLiteral("127.0.0.1"), server.serverPort(), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(Form5->simpleconnectionstatus, scsTryingtoConnect, timeout);
    KV_TRY_COMPARE(Form5->simpleconnectionstatus, scsConnectionFailed);
    QVERIFY(clock.elapsed() >= timeout);
    QVERIFY(!server.requestLine.isEmpty()); // it did connect and ask; nobody answered
    KV_TRY_VERIFY(p.isNull());
}

void TestReachabilityProbe::hangUpWithoutAnswerFails()
{
    FakeServer server(Reply::HangUp);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QPointer<simpleconnect> p = probe(QStringLiteral("127.0.0.1"), server.serverPort(), 5000);
    KV_TRY_VERIFY(p.isNull());
    QCOMPARE(Form5->simpleconnectionstatus, scsConnectionFailed);
}

void TestReachabilityProbe::unknownHostFails()
{
    // The reserved top-level domain never resolves; the bound keeps a slow resolver from stalling.
    QPointer<simpleconnect> p = probe(QStringLiteral("kovaren-probe.invalid"), 65002, 2000);
    KV_TRY_VERIFY(p.isNull());
    QCOMPARE(Form5->simpleconnectionstatus, scsConnectionFailed);
}

// The calls go to the server directly; a proxy that answers must not make the probe say the
// server is reachable when the calls could not reach it. (Qt asks no proxy for a loopback
// address, so the server here is a name that never resolves.)
void TestReachabilityProbe::proxyIsNotAsked()
{
    FakeServer proxy(Reply::NotFound);
    QVERIFY(proxy.listen(QHostAddress::LocalHost, 0));
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
    const auto noproxy = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });
    QPointer<simpleconnect> p = probe(QStringLiteral("kovaren-probe.invalid"), 65002, 2000);
    KV_TRY_VERIFY(p.isNull());
    QCOMPARE(Form5->simpleconnectionstatus, scsConnectionFailed);
    QVERIFY2(proxy.requestLine.isEmpty(), proxy.requestLine.constData());
}

KV_WINDOW_TEST_MAIN(TestReachabilityProbe)
#include "tst_reachabilityprobe.moc"
