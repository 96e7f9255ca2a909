#pragma once

// Stopping a test from a helper or fixture: a failure that names what went wrong instead of a
// null pointer or a check that reads what was never set up.

#include <QString>

// Fails the running test with message; outside a test function it is logged as critical.
void testfailed(const QString &message);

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
