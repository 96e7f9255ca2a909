/*
 * Tracks what a long operation has changed in the window, such as the busy flag, wait page,
 * process, cursors, disabled controls and held views, and puts it back. WaitScope's methods record
 * each change in a WaitState and then make it; WaitState::end undoes what was recorded. The
 * scope's destructor calls end() unless the scope is marked as kept. The state can be moved, which
 * hands the duty to undo to its new holder. Changes have to be made before end(), because
 * afterwards the state no longer refers to a window.
 */
#include "waitscope.h"

#include "KovarenMainSearchScreenUnit5.h"

#include "system/guard.h"

#include <QApplication>
#include <QWidget>

#include <utility>

// ---- the state

WaitState &WaitState::operator=(WaitState &&other) noexcept
{
    // Emptying the source matters: with its window pointer null, its own end() returns at once, so
    // nothing is undone twice.
    if (this != &other) {
        m_w = std::exchange(other.m_w, nullptr);
        m_busy = std::exchange(other.m_busy, false);
        m_page = std::exchange(other.m_page, false);
        m_process = std::exchange(other.m_process, false);
        m_flow = std::exchange(other.m_flow, false);
        m_cursors = std::exchange(other.m_cursors, 0);
        m_disabled = std::exchange(other.m_disabled, {});
        m_held = std::exchange(other.m_held, {});
        m_restore = std::exchange(other.m_restore, nullptr);
    }
    return *this;
}

void WaitState::end(bool results, bool leavepage)
{
    if (!m_w)
        return;
    // The pointer is cleared before any restore runs, so a second or nested call finds null and
    // returns. The flags and lists below are cleared the same way before their actions run.
    TForm5 &w = *std::exchange(m_w, nullptr);
    // Runs while an exception unwinds a handler, and on a request's error path: nothing may
    // escape from here, and a restore that raises skips none of the others.
    const auto each = [](const std::function<void()> &restore) { kv::system::guarded("WaitScope", restore); };
    for (const QPointer<QWidget> &view : std::exchange(m_held, {}))
        each([&view] {
            // A QPointer turns null when its widget is destroyed, so a view or control deleted
            // during the wait is skipped.
            if (view)
                view->setUpdatesEnabled(true);
        });
    for (const QPointer<QWidget> &control : std::exchange(m_disabled, {}))
        each([&control] {
            if (control)
                control->setEnabled(true);
        });
    if (std::exchange(m_flow, false))
        each([&w] { w.endrequestonerror(); });
    if (std::exchange(m_process, false))
        each([&w] { w.stopprocess(); });
    // The exchange comes first in the condition, so the page flag is cleared even when leavepage
    // is false and the page is left showing.
    if (std::exchange(m_page, false) && leavepage)
        each([&w, results] { w.endwait(results, 0); });
    if (std::exchange(m_busy, false))
        each([&w] { w.performinglookup = false; });
    // The display of a result may have taken its cursor back already.
    for (; m_cursors > 0; --m_cursors)
        each([] {
            if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        });
    if (m_restore)
        each(std::exchange(m_restore, nullptr));
}

// ---- the scope

WaitScope::~WaitScope()
{
    // A scope whose end() was called has m_kept set, so the destructor does nothing more.
    if (!m_kept)
        end();
}

void WaitScope::busy()
{
    m_state.m_busy = true;
    m_w.performinglookup = true;
}

// Here, as in the methods around it, the change is recorded before it is made. If the call throws,
// the destructor still undoes it.
void WaitScope::waitpage()
{
    m_state.m_page = true;
    m_w.showpleasewaitpage();
}

void WaitScope::researchwait()
{
    busy();
    waitpage();
    cursor();
}

void WaitScope::progresspage(const QString &label)
{
    m_state.m_page = true;
    m_state.m_process = true;
    m_w.showdiyprogresspage(label);
    m_w.startprocess();
}

void WaitScope::loadprogresspage(const QString &label)
{
    m_state.m_page = true;
    m_w.showdiyloadprogresspage(label);
}

// Override cursors form a stack in Qt, so each call is counted and popped once.
void WaitScope::cursor()
{
    ++m_state.m_cursors;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void WaitScope::disable(std::initializer_list<QWidget *> controls)
{
    for (QWidget *c : controls) {
        if (!c)
            continue;
        m_state.m_disabled.emplace_back(c);
        c->setEnabled(false);
        // Paints the disabled look at once; update() would wait for the event loop, which a long
        // handler may not reach until it is done.
        c->repaint();
    }
}

void WaitScope::holdupdates(QWidget *view)
{
    if (!view)
        return;
    m_state.m_held.emplace_back(view);
    view->setUpdatesEnabled(false);
}

void WaitScope::end()
{
    // Set first, so that the destructor will not run the ending again. The discard action then
    // runs before the window is restored, and being guarded it cannot stop the restore.
    m_kept = true;
    if (m_discard)
        kv::system::guarded("WaitScope", std::exchange(m_discard, nullptr));
    m_state.end();
}
