#pragma once

// How long a test waits for something that will happen: an answer, a redraw, a program's end.
// Far beyond any normal run, so that a loaded machine only makes a test slower, never failing;
// a wait returns as soon as its event comes.

namespace kvtest {

constexpr int kEventWaitMs = 5 * 60 * 1000;

} // namespace kvtest
