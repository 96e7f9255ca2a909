/*
 * Drives a Timer through a live event loop and checks its countdown, its single-shot mode, the
 * cases where it must stay quiet, and a handler that throws. Each case makes its own timer, waits
 * for a condition to come true and then compares the remaining time or the number of ticks.
 * Handlers and the error reporter write into locals of the running case by reference, so the
 * reporter has to be dropped when that case ends.
 */
#include "system/guard.h"
#include "ui/timer.h"
#include "waits.h"

#include <QElapsedTimer>
#include <QtTest>

#include <stdexcept>

using kv::ui::Timer;

namespace {

enum class Change { EnableAgain, SameInterval, NewInterval, Restart, DisableEnable };

constexpr int kLongInterval = 10000; // never reached while a case looks at the countdown

} // namespace

// The test table keeps its values in QVariant, which needs the enum registered. The macro has to
// stand at global scope, before addColumn first uses the type.
Q_DECLARE_METATYPE(Change)

class TestTimer : public QObject {
    Q_OBJECT

private slots:
    // Runs after every data row too, also when a check has failed.
    void cleanup() { kv::system::setErrorReporter({}); }

    // Halfway through the countdown the timer is touched; the first tick shows whether the
    // countdown started again from that moment.
    void restartsOnlyWhenItShould_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("restarts");
        QTest::addRow("enable an enabled timer") << Change::EnableAgain << false;
        QTest::addRow("set the same interval") << Change::SameInterval << false;
        QTest::addRow("set a new interval") << Change::NewInterval << true;
        QTest::addRow("restart") << Change::Restart << true;
        QTest::addRow("disable, then enable") << Change::DisableEnable << true;
    }

    void restartsOnlyWhenItShould()
    {
        QFETCH(Change, change);
        QFETCH(bool, restarts);

        // Judged by the countdown, not by when ticks arrive, so a loaded machine cannot
        // make it fail: time passing only ever shortens what remains.
        Timer timer;
        timer.setInterval(kLongInterval);
        timer.setEnabled(true);
        QElapsedTimer clock;
        clock.start();
        // After this wait a countdown that simply went on has at most 9850 ms left, while one that
        // began again has nearly its full interval. That gap tells the two outcomes apart.
        KV_TRY_VERIFY(clock.elapsed() >= 150);
        const int before = timer.remainingTime();
        // The lower bound rules out -1, the value of a timer that is not running.
        QVERIFY(before >= 0 && before <= kLongInterval - 150);

        switch (change) {
        case Change::EnableAgain:
            timer.setEnabled(true);
            break;
        case Change::SameInterval:
            timer.setInterval(kLongInterval);
            break;
        case Change::NewInterval:
            timer.setInterval(kLongInterval * 2);
            break;
        case Change::Restart:
            timer.restart();
            break;
        case Change::DisableEnable:
            timer.setEnabled(false);
            QVERIFY(!timer.enabled());
            QCOMPARE(timer.remainingTime(), -1);
            timer.setEnabled(true);
            break;
        }
        QVERIFY(timer.enabled());
        const int after = timer.remainingTime();
        if (restarts) {
            // With the new interval of 20000 more than 19850 ms must remain. The other two
            // restarts need more than 9850, which the old countdown can no longer show.
            const int interval = change == Change::NewInterval ? kLongInterval * 2 : kLongInterval;
            QVERIFY2(after > interval - 150,
                     qPrintable(QString(QStringLiteral("%1 ms left after the change")).arg(after)));
        } else {
            QVERIFY2(after <= before,
                     qPrintable(QString(QStringLiteral("%1 ms left, %2 before")).arg(after).arg(before)));
        }
    }

    void singleShotTicksOnceAndCanBeRestarted()
    {
        Timer timer;
        timer.setSingleShot(true);
        timer.setInterval(20);
        int ticks = 0;
        // Starts as true, so the check below passes only if the handler ran and saw the timer
        // already off.
        bool enabledInHandler = true;
        timer.setHandler([&] {
            ++ticks;
            enabledInHandler = timer.enabled();
        });
        QVERIFY(!timer.enabled());
        timer.restart();
        KV_TRY_COMPARE(ticks, 1);
        QVERIFY(!enabledInHandler);
        QVERIFY(!timer.enabled());
        // The debounce pattern: every restart gives one more tick.
        timer.restart();
        KV_TRY_COMPARE(ticks, 2);
        QVERIFY(!timer.enabled());
    }

    // A reference timer marks the end of the observation, so nothing sleeps a fixed time.
    void staysQuiet_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("disableInHandler");
        QTest::addColumn<int>("expectedTicks");
        // A plain QTimer with interval 0 fires whenever the loop is idle; here 0 has to mean no
        // ticks, even while enabled.
        QTest::addRow("interval 0") << 0 << false << 0;
        QTest::addRow("disabled by its own handler") << 10 << true << 1;
    }

    void staysQuiet()
    {
        QFETCH(int, interval);
        QFETCH(bool, disableInHandler);
        QFETCH(int, expectedTicks);

        Timer timer;
        timer.setInterval(interval);
        int ticks = 0;
        timer.setHandler([&] {
            ++ticks;
            if (disableInHandler)
                timer.setEnabled(false);
        });
        timer.setEnabled(true);
        // Started after the timer under test, which so has the full 200 ms: at 10 ms it could tick
        // about 20 times if switching it off in its handler had no effect.
        Timer reference;
        reference.setSingleShot(true);
        reference.setInterval(200);
        bool done = false;
        reference.setHandler([&] { done = true; });
        reference.setEnabled(true);
        KV_TRY_VERIFY(done);
        QCOMPARE(ticks, expectedTicks);
    }

    void failingHandlerIsReportedAndTimerGoesOn()
    {
        QStringList reports;
        kv::system::setErrorReporter([&](const QString &m) { reports << m; });
        Timer timer;
        timer.setObjectName("TipupdateTimer1");
        timer.setInterval(10);
        int emitted = 0;
        // Counted apart from the handler, because an exception there must not keep the signal from
        // going out.
        connect(&timer, &Timer::timeout, this, [&] { ++emitted; });
        timer.setHandler([] { throw std::runtime_error("no tips"); });
        timer.setEnabled(true);
        // The second report shows that the timer went on ticking after the first exception.
        KV_TRY_VERIFY(reports.size() >= 2);
        QCOMPARE(reports.first(), QString(QStringLiteral("timer TipupdateTimer1: no tips")));
        QVERIFY(emitted >= 2);
    }
};

QTEST_GUILESS_MAIN(TestTimer)
#include "tst_timer.moc"
