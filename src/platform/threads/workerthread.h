#pragma once

// Base of every worker thread. A launcher on the main thread creates the object (not started),
// fills its public fields and calls start(); nobody keeps, waits for or deletes it afterwards:
// the object deletes itself once execute() has returned.
//
// Results reach the main thread only through synchronize(). Once the application's event loop
// has ended no step runs any more: synchronize() returns at once, so a worker still busy at
// shut-down is simply abandoned and the process ends without it.

#include <QThread>

#include <functional>

namespace kv::threads {

class WorkerThread : public QThread {
    Q_OBJECT

public:
    explicit WorkerThread(QObject *parent = nullptr);
    ~WorkerThread() override;

    // Runs step on the main thread and returns when it has run; called on the main thread it
    // runs at once. An exception from step is reported by the top-level guard and goes no
    // further. After the event loop has ended the step is skipped.
    void synchronize(std::function<void()> step);

    // True once the application's event loop has ended (or the application object is gone).
    static bool eventLoopEnded();

protected:
    // The thread's body.
    virtual void execute() = 0;

private:
    void run() final;
};

} // namespace kv::threads
