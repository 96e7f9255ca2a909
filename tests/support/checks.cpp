/*
 * Reports a dialog script's unexpected and unmet prompts, as test failures or as a list of texts,
 * and lets a scope suspend the end handler.
 */
#include "checks.h"

namespace kvtest {

void verifyprompts(const kv::ui::DialogScript &script)
{
    QVERIFY2(script.unexpectedPrompts().isEmpty(), qPrintable(script.unexpectedPrompts().join(QStringLiteral("; "))));
    QVERIFY2(script.unmetExpectations().isEmpty(),
             qPrintable(QStringLiteral("never asked: ") + script.unmetExpectations().join(QStringLiteral("; "))));
}

QStringList prompttrouble(const kv::ui::DialogScript &script)
{
    QStringList trouble = script.unexpectedPrompts();
    for (const QString &e : script.unmetExpectations())
        trouble << QStringLiteral("never asked: ") + e;
    return trouble;
}

// Installing an empty handler returns the old one, which the destructor restores; nested scopes
// must end in reverse order.
ScriptsEndUnchecked::ScriptsEndUnchecked() : m_previous(kv::ui::DialogScript::setEndHandler({})) {}

ScriptsEndUnchecked::~ScriptsEndUnchecked()
{
    kv::ui::DialogScript::setEndHandler(std::move(m_previous));
}

} // namespace kvtest
