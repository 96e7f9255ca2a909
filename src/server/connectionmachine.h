#pragma once

// The connection state machine's transitions as one table. At each tick the window runs the
// step of its state; the step reports what came of it, and the row of that outcome gives the
// next state and whether the machine ticks again.

#include <cstdint>
#include <optional>
#include <span>

namespace kv::server {

// The values the window keeps in `ConnectionStatus`.
enum class ConnectionState : std::uint8_t {
    Connecting = 1,
    Online = 2,
    DialogOpen = 4,
    Dialog = 5,
    Ended = 6,
    CorporaOffline = 8,
    OutOfDate = 99,
    Offline = 255,
};

enum class ConnectionAction : std::uint8_t {
    None,
    Dialog,  // the connection dialog, after the screen and folder checks
    Connect, // the server's version, then its start-up data
    Message, // why the program cannot go on; it ends
    Show,    // the window, online or offline
};

// What a step reports; rows of a state are told apart by it.
enum class ConnectionOutcome : std::uint8_t {
    Done,
    Declined, // the user stopped at the screen or folder warning: the window closes
    DialogOpened,
    DialogAccepted,
    DialogClosed,   // cancelled or left otherwise: the state is what the dialog made it
    VersionRefused, // the server turned this version away
    Unreachable,    // no version came, or the program began closing meanwhile
    Abandoned,      // the program began closing during the start-up data
    StartupDataFailed,
    NoCorpora,
    Connected,
};

struct ConnectionRow {
    ConnectionState state;
    ConnectionOutcome outcome;
    ConnectionAction action;
    std::optional<ConnectionState> next; // none: the state stays as the step left it
    bool ticksagain;
};

struct ConnectionTransition {
    std::optional<std::uint8_t> next;
    bool ticksagain = false;
};

std::span<const ConnectionRow> connectiontable();

// The step of a state; None for a state without rows.
ConnectionAction connectionstep(std::uint8_t state);

// The row of what the step of `state` reported; no change when there is none.
ConnectionTransition nextconnection(std::uint8_t state, ConnectionOutcome outcome);

} // namespace kv::server
