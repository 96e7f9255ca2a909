#pragma once

// In a window test a report of the guard fails the running test: an exception that escaped a
// handler is a fault, even though the window goes on as it does in the program. A test that
// expects reports installs its own reporter (ExpectedReports, or kv::system::setErrorReporter)
// and looks at what it gets; setErrorReporter({}) brings back the failing one.

#include <QStringList>

#include <memory>

namespace kvtest {

// Makes the guard's default reporter log every report, record it and fail the running test. A
// report on the test's thread fails the test at once; one from another thread waits for the
// next check there (checkreports(), the window fixtures' end, or another report).
void failonreports();

// On the test's thread inside a test function: fails the running test with the reports recorded
// since the last check. Elsewhere it leaves them for the next check.
void checkreports();

// The end of a test run: result (qExec's) unless reports were left that no check took, which are
// logged and fail the run.
int reportsleft(int result);

// While it lives, the guard's reports are recorded here instead of failing the test: for a test
// that provokes a fault on purpose and checks what the guard said. Any thread may report. The
// reports that came after the last call of messages() fail the test when this ends, as reports
// nobody expected.
class ExpectedReports {
public:
    ExpectedReports();
    ~ExpectedReports();
    ExpectedReports(const ExpectedReports &) = delete;
    ExpectedReports &operator=(const ExpectedReports &) = delete;

    QStringList messages() const;

    struct Recorded;

private:
    // Shared with the reporter, which a worker may still hold as this ends.
    std::shared_ptr<Recorded> m_recorded;
};

} // namespace kvtest
