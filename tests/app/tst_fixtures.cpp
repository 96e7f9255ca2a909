// The window fixtures fail loudly: a test that meets a message box or dialog that no script
// answers fails at once, naming it, instead of hanging until ctest's time-out.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

class tst_fixtures : public QObject {
    Q_OBJECT

private slots:
    void unansweredPromptFailsAtOnce_data();
    void unansweredPromptFailsAtOnce();
};

void tst_fixtures::unansweredPromptFailsAtOnce_data()
{
    QTest::addColumn<QString>("function"); // of unansweredprompt_main
    QTest::addColumn<QString>("failure");
    QTest::addRow("message box") << "messageBox"
                                 << "no dialog script answers the message box \"Kovaren\": \"Nobody answers this.\"";
    QTest::addRow("modal dialog") << "dialog"
                                  << "no dialog script answers the dialog NobodysDialog";
}

void tst_fixtures::unansweredPromptFailsAtOnce()
{
    QFETCH(QString, function);
    QFETCH(QString, failure);
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    test.setProcessEnvironment(env);
    test.start(QCoreApplication::applicationDirPath() + QStringLiteral("/unansweredprompt_main"), {function});
    QVERIFY(test.waitForStarted());
    // The bound only keeps a hang from lasting until ctest's time-out; the test ends in about
    // a second.
    if (!test.waitForFinished(60000)) {
        test.kill();
        test.waitForFinished();
        QFAIL("the test is still waiting for an answer after 60 s");
    }
    const QString out = QString::fromUtf8(test.readAllStandardOutput());
    QCOMPARE(test.exitStatus(), QProcess::NormalExit);
    QCOMPARE(test.exitCode(), 1); // one failed test function
    QVERIFY2(out.contains(QStringLiteral("FAIL!  : UnansweredPrompt::%1() ").arg(function) + failure), qPrintable(out));
}

QTEST_GUILESS_MAIN(tst_fixtures)
#include "tst_fixtures.moc"
