#include "workerthread.h"

#include "system/guard.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <memory>

namespace kv::threads {

namespace {

// Shared by every pending step. Leaked on purpose: abandoned workers may still be waiting on
// it while the process runs its static destructors.
struct SyncState {
    QMutex mutex;
    QWaitCondition stepDone;
    std::atomic<bool> loopEnded{false};
};

SyncState &state()
{
    static auto *s = new SyncState;
    return *s;
}

struct PendingStep {
    bool done = false;
};

// Called on the main thread when the loop has ended or the application object goes away:
// skips every step still queued and lets the workers waiting for one go on.
void markLoopEnded()
{
    SyncState &s = state();
    QMutexLocker lock(&s.mutex);
    s.loopEnded.store(true);
    s.stepDone.wakeAll();
}

void watchApplication()
{
    state().loopEnded.store(false);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &markLoopEnded);
    qAddPostRoutine(&markLoopEnded);
}

} // namespace

// Hooks every application object as it is built, before any worker can exist.
Q_COREAPP_STARTUP_FUNCTION(watchApplication)

WorkerThread::WorkerThread(QObject *parent) : QThread(parent)
{
    // Queued to the main thread; when the loop has already ended it never runs and the object
    // is leaked, which is harmless at exit and never destroys a running thread.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

WorkerThread::~WorkerThread() = default;

bool WorkerThread::eventLoopEnded()
{
    return state().loopEnded.load() || QCoreApplication::instance() == nullptr;
}

void WorkerThread::synchronize(std::function<void()> step)
{
    SyncState &s = state();
    // markLoopEnded takes the lock too, so under it the application object cannot go away
    // and no wake-up is missed.
    QMutexLocker lock(&s.mutex);
    if (eventLoopEnded())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread()) {
        lock.unlock();
        kv::system::guarded("synchronised step", step);
        return;
    }

    auto pending = std::make_shared<PendingStep>();
    QMetaObject::invokeMethod(
        app,
        [pending, step = std::move(step)] {
            SyncState &st = state();
            if (!st.loopEnded.load())
                kv::system::guarded("synchronised step", step);
            QMutexLocker done(&st.mutex);
            pending->done = true;
            st.stepDone.wakeAll();
        },
        Qt::QueuedConnection);
    while (!pending->done && !s.loopEnded.load())
        s.stepDone.wait(&s.mutex);
}

void WorkerThread::run()
{
    kv::system::guarded("worker thread", [this] { execute(); });
}

} // namespace kv::threads
