// The program's application object: an exception that escapes an event, a signal, a timer or a
// queued call is reported with its text through the guard's reporter, and the program goes on.

#include "system/guard.h"
#include "system/guardedapplication.h"
#include "waits.h"
#include "windowtestmain.h"

#include <QEvent>
#include <QMetaObject>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

const QEvent::Type kThrowingEvent = QEvent::Type(QEvent::registerEventType());

// Throws the text it was made with for every event of kThrowingEvent.
class Thrower : public QObject {
public:
    explicit Thrower(QString text) : m_text(std::move(text)) { setObjectName(QStringLiteral("thrower")); }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == kThrowingEvent)
            throw std::runtime_error(m_text.toStdString());
        return QObject::event(e);
    }

private:
    QString m_text;
};

// Makes target's code (or Qt's on its behalf) throw text on the GUI thread, as one way of
// running code from the event loop.
using Trigger = std::function<void(Thrower &target, const QString &text)>;

} // namespace

Q_DECLARE_METATYPE(Trigger)

class TestGuardedApplication : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { kv::system::setErrorReporter({}); }

    void isTheApplication() { QVERIFY(qobject_cast<kv::system::GuardedApplication *>(qApp)); }

    void escapedExceptionReported_data();
    void escapedExceptionReported();
    void everyRepeatReachesTheReporter();
};

void TestGuardedApplication::escapedExceptionReported_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addRow("sent event") << Trigger([](Thrower &target, const QString &) {
        QEvent e(kThrowingEvent);
        QVERIFY(!QCoreApplication::sendEvent(&target, &e));
    });
    QTest::addRow("posted event") << Trigger(
        [](Thrower &target, const QString &) { QCoreApplication::postEvent(&target, new QEvent(kThrowingEvent)); });
    QTest::addRow("queued call") << Trigger([](Thrower &target, const QString &text) {
        QMetaObject::invokeMethod(
            &target, [text] { throw std::runtime_error(text.toStdString()); }, Qt::QueuedConnection);
    });
    QTest::addRow("timer") << Trigger([](Thrower &target, const QString &text) {
        auto *timer = new QTimer(&target);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &target, [text] { throw std::runtime_error(text.toStdString()); });
        timer->start(0);
    });
    QTest::addRow("worker thread's event to a GUI object") << Trigger([](Thrower &target, const QString &) {
        Thrower *to = &target;
        std::unique_ptr<QThread> worker(
            QThread::create([to] { QCoreApplication::postEvent(to, new QEvent(kThrowingEvent)); }));
        worker->start();
        QVERIFY(worker->wait(kvtest::kEventWaitMs));
    });
}

void TestGuardedApplication::escapedExceptionReported()
{
    QFETCH(Trigger, trigger);
    const QString text = QStringLiteral("%1 failed").arg(QString::fromLatin1(QTest::currentDataTag()));
    QStringList reports;
    kv::system::setErrorReporter([&reports](const QString &m) { reports << m; });
    Thrower target(text);

    trigger(target, text);
    KV_TRY_COMPARE(reports.size(), 1);
    QVERIFY2(reports.constFirst().endsWith(QStringLiteral(": ") + text), qPrintable(reports.constFirst()));

    // The event loop still runs events, the failed object's too.
    bool ran = false;
    QMetaObject::invokeMethod(
        &target, [&ran] { ran = true; }, Qt::QueuedConnection);
    KV_TRY_VERIFY(ran);
    QCOMPARE(reports.size(), 1);
}

// The user's box leaves a repeat out; a reporter still gets each one, marked, as the tests'
// reporters count them.
void TestGuardedApplication::everyRepeatReachesTheReporter()
{
    QList<kv::system::Report> reports;
    kv::system::setDefaultReportHandler([&reports](const kv::system::Report &r) { reports << r; });
    const auto restore = qScopeGuard([] { kvtest::failonreports(); });
    Thrower target(QStringLiteral("no pen"));
    for (int i = 0; i < 3; ++i) {
        QEvent e(kThrowingEvent);
        QCoreApplication::sendEvent(&target, &e);
    }
    QCOMPARE(reports.size(), 3);
    QCOMPARE(reports[0].repeated, false);
    QCOMPARE(reports[1].repeated, true);
    QCOMPARE(reports[2].repeated, true);
    QVERIFY(reports[2].message().endsWith(QStringLiteral(": no pen")));
}

KV_WINDOW_TEST_MAIN(TestGuardedApplication)
#include "tst_guardedapplication.moc"
