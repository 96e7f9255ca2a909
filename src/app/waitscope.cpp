#include "waitscope.h"

#include "KovarenMainSearchScreenUnit5.h"

#include "system/guard.h"

#include <QApplication>
#include <QWidget>

#include <utility>

WaitScope::~WaitScope()
{
    if (!m_kept)
        end();
}

void WaitScope::busy()
{
    m_busy = true;
    m_w.performinglookup = true;
}

void WaitScope::waitpage()
{
    m_page = true;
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
    m_page = true;
    m_process = true;
    m_w.showdiyprogresspage(label);
    m_w.startprocess();
}

void WaitScope::loadprogresspage(const QString &label)
{
    m_page = true;
    m_w.showdiyloadprogresspage(label);
}

void WaitScope::cursor()
{
    ++m_cursors;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void WaitScope::disable(std::initializer_list<QWidget *> controls)
{
    for (QWidget *c : controls) {
        if (!c)
            continue;
        m_disabled.emplace_back(c);
        c->setEnabled(false);
        c->repaint();
    }
}

void WaitScope::holdupdates(QWidget *view)
{
    if (!view)
        return;
    m_held.emplace_back(view);
    view->setUpdatesEnabled(false);
}

void WaitScope::end()
{
    m_kept = true;
    // Runs while an exception unwinds the handler: nothing may escape from here.
    kv::system::guarded("WaitScope", [this] {
        if (m_discard)
            std::exchange(m_discard, nullptr)();
        for (const QPointer<QWidget> &view : std::exchange(m_held, {}))
            if (view)
                view->setUpdatesEnabled(true);
        for (const QPointer<QWidget> &control : std::exchange(m_disabled, {}))
            if (control)
                control->setEnabled(true);
        if (m_flow)
            m_w.endrequestonerror();
        if (m_process)
            m_w.stopprocess();
        if (m_page)
            m_w.endwait(false, 0);
        if (m_busy)
            m_w.performinglookup = false;
        for (; m_cursors > 0; --m_cursors)
            QApplication::restoreOverrideCursor();
        m_flow = m_process = m_page = m_busy = false;
        if (m_restore)
            std::exchange(m_restore, nullptr)();
    });
}
