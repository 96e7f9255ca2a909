// The research tools that fetch a whole-corpus result (clusters, keywords, corpus statistics,
// the corpus text list) through the real main window against the loopback server: what each
// sends, what it leaves in the tool tables, the page it opens, and a failed call.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "requestthread.h"
#include "researchtoolthreads.h"

#include "dataset/dataset.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QLabel>
#include <QTableView>
#include <QTest>

namespace {

// Drives research tool threads from launch to result page. A test sets the server's answer by
// method name, lets launch fill and start the thread, waits in waitdone, then compares the
// recorded calls, the hub's tables and the results pager with what it noted beforehand. The Tool
// value ties the parts together: launch picks the thread by it and methodof the server method.
// Window and call record are fresh for each test and data row. Answers must be set before the
// launch.
enum Tool { Clusters, FeatureKeywords, LabelKeywords, Statistics, TextList };

// Filtering by method keeps the counts independent of any other calls the window makes. The calls
// stay in the order the server recorded them.
QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method)
            found << c;
    return found;
}

// The list holds the output values of one call: one table for clusters, statistics and the text
// list, two for the keyword tools. An empty byte array stands for an empty table.
kvtest::MethodBehaviour answer(const QVariantList &outputs)
{
    kvtest::MethodBehaviour b;
    b.answer = outputs;
    return b;
}

// A table of the given columns (text) and rows, as a packet.
QByteArray packet(const QStringList &columns, const QList<QStringList> &rows)
{
    kv::dataset::DataSet t;
    for (const QString &c : columns) {
        kv::dataset::FieldDef f;
        f.name = c;
        f.type = kv::dataset::FieldType::String;
        f.size = 255;
        // The fields have to be defined before createDataSet, which builds the table from them;
        // records can be added only after that.
        t.fieldDefs().append(f);
    }
    t.createDataSet();
    for (const QStringList &r : rows) {
        QVariantList values;
        for (const QString &v : r)
            values << v;
        // Values are matched to columns by position, so a row needs one text per column, in column
        // order.
        t.appendRecord(values);
    }
    return t.data();
}

// The hub table holding one row, as an earlier tool left it.
void openwithonerow(kv::dataset::DataSet &table)
{
    table.setData(packet({QStringLiteral("earlier")}, {{QStringLiteral("kept")}}));
}

// Makes, fills and starts the tool's thread the way its launcher does.
void launch(Tool tool, const QString &db)
{
    // The flag is raised before the start, and waitdone later waits for it to drop.
    Form5->performinglookup = true;
    switch (tool) {
    case Clusters: {
        // The thread is created suspended so that its fields can be filled before it runs;
        // startfromholder must come last. The values set here are the ones the data rows expect
        // among the inputs.
        ClustersThread &t = createsuspended(theclustersthread);
        t.thedb = db;
        t.thecatids = QStringLiteral("2");
        t.getwhat = 6;
        t.thelimit = 50;
        t.mergecategoryresults = true;
        t.thetooldisplay = QStringLiteral("Clusters of 3 and 4 words");
        startfromholder(theclustersthread);
        break;
    }
    case FeatureKeywords: {
        PrimingKeyWordsThread &t = createsuspended(theprimingkeywordsthread);
        t.thedb = db;
        t.theidstring = QStringLiteral("3,7");
        t.getwhat = 3;
        t.thelimit = 100;
        t.thetooldisplay = QStringLiteral("Keywords and Key Collocations for short sentences");
        startfromholder(theprimingkeywordsthread);
        break;
    }
    case LabelKeywords: {
        // The tool also sends an empty text before the ids and a closing -1. Neither is set here,
        // so both come from the thread's own defaults.
        TagKeyWordsThread &t = createsuspended(thetagkeywordsthread);
        t.thedb = db;
        t.theidstring = QStringLiteral("12");
        t.getwhat = 1;
        t.thelimit = 100;
        t.thetagtype = 1;
        t.thelinklevel = 2;
        t.thetooltype = 1;
        t.thetooldisplay = QStringLiteral("Keywords for Poems");
        startfromholder(thetagkeywordsthread);
        break;
    }
    case Statistics: {
        OnlineCorpusstatisticsThread &t = createsuspended(theonlinecorpusstatisticsthread);
        // The second corpus is left unset and goes out as an empty text.
        t.thedb1 = db;
        t.showmttr = true;
        t.thetooltype = 95;
        t.thetooldisplay = QStringLiteral("Corpus Statistics for Kvo Sample Corpus");
        startfromholder(theonlinecorpusstatisticsthread);
        break;
    }
    case TextList: {
        Form5->performinglookup = false; // the thread sets it itself
        GetTextListThread &t = createsuspended(thegettextlistthread);
        t.thedb = db;
        startfromholder(thegettextlistthread);
        break;
    }
    }
}

const char *methodof(Tool tool)
{
    switch (tool) {
    case Clusters:
        return "getclusters";
    case FeatureKeywords:
        return "getprimingkeywords";
    case LabelKeywords:
        return "getkeywords";
    case Statistics:
        return "getcorpusstatistics";
    case TextList:
        // The text list shares the final return, which gives the function a value on every path. A
        // new Tool without its own case would end up there too and be checked against the wrong
        // method.
        break;
    }
    return "getcorpustextlist";
}

} // namespace

// The macro has to stand at global scope, so it cannot join the enum in the unnamed namespace. It
// makes Tool usable as a data column.
Q_DECLARE_METATYPE(Tool)

class TestResearchTools : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendsAndOpensItsPage_data();
    void sendsAndOpensItsPage();
    void statisticsKeepTheSecondTable();
    void diyStatisticsEmptyAnswer();
    void textList();
    void serverErrorShowsOnlyTheDialog_data();
    void serverErrorShowsOnlyTheDialog();

private:
    void waitdone();
    QString db() const;
    // Made in init and released in cleanup, both of which Qt Test runs around every data row, so
    // pages opened by one row cannot affect the page counts of the next.
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestResearchTools::initTestCase()
{
    loopbackserver();
}

void TestResearchTools::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    m_f->server().clearBehaviours();
    // Cleared after the window is online, so that calls made while connecting are not counted as
    // the tool's.
    m_f->server().clearCalls();
    m_f->window().allowmaintabchanges = true;
}

void TestResearchTools::cleanup()
{
    // This has to come before the reset, as the server is reached through the fixture.
    m_f->server().clearBehaviours();
    m_f.reset();
}

QString TestResearchTools::db() const
{
    // Uses the newest listing, so the server must have at least one; last() may not be called on
    // an empty list.
    return QStringLiteral("db:") + m_f->server().listings().last().schema;
}

void TestResearchTools::waitdone()
{
    // Both conditions are needed: no request thread may be left and the lookup flag must be down
    // before tables and pages are compared.
    KV_TRY_VERIFY(RequestThread::count() == 0 && !Form5->performinglookup);
}

void TestResearchTools::sendsAndOpensItsPage_data()
{
    QTest::addColumn<Tool>("tool");
    QTest::addColumn<QVariantList>("inputs"); // after the version code and the db
    QTest::addColumn<QVariantList>("outputs");
    QTest::addColumn<QString>("caption");

    QTest::addRow("clusters") << Clusters << QVariantList{QStringLiteral("2"), 6, 50, true}
                              << QVariantList{QByteArray()} << "Clusters of 3 and 4 words";
    QTest::addRow("feature keywords") << FeatureKeywords << QVariantList{QStringLiteral("3,7"), 3, 100}
                                      << QVariantList{QByteArray(), QByteArray()}
                                      << "Keywords and Key Collocations for short sentences";
    // Keywords without key collocations: the second table does not keep an earlier result.
    QTest::addRow("label keywords") << LabelKeywords << QVariantList{QString(), QStringLiteral("12"), 1, 100, 1, 2, -1}
                                    << QVariantList{QByteArray(), QByteArray()} << "Keywords for Poems";
}

void TestResearchTools::sendsAndOpensItsPage()
{
    QFETCH(Tool, tool);
    QFETCH(QVariantList, inputs);
    QFETCH(QVariantList, outputs);
    QFETCH(QString, caption);
    TForm5 &w = m_f->window();
    const QString method = QString::fromLatin1(methodof(tool));
    m_f->server().setBehaviour(method, answer(outputs));
    // Both tables start open with a row, so finding them closed at the end proves that the empty
    // answer replaced the earlier result.
    openwithonerow(m_f->hub().KeyWordClientDataSet);
    openwithonerow(m_f->hub().KeyMWUClientDataSet);
    kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
    const int pages = results->pageCount();
    w.lastsearchbutton = lsmDoingNothing0;

    // The script has to exist before the launch, because the message appears while waitdone is
    // waiting.
    kv::ui::DialogScript script;
    if (tool != Clusters) // empty keyword tables: the page says so
        script.expectMessage(QStringLiteral("Your query returned no results"), kv::ui::Ok);
    launch(tool, db());
    waitdone();
    KV_CALL(kvtest::verifyprompts(script));

    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), method);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].inputs.value(0).toInt(), 3301);
    QCOMPARE(asked[0].inputs.value(1).toString(), db());
    // The version code and the database, inputs 0 and 1, are checked above, so the row lists what
    // follows them.
    QCOMPARE(asked[0].inputs.mid(2), inputs);
    // Exactly one page is added, it becomes the active one, and its hint is the caption given to
    // the thread.
    QCOMPARE(results->pageCount(), pages + 1);
    QCOMPARE(results->activePage()->property("Hint").toString(), caption);
    QVERIFY(!m_f->hub().KeyWordClientDataSet.isOpen());
    QVERIFY(!m_f->hub().KeyMWUClientDataSet.isOpen());
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
}

void TestResearchTools::statisticsKeepTheSecondTable()
{
    m_f->server().setBehaviour(QStringLiteral("getcorpusstatistics"), answer({QByteArray()}));
    kv::dataset::DataSet &second = m_f->hub().KeyMWUClientDataSet;
    openwithonerow(second); // what a two-corpus run left
    openwithonerow(m_f->hub().KeyWordClientDataSet);
    // Comparing the whole packet later shows that the table was neither emptied nor rewritten,
    // which isOpen alone would not.
    const QByteArray before = second.data();

    launch(Statistics, db());
    waitdone();

    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), QStringLiteral("getcorpusstatistics"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].inputs, (QVariantList{3301, db(), QString(), true}));
    QVERIFY(second.isOpen());
    QCOMPARE(second.data(), before);
    QVERIFY(!m_f->hub().KeyWordClientDataSet.isOpen()); // only the first table is replaced
}

// An empty answer closes the online table: the DIY statistics come without online rows.
void TestResearchTools::diyStatisticsEmptyAnswer()
{
    m_f->server().setBehaviour(QStringLiteral("getcorpusstatistics"), answer({QByteArray()}));
    kv::ui::Pager *results = m_f->window().SearchHistoryAdvOfficePager2;
    const int pages = results->pageCount();
    Form5->performinglookup = true;
    // Built by hand because launch uses tool type 95; type 0 gives the page that ends in the DIY
    // total.
    OnlineCorpusstatisticsThread &t = createsuspended(theonlinecorpusstatisticsthread);
    t.thedb1 = db();
    t.thetooltype = 0;
    startfromholder(theonlinecorpusstatisticsthread);
    waitdone();
    QCOMPARE(callsof(m_f->server(), QStringLiteral("getcorpusstatistics")).size(), 1);
    QVERIFY(!m_f->hub().KeyWordClientDataSet.isOpen());
    QCOMPARE(results->pageCount(), pages + 1);
    auto *grid = results->activePage()->findChild<kv::ui::StringGrid *>(QStringLiteral("ResultsTableAdvStringGrid"));
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 1); // the DIY corpus's total row alone
    // Column 1 of row 0: the grid's arguments are column first.
    QCOMPARE(grid->cellText(1, 0), QStringLiteral("DIY Corpus Total"));
}

void TestResearchTools::textList()
{
    TForm5 &w = m_f->window();
    const QStringList columns{QStringLiteral("cb_text_url"), QStringLiteral("idcb_corpus_texts"),
                              QStringLiteral("cb_category"), QStringLiteral("cb_citation")};
    const QByteArray list =
        packet(columns, {{QString(), QStringLiteral("1"), QStringLiteral("News"), QStringLiteral("A winter ferry")},
                         {QString(), QStringLiteral("2"), QStringLiteral("Fiction"),
                          QStringLiteral("A long citation of a text that needs room")}});
    m_f->server().setBehaviour(QStringLiteral("getcorpustextlist"), answer({list}));
    kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
    const int pages = results->pageCount();
    // Squeezed to 5 pixels so that any fitting to the citations shows as a wider column.
    w.CorpusTextListDBAdvGrid->setColumnWidth(1, 5);

    launch(TextList, db());
    waitdone();
    kv::dataset::DataSet &texts = m_f->hub().CorpusTextListClientDataSet;
    QVERIFY(texts.isOpen());
    QCOMPARE(texts.recordCount(), 2);
    QCOMPARE(w.CorpusTextListDBAdvGrid->model()->rowCount(), 2);
    QVERIFY(w.CorpusTextListDBAdvGrid->columnWidth(1) > 5); // fitted to the citations
    QCOMPARE(results->pageCount(), pages);                  // the list has its own grid
    QCOMPARE(callsof(m_f->server(), QStringLiteral("getcorpustextlist"))[0].inputs, (QVariantList{3301, db()}));

    // An empty list keeps the one shown.
    m_f->server().setBehaviour(QStringLiteral("getcorpustextlist"), answer({QByteArray()}));
    launch(TextList, db());
    waitdone();
    // The calls are not cleared between the two launches, so 2 proves that the second request
    // really went out before the table is found unchanged.
    QCOMPARE(callsof(m_f->server(), QStringLiteral("getcorpustextlist")).size(), 2);
    QVERIFY(texts.isOpen());
    QCOMPARE(texts.recordCount(), 2);
}

void TestResearchTools::serverErrorShowsOnlyTheDialog_data()
{
    QTest::addColumn<Tool>("tool");
    QTest::addRow("clusters") << Clusters;
    QTest::addRow("feature keywords") << FeatureKeywords;
    QTest::addRow("label keywords") << LabelKeywords;
    QTest::addRow("statistics") << Statistics;
    QTest::addRow("text list") << TextList;
}

void TestResearchTools::serverErrorShowsOnlyTheDialog()
{
    QFETCH(Tool, tool);
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour fail;
    // With an exception text set, the server answers the call with an error instead of a result.
    fail.exceptionText = QStringLiteral("query failed");
    m_f->server().setBehaviour(QString::fromLatin1(methodof(tool)), fail);
    kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
    const int pages = results->pageCount();
    openwithonerow(m_f->hub().KeyWordClientDataSet);
    const QByteArray before = m_f->hub().KeyWordClientDataSet.data();
    {
        kv::ui::DialogScript script;
        // The dialog is answered by reconnecting to the loopback server, which lets the window
        // recover within the test.
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        // The tools that show the Wait page do so at launch.
        if (tool == Clusters) {
            w.MainOfficePager->setActivePage(w.PleaseWaitTab);
            w.JustaMomentAdvSmoothLabel1->show();
        }
        launch(tool, db());
        // The waits follow the course of events: the dialog has been answered, the connection is
        // back, and then the window has come to rest. Checking the prompts earlier could miss a
        // late one.
        KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
        KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
        OnlineWindowFixture::waitatrest();
        KV_CALL(kvtest::verifyprompts(script));
        // A failed keyword call must not add the message about an empty result either.
        QCOMPARE(script.prompts().size(), 1); // the dialog alone
    }
    QCOMPARE(results->pageCount(), pages);
    QVERIFY(!w.performinglookup);
    QCOMPARE(m_f->hub().KeyWordClientDataSet.data(), before); // nothing loaded
    if (tool == Clusters) {
        // The page and label were shown by hand before the launch, so the failed call itself must
        // have put both away.
        QVERIFY(w.JustaMomentAdvSmoothLabel1->isHidden());
        QVERIFY(w.MainOfficePager->activePage() != w.PleaseWaitTab);
    }
}

KV_WINDOW_TEST_MAIN(TestResearchTools)
#include "tst_researchtools.moc"
