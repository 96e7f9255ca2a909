// The pattern every server request follows, with a request of the test's own against the
// loopback server: steps on the main thread in order, the loading rule, the error paths.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenDataSnapClientClasses.h"
#include "requestthread.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

// Builds an in-memory table with the single string field "word", appends one record and returns
// the table as bytes. loadingRule uses such packets both to preload a table through setData and as
// the answer that the probe loads.
QByteArray onerowpacket(const QString &value)
{
    DataSet t;
    t.fieldDefs() << FieldDef(QStringLiteral("word"), FieldType::String, 40);
    t.createDataSet();
    t.appendRecord({value});
    return t.data();
}

class ProbeRequest : public RequestThread {
public:
    // The member pointer names the busy flag tied to this request: run() raises
    // Form5->performinglookup before the start and waits for it to fall.
    ProbeRequest() : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "ProbeRequest") {}

    // Picks the one place where the probe throws. InCall throws after the server has answered and
    // "call" is logged, InResults before any step is handed over, and InStep inside step 1, when
    // step0 is already logged.
    enum class Fail { None, InCall, InResults, InStep };
    Fail fail = Fail::None;
    QByteArray packet;

    // These are static because the holder is empty once a request has started, so a test has no
    // pointer left to read the results from. The tests look at them only after
    // RequestThread::count() is back to 0.
    static inline QStringList log;
    static inline QList<QThread *> steppers;
    static inline bool lanseen = false;

protected:
    void callserver(TServerMethods1Client &proxy, bool lan) override
    {
        lanseen = lan;
        QString version;
        qint32 a = 0, b = 0, c = 0, d = 0;
        // An exception raised by the server call leaves here, before "call" is logged.
        // Fail::InCall instead throws after a good answer, so it stands for an error that is not
        // the server's own.
        proxy.echoserver2(version, a, b, c, d);
        log << QStringLiteral("call");
        if (fail == Fail::InCall)
            throw std::runtime_error("answer not understood");
    }
    void handresults() override
    {
        if (fail == Fail::InResults)
            throw std::logic_error("results not understood");
        // The index is captured by value, so each step logs its own number. With Fail::InStep the
        // throw comes before the log line of step 1, so the log ends "call", "step0".
        for (int i = 0; i < 3; ++i)
            synchronize([this, i] {
                if (i == 1 && fail == Fail::InStep)
                    throw std::runtime_error("packet not understood");
                log << QStringLiteral("step%1").arg(i);
                steppers << QThread::currentThread();
            });
        // Loads into the table that loadingRule later reads through the fixture's hub. With
        // Fail::InStep this step must not be reached, just like step 2.
        synchronize([this] { loadtableresult(Form2->GeneralPurposeClientDataSet, packet); });
    }
    void finalstep() override
    {
        // The entry is written first and the base class's own end still runs after it, so the
        // override records the ordinary end without replacing it.
        log << QStringLiteral("final");
        RequestThread::finalstep();
    }
};

// The holder that createsuspended fills and startfromholder empties. Each test hands over this
// same variable, so a request left unstarted in it would be met again by the next createsuspended.
ProbeRequest *theproberequest = nullptr;

} // namespace

class TestRequestThread : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stepsRunOnTheMainThreadInOrder();
    void loadingRule_data();
    void loadingRule();
    void holderIsEmptyAfterEveryStart();
    void lanFormChosenAtLaunch();
    void serverErrorTakesTheResetPath();
    void otherErrorsReleaseTheWindow_data();
    void otherErrorsReleaseTheWindow();

private:
    void run(ProbeRequest::Fail fail = ProbeRequest::Fail::None, const QByteArray &packet = {});
    std::unique_ptr<OnlineWindowFixture> m_f;
    QStringList m_reported;
};

void TestRequestThread::initTestCase()
{
    loopbackserver();
}

void TestRequestThread::init()
{
    // The probe's log is static and outlives a test, so it is emptied here. Within one test it
    // keeps growing: two runs leave two "final" entries.
    ProbeRequest::log.clear();
    ProbeRequest::steppers.clear();
    m_reported.clear();
    // Set before the fixture is built, so that errors reported while the window comes up are
    // collected too.
    kv::system::setErrorReporter([this](const QString &m) { m_reported << m; });
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
}

void TestRequestThread::cleanup()
{
    // The fixture goes first, with the reporter still in place. The empty reporter then replaces
    // the lambda, which holds a pointer to this test object.
    m_f.reset();
    kv::system::setErrorReporter({});
}

// Plays the launcher's part for the probe: raises the busy flag, sets the probe's fields while it
// is still suspended, starts it and waits for the end. The fields must be set before the start,
// because the running request reads them.
void TestRequestThread::run(ProbeRequest::Fail fail, const QByteArray &packet)
{
    Form5->performinglookup = true;
    ProbeRequest &t = createsuspended(theproberequest);
    t.fail = fail;
    t.packet = packet;
    startfromholder(theproberequest);
    KV_TRY_VERIFY(!Form5->performinglookup);
    // The flag can fall before the worker's last steps (a server error resets it first).
    KV_TRY_COMPARE(RequestThread::count(), 0);
}

void TestRequestThread::stepsRunOnTheMainThreadInOrder()
{
    run();
    // Comparing the whole list checks the order and also that nothing ran twice. It proves that
    // the steps ran, so the loop over the recorded threads below cannot pass on an empty list.
    QCOMPARE(ProbeRequest::log, (QStringList{QStringLiteral("call"), QStringLiteral("step0"), QStringLiteral("step1"),
                                             QStringLiteral("step2"), QStringLiteral("final")}));
    for (QThread *t : ProbeRequest::steppers)
        QCOMPARE(t, qApp->thread());
    QVERIFY(!m_f->hub().SQLConnection1.connected()); // closed after every request
    QCOMPARE(m_f->server().callCount(QStringLiteral("echoserver2")), 1);
    QVERIFY(m_reported.isEmpty());
}

void TestRequestThread::loadingRule_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("open");
    QTest::addRow("a result replaces the older one") << onerowpacket(QStringLiteral("new")) << true;
    QTest::addRow("an empty result leaves the table closed") << QByteArray() << false;
}

void TestRequestThread::loadingRule()
{
    QFETCH(QByteArray, packet);
    QFETCH(bool, open);
    DataSet &table = m_f->hub().GeneralPurposeClientDataSet;
    // The table starts open with an "old" row and its change log on. Each data row can then show
    // that the earlier contents are gone, and the loaded one that loading turned the log off.
    table.setData(onerowpacket(QStringLiteral("old")));
    table.setLogChanges(true);
    run(ProbeRequest::Fail::None, packet);
    QCOMPARE(table.isOpen(), open);
    QCOMPARE(datasetrecordcount(table), open ? 1 : 0); // a closed table counts 0, without an error
    if (open) {
        table.first();
        QCOMPARE(table.fieldByName(QStringLiteral("word")).asString(), QStringLiteral("new"));
        QVERIFY(!table.logChanges());
    }
}

void TestRequestThread::holderIsEmptyAfterEveryStart()
{
    ProbeRequest &a = createsuspended(theproberequest);
    QCOMPARE(&createsuspended(theproberequest), &a); // an unstarted one is reused
    // Drops the unstarted request, so that the run() below begins with an empty holder.
    discardholder(theproberequest);
    QVERIFY(!theproberequest);
    run();
    QVERIFY(!theproberequest);
    run();
    QCOMPARE(ProbeRequest::log.count(QStringLiteral("final")), 2);
}

void TestRequestThread::lanFormChosenAtLaunch()
{
    TForm5 &w = m_f->window();
    // The steps of run() are written out here because islanport has to change between the start
    // and the end of the request.
    w.performinglookup = true;
    w.islanport = true;
    createsuspended(theproberequest);
    startfromholder(theproberequest);
    w.islanport = false; // too late for the running request
    KV_TRY_VERIFY(!w.performinglookup);
    KV_TRY_COMPARE(RequestThread::count(), 0);
    QVERIFY(ProbeRequest::lanseen);
    // The second request starts with islanport false and overwrites the static lanseen, so the
    // value read next is its own.
    run();
    QVERIFY(!ProbeRequest::lanseen);
}

void TestRequestThread::serverErrorTakesTheResetPath()
{
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour b;
    b.exceptionText = QStringLiteral("server busy");
    m_f->server().setBehaviour(QStringLiteral("echoserver2"), b);
    kv::ui::DialogScript script;
    answerworkoffline(script);
    // Any mode other than rest will do here: the check for lsmDoingNothing0 at the end only means
    // something if the mode was different before.
    w.lastsearchbutton = lsmMainSearchTabLeftStep4RequestingConcData7;
    run();
    KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
    QVERIFY(!ProbeRequest::log.contains(QStringLiteral("final"))); // the ordinary end is skipped
    QVERIFY(ProbeRequest::log.contains(QStringLiteral("step0")));  // results are still handed over
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
}

void TestRequestThread::otherErrorsReleaseTheWindow_data()
{
    QTest::addColumn<int>("fail");
    // The enum travels as an int, so the column needs no metatype of its own; the test casts it
    // back for run().
    QTest::addRow("in the call") << int(ProbeRequest::Fail::InCall);
    QTest::addRow("in the results") << int(ProbeRequest::Fail::InResults);
    QTest::addRow("in a step") << int(ProbeRequest::Fail::InStep);
}

void TestRequestThread::otherErrorsReleaseTheWindow()
{
    QFETCH(int, fail);
    TForm5 &w = m_f->window();
    // Puts the window in the state of a search under way. Page changes are allowed just long
    // enough to reach the Wait page and then locked. With the mode, timer, button and panel text
    // set too, the checks below can see each of them being released.
    w.allowmaintabchanges = true;
    QVERIFY(w.MainOfficePager->setActivePage(w.PleaseWaitTab));
    w.allowmaintabchanges = false;
    w.lastsearchbutton = lsmMainSearchTabLeftStep4RequestingConcData7;
    w.SearchrequestTimer1->setEnabled(true);
    w.LeftSideSearchBoxAdvGlowButton1->setEnabled(false);
    w.SearchWordsLeftPanelText->setText(QStringLiteral("Looking up words in the selected corpus..."));
    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("The request could not be completed."), kv::ui::Ok);
    run(ProbeRequest::Fail(fail));
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().size(), 1); // one message, naming what went wrong
    QVERIFY2(script.prompts()[0].text.contains(QLatin1String("not understood")), qPrintable(script.prompts()[0].text));
    QVERIFY(!ProbeRequest::log.contains(QStringLiteral("step1"))); // nothing builds on a failed step
    QVERIFY(!ProbeRequest::log.contains(QStringLiteral("step2")));
    QVERIFY(!ProbeRequest::log.contains(QStringLiteral("final")));
    QCOMPARE(w.SearchWordsLeftPanelText->text(), QStringLiteral(" "));
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    QVERIFY(w.allowmaintabchanges);
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QVERIFY(!w.SearchrequestTimer1->enabled());
    QVERIFY(w.LeftSideSearchBoxAdvGlowButton1->isEnabled());
    QVERIFY(!m_f->hub().SQLConnection1.connected());
    QCOMPARE(w.ConnectionStatus, quint8(2)); // not a connection failure: no dialog
    QCOMPARE(m_reported.size(), 1);
    QVERIFY(m_reported[0].contains(QLatin1String("not understood")));
}

KV_WINDOW_TEST_MAIN(TestRequestThread)
#include "tst_requestthread.moc"
