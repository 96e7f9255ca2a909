#pragma once

// How long a test waits for something that will happen: an answer, a redraw, a program's end.
// Far beyond any normal run, so that a loaded machine only makes a test slower, never failing;
// a wait returns as soon as its event comes. A wait that fails must still fail with its own
// message, before Qt Test's limit of a test function (QTEST_FUNCTION_TIMEOUT, five minutes when
// unset) ends the whole run with "Test function timed out".

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace kvtest {

constexpr int kEventWaitMs = 4 * 60 * 1000;

// The limit of one KV_TRY_* wait by the clock: kEventWaitMs, or four fifths of the function's
// limit when that is shorter.
inline int waitlimitms()
{
    bool ok = false;
    const int function = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT", &ok);
    const int limit = ok && function > 0 ? function : 5 * 60 * 1000;
    return std::min(kEventWaitMs, int(qint64(limit) * 4 / 5));
}

// Processes events until done() holds, the running test has failed, or waitlimitms() has passed
// by the clock; unlike QTRY_*, a failing wait does not then wait as long again to report how long
// would have done. False when it gave up, with a warning that names what it waited for.
template <typename Done> bool waituntil(Done done, const char *what)
{
    const int limit = waitlimitms();
    QElapsedTimer clock;
    clock.start();
    // A test that already failed (in a helper) stops waiting at once.
    if (QTest::qWaitFor([&] { return done() || (QTest::runningTest() && QTest::currentTestFailed()); }, limit))
        return done();
    qWarning("gave up after waiting %.1f s for %s", double(clock.elapsed()) / 1000, what);
    return false;
}

} // namespace kvtest

// QTRY_VERIFY / QTRY_VERIFY2 / QTRY_COMPARE with kvtest::waitlimitms() as the bound.
#define KV_TRY_VERIFY(expr)                                                                                            \
    do {                                                                                                               \
        kvtest::waituntil([&] { return bool(expr); }, #expr);                                                          \
        QVERIFY(expr);                                                                                                 \
    } while (false)

#define KV_TRY_VERIFY2(expr, message)                                                                                  \
    do {                                                                                                               \
        kvtest::waituntil([&] { return bool(expr); }, #expr);                                                          \
        QVERIFY2(expr, message);                                                                                       \
    } while (false)

#define KV_TRY_COMPARE(actual, expected)                                                                               \
    do {                                                                                                               \
        kvtest::waituntil([&] { return bool((actual) == (expected)); }, #actual " == " #expected);                     \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)
