#include "checks.h"

#include "ui/dialogs.h"

namespace kvtest {

void verifyprompts(const kv::ui::DialogScript &script)
{
    QVERIFY2(script.unexpectedPrompts().isEmpty(), qPrintable(script.unexpectedPrompts().join(QStringLiteral("; "))));
    QVERIFY2(script.unmetExpectations().isEmpty(),
             qPrintable(QStringLiteral("never asked: ") + script.unmetExpectations().join(QStringLiteral("; "))));
}

} // namespace kvtest
