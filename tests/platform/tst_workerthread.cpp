/*
 * Checks that a worker runs its body off the main thread, that its synchronised steps run on the
 * main thread while it waits, and what happens on exceptions and at program exit. Started workers
 * delete themselves, so the tests watch them through a QPointer and share results through
 * shared_ptr, which stays valid whichever side ends first. For the exit case the executable starts
 * itself again with a flag; main then takes the child's path, and the parent judges its output,
 * exit status and time.
 */
#include "system/guard.h"
#include "threads/workerthread.h"
#include "waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>

using kv::threads::WorkerThread;

namespace {

// A worker whose body is handed in by the test.
class FnWorker : public WorkerThread {
public:
    // Set it before start(): execute calls it on the worker's thread, where an empty function
    // would throw.
    std::function<void(FnWorker &)> body;

protected:
    void execute() override { body(*this); }
};

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The mutex is needed because a reporter may be called on a worker's thread. take() returns a copy
// and leaves the list filled.
struct Reports {
    QMutex mutex;
    QStringList messages;
    QStringList take()
    {
        QMutexLocker lock(&mutex);
        return messages;
    }
};

// Flushed at once because the child's stdout is a pipe: buffered text would reach the waiting
// parent late.
void line(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Child process: one worker blocked for good in a long call, one that only wakes when the
// loop has ended and then asks for a step. The process must still end at once with status 0.
int runShutdownChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Allocated and not deleted: a worker can still be waiting on one while the process exits, so
    // no destructor may run under it.
    static auto *never = new QSemaphore(0);
    static auto *loopEnding = new QSemaphore(0);
    static auto *lateDone = new QSemaphore(0);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { loopEnding->release(); });

    auto *blocked = new FnWorker;
    blocked->body = [](FnWorker &self) {
        self.synchronize([] {
            line("blocked: first step");
            QCoreApplication::quit();
        });
        never->acquire();
        // Not reached, as nothing releases the semaphore above; the parent checks that this text
        // is missing.
        self.synchronize([] { line("blocked: second step"); });
    };
    auto *late = new FnWorker;
    late->body = [](FnWorker &self) {
        loopEnding->acquire();
        self.synchronize([] { line("late: step ran"); });
        line(WorkerThread::eventLoopEnded() ? "late: returned after the end" : "late: returned early");
        lateDone->release();
    };
    late->start();
    blocked->start();
    const int rc = app.exec();
    line("loop ended");
    // Teardown code may still pump events; the late worker's step must not run even then.
    QElapsedTimer waited;
    waited.start();
    // Gives up after 5 s, so a worker stuck in synchronize shows as a missing line instead of an
    // endless child.
    while (!lateDone->tryAcquire(1, 10)) {
        QCoreApplication::processEvents();
        if (waited.elapsed() > 5000) {
            line("late: still waiting");
            break;
        }
    }
    QCoreApplication::processEvents();
    return rc;
}

} // namespace

class TestWorkerThread : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { kv::system::setErrorReporter({}); }

    void stepsRunOnMainThreadInOrderWhileWorkerWaits()
    {
        struct State {
            std::atomic<bool> bodyOffMain{false};
            std::atomic<bool> stepsOnMain{true};
            std::atomic<int> value{-1};
            QList<int> steps;        // main thread only
            QList<int> seenByWorker; // worker only
        };
        // Shared rather than local: if a check ends the test early, the worker may still be using
        // it.
        auto state = std::make_shared<State>();
        auto *worker = new FnWorker;
        QPointer<FnWorker> alive(worker);
        worker->body = [state](FnWorker &self) {
            state->bodyOffMain = !onMainThread();
            for (int i = 0; i < 5; ++i) {
                self.synchronize([state, i] {
                    if (!onMainThread())
                        state->stepsOnMain = false;
                    state->steps << i;
                    // With i = 3 the step stores 30 and the worker must read 30 next; had it not
                    // waited, it could still read 20.
                    state->value = i * 10;
                });
                // Only a synchronize that waited for its step sees the step's value here.
                state->seenByWorker << state->value;
            }
        };
        worker->start();
        // The worker deletes itself; nobody here waits for or frees it.
        KV_TRY_VERIFY(alive.isNull());
        QVERIFY(state->bodyOffMain);
        QVERIFY(state->stepsOnMain);
        QCOMPARE(state->steps, (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(state->seenByWorker, (QList<int>{0, 10, 20, 30, 40}));
        QVERIFY(!WorkerThread::eventLoopEnded());
    }

    void stepOnMainThreadRunsAtOnce()
    {
        auto reports = std::make_shared<Reports>();
        kv::system::setErrorReporter([reports](const QString &m) { reports->messages << m; });
        FnWorker idle; // never started; a launcher may delete such an object itself
        bool ran = false;
        // Queuing the step and waiting for it would block the main thread on itself, so it has to
        // run inside the call.
        idle.synchronize([&] { ran = true; });
        QVERIFY(ran);
        idle.synchronize([] { throw std::runtime_error("step on main"); });
        QCOMPARE(reports->take(), QStringList{QStringLiteral("synchronised step: step on main")});
    }

    void errorIsReportedAndProgramGoesOn_data()
    {
        QTest::addColumn<bool>("inStep");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("message");
        // An exception in the body ends the body. One in a step is reported and synchronize
        // returns, so the worker reaches its next step.
        QTest::addColumn<bool>("workerGoesOn");
        QTest::addRow("std exception in execute") << false << true << "worker thread: boom" << false;
        QTest::addRow("other exception in execute") << false << false << "worker thread: unknown exception" << false;
        QTest::addRow("std exception in a step") << true << true << "synchronised step: boom" << true;
        QTest::addRow("other exception in a step") << true << false << "synchronised step: unknown exception" << true;
    }

    void errorIsReportedAndProgramGoesOn()
    {
        QFETCH(bool, inStep);
        QFETCH(bool, standard);
        QFETCH(QString, message);
        QFETCH(bool, workerGoesOn);

        auto reports = std::make_shared<Reports>();
        kv::system::setErrorReporter([reports](const QString &m) {
            QMutexLocker lock(&reports->mutex);
            reports->messages << m;
        });
        auto stepsRun = std::make_shared<QStringList>(); // main thread only
        auto fail = [standard] {
            if (standard)
                throw std::runtime_error("boom");
            // Not derived from std::exception, so there is no text to pass on and the report says
            // "unknown exception".
            throw 42;
        };
        auto *worker = new FnWorker;
        QPointer<FnWorker> alive(worker);
        // Captured by value, since the body runs on another thread and may outlast this function.
        worker->body = [=](FnWorker &self) {
            self.synchronize([stepsRun] { *stepsRun << QStringLiteral("first"); });
            if (inStep)
                self.synchronize(fail);
            else
                fail();
            self.synchronize([stepsRun] { *stepsRun << QStringLiteral("after"); });
        };
        worker->start();
        KV_TRY_VERIFY(alive.isNull());
        QCOMPARE(reports->take(), QStringList{message});
        QCOMPARE(*stepsRun, workerGoesOn ? (QStringList{QStringLiteral("first"), QStringLiteral("after")})
                                         : QStringList{QStringLiteral("first")});
    }

    void abandonedWorkerDoesNotHoldUpExit()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--shutdown-child")});
        QVERIFY(child.waitForStarted(kvtest::kEventWaitMs));

        QByteArray out;
        // Reading up to this mark keeps the child's start-up out of the exit time measured below.
        while (!out.contains("loop ended\n") && child.waitForReadyRead(kvtest::kEventWaitMs))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("loop ended\n"), out.constData());
        QElapsedTimer sinceLoopEnd;
        sinceLoopEnd.start();
        QVERIFY2(child.waitForFinished(kvtest::kEventWaitMs), "the child hangs at exit");
        const qint64 exitMs = sinceLoopEnd.elapsed();
        out += child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();

        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // A late worker that did not return would keep the child pumping events for 5 s and break
        // this limit.
        QVERIFY2(exitMs < 2000, qPrintable(QString::number(exitMs)));
        // Part of the message Qt prints when a QThread object is destroyed while its thread still
        // runs.
        QVERIFY2(!err.contains("Destroyed while thread"), err.constData());
        QVERIFY(out.contains("blocked: first step\n"));
        QVERIFY(!out.contains("blocked: second step"));
        QVERIFY(!out.contains("late: step ran"));
        QVERIFY2(out.contains("late: returned after the end\n"), out.constData());
    }
};

int main(int argc, char **argv)
{
    // Tested before an application object exists, because the child creates its own QApplication
    // and a process can have just one at a time.
    if (argc > 1 && qstrcmp(argv[1], "--shutdown-child") == 0)
        return runShutdownChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestWorkerThread tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_workerthread.moc"
