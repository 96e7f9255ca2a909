/*
 * Sends the program's waits through one replaceable Waiter. The real one sleeps, or alternates
 * event handling with short sleeps; ImmediateWaiter logs each wait, adds it to a virtual clock and
 * may then run a planned step. pollUntil builds on whichever waiter is current at each round, so
 * the same loop runs in real or virtual time.
 */
#include "waiter.h"

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace kv::system {

namespace {

// Slice of a real event-handling wait: short enough that the window stays responsive.
constexpr int kEventSliceMs = 10;

Waiter &realWaiter()
{
    static auto *w = new Waiter; // leaked: may be used from threads still running at exit
    return *w;
}

QAtomicPointer<Waiter> current;

} // namespace

void Waiter::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void Waiter::processEventsAndSleep(int ms)
{
    // A zero or negative ms still gives one round of event handling.
    QDeadlineTimer deadline(std::max(ms, 0), Qt::PreciseTimer);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Measured after the events, so time spent in handlers counts towards ms. With idle
        // handlers, 25 ms is slept as about 10, 10 and 5.
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kEventSliceMs)));
    }
}

Waiter &waiter()
{
    Waiter *w = current.loadAcquire();
    return w ? *w : realWaiter();
}

void setWaiter(Waiter *w)
{
    // Release here pairs with the acquire in waiter(), so another thread that sees the pointer
    // also sees the finished object. It must stay alive while installed.
    current.storeRelease(w);
}

void ImmediateWaiter::sleep(int ms)
{
    record(ms, false);
    stepIfDue();
}

void ImmediateWaiter::processEventsAndSleep(int ms)
{
    record(ms, true);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    stepIfDue();
}

void ImmediateWaiter::atWait(int waitNumber, std::function<void()> step)
{
    QMutexLocker lock(&m_mutex);
    m_stepAt = waitNumber;
    m_step = std::move(step);
}

void ImmediateWaiter::stepIfDue()
{
    std::function<void()> step;
    {
        QMutexLocker lock(&m_mutex);
        // Equality keeps a step that waits itself from starting again: planned for wait 3, its own
        // wait is number 4. The copy lets the step call atWait while it runs.
        if (m_step && m_waits.size() == m_stepAt)
            step = m_step;
    }
    if (step)
        step(); // outside the lock: the step may wait again
}

QList<ImmediateWaiter::Wait> ImmediateWaiter::waits() const
{
    QMutexLocker lock(&m_mutex);
    return m_waits;
}

qint64 ImmediateWaiter::elapsed() const
{
    QMutexLocker lock(&m_mutex);
    return m_elapsed;
}

void ImmediateWaiter::record(int ms, bool handledEvents)
{
    QMutexLocker lock(&m_mutex);
    m_waits.append({ms, handledEvents});
    m_elapsed += std::max(ms, 0);
}

bool pollUntil(const std::function<bool()> &cond, int intervalMs, int maxMs)
{
    if (cond())
        return true;
    // At least 1 ms, or a zero interval would never use up maxMs.
    const int step = std::max(intervalMs, 1);
    for (qint64 waited = 0; maxMs < 0 || waited < maxMs;) {
        // The last wait is cut to what is left: interval 500 with maxMs 1200 waits 500, 500, 200.
        const int ms = maxMs < 0 ? step : static_cast<int>(std::min<qint64>(step, maxMs - waited));
        waiter().processEventsAndSleep(ms);
        waited += ms;
        if (cond())
            return true;
    }
    return false;
}

} // namespace kv::system
