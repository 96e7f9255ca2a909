#include "failloudly.h"

#include "checks.h"

#include <QStringList>
#include <QTest>

UnscriptedPromptsFail::UnscriptedPromptsFail()
    : m_previous(kv::ui::setUnscriptedPromptHandler(
          [](const QString &what) { testfailed(QStringLiteral("no dialog script answers the ") + what); }))
{}

UnscriptedPromptsFail::~UnscriptedPromptsFail()
{
    kv::ui::setUnscriptedPromptHandler(std::move(m_previous));
}

kv::ui::DialogScript &FixturePrompts::script()
{
    if (!m_script)
        m_script.emplace();
    return *m_script;
}

void FixturePrompts::finish()
{
    // A test that failed already is not failed twice; its prompts may be what made it fail.
    if (!m_script || QTest::currentTestFailed())
        return;
    const QStringList trouble = kvtest::prompttrouble(*m_script);
    if (!trouble.isEmpty())
        testfailed(QStringLiteral("the fixture's dialog script: ") + trouble.join(QStringLiteral("; ")));
}
