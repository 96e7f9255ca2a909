#pragma once

// What a wait began, as one object that can change hands: the busy flag, the Wait or Progress
// page with page changes held, wait cursors, disabled controls, views that stopped painting,
// a request flow and a last restore. Whoever holds it last ends it once: the handler's scope,
// or the request thread the scope handed it to, whichever way that thread ends.

#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QWidget;
class TForm5;

class WaitState {
public:
    WaitState() = default;
    explicit WaitState(TForm5 &w) : m_w(&w) {}
    WaitState(WaitState &&other) noexcept { *this = std::move(other); }
    WaitState &operator=(WaitState &&other) noexcept;
    WaitState(const WaitState &) = delete;
    WaitState &operator=(const WaitState &) = delete;
    // A wait never ended (the window went first) is dropped without touching it.
    ~WaitState() = default;

    // Ends all of it, now, each restore on its own so that one that raises skips none of the
    // others. results: a display has taken the page over, so the Search page opens on the
    // results list. leavepage false: another flow has the page now; page and lock stay.
    void end(bool results = false, bool leavepage = true);

private:
    friend class WaitScope; // fills it as the handler begins each part

    TForm5 *m_w = nullptr; // null: nothing to end
    bool m_busy = false, m_page = false, m_process = false, m_flow = false;
    int m_cursors = 0;
    std::vector<QPointer<QWidget>> m_disabled, m_held;
    std::function<void()> m_restore;
};
