#pragma once

// The one place where the program sleeps or polls. Tests install an ImmediateWaiter so that
// "wait one second" or "look every 500 ms for 60 s" cost no real time.

#include <QList>
#include <QMutex>

#include <functional>

namespace kv::system {

class Waiter {
public:
    virtual ~Waiter() = default;
    // Blocks the calling thread; handles no events.
    virtual void sleep(int ms);
    // Handles the calling thread's events (synchronised steps among them) until ms have passed.
    virtual void processEventsAndSleep(int ms);
};

// The process-wide waiter. setWaiter does not take ownership; nullptr restores the real one.
Waiter &waiter();
void setWaiter(Waiter *w);

// Records every wait and advances a virtual clock instead of sleeping. processEventsAndSleep
// still handles the pending events once, so steps of worker threads go on running.
class ImmediateWaiter : public Waiter {
public:
    struct Wait {
        int ms = 0;
        bool handledEvents = false;
        bool operator==(const Wait &) const = default;
    };

    void sleep(int ms) override;
    void processEventsAndSleep(int ms) override;

    QList<Wait> waits() const;
    qint64 elapsed() const; // virtual milliseconds waited so far

    // Runs step right after the waitNumber-th wait (1-based), as something ending meanwhile would.
    void atWait(int waitNumber, std::function<void()> step);

private:
    void record(int ms, bool handledEvents);
    void stepIfDue();

    mutable QMutex m_mutex;
    QList<Wait> m_waits;
    qint64 m_elapsed = 0;
    int m_stepAt = 0;
    std::function<void()> m_step;
};

// Looks at cond, then handles events for intervalMs and looks again, until cond holds or
// maxMs of waiting have been spent (maxMs < 0: no limit). Time is counted in waits, not read
// from a clock, so "every 500 ms for at most 60 s" is at most 120 waits. Returns whether cond held.
bool pollUntil(const std::function<bool()> &cond, int intervalMs, int maxMs);

} // namespace kv::system
