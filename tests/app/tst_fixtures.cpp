// The window fixtures fail loudly: a test that meets a message box or dialog that no script
// answers fails at once, naming it, instead of hanging until ctest's time-out; a test whose
// window never shows fails, saying so; so does one whose fixture's script meets a prompt it
// did not expect or misses one it did, one whose line table breaks the model contract, a window
// test that does not run under the program's application object, and one whose window meets an
// exception that only the guard catches, or one whose expected reports hold one it never
// checked. A wait that never ends fails with its own message before the test function's limit.

#include "waits.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kUnanswered = QStringLiteral(KV_UNANSWEREDPROMPT_MAIN);
const QString kUnansweredClass = QStringLiteral("UnansweredPrompt");
// Qt Test's limit of a test function in the rows of the waits: the waits give up at 2 s.
constexpr int kShortFunctionMs = 2500;
} // namespace

class TestFixtures : public QObject {
    Q_OBJECT

private slots:
    void fixtureTroubleFailsTheTest_data();
    void fixtureTroubleFailsTheTest();
};

void TestFixtures::fixtureTroubleFailsTheTest_data()
{
    QTest::addColumn<QString>("program"); // the test run and its class
    QTest::addColumn<QString>("testclass");
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("smallscreen"); // a screen smaller than the window's minimum
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("functionlimit"); // QTEST_FUNCTION_TIMEOUT; 0: the environment's
    QTest::addRow("message box") << kUnanswered << kUnansweredClass << "messageBox" << false
                                 << "no dialog script answers the message box \"Kovaren\": \"Nobody answers this.\""
                                 << 0;
    QTest::addRow("modal dialog") << kUnanswered << kUnansweredClass << "dialog" << false
                                  << "no dialog script answers the dialog NobodysDialog" << 0;
    QTest::addRow("prompt the fixture's script does not expect")
        << kUnanswered << kUnansweredClass << "scriptedUnexpected" << false
        << "the fixture's dialog script: unexpected message box \"Kovaren\": \"Nobody answers this.\" "
           "(expected message box containing \"Nobody asks this.\"); never asked: message box containing \"Nobody asks "
           "this.\""
        << 0;
    QTest::addRow("expected prompt never asked") << kUnanswered << kUnansweredClass << "scriptedNeverAsked" << false
                                                 << "the fixture's dialog script: never asked: message box containing "
                                                    "\"Nobody asks this.\""
                                                 << 0;
    QTest::addRow("line table breaks the model contract")
        << kUnanswered << kUnansweredClass << "brokenModel" << false << "'topLeft.isValid()' returned FALSE." << 0;
    // The program asks whether to go on on so small a screen; the fixture's script answers No,
    // and the window never shows.
    QTest::addRow("window never shown") << kUnanswered << kUnansweredClass << "noWindow" << true
                                        << "the main window was not shown: the program closed during start-up" << 0;
    QTest::addRow("window test under a plain application")
        << QStringLiteral(KV_PLAINAPPLICATION_MAIN) << "PlainApplication"
        << "plainApplication" << false
        << "the window starts only under kv::system::GuardedApplication, as in the program: end the test with "
           "KV_WINDOW_TEST_MAIN (windowtestmain.h)"
        << 0;
    const QString unexpected = QStringLiteral(KV_UNEXPECTEDREPORT_MAIN);
    const QString reported = QStringLiteral("the guard reported what the test did not expect: ");
    QTest::addRow("handler throws on the window's thread")
        << unexpected << "UnexpectedReport"
        << "handlerThrows" << false << reported + QStringLiteral("event MetaCall to TForm5 Form5: nobody catches this")
        << 0;
    QTest::addRow("worker reports") << unexpected << "UnexpectedReport"
                                    << "workerReports" << false
                                    << reported + QStringLiteral("worker: nobody catches this") << 0;
    QTest::addRow("report after the test's own reporter is restored")
        << unexpected << "UnexpectedReport"
        << "afterExpectedReports" << false << reported + QStringLiteral("unexpected: nobody catches this") << 0;
    QTest::addRow("report after the last look at the expected ones")
        << unexpected << "UnexpectedReport"
        << "reportAfterTheLastCheck" << false << reported + QStringLiteral("later: nobody checks this") << 0;
    const QString waits = QStringLiteral(KV_FAILINGWAIT_MAIN);
    QTest::addRow("wait for a condition that stays false")
        << waits << "FailingWait"
        << "neverTrue" << false << "'done' returned FALSE." << kShortFunctionMs;
    QTest::addRow("wait for values that stay different")
        << waits << "FailingWait"
        << "neverEqual" << false << "Compared values are not the same" << kShortFunctionMs;
}

void TestFixtures::fixtureTroubleFailsTheTest()
{
    QFETCH(QString, program);
    QFETCH(QString, testclass);
    QFETCH(QString, function);
    QFETCH(bool, smallscreen);
    QFETCH(QString, failure);
    QFETCH(int, functionlimit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString platform = QStringLiteral("offscreen");
    if (smallscreen) {
        QFile config(dir.filePath(QStringLiteral("screen.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 320, "height": 240,)"
                     R"( "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1}]})");
        config.close();
        platform += QStringLiteral(":configfile=") + config.fileName();
    }
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (functionlimit > 0)
        env.insert(QStringLiteral("QTEST_FUNCTION_TIMEOUT"), QString::number(functionlimit));
    test.setProcessEnvironment(env);
    QVERIFY2(QFile::exists(program), qPrintable(program + QStringLiteral(" is not built")));
    test.start(program, {function});
    QVERIFY(test.waitForStarted(kvtest::kEventWaitMs));
    // The bound only keeps a hang from lasting until ctest's time-out.
    if (!test.waitForFinished(kvtest::kEventWaitMs)) {
        test.kill();
        test.waitForFinished();
        QFAIL("the test is still running at the limit of the wait");
    }
    const QString out = QString::fromUtf8(test.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("FAIL!  : %1::%2() ").arg(testclass, function) + failure), qPrintable(out));
    QVERIFY(test.exitStatus() == QProcess::CrashExit || test.exitCode() != 0);
}

QTEST_GUILESS_MAIN(TestFixtures)
#include "tst_fixtures.moc"
