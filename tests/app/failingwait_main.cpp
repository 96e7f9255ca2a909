// Waits for what never comes, run one at a time by tst_fixtures under a short limit of the test
// function: each must fail with its own check's message, not with the function's time-out.

#include "waits.h"

#include <QtTest>

class FailingWait : public QObject {
    Q_OBJECT

private slots:
    void neverTrue()
    {
        bool done = false;
        KV_TRY_VERIFY(done);
    }
    void neverEqual()
    {
        int count = 1;
        KV_TRY_COMPARE(count, 2);
    }
};

QTEST_GUILESS_MAIN(FailingWait)
#include "failingwait_main.moc"
