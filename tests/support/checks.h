#pragma once

// Checks for helper functions. A QVERIFY in a helper returns from the helper only; the test
// goes on unless the caller looks. KV_CALL makes the caller stop too, so a helper that failed
// is never followed by checks that read what it did not set up.

#include <QTest>

namespace kv::ui {
class DialogScript;
}

// Runs a helper call and returns from the calling test (or helper) if it failed the test.
#define KV_CALL(...)                                                                                                   \
    do {                                                                                                               \
        __VA_ARGS__;                                                                                                   \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

namespace kvtest {

// Fails the test, naming them, when script met a prompt it did not expect or still waits for
// one it expected. Use through KV_CALL.
void verifyprompts(const kv::ui::DialogScript &script);

} // namespace kvtest
