/*
 * Runs the real main window against a corpus server in the test process, and offers the steps
 * tests build on that: connect, search, wait for rest, look at what is left over. loopbackserver
 * creates the server once and puts its port in the environment, which has to happen before the
 * program starts. Each fixture then resets that shared server, starts the program and waits until
 * it is online. A search only sets the request going, so waitatrest comes between it and checks of
 * the outcome.
 */
#include "onlinewindow.h"
#include "checks.h"
#include "unexpectedreports.h"
#include "waits.h"

#include "modeltesters.h"
#include "requestthread.h"

#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QtCore/qtestsupport_core.h>

std::function<int(QDialog *)> connecttoloopback(bool home)
{
    return [home](QDialog *d) {
        auto *f = static_cast<TForm9 *>(d);
        // The address and both boxes are set before the button's handler runs, so that it finds
        // them in place.
        f->applycommandline({QStringLiteral("/ip"), QStringLiteral("127.0.0.1")});
        f->AdvOfficeCheckBox2->setChecked(home);
        f->AdvOfficeCheckBox3->setChecked(false);
        f->AdvGlowButton2Click();
        return int(TForm9::mrOk);
    };
}

QString browndisplayname(const kvtest::CorpusServer &server)
{
    // Matched by source, as the display name is what the caller wants to learn; the first match
    // wins.
    for (const kvtest::CorpusListing &l : server.listings())
        if (l.source == u"brown")
            return l.displayName;
    return {};
}

kvtest::CorpusServer &loopbackserver(bool brown)
{
    static kvtest::CorpusServer *server = nullptr;
    if (!server) {
        server = new kvtest::CorpusServer(kvtest::Corpus::builtinFolder(),
                                          brown ? kvtest::Corpus::brownFolder() : QString());
        // The home port comes first, then the off-site one: with closedPort() at 40000 and the
        // server on 40001 the variable holds "40000,40001".
        qputenv("KOVAREN_SERVER_PORTS", QByteArray::number(closedPort()) + ',' + QByteArray::number(server->port()));
        // Stopped with the application, while its thread can still be ended in order.
        qAddPostRoutine([] {
            delete server;
            server = nullptr;
        });
    }
    return *server;
}

OnlineWindowFixture::OnlineWindowFixture(const std::function<void(kvtest::CorpusServer &)> &prepare)
    : m_server(loopbackserver())
{
    // The server is shared by all fixtures of the process, so it is reset before prepare, whose
    // settings must still stand when the program connects.
    m_server.reset();
    if (prepare)
        prepare(m_server);
    // This script answers the connection dialog of the start-up and ends with the constructor;
    // later prompts are left to m_prompts.
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
    MainWindowFixture::startinplace({});
    if (!QTest::qWaitFor([] { return Form5 && Form5->isVisible() && Form5->ConnectionStatus == 2; },
                         kvtest::kEventWaitMs))
        fixturefailed(QStringLiteral("the main window did not come online within 5 minutes of start-up"));
    kvtest::testwindowmodels(window());
    // Drops the calls made while connecting, so that a test counts its own requests only.
    m_server.clearCalls();
}

OnlineWindowFixture::~OnlineWindowFixture()
{
    // Requests must end while the window they report to still exists. The prompts are judged after
    // the close and the program's end, so that one raised there counts too.
    endrequests();
    if (Form5 && Form5->isVisible())
        Form5->close();
    kv::app::finishProgram();
    m_server.clearBehaviours();
    m_prompts.finish();
    kvtest::checkreports();
}

QList<ConcCall> conccalls(const kvtest::CorpusServer &server)
{
    QList<ConcCall> calls;
    // Both variants of the request are read by the same input positions: 1 to 4, and 7 for the
    // limit. value() gives a default for a position the call lacks instead of reading past the
    // end.
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == u"getallconcordancedata2" || c.method == u"getallconcordancedata2L")
            calls << ConcCall{c.inputs.value(1).toInt(), c.inputs.value(2).toString(), c.inputs.value(3).toString(),
                              c.inputs.value(4).toString(), c.inputs.value(7).toInt()};
    return calls;
}

void OnlineWindowFixture::search(const QString &text) const
{
    TForm5 &w = window();
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);
    w.LeftSideSearchBoxAdvEdit->setText(text);
    // Returns once the click is handled; the results come later, so follow it with waitatrest.
    QTest::mouseClick(w.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
}

QStringList waitleftovers(const TForm5 &w)
{
    QStringList left;
    if (QApplication::overrideCursor())
        left << QStringLiteral("wait cursor");
    if (!w.allowmaintabchanges)
        left << QStringLiteral("page changes locked");
    if (w.performinglookup)
        left << QStringLiteral("busy flag");
    if (w.performingsecondarylookup)
        left << QStringLiteral("second busy flag");
    if (w.performingthirdlookup)
        left << QStringLiteral("third busy flag");
    const QWidget *page = w.MainOfficePager->activePage();
    if (page == w.PleaseWaitTab || page == w.ProgressTabAdvOfficePage)
        left << QStringLiteral("Wait or Progress page");
    // Hidden, not merely off screen: shown again with the Wait page they would say a request goes on.
    for (const QLabel *label : {w.JustaMomentAdvSmoothLabel1, w.SystemWorkingAdvSmoothLabel2})
        if (label && !label->isHidden())
            left << label->objectName() + QStringLiteral(" up");
    if (w.TipupdateTimer1->enabled())
        left << QStringLiteral("tips timer");
    // Either sign is enough: a timer still running, or a state that has not gone back to rest.
    if (w.SearchrequestTimer1->enabled() || w.lastsearchbutton != lsmDoingNothing0)
        left << QStringLiteral("request flow");
    if (!w.DBAdvGrid1->updatesEnabled())
        left << QStringLiteral("line grid not painted");
    return left;
}

void OnlineWindowFixture::waitatrest()
{
    // The connection machine too: after a reconnection it fills the corpus boxes a tick later.
    KV_TRY_VERIFY(Form5->lastsearchbutton == lsmDoingNothing0 && !Form5->performinglookup &&
                  RequestThread::count() == 0 && !Form5->AuthenticationTimer1->enabled());
}

void failingrequestshowsonlythedialog(OnlineWindowFixture &fixture, quint8 state, const QString &failing)
{
    TForm5 &w = fixture.window();
    kvtest::MethodBehaviour fail;
    fail.exceptionText = QStringLiteral("query failed");
    fixture.server().setBehaviour(failing, fail);
    kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
    // Taken before the request, so that a result page left behind shows as a difference at the
    // end.
    const int pages = results->pageCount();
    {
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        w.allowmaintabchanges = true;
        w.MainOfficePager->setActivePage(w.SearchTab);
        w.lastsearchbutton = TLastSearchMode(state);
        w.startrequestmachine();
        // This wait has to come first. The window is online at the start, so the status may still
        // be 2 before the failure arrives, and the next check alone could pass too early. Once the
        // dialog has been met, status 2 means reconnected.
        KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
        KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
        OnlineWindowFixture::waitatrest();
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().size(), 1); // the dialog alone
    }
    // Counts the failing method over the calls the server has recorded; exactly one means that the
    // reconnection did not send the request again.
    int calls = 0;
    for (const kvtest::ServerCall &c : fixture.server().calls())
        calls += c.method == failing;
    QCOMPARE(calls, 1);
    QCOMPARE(results->pageCount(), pages);
    QVERIFY(!w.performinglookup);
    QVERIFY(w.JustaMomentAdvSmoothLabel1->isHidden() && w.SystemWorkingAdvSmoothLabel2->isHidden());
    QVERIFY(w.MainOfficePager->activePage() != w.PleaseWaitTab);
    QVERIFY(!w.SearchrequestTimer1->enabled() && !w.TipupdateTimer1->enabled());
}

void startsearched(std::unique_ptr<OnlineWindowFixture> &fixture, const QString &text, const QString &corpus)
{
    // Must come before the fixture: its constructor asks for the server without Brown, and as the
    // first call of the process that would settle it.
    loopbackserver(!corpus.isEmpty());
    fixture = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    fixture->window().resize(1400, 900);
    if (!corpus.isEmpty()) {
        TForm5 &w = fixture->window();
        const int item = w.DBAdvSmoothComboBox1->findText(corpus, Qt::MatchExactly);
        QVERIFY2(item >= 0, qPrintable(QStringLiteral("the corpus %1 is not listed").arg(corpus)));
        w.DBAdvSmoothComboBox1->setCurrentIndex(item);
        // Setting the index in code opens no list, so the close-up handler is called by hand. The
        // label is compared only after the third busy flag has cleared.
        w.DBAdvSmoothComboBox1CloseUp();
        KV_TRY_VERIFY(!w.performingthirdlookup);
        QCOMPARE(w.CurrentCorpusNameLabel->text(), corpus);
    }
    fixture->search(text);
    OnlineWindowFixture::waitatrest();
    QVERIFY(fixture->hub().MWUListClientDataSet1.isOpen());
    fixture->window().allowmaintabchanges = true;
}
