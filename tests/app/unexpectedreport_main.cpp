// Window tests whose window meets an exception that nothing but the guard catches, run one at a
// time by tst_fixtures: the window goes on, as in the program, and the test must fail, naming
// the report.

#include "mainwindowfixture.h"
#include "windowtestmain.h"

#include "system/guard.h"

#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>

class UnexpectedReport : public QObject {
    Q_OBJECT

private slots:
    // An unguarded handler throws on the window's thread.
    void handlerThrows()
    {
        MainWindowFixture f;
        bool ran = false;
        QTimer::singleShot(0, &f.window(), [&ran] {
            ran = true;
            throw std::runtime_error("nobody catches this");
        });
        QTRY_VERIFY(ran);
    }
    // A worker's report waits for the fixture's end on the test's thread.
    void workerReports()
    {
        MainWindowFixture f;
        std::unique_ptr<QThread> worker(QThread::create(
            [] { kv::system::guarded("worker", [] { throw std::runtime_error("nobody catches this"); }); }));
        worker->start();
        QVERIFY(worker->wait());
    }
    // A test that expected reports for a while restores the failing reporter.
    void afterExpectedReports()
    {
        MainWindowFixture f;
        QStringList reports;
        kv::system::setErrorReporter([&reports](const QString &m) { reports << m; });
        kv::system::guarded("expected", [] { throw std::runtime_error("the test asked for this"); });
        kv::system::setErrorReporter({});
        QCOMPARE(reports, QStringList{QStringLiteral("expected: the test asked for this")});
        kv::system::guarded("unexpected", [] { throw std::runtime_error("nobody catches this"); });
    }
    // Expected reports take only what the test looked at: one that came after is unexpected.
    void reportAfterTheLastCheck()
    {
        kvtest::ExpectedReports reports;
        kv::system::guarded("expected", [] { throw std::runtime_error("the test asked for this"); });
        QCOMPARE(reports.messages(), QStringList{QStringLiteral("expected: the test asked for this")});
        kv::system::guarded("later", [] { throw std::runtime_error("nobody checks this"); });
    }
};

KV_WINDOW_TEST_MAIN(UnexpectedReport)
#include "unexpectedreport_main.moc"
