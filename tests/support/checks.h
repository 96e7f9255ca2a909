#pragma once

// Checks for helper functions. A QVERIFY in a helper returns from the helper only; the test
// goes on unless the caller looks. KV_CALL makes the caller stop too, so a helper that failed
// is never followed by checks that read what it did not set up.
//
// Dialog scripts check themselves: every script of a test process fails the running test when
// it ends with a prompt it did not expect or an expected one that never came (scriptchecks.cpp,
// linked into every test that can raise a prompt). verifyprompts checks one before that.

#include <QStringList>
#include <QTest>

#include "ui/dialogs.h"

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

// What is wrong with script so far: each prompt it did not expect, then "never asked: " and each
// expected prompt that has not come. Empty when all is well.
QStringList prompttrouble(const kv::ui::DialogScript &script);

// While it lives, scripts end unchecked: for the tests of the scripts themselves, which meet
// stray prompts on purpose and look at what the script recorded.
class ScriptsEndUnchecked {
public:
    ScriptsEndUnchecked();
    ~ScriptsEndUnchecked();
    ScriptsEndUnchecked(const ScriptsEndUnchecked &) = delete;
    ScriptsEndUnchecked &operator=(const ScriptsEndUnchecked &) = delete;

private:
    kv::ui::DialogScript::EndHandler m_previous;
};

} // namespace kvtest
