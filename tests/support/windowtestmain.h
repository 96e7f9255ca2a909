#pragma once

// KV_WINDOW_TEST_MAIN(TestClass): QTEST_MAIN for the tests of the program's windows. The test runs
// under the program's own application object, so that an exception escaping a handler is
// reported and the window goes on, as in the program; the window fixtures refuse any other. Such
// a report fails the running test unless the test expects it (unexpectedreports.h).

#include "system/guardedapplication.h"
#include "unexpectedreports.h"

#include <QtTest>

#define KV_WINDOW_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        kv::system::GuardedApplication app(argc, argv);                                                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        kvtest::failonreports();                                                                                       \
        QTEST_DISABLE_KEYPAD_NAVIGATION                                                                                \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return kvtest::reportsleft(QTest::qExec(&tc, argc, argv));                                                     \
    }
