#pragma once

// The wait a handler begins, as one scope: the Wait or Progress page with page changes held, the
// busy flag, the wait cursor, disabled launch buttons, a view that stops painting, a request on
// the request machine, a request thread made into its holder. What the scope began ends when the
// handler leaves it, by a return or by an exception on its way to the guard, unless the wait was
// handed over: start() moves all of it into the request thread, which ends it once, whichever
// way the thread ends; keep() leaves it to a path that ends it itself (the request machine).

#include "requestthread.h"
#include "waitstate.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QWidget;
class TForm5;

class WaitScope {
public:
    explicit WaitScope(TForm5 &w) : m_w(w), m_state(w) {}
    ~WaitScope();
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;

    // The busy flag (performinglookup): one request at a time on the connection.
    void busy();
    // The Wait page with its tips, page changes held.
    void waitpage();
    // The research tools' wait: the busy flag, the Wait page and the wait cursor.
    void researchwait();
    // The Progress page of a local run under label with "Stop Process" armed, page changes held.
    void progresspage(const QString &label);
    // The Progress page of a corpus load or swap (its bar in 8 steps), page changes held.
    void loadprogresspage(const QString &label);
    // The wait cursor; the end restores it once for each call.
    void cursor();
    // Disabled until the wait ends.
    void disable(std::initializer_list<QWidget *> controls);
    // Not painted until the wait ends.
    void holdupdates(QWidget *view);
    // A search launcher's flow on the request machine: ended on the machine's error path.
    void requestflow() { m_state.m_flow = true; }
    // Anything else the wait changed, put back when it ends (after the rest).
    void onend(std::function<void()> restore) { m_state.m_restore = std::move(restore); }

    // The request thread made into holder; freed when the wait ends unless start() launched it.
    template <class T> T &thread(T *&holder)
    {
        T &t = createsuspended(holder);
        m_discard = [&holder] { discardholder(holder); };
        return t;
    }
    // Launches the thread of holder, which takes the whole wait over.
    template <class T> void start(T *&holder)
    {
        m_discard = nullptr;
        keep();
        holder->takewait(std::move(m_state));
        startfromholder(holder);
    }

    // The wait goes on after the scope: whoever took it over ends it.
    void keep() { m_kept = true; }
    // Ends what the scope began, now.
    void end();

private:
    TForm5 &m_w;
    bool m_kept = false;
    WaitState m_state;
    std::function<void()> m_discard;
};
