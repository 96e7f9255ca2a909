// Loading more lines of a side through the real main window against the loopback server: the
// request sent, the lines appended, the history record that grows with them, and the cases in
// which nothing may be sent.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClientCardViewBuilderUnit1.h"
#include "requestthread.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTest>

namespace {

const QString kConc = QStringLiteral("getallconcordancedata2");
// Line feed first, then carriage return, the reverse of the usual order; the expected instructions
// below are compared character by character.
const QString kLFCR = QStringLiteral("\n\r");

// Reads the record the data set stands on and does not move it, so the result follows the corpus
// currently selected there.
QString corpusdb(kv::dataset::DataSet &corpora)
{
    return QStringLiteral("db:") + corpora.fieldByName(QStringLiteral("corpus_schema")).asString();
}

// The main corpus holds the Fiction texts only; the compare corpus every text.
void fictionagainstsample(kvtest::CorpusServer &server)
{
    // The outer loop over the schemas fixes the order, kvosample before kvofiction, whatever order
    // the server had, and drops listings of other schemas. The compare corpus test checks first
    // that this really makes kvofiction the main corpus.
    QList<kvtest::CorpusListing> listings;
    for (const QString &schema : {QStringLiteral("kvosample"), QStringLiteral("kvofiction")})
        for (const kvtest::CorpusListing &l : server.listings())
            if (l.schema == schema)
                listings << l;
    server.setListings(listings);
}

} // namespace

// Each test, and each row of a table, builds its own window with start(), runs a search, presses a
// load more button and then looks at both the server's recorded calls and the window's data sets.
class TestLoadMore : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void leftSideGrowsItsHistoryRecord();
    void rightSideOfATwoBoxSearch();
    void compareCorpusLinesKeepTheirCategories();
    void nothingIsSent_data();
    void nothingIsSent();
    void serverErrorLeavesTheWindowAtRest();

private:
    // The optional function is handed to the fixture to prepare the server, for instance to change
    // its listings.
    void start(const std::function<void(kvtest::CorpusServer &)> &prepare = {});
    void verifyatrest();
    int historylimit();
    // Null until start() has run, and again after cleanup(); the helpers below use it without a
    // check.
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestLoadMore::start(const std::function<void(kvtest::CorpusServer &)> &prepare)
{
    loopbackserver();
    m_f = std::make_unique<OnlineWindowFixture>(prepare);
    // A failed check returns from this helper alone, not from the test, so the tests call it
    // through KV_CALL.
    QVERIFY(OnlineWindowFixture::online());
    // The line counts and start positions expected below, 200, 400 and so on, all build on this
    // limit.
    m_f->window().LimitSetting->setValue(200);
}

void TestLoadMore::cleanup()
{
    // Qt Test runs this after each test and each table row, failed ones too, so no window state
    // carries over to the next.
    m_f.reset();
}

// At rest means the state is back to doing nothing, no lookup is marked as running, the main tabs
// can be changed again and the Wait page is gone. Which page shows instead is left to the caller.
void TestLoadMore::verifyatrest()
{
    TForm5 &w = m_f->window();
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    QVERIFY(!w.performinglookup);
    QVERIFY(w.allowmaintabchanges);
    QVERIFY(w.MainOfficePager->activePage() != w.PleaseWaitTab);
}

// SearchLimit of the history's current record.
int TestLoadMore::historylimit()
{
    // Does not move the cursor, so the answer depends on the flow having left the history on the
    // record it changed.
    return m_f->window().SearchCacheClientDataSet->fieldByName(QStringLiteral("SearchLimit")).asInteger();
}

void TestLoadMore::leftSideGrowsItsHistoryRecord()
{
    KV_CALL(start());
    TForm5 &w = m_f->window();
    kv::dataset::DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
    kv::dataset::DataSet &history = *w.SearchCacheClientDataSet;
    m_f->search(QStringLiteral("the"));
    OnlineWindowFixture::waitatrest();
    QCOMPARE(lines.recordCount(), 200);
    QCOMPARE(history.recordCount(), 1);
    // The base for both expected requests: each load more sends the search's own instructions plus
    // one start line, not the previous load more's text with another line added.
    const QString first = conccalls(m_f->server()).value(0).instructions;
    const int total = m_f->server().corpus().frequency(QStringLiteral("the"));
    // Makes sure the second press still has lines to fetch once 400 are held.
    QVERIFY(total > 400);

    // The first round starts at 200 and ends with 400 lines; the second starts at 400 and ends
    // with 600, or fewer if the corpus runs out.
    for (const int held : {200, 400}) {
        // Set to a stale value on purpose, so that the check after the click proves the launcher
        // clears it.
        w.lastcommandincache = true;
        w.LeftGridLoadMoreButton->click();
        // The launcher's tick has sent the request and shows the Wait page meanwhile.
        QCOMPARE(w.lastsearchbutton, lsmMainSearchTabLeftStep4RequestingConcData7);
        QCOMPARE(w.MainOfficePager->activePage(), w.PleaseWaitTab);
        QVERIFY(!w.allowmaintabchanges);
        QVERIFY(w.performinglookup);
        QVERIFY(!w.lastcommandincache);
        OnlineWindowFixture::waitatrest();
        const ConcCall call = conccalls(m_f->server()).last();
        QCOMPARE(call.getwhat, 128);
        QCOMPARE(call.instructions, first + kLFCR + QStringLiteral("s:%1").arg(held)); // no "l:" at 200
        QCOMPARE(call.limitforothers, 20);
        // With a total of 450, for example, the second round would end at 450 and not at 600.
        QCOMPARE(lines.recordCount(), qMin(held + 200, total));
        KV_CALL(verifyatrest());
        QCOMPARE(w.MainOfficePager->activePageIndex(), w.defaultresultstab);
        QVERIFY(!w.JustaMomentAdvSmoothLabel1->isVisible());
        QVERIFY(!w.TipupdateTimer1->enabled());
        QVERIFY(!w.SearchrequestTimer1->enabled());
        QCOMPARE(w.isgetmorecommand, gmcGetMoreConc);

        // The search's own record grows: one line limit more, and every line held.
        QCOMPARE(history.recordCount(), 1);
        // The limit rises by a full 200 even when fewer lines arrive, while the results count
        // follows the lines really held.
        QCOMPARE(historylimit(), held + 200);
        QCOMPARE(history.fieldByName(QStringLiteral("SearchResultsCount")).asInteger(), lines.recordCount());
        kv::dataset::DataSet stored;
        // Loads the stored lines into a separate data set, which shows that the saved copy has
        // grown and not just the number beside it.
        KovarenClientCardViewBuilder::LoadDataSetFromCacheBlob(QStringLiteral("SearchResults"), stored);
        QCOMPARE(stored.recordCount(), lines.recordCount());
    }
    // The search itself and the two load mores; no extra request was made in between.
    QCOMPARE(conccalls(m_f->server()).size(), 3);
}

void TestLoadMore::rightSideOfATwoBoxSearch()
{
    KV_CALL(start());
    TForm5 &w = m_f->window();
    kv::dataset::DataSet &right = m_f->hub().RightLinesClientDataSet1;
    m_f->search(QStringLiteral("water OR the"));
    OnlineWindowFixture::waitatrest();
    QCOMPARE(right.recordCount(), 200);
    const int left = m_f->hub().LeftLinesClientDataSet1.recordCount();
    // Side B's request goes out first in a search for two boxes, so call 0 is the one that its
    // load more must extend.
    const QString sideb = conccalls(m_f->server()).value(0).instructions;

    w.RightGridLoadMoreButton->click();
    QCOMPARE(w.lastsearchbutton, lsmMainSearchTabRightStep4RequestingConcData8);
    QCOMPARE(w.MainOfficePager->activePage(), w.PleaseWaitTab);
    OnlineWindowFixture::waitatrest();
    const ConcCall call = conccalls(m_f->server()).last();
    QCOMPARE(call.getwhat, 128);
    QCOMPARE(call.db, corpusdb(m_f->hub().CorporaAvailableClientDataSet));
    QCOMPARE(call.instructions, sideb + kLFCR + QStringLiteral("s:200"));
    QCOMPARE(right.recordCount(), 400);
    // Loading more on one side must leave the lines of the other untouched.
    QCOMPARE(m_f->hub().LeftLinesClientDataSet1.recordCount(), left);
    QVERIFY(w.jumptodualscreennext);
    KV_CALL(verifyatrest());
    // One record for each side, none added by the load more; the current one must be side B's,
    // grown from 200 to 400.
    QCOMPARE(w.SearchCacheClientDataSet->recordCount(), 2);
    QCOMPARE(historylimit(), 400);
    // Lines of the main corpus are named from its categories.
    for (right.first(); !right.eof(); right.next())
        QVERIFY(right.fieldByName(QStringLiteral("Category")).asString() != QLatin1String("General"));
}

void TestLoadMore::compareCorpusLinesKeepTheirCategories()
{
    KV_CALL(start(fictionagainstsample));
    TForm5 &w = m_f->window();
    TForm2 &h = m_f->hub();
    // The rest of the test means something only if the two corpora differ, so that lines asked
    // from the wrong one show up.
    QCOMPARE(corpusdb(h.CorporaAvailableClientDataSet), QStringLiteral("db:kvofiction"));
    QCOMPARE(corpusdb(h.CorporaAvailableCloneClientDataSet2), QStringLiteral("db:kvosample"));
    QVERIFY(w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.SearchCompareCorpusOfficePage));
    w.CompareCorpusAdvEdit2->setText(QStringLiteral("the"));
    QTest::mouseClick(w.CompareCorpusAdvGlowButton16, Qt::LeftButton);
    OnlineWindowFixture::waitatrest();
    kv::dataset::DataSet &right = h.RightLinesClientDataSet1;
    QCOMPARE(right.recordCount(), 200);

    // Twice: the second load more follows one of side B itself, not a request of side A.
    for (const int held : {200, 400}) {
        w.RightGridLoadMoreButton->click();
        OnlineWindowFixture::waitatrest();
        QCOMPARE(conccalls(m_f->server()).last().db, QStringLiteral("db:kvosample"));
        // Checks growth alone and not an exact count.
        QVERIFY(right.recordCount() > held);
    }
    // Side B's lines come from every category of the compare corpus, and are named from it:
    // the main corpus knows only Fiction.
    QSet<QString> names;
    for (right.first(); !right.eof(); right.next())
        names << right.fieldByName(QStringLiteral("Category")).asString();
    // The set drops repeats. Names taken from the main corpus could not give all three, since it
    // knows Fiction alone.
    QCOMPARE(names, QSet<QString>({QStringLiteral("Academic"), QStringLiteral("Fiction"), QStringLiteral("News")}));
}

void TestLoadMore::nothingIsSent_data()
{
    QTest::addColumn<bool>("rightside");
    // Passed as int, so the enum needs no registration with the meta type system; the test casts
    // it back.
    QTest::addColumn<int>("source"); // TResultSource of the window
    QTest::addColumn<bool>("deleterecord");
    QTest::addRow("side A shows DIY lines") << false << int(rsLeftDIY) << false;
    QTest::addRow("both sides show DIY lines, side A") << false << int(rsBothDIY) << false;
    QTest::addRow("side B shows DIY lines") << true << int(rsRightDIY) << false;
    QTest::addRow("both sides show DIY lines, side B") << true << int(rsBothDIY) << false;
    // Neither side shows DIY lines in these two rows, so the missing record is the sole reason to
    // send nothing.
    QTest::addRow("history record deleted, side A") << false << int(rsNeitherDIY) << true;
    QTest::addRow("history record deleted, side B") << true << int(rsNeitherDIY) << true;
}

void TestLoadMore::nothingIsSent()
{
    QFETCH(bool, rightside);
    QFETCH(int, source);
    QFETCH(bool, deleterecord);
    KV_CALL(start());
    TForm5 &w = m_f->window();
    m_f->search(QStringLiteral("water OR the"));
    OnlineWindowFixture::waitatrest();
    // The search has made calls of its own, so the test compares with this count and not with
    // zero.
    const int calls = int(conccalls(m_f->server()).size());
    kv::dataset::DataSet &lines = rightside ? m_f->hub().RightLinesClientDataSet1 : m_f->hub().LeftLinesClientDataSet1;
    const int held = lines.recordCount();
    // Sets the mark directly; no DIY search is run, and the lines on show still come from the
    // server.
    w.ResultSource = TResultSource(source);
    if (deleterecord) {
        kv::dataset::DataSet &history = *w.SearchCacheClientDataSet;
        // Empties the whole history, both sides' records, going back to the first after each
        // deletion.
        while (!history.isEmpty()) {
            history.first();
            history.deleteRecord();
        }
    }
    (rightside ? w.RightGridLoadMoreButton : w.LeftGridLoadMoreButton)->click();
    // The launcher's own tick has decided: no thread was started.
    QCOMPARE(RequestThread::count(), 0);
    KV_CALL(verifyatrest());
    QCOMPARE(int(conccalls(m_f->server()).size()), calls);
    QCOMPARE(lines.recordCount(), held);
}

void TestLoadMore::serverErrorLeavesTheWindowAtRest()
{
    KV_CALL(start());
    TForm5 &w = m_f->window();
    m_f->search(QStringLiteral("the"));
    OnlineWindowFixture::waitatrest();
    kvtest::MethodBehaviour fail;
    fail.exceptionText = QStringLiteral("query failed");
    // Set after the first search, which has to succeed to leave 200 lines to build on.
    m_f->server().setBehaviour(kConc, fail);
    {
        // The script has to be in place before the click, and the block ends it before the window
        // is checked at rest.
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        w.LeftGridLoadMoreButton->click();
        KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
        KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
        QCOMPARE(script.prompts().size(), 1); // the connection dialog, and no other message
    }
    OnlineWindowFixture::waitatrest();
    KV_CALL(verifyatrest());
    QVERIFY(!w.SearchrequestTimer1->enabled());
    // The failing request did reach the server, so the error path was taken and the launcher did
    // not simply refuse.
    QCOMPARE(conccalls(m_f->server()).last().getwhat, 128);
    QCOMPARE(m_f->hub().LeftLinesClientDataSet1.recordCount(), 200);
    QCOMPARE(w.SearchCacheClientDataSet->recordCount(), 1);
    // A failed load more leaves the record as it was: 200, not 400.
    QCOMPARE(historylimit(), 200);
}

KV_WINDOW_TEST_MAIN(TestLoadMore)
#include "tst_loadmore.moc"
