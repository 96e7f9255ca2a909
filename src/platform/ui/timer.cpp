#include "timer.h"

#include "system/guard.h"

#include <QByteArray>
#include <QPointer>
#include <QTimerEvent>

namespace kv::ui {

Timer::Timer(QObject *parent) : QObject(parent) {}

Timer::~Timer() = default;

void Timer::setInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    update();
}

void Timer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    update();
}

void Timer::restart()
{
    m_enabled = true;
    update();
}

void Timer::setHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
}

// Stops the countdown and, when the timer should run, starts a fresh one.
void Timer::update()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0) {
        m_timer.start(m_interval, Qt::PreciseTimer, this);
        m_since.start();
    }
}

int Timer::remainingTime() const
{
    if (!m_timer.isActive())
        return -1;
    return int(qMax<qint64>(0, m_interval - m_since.elapsed()));
}

void Timer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (m_singleShot) {
        m_enabled = false;
        m_timer.stop();
    } else {
        m_since.start();
    }
    const QByteArray where = "timer " + objectName().toUtf8();
    // A receiver or the handler may delete this timer; nothing of it is touched after that.
    const QPointer<Timer> self(this);
    kv::system::guarded(where.constData(), [this] { emit timeout(); });
    if (!self || !m_handler)
        return;
    const std::function<void()> handler = m_handler;
    kv::system::guarded(where.constData(), handler);
}

} // namespace kv::ui
