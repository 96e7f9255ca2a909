// Every dialog script of a test process is checked as it ends, as the window fixtures check
// theirs: a prompt it did not expect or an expected one that never came fails the running test.
// kv_add_test links this into every test that can raise a prompt, so no test can forget it.

#include "checks.h"
#include "fixturefailed.h"

#include <QTest>

namespace {

void checkscript(const kv::ui::DialogScript &script)
{
    const QStringList trouble = kvtest::prompttrouble(script);
    if (trouble.isEmpty())
        return;
    const QString message = QStringLiteral("a dialog script ended with: ") + trouble.join(QStringLiteral("; "));
    // A helper program that a test runs: it ends, and the test sees it.
    if (!QTest::currentTestFunction())
        qFatal("%s", qPrintable(message));
    // A test that failed already is not failed twice; its prompts may be what made it fail.
    if (!QTest::currentTestFailed())
        testfailed(message);
}

[[maybe_unused]] const bool installed = [] {
    kv::ui::DialogScript::setEndHandler(checkscript);
    return true;
}();

} // namespace
