#pragma once

// A raw HTTP server on 127.0.0.1 for the transport tests: it records each request exactly as
// it came over the wire and answers with whatever the test's handler returns. It runs on its
// own thread, so that blocking client calls on the test's thread reach it.

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

class QThread;

namespace kvtest {

struct RawCall {
    QByteArray path;
    QByteArray authorization; // the Authorization header's value
    QByteArray body;
    QJsonArray inputs; // "_parameters"
};

struct RawReply {
    enum Mode { Answer, Drop, Hold };
    int status = 200;
    QByteArray body;
    Mode mode = Answer; // Hold: answer only after release()
    QByteArray raw{};   // when set, sent instead of status and body: the whole answer, headers included
};

class FakeServer {
public:
    FakeServer();
    ~FakeServer();

    quint16 port() const { return m_port; }
    void setHandler(std::function<RawReply(const RawCall &)> handler);
    QList<RawCall> calls() const;
    void release(); // sends the held answers

    struct Shared {
        mutable QMutex mutex;
        std::function<RawReply(const RawCall &)> handler;
        QList<RawCall> calls;
    };

private:
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    class Worker;
    Worker *m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace kvtest
