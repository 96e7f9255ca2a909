#pragma once

// Where the tests that import the Brown texts find them: the folder the build writes them into,
// or the one KOVAREN_BROWN_TEXT_DIR names. The including test's target defines KV_BROWN_TEXT_DIR.

#include <QString>
#include <QtGlobal>

inline QString brownFolder()
{
    const QString env = qEnvironmentVariable("KOVAREN_BROWN_TEXT_DIR");
    return env.isEmpty() ? QStringLiteral(KV_BROWN_TEXT_DIR) : env;
}
