#pragma once

// What the window fixtures do when something goes wrong: they fail the running test at once,
// with a message, instead of handing the test a null window or waiting in a modal loop that
// no script answers until ctest's time-out.

#include "ui/dialogs.h"

#include <QString>

#include <optional>

// Fails the running test with message and stops it: the exception ends the test function
// (Qt Test reports it and stops the run), so nothing after it uses a window that is not there.
[[noreturn]] void fixturefailed(const QString &message);

// The program's windows for a fixture: a window that is gone fails the test instead of
// handing it a null pointer.
template <typename Window> Window &fixtureobject(Window *object, const char *what)
{
    if (!object)
        fixturefailed(QStringLiteral("the %1 is gone").arg(QLatin1String(what)));
    return *object;
}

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
