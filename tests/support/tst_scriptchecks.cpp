// Dialog scripts check themselves: a test whose own script meets a prompt it does not expect, or
// never meets one it does, fails, naming the prompt, though the test never looks at the script.

#include "waits.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

// Runs scriptchecks_main as a separate process for each data row, since the failures it provokes
// would otherwise fail this test itself. A row names the function to run, the line its output must
// hold and a text it must not; the test then checks that the exit status agrees with that line.
class TestScriptChecks : public QObject {
    Q_OBJECT

private slots:
    void scriptTroubleFailsTheTest_data();
    void scriptTroubleFailsTheTest();
};

void TestScriptChecks::scriptTroubleFailsTheTest_data()
{
    QTest::addColumn<QString>("function"); // of scriptchecks_main; "outside": its main, no test
    QTest::addColumn<QString>("result");   // the line Qt Test prints for it; empty: none
    QTest::addColumn<QString>("notshown"); // a text the output must not contain

    const QString stray =
        QStringLiteral("a dialog script ended with: unexpected message box \"Kovaren\": \"Nobody expects this.\"");
    QTest::addRow("all prompts answered")
        << "answered" << QStringLiteral("PASS   : ScriptChecks::answered()") << "FAIL!";
    QTest::addRow("stray message box") << "strayMessage"
                                       << QStringLiteral("FAIL!  : ScriptChecks::strayMessage() ") + stray << "";
    QTest::addRow("stray dialog") << "strayDialog"
                                  << "FAIL!  : ScriptChecks::strayDialog() a dialog script ended with: unexpected "
                                     "dialog NobodysDialog \"Nobody's\""
                                  << "";
    QTest::addRow("expected prompt never asked")
        << "neverAsked"
        << "FAIL!  : ScriptChecks::neverAsked() a dialog script ended with: never asked: message box containing "
           "\"Nobody asks this.\""
        << "";
    QTest::addRow("stray prompt in an inner script")
        << "strayInInnerScript" << QStringLiteral("FAIL!  : ScriptChecks::strayInInnerScript() ") + stray << "";
    // The script still ends with an unanswered prompt here, but its check stays silent once the
    // test has failed, so "never asked" must not show up.
    QTest::addRow("test failed first") << "failedFirst"
                                       << "FAIL!  : ScriptChecks::failedFirst() the test's own check"
                                       << "never asked";
    QTest::addRow("left unchecked on purpose") << "uncheckedOnPurpose"
                                               << "PASS   : ScriptChecks::uncheckedOnPurpose()"
                                               << "FAIL!";
    // Outside a test function the script's end calls qFatal, so there is no result line; the empty
    // result sends this row to the check of standard error.
    QTest::addRow("helper program outside a test") << "outside"
                                                   << ""
                                                   << "";
}

void TestScriptChecks::scriptTroubleFailsTheTest()
{
    QFETCH(QString, function);
    QFETCH(QString, result);
    QFETCH(QString, notshown);
    const QString program = QStringLiteral(KV_SCRIPTCHECKS_MAIN);
    QVERIFY2(QFile::exists(program), qPrintable(program + QStringLiteral(" is not built")));
    QProcess test;
    // Qt Test takes the argument as the one function to run, while "outside" is caught by the
    // program's main before Qt Test sees it.
    test.start(program, {function});
    QVERIFY(test.waitForStarted());
    // The bound only keeps a hang from lasting until ctest's time-out.
    if (!test.waitForFinished(kvtest::kEventWaitMs)) {
        // Killing only asks for the end; the second wait lets the process finish before QProcess
        // is destroyed.
        test.kill();
        test.waitForFinished();
        QFAIL("the test is still running after 120 s");
    }
    const QString out = QString::fromUtf8(test.readAllStandardOutput());
    const QString err = QString::fromUtf8(test.readAllStandardError());
    // A crash is tested first because the exit code means nothing after one; a normal end with
    // failed tests gives a nonzero code.
    const bool failed = test.exitStatus() == QProcess::CrashExit || test.exitCode() != 0;
    if (result.isEmpty()) {
        QVERIFY2(err.contains(QStringLiteral("a dialog script ended with: unexpected message box \"Kovaren\": "
                                             "\"Nobody expects this.\"")),
                 qPrintable(err));
        QVERIFY(failed);
        return;
    }
    QVERIFY2(out.contains(result), qPrintable(out));
    // Any output contains the empty string, so rows without a forbidden text must skip this check.
    if (!notshown.isEmpty())
        QVERIFY2(!out.contains(notshown), qPrintable(out));
    // Holds both ways: a "PASS" row must exit with 0, and a "FAIL!" row must not, so a printed
    // failure that left the exit code at 0 would be caught.
    QCOMPARE(failed, result.startsWith(QStringLiteral("FAIL!")));
}

// No GUI application is needed here, as the dialogs are raised in the child process.
QTEST_GUILESS_MAIN(TestScriptChecks)
#include "tst_scriptchecks.moc"
#include "waits.h"
