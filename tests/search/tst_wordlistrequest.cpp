// The word-list requests through the real main window against the loopback server: the five
// request kinds and what each sends and opens, the lines of a list (or the history's), a failed
// call, and a saved list copied in place of DIY box 1.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClientWordlistGetConcDataThread.h"
#include "requestthread.h"

#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

// QTest::addColumn and QFETCH carry the mode inside a QVariant, which needs the type declared to
// the meta-type system. The macro specialises a template, so it stays at global scope, ahead of
// the data functions that use it.
Q_DECLARE_METATYPE(TLastSearchMode)

namespace {

// Several request kinds share this server method. The input after the version code tells them
// apart: the tests expect 1 for one list or the corpus list, 2 for all lists and 0 when lines are
// wanted.
const QString kData = QStringLiteral("getwordlistdata");
const QString kConc = QStringLiteral("getallconcordancedata2");
const QString kList = QStringLiteral("getawordlist");

// Keeps the order in which the server recorded the calls. It sees everything since the last
// clearCalls(), so a test that runs two requests clears the record between them to count the
// second alone.
QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method)
            found << c;
    return found;
}

// The outputs go in the order the server method returns them; for the plots that is two tables
// followed by a sample size.
kvtest::MethodBehaviour answer(const QVariantList &outputs)
{
    kvtest::MethodBehaviour b;
    b.answer = outputs;
    return b;
}

// Opens a table with one column and one row, as an earlier result would have left it.
void openwithonerow(kv::dataset::DataSet &table)
{
    // The field definitions are about to be replaced, so a table still open from earlier is closed
    // first.
    if (table.isOpen())
        table.close();
    table.fieldDefs().clear();
    kv::dataset::FieldDef freq;
    freq.name = QStringLiteral("freq");
    table.fieldDefs().append(freq);
    table.createDataSet();
    // With a row in it, the table is plainly open before the request, so finding it closed
    // afterwards shows that the request did that.
    table.appendRecord({1});
}

} // namespace

// Each data row runs between init() and cleanup() and so gets a window of its own. What the tests
// change on the server is put back explicitly: behaviours and calls in init() and cleanup(), word
// lists by a guard in the test that adds one.
class TestWordlistRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestKinds_data();
    void requestKinds();
    void linesTwice();
    void serverErrorShowsOnlyTheDialog_data();
    void serverErrorShowsOnlyTheDialog();
    void copyList_data();
    void copyList();
    void brownListOfSaid_data();
    void brownListOfSaid();

private:
    void run(TLastSearchMode state);
    // brownListOfSaid() replaces the fixture halfway through, so a reference taken from the old
    // window or hub must not be used past that point.
    std::unique_ptr<OnlineWindowFixture> m_f;
    // The modes reported by the window's search tick, in order, filled by the observer that init()
    // installs.
    QList<TLastSearchMode> m_states;
};

void TestWordlistRequest::initTestCase()
{
    // Brown too, when installed: the default corpus stays the tests' own.
    loopbackserver(true);
}

void TestWordlistRequest::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    m_f->server().clearBehaviours();
    // The window is already online here, so calls recorded while connecting are dropped. The tests
    // compare exact call counts.
    m_f->server().clearCalls();
    m_states.clear();
    m_f->window().searchtickobserver = [this](TLastSearchMode state, bool) { m_states << state; };
    kv::dataset::DataSet &lists = m_f->hub().WordListsClientDataSet;
    // The requests work on the current record of this table, so an empty one would leave them
    // without a list.
    QVERIFY(lists.isOpen() && !lists.isEmpty());
    // The current record decides which list is asked for: the expected list id 1 and the captions
    // in the tests come from this position.
    lists.first(); // "Everyday verbs"
}

void TestWordlistRequest::cleanup()
{
    if (Form5) {
        // The observer writes to this object's m_states, so it is detached before the window is
        // torn down.
        Form5->searchtickobserver = nullptr;
        // The home network row of requestKinds() turns this on.
        Form5->islanport = false;
    }
    // The server is reached through the fixture, so this has to come before the reset.
    m_f->server().clearBehaviours();
    m_f.reset();
}

// Does what a click on a search button would lead to, then blocks until the window is at rest, so
// callers can check the results straight away.
void TestWordlistRequest::run(TLastSearchMode state)
{
    TForm5 &w = m_f->window();
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);
    // startrequestmachine() takes no argument; the request kind reaches it through this field,
    // which must therefore be set first.
    w.lastsearchbutton = state;
    w.startrequestmachine();
    OnlineWindowFixture::waitatrest();
}

void TestWordlistRequest::requestKinds_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<bool>("home");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("inputs"); // after the version code
    QTest::addColumn<QString>("caption");

    // The expected database is the schema of the server's last listing, so these rows depend on
    // the order of the listings.
    const QString db = QStringLiteral("db:") + loopbackserver().listings().last().schema;
    QTest::addRow("one list") << lsmResearchToolsWordlistFrequenciesOneGo57 << false << kData
                              << QVariantList{1, 1, db, QStringLiteral("r:5"), QString()}
                              << "Frequencies for Everyday verbs";
    QTest::addRow("all lists") << lsmResearchToolsWordlistFrequenciesAllGo59 << false << kData
                               << QVariantList{2, 0, db, QStringLiteral("r:5"), QString()}
                               << "Frequencies for all wordlists";
    // No saved list is involved, so the list id is -1. The strings "2000" and "2" are the track
    // bar and spin box values that requestKinds() sets, sent as text.
    QTest::addRow("corpus word list") << lsmResearchToolsWordlistFrequenciesforCorpusOneGo577 << false << kData
                                      << QVariantList{1, -1, db, QStringLiteral("2000"), QStringLiteral("2")}
                                      << "Frequencies for Kvo Sample Corpus";
    // The number in the caption is the third output of the prepared answer, 12345, shown with a
    // thousands separator.
    QTest::addRow("plots") << lsmResearchToolsWordlistPlotsGo << false << QStringLiteral("getwordlistplots")
                           << QVariantList{1, db, QStringLiteral("r:5"), QString()}
                           << "Plots for Everyday verbs (12,345 sample)";
    // Same state and inputs as the row above; islanport changes only the name of the method
    // called.
    QTest::addRow("plots, home network") << lsmResearchToolsWordlistPlotsGo << true
                                         << QStringLiteral("getwordlistplotsl")
                                         << QVariantList{1, db, QStringLiteral("r:5"), QString()}
                                         << "Plots for Everyday verbs (12,345 sample)";
}

void TestWordlistRequest::requestKinds()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(bool, home);
    QFETCH(QString, method);
    QFETCH(QVariantList, inputs);
    QFETCH(QString, caption);
    TForm5 &w = m_f->window();
    kvtest::CorpusServer &server = m_f->server();
    w.ScreenoutduplicatesCheckItem2->setChecked(true);
    w.CheckItem12->setChecked(true);
    // This value and the spin box's reach the server only in the corpus word list row; the other
    // rows expect neither among their inputs.
    w.WordlistLimitAdvSmoothTrackBar->setValue(2000);
    w.CheckItem13->setChecked(true);
    w.SpinEdit1->setValue(2);
    w.islanport = home;
    // Empty tables: the page still opens, and shows none.
    if (method == kData)
        server.setBehaviour(kData, answer({QString(), QByteArray()}));
    else
        server.setBehaviour(method, answer({QByteArray(), QByteArray(), 12345}));
    // Both tables start open, so the checks at the end can tell that the request closed them.
    openwithonerow(m_f->hub().KeyWordClientDataSet);
    openwithonerow(m_f->hub().KeyMWUClientDataSet);
    kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
    // Pages are counted relative to this, so the check does not depend on how many the window
    // opens with.
    const int pages = results->pageCount();

    run(state);

    const QList<kvtest::ServerCall> asked = callsof(server, method);
    // QCOMPARE returns on a mismatch, so the indexing below is not reached with an empty list.
    QCOMPARE(asked.size(), 1);
    // mid(1) drops the version code, which is checked separately on the next line.
    QCOMPARE(asked[0].inputs.mid(1), inputs);
    QCOMPARE(asked[0].inputs[0].toInt(), 3301);
    // These kinds are answered by one call; none of them goes on to fetch lines.
    QCOMPARE(callsof(server, kConc).size(), 0);
    QCOMPARE(results->pageCount(), pages + 1);
    QCOMPARE(results->activePage()->property("Hint").toString(), caption);
    QVERIFY(!m_f->hub().KeyWordClientDataSet.isOpen());
    QVERIFY(!m_f->hub().KeyMWUClientDataSet.isOpen());
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QVERIFY(w.JustaMomentAdvSmoothLabel1->isHidden());
}

void TestWordlistRequest::linesTwice()
{
    TForm5 &w = m_f->window();
    kvtest::CorpusServer &server = m_f->server();
    const QString word = QStringLiteral("ferry");
    // The separator is \n\r, in that order. For a word with id 42 the command would read r:5,
    // \n\r, idn:42.
    const QString command = QStringLiteral("r:5\n\ridn:") + QString::number(server.corpus().wordId(word));
    w.LimitSetting->setValue(500);
    w.ScreenoutduplicatesCheckItem2->setChecked(true);
    server.setBehaviour(kData, answer({command, QByteArray()}));

    // Lines take two calls: the first turns the list into a command, the second sends that command
    // to fetch the lines.
    run(lsmResearchToolsWordlistSearchRightStep1Go75);
    const QList<kvtest::ServerCall> asked = callsof(server, kData);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].inputs[1].toInt(), 0);
    QCOMPARE(asked[0].inputs[2].toInt(), 1);
    const QList<ConcCall> conc = conccalls(server);
    QCOMPARE(conc.size(), 1);
    QCOMPARE(conc[0].getwhat, 1);
    // The limit of 500 set above is added only to what is sent, as a last part "l:500".
    QCOMPARE(conc[0].instructions, command + QStringLiteral("\n\rl:500"));
    QCOMPARE(conc[0].limitforothers, 20);
    // Other modes may be reported too, so the check is for presence and not for an exact sequence.
    QVERIFY(m_states.contains(lsmResearchToolsWordlistSearchRightStep2Collected777));
    // The command is kept without the limit part, in the same form the history is searched for
    // below.
    QCOMPARE(w.thelastrightcommand, command);
    QCOMPARE(w.thelastrighttype, QStringLiteral("0"));
    kv::dataset::DataSet &lines = m_f->hub().RightLinesClientDataSet1;
    QVERIFY(lines.isOpen());
    QCOMPARE(lines.recordCount(), int(server.corpus().occurrences(word).size()));

    // Again: the history's record, of the type the card build saved it with, answers; nothing is
    // fetched and no second record is made.
    server.clearCalls();
    // Cleared along with the calls, so the collected mode found below must come from the second
    // run.
    m_states.clear();
    run(lsmResearchToolsWordlistSearchRightStep1Go75);
    QCOMPARE(callsof(server, kConc).size(), 0);
    QVERIFY(w.lastcommandincache);
    QVERIFY(m_states.contains(lsmResearchToolsWordlistSearchRightStep2Collected777));
    // The same count again shows that the lines were replaced and not added to those of the first
    // run.
    QCOMPARE(lines.recordCount(), int(server.corpus().occurrences(word).size()));
    kv::dataset::DataSet &history = *w.SearchCacheClientDataSet;
    const auto commandfield = int(history.fieldNames().indexOf(QStringLiteral("SearchCommand")));
    // indexOf gives -1 for a missing field, which must not go on to valueAt.
    QVERIFY(commandfield >= 0);
    int records = 0;
    // Reads by row number, and each match adds 1 as a bool converted to int.
    for (int row = 0; row < history.recordCount(); ++row)
        records += history.valueAt(row, commandfield).toString() == command;
    QCOMPARE(records, 1);
}

void TestWordlistRequest::serverErrorShowsOnlyTheDialog_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<QString>("failing");

    QTest::addRow("lines, list call") << lsmResearchToolsWordlistSearchLeftStep1Go55 << kData;
    // Same state as the row above, but the failure comes one step later, once the list call has
    // been answered.
    QTest::addRow("lines, line call") << lsmResearchToolsWordlistSearchLeftStep1Go55 << kConc;
    QTest::addRow("frequencies") << lsmResearchToolsWordlistFrequenciesAllGo59 << kData;
    QTest::addRow("plots") << lsmResearchToolsWordlistPlotsGo << QStringLiteral("getwordlistplots");
}

void TestWordlistRequest::serverErrorShowsOnlyTheDialog()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(QString, failing);
    // Gives the list call a usable answer, so that the "line call" row gets past it to the call
    // meant to fail.
    m_f->server().setBehaviour(kData, answer({QStringLiteral("r:5\n\ridn:1"), QByteArray()}));
    KV_CALL(failingrequestshowsonlythedialog(*m_f, state, failing));
}

void TestWordlistRequest::copyList_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("fails");

    QTest::addRow("a list") << "walk open\r\nclose" << false;
    QTest::addRow("an empty list") << "" << false;
    // The words stay empty here, so a failed call is held to the same "nothing changes" checks as
    // an empty list.
    QTest::addRow("the call fails") << "" << true;
}

void TestWordlistRequest::copyList()
{
    QFETCH(QString, words);
    QFETCH(bool, fails);
    TForm5 &w = m_f->window();
    kvtest::MethodBehaviour b;
    if (fails)
        b.exceptionText = QStringLiteral("no such list");
    else
        b.answer = QVariantList{words};
    m_f->server().setBehaviour(kList, b);
    // Text of its own in box 1 shows which source is read later: this text if nothing was copied,
    // the list if it was.
    w.DIYMultiSearchAdvEdit1->setText(QStringLiteral("box one"));
    // Hidden beforehand so both outcomes can be seen: a copied list must show boxes 2 to 5, while
    // an empty or failed one must leave this box hidden.
    w.DIYMultiSearchAdvEdit3->hide();
    // A successful copy moves the panel to another parent, so the present one is kept for
    // comparison.
    QWidget *before = w.SavedWordlistforDIYPanel->parentWidget();
    {
        kv::ui::DialogScript script;
        // The expected dialog is registered before the request starts, and the script stays in
        // scope until the prompts have been verified.
        if (fails)
            script.expectDialog(QStringLiteral("Form9"), connecttoloopback());
        w.copywordlistfordiy();
        // The call returns while the lookup is still going on in a request thread, hence the wait
        // that follows.
        QVERIFY(w.performinglookup);
        KV_TRY_COMPARE(RequestThread::count(), 0);
        if (fails)
            KV_TRY_COMPARE(w.ConnectionStatus, quint8(2));
        KV_CALL(kvtest::verifyprompts(script));
    }
    QVERIFY(!w.performinglookup);
    const QList<kvtest::ServerCall> asked = callsof(m_f->server(), kList);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].inputs, (QVariantList{3301, 1}));
    // The label takes the list's name in all three rows, even when no words arrive.
    QCOMPARE(w.SavedWordlistLabel->text(), QStringLiteral("Everyday verbs"));
    if (words.isEmpty()) {
        // Nothing changes in the DIY boxes.
        QCOMPARE(w.SavedWordlistforDIYPanel->parentWidget(), before);
        QVERIFY(w.SavedWordlistforDIYPanel->isHidden());
        QVERIFY(!w.DIYMultiSearchAdvEdit1->isHidden());
        QVERIFY(w.DIYMultiSearchAdvEdit3->isHidden());
        QVERIFY(w.SavedWordlistLabel->toolTip().isEmpty());
        QCOMPARE(w.getmultisearchboxtext(1), QStringLiteral("box one"));
        return;
    }
    QCOMPARE(w.SavedWordlistforDIYPanel->parentWidget(), w.AdvSmoothPanel96);
    QVERIFY(!w.SavedWordlistforDIYPanel->isHidden());
    QVERIFY(w.DIYMultiSearchAdvEdit1->isHidden());
    for (kv::ui::AdvEdit *e :
         {w.DIYMultiSearchAdvEdit2, w.DIYMultiSearchAdvEdit3, w.DIYMultiSearchAdvEdit4, w.DIYMultiSearchAdvEdit5})
        QVERIFY(!e->isHidden());
    // The words are kept exactly as received, spaces and line breaks included.
    QCOMPARE(w.SavedWordlistLabel->toolTip(), words);
    // The DIY multiple search takes the list as box 1.
    QCOMPARE(w.getmultisearchboxtext(1), words);
    // The page as a reader would see it, kept when asked for (its tab waits hidden for its own page).
    if (const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // The page is hidden, so it is given a fixed size before being drawn into the picture.
        QWidget *page = w.DIYTextMultiSearchAdvOfficePage1;
        page->resize(900, 300);
        QVERIFY(page->grab().save(dir + QStringLiteral("/copied_word_list.png")));
    }
}

void TestWordlistRequest::brownListOfSaid_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addRow("frequencies") << lsmResearchToolsWordlistFrequenciesOneGo57;
    QTest::addRow("plots") << lsmResearchToolsWordlistPlotsGo;
}

// Brown, a list holding "said": the rows the page is made from against a count over the corpus.
void TestWordlistRequest::brownListOfSaid()
{
    QFETCH(TLastSearchMode, state);
    const kvtest::Corpus *brown = m_f->server().brownCorpus();
    if (!brown)
        QSKIP("The Brown corpus is not installed");
    int said = 0;
    QSet<int> textswithsaid;
    for (const kvtest::CorpusSentence &s : brown->sentences())
        for (const QString &word : s.words)
            if (word.toLower() == u"said") {
                // Every occurrence counts here, compared without regard to case, while the set
                // holds each text once however often the word appears in it.
                ++said;
                textswithsaid << s.text;
            }
    // Guards the comparisons below against a corpus that was read only in part, where small counts
    // could agree by chance.
    QVERIFY(said > 1000);

    // The window reads the lists when it connects: a new one, with the list added.
    const QList<kvtest::WordList> before = m_f->server().wordLists();
    // Runs on every way out, including a failed check. It goes through loopbackserver() because
    // the fixture is replaced in the meantime.
    const auto restore = qScopeGuard([before] { loopbackserver().setWordLists(before); });
    // Assigning the new fixture directly would build it before the old one was destroyed; the
    // reset makes sure that only one window exists at a time.
    m_f.reset();
    m_f = std::make_unique<OnlineWindowFixture>([&before](kvtest::CorpusServer &server) {
        server.setWordLists(
            before +
            QList<kvtest::WordList>{{77, QStringLiteral("Reporting"), QString(), QString(), {QStringLiteral("said")}}});
        server.setPlotLimit(0);
    });
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = m_f->window();
    const QString name = browndisplayname(m_f->server());
    const int item = w.DBAdvSmoothComboBox1->findText(name, Qt::MatchExactly);
    QVERIFY(item >= 0);
    w.DBAdvSmoothComboBox1->setCurrentIndex(item);
    // The test opens no drop-down, so the handler that switches the corpus is called by hand, and
    // the wait below lets its lookup finish.
    w.DBAdvSmoothComboBox1CloseUp();
    KV_TRY_VERIFY(!w.performingthirdlookup);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), name);
    kv::dataset::DataSet &lists = m_f->hub().WordListsClientDataSet;
    // Makes the added list the current record, and so the one that is requested.
    QVERIFY(lists.locate(QStringLiteral("idword_lists"), {77}));
    w.WordListCategoriesCheckItem8->setChecked(false);
    // The rows as the answer loads them (the plot page empties its tables once drawn).
    int hitrows = -1, textrows = -1;
    QSet<int> hittexts;
    kv::dataset::DataSet &hits = m_f->hub().KeyWordClientDataSet;
    kv::dataset::DataSet &textsof = m_f->hub().KeyMWUClientDataSet;
    // The handler already on each table is kept and run first, so the window's own loading still
    // works with the counting added after it.
    for (kv::dataset::DataSet *table : {&hits, &textsof})
        table->afterOpen = [&, table, earlier = table->afterOpen](kv::dataset::DataSet &ds) {
            if (earlier)
                earlier(ds);
            if (table == &textsof) {
                textrows = ds.recordCount();
                return;
            }
            hitrows = ds.recordCount();
            if (state == lsmResearchToolsWordlistFrequenciesOneGo57) {
                ds.first();
                // A frequency answer has one row for the word, so its count is read from the freq
                // field and replaces the number of rows.
                hitrows = ds.fieldByName(QStringLiteral("freq")).asInteger();
                return;
            }
            // Plot rows are one per occurrence, so the set reduces them to the distinct texts.
            for (ds.first(); !ds.eof(); ds.next())
                hittexts << ds.fieldByName(QStringLiteral("cb_corpus_text")).asInteger();
        };

    run(state);

    QCOMPARE(hitrows, said);
    if (state == lsmResearchToolsWordlistFrequenciesOneGo57) {
        QCOMPARE(hits.recordCount(), 1);
        return;
    }
    // One row per occurrence, one per text of the corpus.
    QCOMPARE(textrows, 500);
    QCOMPARE(hittexts, textswithsaid);
    // The page: a row per text with hits, their frequencies adding up to the total's row.
    auto *grid = w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>();
    QVERIFY(grid);
    // The total sits in the last row and there is no heading row: three texts would give four
    // rows, with the total at index 3.
    const int total = grid->rowCount() - 1;
    QCOMPARE(total, int(textswithsaid.size()));
    int sum = 0;
    for (int r = 0; r < total; ++r)
        sum += grid->cellText(2, r).remove(u',').toInt();
    QCOMPARE(sum, said);
    QCOMPARE(grid->cellText(1, total), QStringLiteral("Total"));
    QCOMPARE(grid->cellText(2, total).remove(u',').toInt(), said);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code is included
// here, after the definition.
KV_WINDOW_TEST_MAIN(TestWordlistRequest)
#include "tst_wordlistrequest.moc"
