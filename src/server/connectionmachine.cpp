/*
 * Answers two questions about the connection state machine from one constant table: which step
 * belongs to a state, and where an outcome of that step leads. Both look-ups take the first
 * matching row, so rows of one state must agree on the action. Nothing changes here; the caller
 * keeps the state and applies the transition it gets.
 */
#include "connectionmachine.h"

#include <array>

namespace kv::server {

namespace {

using S = ConnectionState;
using O = ConnectionOutcome;
using A = ConnectionAction;
constexpr std::optional<ConnectionState> stays;

// clang-format off
constexpr std::array kRows{
    ConnectionRow{S::Dialog, O::Declined, A::Dialog, stays, false},
    ConnectionRow{S::Dialog, O::DialogOpened, A::Dialog, S::DialogOpen, false},
    ConnectionRow{S::Dialog, O::DialogAccepted, A::Dialog, S::Connecting, true},
    ConnectionRow{S::Dialog, O::DialogClosed, A::Dialog, stays, false},

    ConnectionRow{S::Connecting, O::VersionRefused, A::Connect, S::OutOfDate, true},
    ConnectionRow{S::Connecting, O::Unreachable, A::Connect, S::Dialog, true},
    ConnectionRow{S::Connecting, O::Abandoned, A::Connect, stays, false},
    ConnectionRow{S::Connecting, O::StartupDataFailed, A::Connect, S::Dialog, true},
    ConnectionRow{S::Connecting, O::NoCorpora, A::Connect, S::CorporaOffline, true},
    ConnectionRow{S::Connecting, O::Connected, A::Connect, S::Online, true},

    ConnectionRow{S::CorporaOffline, O::Done, A::Message, S::Ended, false},
    ConnectionRow{S::OutOfDate, O::Done, A::Message, S::Ended, false},

    ConnectionRow{S::Online, O::Done, A::Show, stays, false},
    ConnectionRow{S::Offline, O::Done, A::Show, stays, false},
};
// clang-format on

} // namespace

std::span<const ConnectionRow> connectiontable()
{
    // The table has static storage, so the span stays valid.
    return kRows;
}

ConnectionAction connectionstep(std::uint8_t state)
{
    for (const ConnectionRow &row : kRows)
        if (std::uint8_t(row.state) == state)
            return row.action;
    // DialogOpen (4) and Ended (6) end here, which makes a stray tick in them harmless.
    return ConnectionAction::None;
}

ConnectionTransition nextconnection(std::uint8_t state, ConnectionOutcome outcome)
{
    // For example, state 1 with Unreachable gives 5 and another tick.
    for (const ConnectionRow &row : kRows)
        if (std::uint8_t(row.state) == state && row.outcome == outcome) {
            ConnectionTransition t;
            if (row.next)
                t.next = std::uint8_t(*row.next);
            t.ticksagain = row.ticksagain;
            return t;
        }
    return {};
}

} // namespace kv::server
