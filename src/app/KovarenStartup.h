#pragma once

#include <QStringList>

// The main program block: the forms in their order of creation, the one-time set-up,
// and their release in reverse order when the event loop has ended.
namespace kv::app {

// Steps up to the event loop. The arguments are the program's command line without its name.
void startProgram(const QStringList &arguments);
// Makes the main window's closing, and nothing else, end the event loop: during start-up the
// connection dialog is the only window on screen. Call after startProgram.
void quitwithmainwindow();
// Frees the forms in reverse order of creation.
void finishProgram();
// The whole program: start, event loop, finish. Returns the event loop's exit code.
int runProgram(int argc, char *argv[]);

} // namespace kv::app
