#pragma once

// A timer with the behaviour the program's handlers were written against: setting Enabled to
// the value it already has changes nothing (an enabled timer is not restarted), disabling stops
// it, and a new interval restarts a running timer. Debounce timers call restart() explicitly.

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

#include <functional>

namespace kv::ui {

class Timer : public QObject {
    Q_OBJECT

public:
    // Starts disabled with an interval of 1000 ms, repeating.
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    int interval() const { return m_interval; }
    // A different interval restarts an enabled timer; the same interval changes nothing.
    // An interval of 0 (or less) never ticks.
    void setInterval(int ms);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

    // Stops and starts again: the full interval runs from now. Enables the timer.
    void restart();

    // A single-shot timer disables itself before its tick is delivered.
    bool isSingleShot() const { return m_singleShot; }
    void setSingleShot(bool on) { m_singleShot = on; }

    // Milliseconds until the next tick; -1 while the timer does not run.
    int remainingTime() const;

    // Runs on every tick, after timeout(), inside the top-level guard.
    void setHandler(std::function<void()> handler);

signals:
    void timeout();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void update();

    QBasicTimer m_timer;
    QElapsedTimer m_since; // since the countdown last started
    std::function<void()> m_handler;
    int m_interval = 1000;
    bool m_enabled = false;
    bool m_singleShot = false;
};

} // namespace kv::ui
