#pragma once

// What the window fixtures do when something goes wrong: they fail the running test at once,
// with a message, instead of handing the test a null window or waiting in a modal loop that
// no script answers until ctest's time-out.

#include "fixturefailed.h"

#include "ui/dialogs.h"

#include <optional>

// While it lives, a message box or modal dialog that no dialog script answers fails the
// running test at once; the prompt gets its safe default, so the code under test goes on.
class UnscriptedPromptsFail {
public:
    UnscriptedPromptsFail();
    ~UnscriptedPromptsFail();
    UnscriptedPromptsFail(const UnscriptedPromptsFail &) = delete;
    UnscriptedPromptsFail &operator=(const UnscriptedPromptsFail &) = delete;

private:
    kv::ui::UnscriptedPromptHandler m_previous;
};

// The prompts of a window fixture. Until the test first asks for script(), a prompt fails the
// test at once. From then on the script answers and records; finish() fails the test on a
// prompt it did not expect or an expected one that never came.
class FixturePrompts {
public:
    kv::ui::DialogScript &script();
    void finish();

private:
    UnscriptedPromptsFail m_unscripted;
    std::optional<kv::ui::DialogScript> m_script;
};
