#pragma once

// The reachability probe: one plain HTTP request to a host and port on a thread of its own, so
// that the connection state machine can keep the window alive while it waits. Its only output
// is TForm5::simpleconnectionstatus, written in synchronised steps.

#include "threads/workerthread.h"

#include <QString>

class simpleconnect : public kv::threads::WorkerThread {
    Q_OBJECT

public:
    // Long enough for a slow network, short enough that a silent host does not hold up the
    // connection dialog for long.
    static constexpr int kDefaultTimeoutMs = 5000;

    using kv::threads::WorkerThread::WorkerThread;

    QString theaddress;
    qint32 theport = 0;
    int timeoutms = kDefaultTimeoutMs; // the whole request, connecting included

protected:
    void execute() override;

private:
    bool serveranswers() const;
};
