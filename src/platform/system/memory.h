#pragma once

// How the program keeps memory it has freed.

namespace kv::system {

// Window-sized paint buffers and result columns are freed and asked for again on every resize
// and refill. Left alone, the C library gives such blocks back to the system and the next ones
// come as fresh pages, each faulting on its first touch; kept in the process, a resize drag
// reuses them. Call once, before the application object exists.
void keepfreedmemory();

} // namespace kv::system
