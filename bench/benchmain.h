#pragma once

// The start of the benchmarks that run the real window: under the program's own application
// object, which the window fixtures require, offscreen unless QT_QPA_PLATFORM names a platform.
// An exception that escapes a handler is reported and the window goes on, as in the program, but
// the run then fails: its figures were taken over a fault. So does a fixture that cannot start.

#include "system/guardedapplication.h"
#include "unexpectedreports.h"

#include <cstdio>
#include <exception>

namespace kvbench {

// main of such a benchmark: bench, given the arguments the application object left, returns the
// exit code.
inline int runwindow(int &argc, char **argv, int (*bench)(int, char **))
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kv::system::GuardedApplication app(argc, argv);
    kvtest::failonreports();
    int result = 1;
    try {
        result = bench(argc, argv);
    } catch (const std::exception &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    }
    std::fflush(stdout);
    return kvtest::reportsleft(result);
}

} // namespace kvbench
