#pragma once

// How the program tells the user what its guard caught: a failed click must not simply do
// nothing.

namespace kv::ui {

// Makes the guard's default reporter the program's: every report is written to the log
// (stderr), and one that the code which caught it does not tell the user itself is shown in an
// error box on the GUI thread, with the error's text and, where the handler belongs to a button,
// the button's caption, or what failed when the source says it. One box at a time: the reports
// that come while it is up (from its own modal loop or from other threads) wait, and are shown
// together in one box when it closes. A repeat (the same failure from a source that has not
// succeeded since it was told) is only logged.
void showreportsinboxes();

} // namespace kv::ui
