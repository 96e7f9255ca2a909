// Opening the server connections on demand, and the reset after a failed request.

#include "mainwindowfixture.h"
#include "ports.h"
#include "windowtestmain.h"

#include "KovarenThreadConnectionErrorHandler.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QLabel>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using kv::remote::SQLConnection;

namespace {

// Drives the ensureconnection routines and resetserverconnection() against a loopback listener and
// checks what they leave behind in the main window and the hub. One window fixture serves the
// whole run, so init() rebuilds the state of a busy window before each data row and cleanup()
// closes the connections and stops the timers after it. A test sets the request state, calls a
// routine and compares page, flags, timers and status. pointAt() changes parameters that stay on a
// connection from row to row, which is why init() points all three back at the listener.
void pointAt(SQLConnection &c, quint16 port)
{
    c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c.setParam(QStringLiteral("Port"), QString::number(port));
}

} // namespace

class TestConnectionRoutines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void unreachableServerResetsToTheRequestsPage_data();
    void unreachableServerResetsToTheRequestsPage();
    void openConnectionIsLeftAlone();
    void eachRoutineOpensItsOwnConnection_data();
    void eachRoutineOpensItsOwnConnection();
    void failedRequestClosesEveryConnection();
    void shutdownResetDisconnectsWithoutDialog();

private:
    // The order counts: eachRoutineOpensItsOwnConnection() pairs index 0 with
    // ensureconnection1open and so on. The pointers refer to members of the hub and are good only
    // while m_fixture exists.
    QList<SQLConnection *> connections() const
    {
        TForm2 &hub = m_fixture->hub();
        return {&hub.SQLConnection1, &hub.SQLConnection2, &hub.SQLConnection3};
    }
    // The four panel texts that init() fills and that a reset has to blank.
    QList<QLabel *> labels() const
    {
        TForm5 &w = m_fixture->window();
        return {w.SearchWordsLeftPanelText, w.SearchWordsRightPanelText, w.CompareWordsLeftPanelText,
                w.CompareWordsRightPanelText};
    }

    // Released in cleanupTestCase(), so the window is gone before this test object is destroyed.
    std::unique_ptr<MainWindowFixture> m_fixture;
    QTcpServer m_server; // stands for the corpus server: opening only needs the port to answer
};

void TestConnectionRoutines::initTestCase()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    // Port 0 lets the system choose a free port; init() reads the chosen number from serverPort().
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
}

// The window as a request in progress leaves it.
void TestConnectionRoutines::init()
{
    TForm5 &w = m_fixture->window();
    // Raised just long enough to switch to OptionsTab, then lowered again, because the tests check
    // that a reset raises it.
    w.allowmaintabchanges = true;
    QVERIFY(w.MainOfficePager->setActivePage(w.OptionsTab));
    w.allowmaintabchanges = false;
    // Differs from both 5 and 8, the values expected after a reset, so a status that was not
    // written shows up.
    w.ConnectionStatus = 0;
    w.performinglookup = w.performingsecondarylookup = w.performingthirdlookup = true;
    // Both timers start opposite to what a reset after a failed request leaves:
    // AuthenticationTimer1 running and SearchrequestTimer1 stopped.
    w.AuthenticationTimer1->setEnabled(false);
    w.SearchrequestTimer1->setEnabled(true);
    for (QLabel *l : labels()) {
        QVERIFY(l);
        l->setText(QStringLiteral("cat"));
    }
    // Undoes the closed or private port that an earlier test gave to SQLConnection1.
    for (SQLConnection *c : connections())
        pointAt(*c, m_server.serverPort());
}

void TestConnectionRoutines::cleanup()
{
    // Also runs after a failed check, so a connection left open does not reach the next row.
    for (SQLConnection *c : connections())
        c->close();
    m_fixture->window().AuthenticationTimer1->setEnabled(false);
    m_fixture->window().SearchrequestTimer1->setEnabled(false);
}

void TestConnectionRoutines::cleanupTestCase()
{
    m_fixture.reset();
}

void TestConnectionRoutines::unreachableServerResetsToTheRequestsPage_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("getmore");
    QTest::addColumn<QString>("page"); // OptionsTab: the page the test left up, i.e. unchanged

    // For these states the page is SearchTab whatever the get-more kind: the next row repeats
    // state 3 with gmcGetMoreAssociates left over and expects the same page.
    QTest::addRow("3 first step of a search") << 3 << int(gmcNotGetMore) << "SearchTab";
    QTest::addRow("3 with a get-more kind left over") << 3 << int(gmcGetMoreAssociates) << "SearchTab";
    QTest::addRow("19 last compare-corpus step") << 19 << int(gmcNotGetMore) << "SearchTab";
    QTest::addRow("28 first history replay") << 28 << int(gmcNotGetMore) << "SearchTab";
    QTest::addRow("42 corpus word-list frequencies") << 42 << int(gmcNotGetMore) << "SearchTab";
    QTest::addRow("44 waiting for the word-list thread") << 44 << int(gmcNotGetMore) << "SearchTab";
    QTest::addRow("60 last of the later steps") << 60 << int(gmcNotGetMore) << "SearchTab";
    QTest::addRow("1 zero results") << 1 << int(gmcNotGetMore) << "KWICTab";
    QTest::addRow("2 no more results") << 2 << int(gmcGetMoreConc) << "KWICTab";
    QTest::addRow("20 more lines for A") << 20 << int(gmcGetMoreConc) << "KWICTab";
    QTest::addRow("21 more lines for A built") << 21 << int(gmcGetMoreConc) << "KWICTab";
    QTest::addRow("22 more lines for B") << 22 << int(gmcGetMoreConc) << "KWICTab";
    QTest::addRow("23 more lines for B built") << 23 << int(gmcGetMoreConc) << "KWICTab";
    QTest::addRow("24 more collocations, B") << 24 << int(gmcGetMoreCollocations) << "CollocationsTab";
    QTest::addRow("25 more collocations, A") << 25 << int(gmcGetMoreCollocations) << "CollocationsTab";
    // State 23 ends several kinds of get-more request, so here isgetmorecommand picks the page:
    // gmcGetMoreConc gives KWICTab, gmcGetMoreCollocations CollocationsTab, gmcGetMoreAssociates
    // AssociatesTab, and gmcNotGetMore leaves the page alone.
    QTest::addRow("23 finishing more collocations") << 23 << int(gmcGetMoreCollocations) << "CollocationsTab";
    QTest::addRow("26 more associates, B") << 26 << int(gmcGetMoreAssociates) << "AssociatesTab";
    QTest::addRow("27 more associates, A") << 27 << int(gmcGetMoreAssociates) << "AssociatesTab";
    QTest::addRow("23 finishing more associates") << 23 << int(gmcGetMoreAssociates) << "AssociatesTab";
    QTest::addRow("0 idle") << 0 << int(gmcNotGetMore) << "OptionsTab";
    QTest::addRow("23 after a new search") << 23 << int(gmcNotGetMore) << "OptionsTab";
    QTest::addRow("43 word-list plots") << 43 << int(gmcNotGetMore) << "OptionsTab";
    QTest::addRow("61 first DIY step") << 61 << int(gmcNotGetMore) << "OptionsTab";
    // The left-over gmcGetMoreConc must not pull the window to KWICTab, since state 74 is outside
    // the get-more states.
    QTest::addRow("74 last DIY step") << 74 << int(gmcGetMoreConc) << "OptionsTab";
}

// A refused connection must make ensureconnection1open() return false and also carry out the whole
// reset itself; the test calls nothing else.
void TestConnectionRoutines::unreachableServerResetsToTheRequestsPage()
{
    QFETCH(int, state);
    QFETCH(int, getmore);
    QFETCH(QString, page);
    TForm5 &w = m_fixture->window();
    TForm2 &hub = m_fixture->hub();
    const quint16 port = closedPort();
    QVERIFY(port != 0);
    pointAt(hub.SQLConnection1, port);
    // The data columns hold plain ints, so both values are cast back to their enums here.
    w.lastsearchbutton = TLastSearchMode(state);
    w.isgetmorecommand = TGetMoreCommand(getmore);

    QVERIFY(!ensureconnection1open());

    QVERIFY(!hub.SQLConnection1.connected());
    QCOMPARE(w.MainOfficePager->activePage()->objectName(), page);
    QCOMPARE(int(w.lastsearchbutton), int(lsmDoingNothing0));
    QVERIFY(!w.performinglookup);
    QVERIFY(!w.performingsecondarylookup);
    QVERIFY(!w.performingthirdlookup);
    QVERIFY(w.allowmaintabchanges);
    // Status 5 goes together with a running AuthenticationTimer1; the shutdown reset below ends
    // with 8 and the timer off.
    QCOMPARE(int(w.ConnectionStatus), 5);
    QVERIFY(w.AuthenticationTimer1->enabled());
    QVERIFY(!w.SearchrequestTimer1->enabled());
    for (QLabel *l : labels())
        QCOMPARE(l->text(), QStringLiteral(" "));
}

void TestConnectionRoutines::openConnectionIsLeftAlone()
{
    TForm5 &w = m_fixture->window();
    SQLConnection &c = m_fixture->hub().SQLConnection1;
    // A listener of its own, so that closing it does not disturb m_server, which the other tests
    // share.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    pointAt(c, server.serverPort());
    c.open();
    // Kept to recognise the session: the same pointer after the call shows that the open
    // connection was reused.
    const auto opened = c.dbxConnection();
    QVERIFY(opened);
    // Were it opened again, it would now fail.
    server.close();
    // Any reset would turn this into lsmDoingNothing0, so finding it unchanged proves that none
    // ran.
    w.lastsearchbutton = lsmMainSearchTabLeftStep4RequestingConcData7;

    QVERIFY(ensureconnection1open());

    QCOMPARE(c.dbxConnection(), opened);
    QCOMPARE(int(w.lastsearchbutton), int(lsmMainSearchTabLeftStep4RequestingConcData7));
    QVERIFY(w.performinglookup);
    QVERIFY(!w.AuthenticationTimer1->enabled());
    QCOMPARE(int(w.ConnectionStatus), 0);
}

void TestConnectionRoutines::eachRoutineOpensItsOwnConnection_data()
{
    QTest::addColumn<int>("which");
    QTest::addRow("SQLConnection1") << 1;
    QTest::addRow("SQLConnection2") << 2;
    QTest::addRow("SQLConnection3") << 3;
}

void TestConnectionRoutines::eachRoutineOpensItsOwnConnection()
{
    QFETCH(int, which);
    // Indexed with which - 1, as the rows count from 1.
    bool (*const routines[])() = {ensureconnection1open, ensureconnection2open, ensureconnection3open};

    QVERIFY(routines[which - 1]());

    const QList<SQLConnection *> all = connections();
    // Exactly one connection may be open. For which = 2, all[1] must be connected while all[0] and
    // all[2] stay closed.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all[i]->connected(), i == which - 1);
    QVERIFY(!m_fixture->window().AuthenticationTimer1->enabled());
}

// Here the reset is called directly with all three connections open, and it has to close them all,
// not just the one a request was using.
void TestConnectionRoutines::failedRequestClosesEveryConnection()
{
    TForm5 &w = m_fixture->window();
    for (SQLConnection *c : connections())
        c->open();
    w.lastsearchbutton = lsmResultsTabLoadMoreRightStep2ConcDataRetrieved18;
    w.isgetmorecommand = gmcGetMoreCollocations;

    resetserverconnection(1);

    for (SQLConnection *c : connections())
        QVERIFY2(!c->connected(), qPrintable(c->name()));
    QCOMPARE(w.MainOfficePager->activePage(), w.CollocationsTab);
    QCOMPARE(int(w.ConnectionStatus), 5);
    QVERIFY(!w.performinglookup);
    QVERIFY(w.AuthenticationTimer1->enabled());
}

void TestConnectionRoutines::shutdownResetDisconnectsWithoutDialog()
{
    TForm5 &w = m_fixture->window();
    for (SQLConnection *c : connections())
        c->open();
    // isgetmorecommand is not set here and keeps whatever an earlier test left, so AssociatesTab
    // has to follow from this state alone.
    w.lastsearchbutton = lsm1AssocoatesTabGetMoreAssociatesStep1Go32;

    // With 100 in place of 1 the connections are closed and the page and state reset in the same
    // way, but the status becomes 8 and AuthenticationTimer1 stays off.
    resetserverconnection(100);

    for (SQLConnection *c : connections())
        QVERIFY2(!c->connected(), qPrintable(c->name()));
    QCOMPARE(int(w.ConnectionStatus), 8);
    QVERIFY(!w.AuthenticationTimer1->enabled());
    QCOMPARE(int(w.lastsearchbutton), int(lsmDoingNothing0));
    QCOMPARE(w.MainOfficePager->activePage(), w.AssociatesTab);
    QVERIFY(!w.SearchrequestTimer1->enabled());
}

KV_WINDOW_TEST_MAIN(TestConnectionRoutines)
#include "tst_connectionroutines.moc"
