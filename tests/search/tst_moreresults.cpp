// More collocations and associates of the sides on show, and the DIY corpus compared with an
// online corpus, through the real main window against the loopback server.

#include "checks.h"
#include "onlinewindow.h"
#include "unexpectedreports.h"
#include "waits.h"
#include "windowtestmain.h"

#include "Tsearchboxwords2.h"
#include "requestthread.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/advedit.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <stdexcept>

namespace {

const QString kCheck = QStringLiteral("checklexiconforseveralwords4");
const QString kConc = QStringLiteral("getallconcordancedata2");

// What a test does to the sides on show before it asks for more.
enum class Setup { None, LimitMoved, DIYSideB, DIYSideA, SideARecordDeleted };

// What the stand-in DIY concordance does.
enum class Local { Matches, Nothing, Fails };

} // namespace

// These enums are table columns, and Qt Test can store and fetch a column's type only if it is
// registered. The macros have to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Local)
Q_DECLARE_METATYPE(TLastSearchMode)

class TestMoreResults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moreResults_data();
    void moreResults();
    void moreResultsSkips_data();
    void moreResultsSkips();
    void serverErrorShowsOnlyTheDialog_data();
    void serverErrorShowsOnlyTheDialog();
    void diyCompareRejectsWords_data();
    void diyCompareRejectsWords();
    void diyCompare_data();
    void diyCompare();
    void diyCompareRepeated();

private:
    void search(const QString &text);
    void run(TLastSearchMode state);
    void verifyatrest(QWidget *page);
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestMoreResults::initTestCase()
{
    // Once for the whole run; the window, by contrast, is built anew for each test and row in
    // init().
    loopbackserver();
}

void TestMoreResults::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
}

void TestMoreResults::cleanup()
{
    // The hooks set by the tests capture local variables by reference, and those are gone when
    // this runs. The hook is therefore dropped before the window is destroyed. The window may not
    // exist if init() failed.
    if (Form5)
        Form5->diyconcordancehook = nullptr;
    m_f.reset();
}

// Runs a search to its end and then forgets its calls, so that the counts a test makes afterwards
// cover just the flow it starts next.
void TestMoreResults::search(const QString &text)
{
    m_f->search(text);
    OnlineWindowFixture::waitatrest();
    m_f->server().clearCalls();
}

// As a launcher starts a flow: its state, the timer on, one tick.
void TestMoreResults::run(TLastSearchMode state)
{
    // The state has to be set before the machine starts, since it tells the machine which flow to
    // run.
    m_f->window().lastsearchbutton = state;
    m_f->window().startrequestmachine();
    OnlineWindowFixture::waitatrest();
}

// Stricter than being idle: both timers must be stopped, the waiting label hidden, and the given
// page on show.
void TestMoreResults::verifyatrest(QWidget *page)
{
    TForm5 &w = m_f->window();
    QCOMPARE(w.MainOfficePager->activePage(), page);
    QVERIFY(w.allowmaintabchanges);
    QVERIFY(!w.JustaMomentAdvSmoothLabel1->isVisible());
    QVERIFY(!w.SearchrequestTimer1->enabled());
    QVERIFY(!w.TipupdateTimer1->enabled());
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
}

void TestMoreResults::moreResults_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<TLastSearchMode>("state");
    // One letter for each expected request. "BA" means side B is asked before side A, and the
    // length of the text is the number of calls.
    QTest::addColumn<QString>("sides"); // the sides asked, in order
    QTest::addColumn<int>("getwhat");
    QTest::addColumn<int>("limit");
    // Collocations are not fetched twice, the sides being at their limit of 100 already;
    // associates are asked again for each side.
    QTest::addColumn<int>("again"); // calls when asked a second time
    const TLastSearchMode collocations = lsm1CollocationsTabGetMoreCollocationsStep1Go31;
    const TLastSearchMode associates = lsm1AssocoatesTabGetMoreAssociatesStep1Go32;
    QTest::addRow("collocations, both sides") << "water OR sleep" << collocations << "BA" << 4 << 100 << 0;
    QTest::addRow("collocations, one side") << "water" << collocations << "A" << 4 << 100 << 0;
    QTest::addRow("associates, both sides") << "water OR sleep" << associates << "BA" << 64 << 200 << 2;
    QTest::addRow("associates, one side") << "water" << associates << "A" << 64 << 200 << 1;
}

void TestMoreResults::moreResults()
{
    QFETCH(QString, query);
    QFETCH(TLastSearchMode, state);
    QFETCH(QString, sides);
    QFETCH(int, getwhat);
    QFETCH(int, limit);
    QFETCH(int, again);
    TForm5 &w = m_f->window();
    search(query);
    const int records = w.SearchCacheClientDataSet->recordCount();
    // 4 is the value the collocation rows use and 64 the one of the associates rows, so this tells
    // the two flows apart.
    const bool collocations = getwhat == 4;
    // Collocations are started through the state alone, associates through their button, so the
    // button's launcher is tested too.
    if (collocations)
        run(state);
    else // the button of the Associates page
        w.LoadMoreAssociatesAdvGlowButton10->click();
    // Needed for the button, which returns while the flow is still under way; after run() the
    // window is at rest already.
    OnlineWindowFixture::waitatrest();

    const QList<ConcCall> calls = conccalls(m_f->server());
    // Also guards the loop below, which reads one call for each letter.
    QCOMPARE(calls.size(), sides.size());
    for (int i = 0; i < sides.size(); ++i) {
        const bool right = sides[i] == u'B';
        QCOMPARE(calls[i].getwhat, getwhat);
        QCOMPARE(calls[i].limitforothers, limit);
        // The side's own request, with no line limit or start.
        QCOMPARE(calls[i].instructions, right ? w.thelastrightcommand : w.thelastleftcommand);
        QCOMPARE(calls[i].db, right ? w.thelastrightdb : w.thelastleftdb);
    }
    verifyatrest(collocations ? w.CollocationsTab : w.AssociatesTab);
    QCOMPARE(w.SearchCacheClientDataSet->recordCount(), records); // the sides' records, extended
    if (collocations) {
        QCOMPARE(w.leftmwulimit, quint8(100));
        // With one box no side B was searched, so its limit is not looked at.
        if (sides.size() == 2)
            QCOMPARE(w.rightmwulimit, quint8(100));
    } else {
        QVERIFY(!w.LoadMoreAssociatesAdvGlowButton10->isEnabled());
    }

    m_f->server().clearCalls();
    // Started through the state in both cases. The associates button is disabled by now, and
    // clicking a disabled button does nothing.
    run(state);
    QCOMPARE(int(conccalls(m_f->server()).size()), again);
    verifyatrest(collocations ? w.CollocationsTab : w.AssociatesTab);
}

void TestMoreResults::moreResultsSkips_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<QString>("sides");
    const TLastSearchMode collocations = lsm1CollocationsTabGetMoreCollocationsStep1Go31;
    const TLastSearchMode associates = lsm1AssocoatesTabGetMoreAssociatesStep1Go32;
    // A moved slider is no reason to skip: both sides are still asked. In the other rows the side
    // that shows DIY lines or has lost its record is left out, and the other one is still asked.
    QTest::addRow("limit slider moved since the search") << Setup::LimitMoved << collocations << "BA";
    QTest::addRow("DIY lines on side B") << Setup::DIYSideB << collocations << "A";
    QTest::addRow("DIY lines on side A") << Setup::DIYSideA << associates << "B";
    QTest::addRow("side A's record deleted") << Setup::SideARecordDeleted << collocations << "B";
}

void TestMoreResults::moreResultsSkips()
{
    QFETCH(Setup, setup);
    QFETCH(TLastSearchMode, state);
    QFETCH(QString, sides);
    TForm5 &w = m_f->window();
    search(QStringLiteral("water OR sleep"));
    switch (setup) {
    case Setup::None:
        break;
    case Setup::LimitMoved:
        // Done after the search, so the limit on the slider no longer matches the one the lines
        // were fetched with.
        w.LimitSetting->setValue(500);
        break;
    case Setup::DIYSideB:
        w.ResultSource = rsRightDIY;
        break;
    case Setup::DIYSideA:
        w.ResultSource = rsLeftDIY;
        break;
    case Setup::SideARecordDeleted: {
        kv::dataset::DataSet &h = *w.SearchCacheClientDataSet;
        // Side A's record is found by its command, the same text the window keeps as its last left
        // command. The loop stops right after the deletion, as the cursor no longer stands on the
        // record it was testing.
        for (h.first(); !h.eof(); h.next())
            if (h.fieldByName(QStringLiteral("SearchCommand")).asString() == w.thelastleftcommand) {
                h.deleteRecord();
                break;
            }
        // Two records before, one for each side; exactly one must have gone, or the row would test
        // nothing.
        QCOMPARE(h.recordCount(), 1);
        break;
    }
    }
    run(state);
    const QList<ConcCall> calls = conccalls(m_f->server());
    QCOMPARE(calls.size(), sides.size());
    // The requests still carry the original instructions of each side, also when the slider has
    // moved.
    for (int i = 0; i < sides.size(); ++i)
        QCOMPARE(calls[i].instructions, sides[i] == u'B' ? w.thelastrightcommand : w.thelastleftcommand);
    // Skipping a side does not change where the flow ends: the page of the results asked for.
    verifyatrest(state == lsm1AssocoatesTabGetMoreAssociatesStep1Go32 ? w.AssociatesTab : w.CollocationsTab);
}

void TestMoreResults::serverErrorShowsOnlyTheDialog_data()
{
    QTest::addColumn<bool>("diy"); // the DIY comparison, else more collocations
    QTest::addRow("more collocations") << false;
    QTest::addRow("DIY comparison") << true;
}

void TestMoreResults::serverErrorShowsOnlyTheDialog()
{
    QFETCH(bool, diy);
    TForm5 &w = m_f->window();
    search(QStringLiteral("water"));
    kvtest::MethodBehaviour fail;
    fail.exceptionText = QStringLiteral("query failed");
    // Set after the search for "water" has succeeded. The word lookup is a different method and
    // keeps working, so the DIY comparison gets as far as fetching lines.
    m_f->server().setBehaviour(kConc, fail);
    bool localrun = false;
    // Records that the DIY corpus was searched; after a failed online request this must not
    // happen.
    w.diyconcordancehook = [&localrun](const QString &, int, bool, QObject *) { return localrun = true; };
    {
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        if (diy) {
            // A different word from the one just searched, so that its lines have to be requested.
            w.DIYSearchAdvEdit3->setText(QStringLiteral("sleep"));
            w.lastsearchbutton = lsmDIYCompareWithOnlineCorpusStep1Go;
        } else {
            w.lastsearchbutton = lsm1CollocationsTabGetMoreCollocationsStep1Go31;
        }
        // Started directly and not through run(), because the dialog and the connection status are
        // checked before waiting for rest.
        w.startrequestmachine();
        KV_TRY_VERIFY(script.unmetExpectations().isEmpty());
        KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(script.prompts().size(), 1); // the dialog alone
    }
    OnlineWindowFixture::waitatrest();
    QVERIFY(!localrun);
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    QVERIFY(!w.SearchrequestTimer1->enabled());
    QVERIFY(w.allowmaintabchanges);
    // Which page is shown after the error is left open, as long as the window does not stay on the
    // Wait page.
    QVERIFY(w.MainOfficePager->activePage() != w.PleaseWaitTab);
}

void TestMoreResults::diyCompareRejectsWords_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("message");
    QTest::addRow("empty box") << ""
                               << "You need to enter at least one word";
    // Six words without an underscore, one more than the message allows.
    QTest::addRow("six words") << "the water is cold and clear"
                               << "Only queries with _ can have > 5 words";
}

void TestMoreResults::diyCompareRejectsWords()
{
    QFETCH(QString, words);
    QFETCH(QString, message);
    TForm5 &w = m_f->window();
    w.DIYSearchAdvEdit3->setText(words);
    run(lsmDIYCompareWithOnlineCorpusStep1Go);
    QCOMPARE(w.DIYWordListSearchBoxLabel->text(), message);
    // The words are rejected before anything is sent, even the lookup in the word list.
    QVERIFY(m_f->server().calls().isEmpty());
}

void TestMoreResults::diyCompare_data()
{
    // The one box flow starts from its first step and goes online; the multiple search flow is
    // entered where the online lines have already been collected.
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<Local>("local");
    const TLastSearchMode onebox = lsmDIYCompareWithOnlineCorpusStep1Go;
    const TLastSearchMode multiple = lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected;
    QTest::addRow("one box, matches") << onebox << Local::Matches;
    QTest::addRow("one box, no matches") << onebox << Local::Nothing;
    QTest::addRow("one box, local error") << onebox << Local::Fails;
    QTest::addRow("multiple search, matches") << multiple << Local::Matches;
    QTest::addRow("multiple search, local error") << multiple << Local::Fails;
}

void TestMoreResults::diyCompare()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(Local, local);
    TForm5 &w = m_f->window();
    TForm2 &h = m_f->hub();
    const bool onebox = state == lsmDIYCompareWithOnlineCorpusStep1Go;
    if (!onebox) {
        // Side B's lines as the multiple-search thread leaves them: found in the history.
        search(QStringLiteral("water OR sleep"));
        w.lastcommandincache = true;
    }
    w.DIYSearchAdvEdit3->setText(QStringLiteral("water"));
    // Keeps the arguments of each run of the hook, so they can be compared after the flow has
    // ended.
    struct Call {
        QString searchstring;
        int side;
        bool usecomparecorpus;
        QObject *sender;
    };
    QList<Call> calls;
    // Takes the place of the DIY concordance. It notes its arguments, checks the window as it
    // stands at that moment, and then finds matches, finds none or throws, as the row says.
    w.diyconcordancehook = [&](const QString &searchstring, int side, bool usecomparecorpus, QObject *sender) {
        calls << Call{searchstring, side, usecomparecorpus, sender};
        // The Progress page while the DIY corpus is searched, the machine at rest.
        [&] {
            // These checks have a lambda of their own, called at once, because a failing QCOMPARE
            // does a plain return, which a function returning bool cannot hold. A failure leaves
            // this inner lambda and the hook still gives its result.
            QCOMPARE(w.MainOfficePager->activePage(), w.ProgressTabAdvOfficePage);
            QVERIFY(!w.allowmaintabchanges);
            QCOMPARE(w.ProgressTabLabel->text(), QStringLiteral("Finding matches for node word(s)."));
            QCOMPARE(w.ProgressTabAdvSmoothProgressBar2->value(), 0);
            QVERIFY(w.CancelWordlistButton->isEnabled());
            QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
            QVERIFY(!w.SearchrequestTimer1->enabled() && !w.TipupdateTimer1->enabled());
        }();
        // The flow has to catch this itself: the test expects one message to the user, one report
        // with the text behind "diyconcordance: ", and a window at rest.
        if (local == Local::Fails)
            throw std::runtime_error("the DIY corpus is damaged");
        return local == Local::Matches;
    };
    kv::ui::DialogScript script;
    if (local == Local::Fails)
        script.expectMessage(QStringLiteral("The request could not be completed."), kv::ui::Ok);
    // Has to exist before the flow starts in order to collect its reports; in the rows without an
    // error the list must stay empty.
    kvtest::ExpectedReports reports;
    run(state);
    QCOMPARE(reports.messages(), local == Local::Fails
                                     ? QStringList{QStringLiteral("diyconcordance: the DIY corpus is damaged")}
                                     : QStringList{});

    // One local run in each row, for side 1. The online lines are on side B, so the two corpora
    // end up next to each other.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].side, 1);
    QVERIFY(!calls[0].usecomparecorpus);
    if (onebox) {
        QCOMPARE(calls[0].sender, w.DIYCorpusConcordanceButtonAdvGlowButton27);
        // The search string comes from the request built for the left side, not straight from the
        // box. The next check rules out that both are merely empty.
        QCOMPARE(calls[0].searchstring, w.leftsearchrequest->searchnode);
        QVERIFY(!calls[0].searchstring.isEmpty());
        // The DIY box looked up in the online corpus, its lines fetched for side B.
        QCOMPARE(m_f->server().callCount(kCheck), 1);
        // The lookup has to come before the request for lines, so it is the first call.
        const kvtest::ServerCall check = m_f->server().calls().first();
        const QString db = QStringLiteral("db:") +
                           h.CorporaAvailableClientDataSet.fieldByName(QStringLiteral("corpus_schema")).asString();
        QCOMPARE(check.inputs.value(1).toString(), db);
        QCOMPARE(check.inputs.value(2).toString(), QString());
        QCOMPARE(check.inputs.value(3).toString(), QStringLiteral("water"));
        const QList<ConcCall> conc = conccalls(m_f->server());
        QCOMPARE(conc.size(), 1);
        QCOMPARE(conc[0].db, db);
        // Side B remembers this request as its last, which is what a later load or comparison goes
        // by.
        QCOMPARE(w.thelastrightcommand, conc[0].instructions);
    } else {
        QCOMPARE(calls[0].sender, w.DIYMultiSendtoLeftAdvGlowButton);
        QCOMPARE(calls[0].searchstring, QString());
        // Side B's lines were there already, so the multiple search goes on to the DIY corpus
        // without asking the server.
        QVERIFY(m_f->server().calls().isEmpty());
    }
    // Holds for each outcome: a local search that finds nothing or fails does not take away the
    // online lines.
    QVERIFY(h.RightLinesClientDataSet1.recordCount() > 0);
    QVERIFY(!w.RightLinesHTMLabel4->html().isEmpty());
    // Just a local search with matches leads to the KWIC page; no matches and an error both go
    // back to the search page.
    verifyatrest(local == Local::Matches ? w.KWICTab : w.SearchTab);
    KV_CALL(kvtest::verifyprompts(script));
    // The button was enabled during the local search, so the error path has to disable it again.
    if (local == Local::Fails)
        QVERIFY(!w.CancelWordlistButton->isEnabled());
}

void TestMoreResults::diyCompareRepeated()
{
    TForm5 &w = m_f->window();
    TForm2 &h = m_f->hub();
    int localruns = 0;
    // Counts the runs and reports matches each time, the count being above 0 once raised.
    w.diyconcordancehook = [&localruns](const QString &, int, bool, QObject *) { return ++localruns > 0; };
    // The minimum goes first, because a slider moves a value outside its range to the nearest end
    // and would not take 50 or 10 otherwise.
    w.LimitSetting->setMinimum(10); // the loopback corpus holds few lines of a word
    w.LimitSetting->setValue(50);
    w.DIYSearchAdvEdit3->setText(QStringLiteral("water"));
    run(lsmDIYCompareWithOnlineCorpusStep1Go);
    QCOMPARE(conccalls(m_f->server()).size(), 1);
    const int lines = h.RightLinesClientDataSet1.recordCount();
    const int records = w.SearchCacheClientDataSet->recordCount();

    // Another search on side A meanwhile; then side B holds more lines than the limit asks for.
    search(QStringLiteral("sleep"));
    w.LimitSetting->setValue(10);
    // The second comparison is of interest only if side B holds more lines than it now asks for,
    // so this is made sure of first.
    QVERIFY(lines > 10);
    w.DIYSearchAdvEdit3->setText(QStringLiteral("water"));
    // Emptied so that the check for bold text below proves a rebuild and cannot pass on what the
    // first comparison left.
    w.RightLinesHTMLabel4->setHtml(QString());
    run(lsmDIYCompareWithOnlineCorpusStep1Go);
    // The count starts after the search for "sleep", so this is the second comparison's own
    // lookup: the word is checked again even though its lines are reused.
    QCOMPARE(m_f->server().callCount(kCheck), 1);
    QVERIFY(conccalls(m_f->server()).isEmpty()); // side B already shows these lines
    QCOMPARE(h.RightLinesClientDataSet1.recordCount(), lines);
    QVERIFY(w.RightLinesHTMLabel4->html().contains(QLatin1String("<b>"))); // side B built again
    QCOMPARE(w.SearchCacheClientDataSet->recordCount(), records + 1);      // "sleep"; side B's record kept
    // Reusing side B's lines does not skip the local search, which runs for both comparisons.
    QCOMPARE(localruns, 2);
    verifyatrest(w.KWICTab);
}

KV_WINDOW_TEST_MAIN(TestMoreResults)
#include "tst_moreresults.moc"
