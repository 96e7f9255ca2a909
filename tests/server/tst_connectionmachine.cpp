// The connection state machine's transitions, picked without a window.

#include "connectionmachine.h"

#include <QtTest/QtTest>

using kv::server::ConnectionAction;
using kv::server::ConnectionOutcome;

// Each row gives a state and an outcome; the test asks connectionstep() what a tick in that state
// runs, then nextconnection() where the outcome leads. The two calls share nothing but the state
// number, so no row depends on an earlier one.
class TestConnectionMachine : public QObject {
    Q_OBJECT

private slots:
    void nextconnection_data();
    void nextconnection();
};

// The window's `ConnectionStatus` values as the code writes them; -1: as the step left it.
void TestConnectionMachine::nextconnection_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<ConnectionOutcome>("outcome");
    QTest::addColumn<ConnectionAction>("step");
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("ticksagain");

    using A = ConnectionAction;
    using O = ConnectionOutcome;
    // The typed parameters let the compiler check order and type of the columns, which newRow()
    // would check only at run time.
    auto row = [](const char *name, int state, O outcome, A step, int next, bool ticksagain) {
        QTest::newRow(name) << state << outcome << step << next << ticksagain;
    };

    row("dialog, warning declined -> stays", 5, O::Declined, A::Dialog, -1, false);
    row("dialog, shown -> dialog open", 5, O::DialogOpened, A::Dialog, 4, false);
    // The accepted dialog leads to 1 and asks for another tick, and that tick runs the Connect
    // step of the rows below.
    row("dialog, accepted -> connecting", 5, O::DialogAccepted, A::Dialog, 1, true);
    row("dialog, cancelled or gone offline -> as the dialog left it", 5, O::DialogClosed, A::Dialog, -1, false);

    // 99 still needs a tick to show its message; the message row then moves on to 6, where ticking
    // ends. 8 takes the same path.
    row("connecting, version refused -> out of date", 1, O::VersionRefused, A::Connect, 99, true);
    row("connecting, no answer -> dialog", 1, O::Unreachable, A::Connect, 5, true);
    row("connecting, closing during start-up data -> stays", 1, O::Abandoned, A::Connect, -1, false);
    row("connecting, start-up data failed -> dialog", 1, O::StartupDataFailed, A::Connect, 5, true);
    row("connecting, no corpora -> corpora offline", 1, O::NoCorpora, A::Connect, 8, true);
    row("connecting, answer arrived -> online", 1, O::Connected, A::Connect, 2, true);

    row("corpora offline, message shown -> ended", 8, O::Done, A::Message, 6, false);
    row("out of date, message shown -> ended", 99, O::Done, A::Message, 6, false);

    row("online, shown -> stays", 2, O::Done, A::Show, -1, false);
    row("offline, shown -> stays", 255, O::Done, A::Show, -1, false);

    // States whose tick runs nothing, and outcomes that are not a state's own.
    row("dialog open -> nothing", 4, O::Done, A::None, -1, false);
    row("ended -> nothing", 6, O::Done, A::None, -1, false);
    row("at rest before start-up -> nothing", 0, O::Done, A::None, -1, false);
    // An outcome that does not belong to the state is ignored: no new state and no further tick.
    row("online, stray connected -> stays", 2, O::Connected, A::Show, -1, false);
    row("dialog, stray unreachable -> stays", 5, O::Unreachable, A::Dialog, -1, false);
}

void TestConnectionMachine::nextconnection()
{
    QFETCH(int, state);
    QFETCH(ConnectionOutcome, outcome);
    QFETCH(ConnectionAction, step);
    QFETCH(int, next);
    QFETCH(bool, ticksagain);

    // Compared as int, so that a failure prints both numbers.
    QCOMPARE(int(kv::server::connectionstep(std::uint8_t(state))), int(step));
    const kv::server::ConnectionTransition t = kv::server::nextconnection(std::uint8_t(state), outcome);
    // An empty next means the status stays as the step left it. States are passed as std::uint8_t,
    // so -1 cannot clash with one.
    QCOMPARE(t.next ? int(*t.next) : -1, next);
    QCOMPARE(t.ticksagain, ticksagain);
}

// No application object is created; the functions under test need neither a window nor an event
// loop.
QTEST_APPLESS_MAIN(TestConnectionMachine)
#include "tst_connectionmachine.moc"
