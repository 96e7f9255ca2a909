// The program's default reporter: what the guard catches is written to the log and told in an
// error box on the GUI thread, one box at a time however many reports come and from where, and a
// failure that comes again before its source ever succeeded only in the log.

#include "checks.h"

#include "system/guard.h"
#include "system/guardedapplication.h"
#include "ui/dialogs.h"
#include "ui/reportbox.h"
#include "windowtestmain.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace kv::ui;

namespace {

void fail(const char *where, const QString &what)
{
    kv::system::guarded(where, [&what] { throw std::runtime_error(what.toStdString()); });
}

// The reports' boxes are queued to the GUI thread: this runs what is queued so far.
void runqueued()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void ignorewarnings(int count)
{
    for (int i = 0; i < count; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
}

// Raises on every event of kFailingEvent while failing is set: a repaint that raises each time.
const QEvent::Type kFailingEvent = QEvent::Type(QEvent::registerEventType());

class FailingReceiver : public QObject {
public:
    FailingReceiver() { setObjectName(QStringLiteral("canvas")); }
    bool failing = true;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == kFailingEvent && failing)
            throw std::runtime_error("no pen");
        return QObject::event(e);
    }
};

// One source: its round-th failure, and a run of it that succeeds.
struct Source {
    std::function<void(int round)> fail;
    std::function<void()> succeed;
};

// Reports from a thread of their own, all made before the GUI thread runs anything queued.
void failonworker(const std::function<void()> &reports)
{
    std::unique_ptr<QThread> worker(QThread::create(reports));
    worker->start();
    QVERIFY(worker->wait());
}

} // namespace

Q_DECLARE_METATYPE(Source)

class TestReportBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneReportOneBox_data();
    void oneReportOneBox();
    void burstShowsOneBox();
    void reportWhileTheBoxIsUp();
    void repeatIsBoxedOnceUntilItsSourceSucceeds_data();
    void repeatIsBoxedOnceUntilItsSourceSucceeds();
};

void TestReportBox::initTestCase()
{
    showreportsinboxes();
}

void TestReportBox::oneReportOneBox_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("told");
    QTest::addColumn<QString>("box"); // empty: none
    QTest::addRow("a button's handler") << "SaveTableButtonClick" << false
                                        << "\"Save table\" could not be completed.\n\ndisk full";
    QTest::addRow("an event to a button") << "event MouseButtonRelease to QPushButton SaveTableButton" << false
                                          << "\"Save table\" could not be completed.\n\ndisk full";
    QTest::addRow("a timer") << "SearchrequestTimer1" << false << "An error occurred.\n\ndisk full";
    QTest::addRow("a handler of no button") << "NoSuchButtonClick" << false << "An error occurred.\n\ndisk full";
    QTest::addRow("told by its own message") << "diyconcordance" << true << "";
}

void TestReportBox::oneReportOneBox()
{
    QFETCH(QString, where);
    QFETCH(bool, told);
    QFETCH(QString, box);
    QPushButton button(QStringLiteral("&Save table"));
    button.setObjectName(QStringLiteral("SaveTableButton"));
    DialogScript script;
    if (!box.isEmpty())
        script.expectMessage(box, Ok);

    const QByteArray at = where.toUtf8();
    QTest::ignoreMessage(QtWarningMsg, qPrintable(where + QStringLiteral(": disk full"))); // the log keeps it
    if (told)
        kv::system::reportfailure(at.constData(), std::make_exception_ptr(std::runtime_error("disk full")));
    else
        fail(at.constData(), QStringLiteral("disk full"));
    QVERIFY(script.prompts().isEmpty()); // never shown from inside the report
    runqueued();

    QCOMPARE(script.prompts().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QCOMPARE(script.prompts().first().text, box);
        QCOMPARE(script.prompts().first().type, MsgType::Error);
    }
}

// Eight kinds of failure, each reported three times by a worker and once more by the GUI thread:
// one box, each kind once, the first five by name.
void TestReportBox::burstShowsOneBox()
{
    DialogScript script;
    const QString box = QStringLiteral("8 errors occurred.\n\nfailure 0\nfailure 1\nfailure 2\nfailure 3\nfailure 4\n"
                                       "... and 3 more.");
    script.expectMessage(box, Ok);
    ignorewarnings(8 * 4);
    KV_CALL(failonworker([] {
        for (int round = 0; round < 3; ++round)
            for (int kind = 0; kind < 8; ++kind)
                fail("DIY clusters", QStringLiteral("failure %1").arg(kind));
    }));
    for (int kind = 0; kind < 8; ++kind)
        fail("DIY clusters", QStringLiteral("failure %1").arg(kind));
    runqueued();
    runqueued();
    QCOMPARE(script.prompts().size(), 1);
    QCOMPARE(script.prompts().first().text, box);
}

// The box's modal loop runs queued calls and timers: a report that comes then, from the GUI
// thread or a worker, opens no second box over it, and is told in one box when it closes.
void TestReportBox::reportWhileTheBoxIsUp()
{
    DialogScript script;
    qsizetype promptswhileup = -1;
    script.expectMessage(QStringLiteral("first"), Ok, [&] {
        fail("SearchrequestTimer1", QStringLiteral("second"));
        KV_CALL(failonworker([] { fail("worker thread", QStringLiteral("third")); }));
        runqueued();
        promptswhileup = script.prompts().size();
    });
    script.expectMessage(QStringLiteral("2 errors occurred.\n\nsecond\nthird"), Ok);
    ignorewarnings(3);
    fail("SearchrequestTimer1", QStringLiteral("first"));
    runqueued();
    QCOMPARE(promptswhileup, 1);
    runqueued();
    QCOMPARE(script.prompts().size(), 2);
}

void TestReportBox::repeatIsBoxedOnceUntilItsSourceSucceeds_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("box"); // %1: the round
    static FailingReceiver canvas;
    QTest::addRow("a timer's handler at every tick") << Source{[](int) { fail("TickTimer", QStringLiteral("no pen")); },
                                                               [] { kv::system::guarded("TickTimer", [] {}); }}
                                                     << "An error occurred.\n\nno pen";
    QTest::addRow("an event at every repaint") << Source{[](int) {
                                                             canvas.failing = true;
                                                             QEvent e(kFailingEvent);
                                                             QCoreApplication::sendEvent(&canvas, &e);
                                                         },
                                                         [] {
                                                             canvas.failing = false;
                                                             QEvent e(kFailingEvent);
                                                             QCoreApplication::sendEvent(&canvas, &e);
                                                         }}
                                               << "An error occurred.\n\nno pen";
    // Each word's lookup fails with its own text: still the same failure of the same source.
    QTest::addRow("a lookup at every word")
        << Source{[](int round) {
                      kv::system::reportbackground(
                          "AutoCompleteThread",
                          QStringLiteral("The suggestions for \"w%1\" could not be loaded.").arg(round),
                          std::make_exception_ptr(
                              std::runtime_error(QStringLiteral("cut at %1").arg(round).toStdString())));
                  },
                  [] { kv::system::succeeded("AutoCompleteThread"); }}
        << "The suggestions for \"w%1\" could not be loaded.\n\ncut at %1";
}

// Failing three times, the source brings one box, the later failures only the log, while its box
// is up or after it closed; once it has succeeded, its next failure brings a box again.
void TestReportBox::repeatIsBoxedOnceUntilItsSourceSucceeds()
{
    QFETCH(Source, source);
    QFETCH(QString, box);
    QVERIFY(qobject_cast<kv::system::GuardedApplication *>(qApp));
    auto boxof = [&box](int round) { return QString(box).replace(QStringLiteral("%1"), QString::number(round)); };
    DialogScript script;
    script.expectMessage(boxof(0), Ok, [&] {
        source.fail(1); // while its box is up
        runqueued();
    });
    ignorewarnings(4);
    source.fail(0);
    runqueued();
    QCOMPARE(script.prompts().size(), 1);
    source.fail(2); // right after it closed
    runqueued();
    QCOMPARE(script.prompts().size(), 1);

    source.succeed();
    script.expectMessage(boxof(3), Ok);
    source.fail(3);
    runqueued();
    QCOMPARE(script.prompts().size(), 2);
    QCOMPARE(script.prompts().last().text, boxof(3));
    source.succeed(); // the next row starts afresh
}

KV_WINDOW_TEST_MAIN(TestReportBox)
#include "tst_reportbox.moc"
