// The multiple-search request through the real main window against the loopback server: what it
// sends, the server's refusals as the page shows them, the lines it loads (or finds in the
// search history), the result pages of frequencies and plots, and the ends of a failed request.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClientMultiSearchGetConcDataThread.h"
#include "requestthread.h"
#include "researchrequest.h"

#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <array>
#include <optional>

// Puts the enum into Qt's type system so the data tables can have a TLastSearchMode column and
// QFETCH can read it back. It has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TLastSearchMode)

namespace {

// kLines answers both line and frequency requests with a command, kPlots answers plot requests,
// and kConc is the second call that fetches the lines of that command. The tests use these names
// both to set answers and to count calls.
const QString kLines = QStringLiteral("getmultisearchconcordancedata2");
const QString kPlots = QStringLiteral("getmultisearchplots");
const QString kConc = QStringLiteral("getallconcordancedata2");

// What the server answers a line or frequency request.
kvtest::MethodBehaviour linesanswer(const QString &command, int problems = 0, int wildcards = 0, int node = 1)
{
    // The client reads the answer by position: command, an empty array, unmatched boxes, over-wild
    // boxes, recommended node. The two box values are bit masks with bit 0 for box 1, so 5 means
    // boxes 1 and 3. A recommended node of 1 means the node is fine where it is, which is why 1 is
    // the default.
    kvtest::MethodBehaviour b;
    b.answer = QVariantList{command, QByteArray(), problems, wildcards, node};
    return b;
}

kvtest::MethodBehaviour plotsanswer(int plotlimit, int problems = 0, int wildcards = 0, int node = 1)
{
    // Unlike a line answer, the first value carries no command, and a sixth value gives the plot
    // limit. With 0 the page caption names no sample.
    kvtest::MethodBehaviour b;
    b.answer = QVariantList{QByteArray(), QByteArray(), problems, wildcards, node, plotlimit};
    return b;
}

// Places of the words of one box: true where a sentence word is one of them.
using BoxIds = QSet<int>;

// Whether each other box has a word of its own within four words of p, no two boxes on one word.
bool othersnear(const QList<int> &ids, int p, const QList<BoxIds> &others, QList<int> &taken)
{
    // The size of taken is both the recursion depth and the index of the box to place next, so
    // equal sizes mean that each box has its word.
    if (taken.size() == others.size())
        return true;
    const BoxIds &box = others[taken.size()];
    // The window is cut at the ends of the sentence: for p = 2 in a ten-word sentence q runs from
    // 0 to 6.
    for (int q = qMax(0, p - 4); q <= qMin(int(ids.size()) - 1, p + 4); ++q) {
        // The node's own word cannot serve another box, and neither can a word that an earlier box
        // already holds.
        if (q == p || taken.contains(q) || !box.contains(ids[q]))
            continue;
        taken << q;
        if (othersnear(ids, p, others, taken))
            return true;
        // Giving the word back lets this box try a later one. Say the sentence is 7, node, 8, the
        // first box accepts 7 or 8 and the second only 7: the first box takes 7, the second finds
        // nothing, so the first moves on to 8 and the second gets 7. Without this step the hit
        // would be missed.
        taken.removeLast();
    }
    // On failure taken is as it was on entry; on success it keeps one place per box, so a caller
    // must start each node word with an empty list.
    return false;
}

// Returns copies in the order the server recorded them, so a later clearCalls() does not touch a
// list already taken. An empty result is how the tests prove that a call was not made.
QList<kvtest::ServerCall> callsof(const kvtest::CorpusServer &server, const QString &method)
{
    QList<kvtest::ServerCall> found;
    for (const kvtest::ServerCall &c : server.calls())
        if (c.method == method)
            found << c;
    return found;
}

} // namespace

class TestMultiSearchRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void problemReports_data();
    void problemReports();
    void linesThenHistoryHit();
    void emptyCommandEndsAsZeroHits();
    void sideMarksAndBusyCorpus_data();
    void sideMarksAndBusyCorpus();
    void resultPages_data();
    void resultPages();
    void serverErrorShowsOnlyTheDialog_data();
    void serverErrorShowsOnlyTheDialog();
    void olderFlowChangesNothing();
    void brownLinesThenHistory();

private:
    // Launches the request of state from the page's boxes; waits until the machine rests.
    void run(TLastSearchMode state);
    // Fills the five boxes in page order and sets the node slider, counted from 1. With diy the
    // boxes and slider of the DIY page are used and the online ones stay untouched.
    void setboxes(const QStringList &boxes, int node, bool diy = false);
    // Lives for one test row: init() makes it and cleanup() releases it, as Qt Test calls both
    // around each row.
    std::unique_ptr<OnlineWindowFixture> m_f;
    QList<TLastSearchMode> m_states; // every state the machine ticked in
};

void TestMultiSearchRequest::initTestCase()
{
    // Brown too, when installed: the default corpus stays the tests' own.
    loopbackserver(true);
}

void TestMultiSearchRequest::init()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    // Clearing comes after the window is online, so calls made while connecting are not counted
    // among those of the test.
    m_f->server().clearBehaviours();
    m_f->server().clearCalls();
    m_states.clear();
    // Records the state of each tick, so a test can ask afterwards whether the machine passed
    // through a state it has already left.
    m_f->window().searchtickobserver = [this](TLastSearchMode state, bool) { m_states << state; };
}

void TestMultiSearchRequest::cleanup()
{
    // The observer may be a lambda that holds references to locals of a finished test, so it is
    // taken off before the window is torn down. The check covers a window that is already gone.
    if (Form5)
        Form5->searchtickobserver = nullptr;
    m_f->server().clearBehaviours();
    m_f.reset();
}

void TestMultiSearchRequest::run(TLastSearchMode state)
{
    TForm5 &w = m_f->window();
    // A test that ended early may have left another page or locked tabs, so each run starts from
    // the Search tab with page changes allowed.
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);
    // startrequestmachine() takes no argument: the kind of request travels in lastsearchbutton,
    // which therefore has to be set first.
    w.lastsearchbutton = state;
    w.startrequestmachine();
    OnlineWindowFixture::waitatrest();
}

void TestMultiSearchRequest::setboxes(const QStringList &boxes, int node, bool diy)
{
    TForm5 &w = m_f->window();
    kv::ui::AdvEdit *online[] = {w.MultiSearchAdvEdit1, w.MultiSearchAdvEdit2, w.MultiSearchAdvEdit3,
                                 w.MultiSearchAdvEdit4, w.MultisearchAdvEdit5};
    kv::ui::AdvEdit *local[] = {w.DIYMultiSearchAdvEdit1, w.DIYMultiSearchAdvEdit2, w.DIYMultiSearchAdvEdit3,
                                w.DIYMultiSearchAdvEdit4, w.DIYMultiSearchAdvEdit5};
    // All five boxes are written, with empty text past the end of the list, so nothing from an
    // earlier call stays in the request.
    for (int i = 0; i < 5; ++i)
        (diy ? local : online)[i]->setText(i < boxes.size() ? boxes[i] : QString());
    (diy ? w.DIYMultiSearchAdvTrackBar1 : w.MultiSearchNodeSelectorAdvTrackBar1)->setValue(node);
}

void TestMultiSearchRequest::problemReports_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    // Bit masks in page order, whichever box is the node: problems 2 is box 2, wildcards 8 is box
    // 4.
    QTest::addColumn<int>("problems");
    QTest::addColumn<int>("wildcards");
    // The recommended node as a place in the order the boxes are sent, not as a box number; the
    // rows from "node 3 advice 2" on show the conversion.
    QTest::addColumn<int>("advice");
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("phrases"); // "Use _ phrases" ticked
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("tag"); // -1: left as it was
    QTest::addColumn<bool>("enabled");

    const TLastSearchMode left = lsmResearchToolsMultiSearchLeftStep1Go51;
    const TLastSearchMode diy = lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go;
    const QString shuffle = QStringLiteral("Shuffling of the node is recommended.");
    // With both kinds of trouble the unmatched words win: the text speaks of them only, and box 4
    // gets no mark.
    QTest::addRow("box 2 unmatched, box 4 over-wild")
        << left << 2 << 8 << 1 << 3 << false << "At least one word in each box must exist in the corpus." << 2 << -1
        << false;
    QTest::addRow("boxes 1 and 3 unmatched, frequencies")
        << lsmResearchToolsMultiSearchFrequencies53 << 5 << 0 << 1 << 3 << false
        << "At least one word in each box must exist in the corpus." << 5 << -1 << false;
    // 0b1011 has bits 0, 1 and 3 set, hence boxes 1, 2 and 4. Too many wildcard matches are named
    // in the text but mark no box.
    QTest::addRow("wildcards 1, 2, 4, plots") << lsmResearchToolsMultiSearchPlots << 0 << 0b1011 << 1 << 3 << false
                                              << "Too many wildcard matches for boxes 1, 2 and 4" << 0 << -1 << false;
    // The DIY page names the box in its text instead of marking it, so the online boxes must stay
    // without marks.
    QTest::addRow("DIY box 3") << diy << 4 << 0 << 1 << 3 << false << "Reference corpus has no matches for box 3" << 0
                               << -1 << false;
    // The node box is sent first and the others follow in page order. With node 3 the order is 3,
    // 1, 2, 4, 5, so advice 2 means box 1, advice 3 box 2, and advice 4 and 5 keep their numbers.
    // With node 5 the order is 5, 1, 2, 3, 4, so advice 5 means box 4. The tag holds the box
    // number after this conversion.
    QTest::addRow("node 3 advice 2") << lsmResearchToolsMultiSearchRightStep1Go81 << 0 << 0 << 2 << 3 << false
                                     << shuffle << 0 << 1 << true;
    QTest::addRow("node 3 advice 3") << left << 0 << 0 << 3 << 3 << false << shuffle << 0 << 2 << true;
    QTest::addRow("node 3 advice 4") << left << 0 << 0 << 4 << 3 << false << shuffle << 0 << 4 << true;
    QTest::addRow("node 3 advice 5") << left << 0 << 0 << 5 << 3 << false << shuffle << 0 << 5 << true;
    QTest::addRow("node 1 advice 3") << left << 0 << 0 << 3 << 1 << false << shuffle << 0 << 3 << true;
    QTest::addRow("node 5 advice 5") << left << 0 << 0 << 5 << 5 << false << shuffle << 0 << 4 << true;
    QTest::addRow("DIY node 3 advice 2") << diy << 0 << 0 << 2 << 3 << false << shuffle << 0 << 1 << true;
    // The advice is still shown and its box stored, but the button that would carry it out stays
    // disabled while _ phrases are in use.
    QTest::addRow("DIY with _ phrases") << diy << 0 << 0 << 4 << 3 << true << shuffle << 0 << 4 << false;
}

void TestMultiSearchRequest::problemReports()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(int, problems);
    QFETCH(int, wildcards);
    QFETCH(int, advice);
    QFETCH(int, node);
    QFETCH(bool, phrases);
    QFETCH(QString, text);
    QFETCH(int, marked);
    QFETCH(int, tag);
    QFETCH(bool, enabled);
    TForm5 &w = m_f->window();
    const bool isdiy = state == lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go;
    const QStringList boxes{QStringLiteral("water"), QStringLiteral("cold"), QStringLiteral("big red"),
                            QStringLiteral("lake"), QStringLiteral("ferry")};
    setboxes(boxes, node, isdiy);
    w.UsemixedphrasequeryCheckBox1->setChecked(phrases);
    // No box has the number -7, so finding it afterwards proves that the request did not write the
    // tag.
    w.OptimizeNodeAdvGlowButtonTag = -7;
    w.DIYMultiOptimizeNodeAdvGlowButton34Tag = -7;
    const bool plots = state == lsmResearchToolsMultiSearchPlots;
    // The command is a usable one, so the absence of a line call further down comes from the
    // report and not from an empty command.
    m_f->server().setBehaviour(plots ? kPlots : kLines,
                               plots ? plotsanswer(500, problems, wildcards, advice)
                                     : linesanswer(QStringLiteral("r:5\n\ridn:1"), problems, wildcards, advice));
    kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
    const int pages = results->pageCount();

    run(state);

    QLabel *label = isdiy ? w.DIYMultiSearchHintLabel : w.SomewordsnotmatchingwarningLabel31;
    QCOMPARE(label->text(), text);
    // isHidden() tells only whether the label itself was hidden, so the check does not depend on
    // which page is in front.
    QVERIFY(!label->isHidden());
    // The online boxes are checked in the DIY rows too, where marked is 0 and none may carry a
    // mark.
    kv::ui::AdvEdit *edits[] = {w.MultiSearchAdvEdit1, w.MultiSearchAdvEdit2, w.MultiSearchAdvEdit3,
                                w.MultiSearchAdvEdit4, w.MultisearchAdvEdit5};
    for (int i = 0; i < 5; ++i) {
        // A mark covers the whole text of its box. For marked = 5, boxes 1 and 3 have lengths 5
        // ("water") and 7 ("big red") and the rest 0.
        const bool wanted = marked & (1 << i);
        QCOMPARE(edits[i]->errorMarkerPosition(), 0);
        QCOMPARE(edits[i]->errorMarkerLength(), wanted ? int(boxes[i].size()) : 0);
    }
    QPushButton *optimize = isdiy ? w.DIYMultiOptimizeNodeAdvGlowButton34 : w.OptimizeNodeAdvGlowButton;
    const int storedtag = isdiy ? w.DIYMultiOptimizeNodeAdvGlowButton34Tag : w.OptimizeNodeAdvGlowButtonTag;
    QCOMPARE(storedtag, tag < 0 ? -7 : tag);
    QCOMPARE(optimize->isEnabled(), enabled);
    // The label asking for another click belongs to the DIY page alone, and only when the sole
    // finding is a better node.
    QCOMPARE(!w.DIYMultiClickAgainLabel33->isHidden(), isdiy && advice != 1 && problems == 0 && wildcards == 0);
    // No page, no lines asked for, and the request is over.
    QCOMPARE(results->pageCount(), pages);
    QCOMPARE(callsof(m_f->server(), kConc).size(), 0);
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QVERIFY(w.JustaMomentAdvSmoothLabel1->isHidden());
    QVERIFY(!w.TipupdateTimer1->enabled() && !w.SearchrequestTimer1->enabled());
}

void TestMultiSearchRequest::linesThenHistoryHit()
{
    TForm5 &w = m_f->window();
    kvtest::CorpusServer &server = m_f->server();
    const QString word = QStringLiteral("ferry");
    const qint32 id = server.corpus().wordId(word);
    // The canned command is built from this id, so the word has to be in the loopback corpus for
    // the second call to find lines.
    QVERIFY(id > 0);
    const QString command = QStringLiteral("r:5\n\ridn:") + QString::number(id);
    // Five different texts with a phrase in the node box make it visible in the inputs which box
    // went where.
    setboxes(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("big red"), QStringLiteral("d"), QStringLiteral("e")},
        3);
    w.LimitSetting->setValue(500);
    w.ScreenoutduplicatesCheckItem2->setChecked(true);
    server.setBehaviour(kLines, linesanswer(command));

    run(lsmResearchToolsMultiSearchLeftStep1Go51);

    // The boxes as the server takes them, without the line limit.
    const QList<kvtest::ServerCall> asked = callsof(server, kLines);
    QCOMPARE(asked.size(), 1);
    const QVariantList &in = asked[0].inputs;
    QCOMPARE(in.size(), 24);
    QCOMPARE(in[0].toInt(), 3301);
    QCOMPARE(in[1].toInt(), 0);
    QCOMPARE(in[2].toInt(), 3);
    // The node phrase goes out one word per line, parted by CR LF, and the other four boxes follow
    // in page order with the node left out.
    QCOMPARE(in[4].toString(), QStringLiteral("r:5"));
    QCOMPARE(in[5].toString(), QStringLiteral("big\r\nred"));
    QCOMPARE((QStringList{in[6].toString(), in[7].toString(), in[8].toString(), in[9].toString()}),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e")}));
    for (const QVariant &v : in)
        QVERIFY(!v.toString().contains(QLatin1String("l:")));
    // Then the lines of the server's command, with the limit.
    const QList<ConcCall> conc = conccalls(server);
    QCOMPARE(conc.size(), 1);
    QCOMPARE(conc[0].getwhat, 1);
    // The limit is joined on with LF CR, the reverse of the CR LF between the words of a box. The
    // client adds it only here, while thelastleftcommand below keeps the command without it.
    QCOMPARE(conc[0].instructions, command + QStringLiteral("\n\rl:500"));
    QVERIFY(conc[0].ids.isEmpty());
    QCOMPARE(conc[0].limitforothers, 20);
    QVERIFY(m_states.contains(lsmHistoryTabMultiSearchSendtoLeftStep1Go54));
    QCOMPARE(w.thelastleftcommand, command);
    QCOMPARE(w.thelastlefttype, QStringLiteral("0"));
    kv::dataset::DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
    QVERIFY(lines.isOpen());
    QCOMPARE(lines.recordCount(), int(server.corpus().occurrences(word).size()));

    // Again: the search history has the lines.
    server.clearCalls();
    // Without clearing both records, the calls and states of the first run would decide the checks
    // on the second.
    m_states.clear();
    run(lsmResearchToolsMultiSearchLeftStep1Go51);
    // The first call is still made, because the command that the history is searched for comes
    // from its answer. Only the call for the lines is saved.
    QCOMPARE(callsof(server, kLines).size(), 1);
    QCOMPARE(callsof(server, kConc).size(), 0);
    QVERIFY(w.lastcommandincache);
    QVERIFY(m_states.contains(lsmHistoryTabMultiSearchSendtoLeftStep1Go54));
    QVERIFY(lines.isOpen());
    QCOMPARE(lines.recordCount(), int(server.corpus().occurrences(word).size()));
}

void TestMultiSearchRequest::emptyCommandEndsAsZeroHits()
{
    TForm5 &w = m_f->window();
    setboxes({QStringLiteral("water")}, 1);
    // An empty command means there is nothing to fetch: the request skips the line call and ends
    // through the zero-results state.
    m_f->server().setBehaviour(kLines, linesanswer(QString()));
    w.lastcommandincache = true; // what an earlier request may have left
    kv::ui::DialogScript script;
    // The expected dialog is scripted before the run, since it opens while run() is still waiting
    // for the machine to rest.
    script.expectMessage(QStringLiteral("Your query returned no results"), kv::ui::Ok);
    run(lsmResearchToolsMultiSearchRightStep1Go81);
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(callsof(m_f->server(), kConc).size(), 0);
    QVERIFY(!w.lastcommandincache);
    QVERIFY(m_states.contains(lsmHistoryTabMultiSearchSendToRightStep1Go83));
    QVERIFY(m_states.contains(lsmZeroResults99));
    QVERIFY(!m_f->hub().RightLinesClientDataSet1.isOpen());
}

void TestMultiSearchRequest::sideMarksAndBusyCorpus_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("source"); // the DIY marks once the lines are in

    const TLastSearchMode a = lsmResearchToolsMultiSearchLeftStep1Go51;
    const TLastSearchMode b = lsmResearchToolsMultiSearchRightStep1Go81;
    // Each row starts from rsBothDIY. Side A loses its DIY mark only when lines arrive, leaving
    // rsRightDIY, whereas side B loses it in all three rows, leaving rsLeftDIY even when nothing
    // came or the corpus was busy.
    QTest::addRow("A, lines") << a << true << false << int(rsRightDIY);
    QTest::addRow("A, none: its mark stays") << a << false << false << int(rsBothDIY);
    QTest::addRow("B, lines") << b << true << false << int(rsLeftDIY);
    QTest::addRow("B, none: its mark goes") << b << false << false << int(rsLeftDIY);
    QTest::addRow("B, corpus too busy") << b << false << true << int(rsLeftDIY);
}

void TestMultiSearchRequest::sideMarksAndBusyCorpus()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(bool, lines);
    QFETCH(bool, busy);
    QFETCH(int, source);
    TForm5 &w = m_f->window();
    kvtest::CorpusServer &server = m_f->server();
    setboxes({QStringLiteral("ferry")}, 1);
    const QString word = QStringLiteral("ferry");
    // The first call succeeds in each row; the rows differ only in what the second call brings.
    server.setBehaviour(kLines,
                        linesanswer(QStringLiteral("r:5\n\ridn:") + QString::number(server.corpus().wordId(word))));
    if (!lines) {
        // A line answer of twelve values: a message, then eleven empty arrays. The empty message
        // leads to the no-results dialog, the other to the dialog about the volume of queries.
        QVariantList none{busy ? QStringLiteral("The corpus is receiving a high volume of queries.") : QString()};
        for (int i = 0; i < 11; ++i)
            none << QByteArray();
        kvtest::MethodBehaviour b;
        b.answer = none;
        server.setBehaviour(kConc, b);
    }
    const bool right = state == lsmResearchToolsMultiSearchRightStep1Go81;
    kv::dataset::DataSet &table = right ? m_f->hub().RightLinesClientDataSet1 : m_f->hub().LeftLinesClientDataSet1;
    w.ResultSource = rsBothDIY;
    // What the lines left, read when the machine takes the request on.
    std::optional<int> seen;
    bool open = false;
    // Replaces the observer set in init(), so m_states stays empty here. Only the first tick in
    // either hand-over state is kept, because later steps may change the mark or the table again.
    w.searchtickobserver = [&](TLastSearchMode s, bool) {
        if (!seen &&
            (s == lsmHistoryTabMultiSearchSendtoLeftStep1Go54 || s == lsmHistoryTabMultiSearchSendToRightStep1Go83)) {
            seen = int(w.ResultSource);
            open = table.isOpen();
        }
    };
    kv::ui::DialogScript script;
    if (!lines)
        script.expectMessage(busy ? QStringLiteral("receiving a high volume of queries")
                                  : QStringLiteral("Your query returned no results"),
                             kv::ui::Ok);
    run(state);
    KV_CALL(kvtest::verifyprompts(script));
    // QVERIFY leaves the test on failure, so the optional is not read below when neither state was
    // reached.
    QVERIFY(seen.has_value());
    QCOMPARE(*seen, source);
    QCOMPARE(open, lines);
}

void TestMultiSearchRequest::resultPages_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<int>("plotlimit");
    QTest::addColumn<QString>("caption");

    // A frequency answer has no plot limit, so the 0 in this row is not used.
    QTest::addRow("frequencies") << lsmResearchToolsMultiSearchFrequencies53 << 0
                                 << "Frequencies for Multiple Search patterns";
    // The limit appears in the caption with a thousands separator, 12345 as 12,345; the next row
    // shows that 0 drops the bracket altogether.
    QTest::addRow("plots, sampled") << lsmResearchToolsMultiSearchPlots << 12345
                                    << "Plots for Multiple Search patterns (12,345 sample)";
    QTest::addRow("plots, all") << lsmResearchToolsMultiSearchPlots << 0 << "Plots for Multiple Search patterns";
}

void TestMultiSearchRequest::resultPages()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(int, plotlimit);
    QFETCH(QString, caption);
    TForm5 &w = m_f->window();
    setboxes({QStringLiteral("water"), QStringLiteral("cold")}, 1);
    const bool plots = state == lsmResearchToolsMultiSearchPlots;
    m_f->server().setBehaviour(plots ? kPlots : kLines,
                               plots ? plotsanswer(plotlimit) : linesanswer(QStringLiteral("r:5\n\ridn:1")));
    kv::ui::Pager *results = w.SearchHistoryAdvOfficePager2;
    const int pages = results->pageCount();
    run(state);
    // Exactly one page is added and it comes to the front. The checks after it show that
    // frequencies and plots each use their own call and that neither fetches lines.
    QCOMPARE(results->pageCount(), pages + 1);
    QCOMPARE(results->activePage()->property("Hint").toString(), caption);
    QCOMPARE(callsof(m_f->server(), plots ? kLines : kPlots).size(), 0);
    QCOMPARE(callsof(m_f->server(), kConc).size(), 0);
    QVERIFY(w.JustaMomentAdvSmoothLabel1->isHidden());
    QVERIFY(w.allowmaintabchanges);
}

void TestMultiSearchRequest::serverErrorShowsOnlyTheDialog_data()
{
    QTest::addColumn<TLastSearchMode>("state");
    QTest::addColumn<QString>("failing");

    // Line requests make two calls and can fail at either, so each is tried; frequencies and plots
    // have only the one.
    QTest::addRow("lines, first call") << lsmResearchToolsMultiSearchLeftStep1Go51 << kLines;
    QTest::addRow("lines, line call") << lsmResearchToolsMultiSearchRightStep1Go81 << kConc;
    QTest::addRow("frequencies") << lsmResearchToolsMultiSearchFrequencies53 << kLines;
    QTest::addRow("plots") << lsmResearchToolsMultiSearchPlots << kPlots;
    // The reset leaves the DIY page as it is: the request must still end.
    QTest::addRow("DIY, first call") << lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go << kLines;
    QTest::addRow("DIY, line call") << lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go << kConc;
}

void TestMultiSearchRequest::serverErrorShowsOnlyTheDialog()
{
    QFETCH(TLastSearchMode, state);
    QFETCH(QString, failing);
    TForm5 &w = m_f->window();
    // A DIY row fills the boxes of its own page here and those of the online page in the next
    // call. The online boxes are needed in all rows for the run after reconnecting.
    setboxes({QStringLiteral("water")}, 1, state == lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go);
    setboxes({QStringLiteral("water")}, 1);
    // Both first calls get good answers, which lets a row that fails at the line call get that
    // far.
    m_f->server().setBehaviour(kLines, linesanswer(QStringLiteral("r:5\n\ridn:1")));
    m_f->server().setBehaviour(kPlots, plotsanswer(0));
    KV_CALL(failingrequestshowsonlythedialog(*m_f, state, failing));
    QCOMPARE(w.lastsearchbutton, lsmDoingNothing0);
    QVERIFY(w.allowmaintabchanges);

    // After reconnecting it works.
    m_f->server().clearBehaviours();
    // Reporting box 2 as unmatched ends the run at the warning text, which is enough to show that
    // an answer reaches the page again, with no lines needed.
    m_f->server().setBehaviour(kLines, linesanswer(QStringLiteral("r:5\n\ridn:1"), 2));
    run(lsmResearchToolsMultiSearchLeftStep1Go51);
    QCOMPARE(w.SomewordsnotmatchingwarningLabel31->text(),
             QStringLiteral("At least one word in each box must exist in the corpus."));
}

void TestMultiSearchRequest::olderFlowChangesNothing()
{
    TForm5 &w = m_f->window();
    setboxes({QStringLiteral("water"), QStringLiteral("cold")}, 1);
    m_f->server().setBehaviour(kLines, linesanswer(QStringLiteral("r:5\n\ridn:1"), 2));
    // The same steps as run() but without the wait, since the test has to step in while the
    // request is under way.
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);
    w.lastsearchbutton = lsmResearchToolsMultiSearchFrequencies53;
    w.startrequestmachine();
    QVERIFY(w.performinglookup);
    // Another flow begins before any step of the request has run.
    w.SearchrequestTimer1->setEnabled(false);
    // A new generation number marks the running request as belonging to an earlier flow. With the
    // timer stopped as well, nothing of the old request may act on the page when its answer
    // arrives.
    ++w.requestgeneration;
    const TLastSearchMode other = lsmMainSearchTabLeftStep4RequestingConcData7;
    w.lastsearchbutton = other;
    // Waits until the request's thread has ended, so the checks below look at the page after the
    // late answer and not before it.
    KV_TRY_COMPARE(RequestThread::count(), 0);
    QCOMPARE(w.lastsearchbutton, other);
    QVERIFY(w.performinglookup);
    // The answer reported box 2 as unmatched, so a warning or a mark here would mean that the old
    // request still wrote to the page. The wait page and performinglookup now belong to the other
    // flow and must stay too.
    QVERIFY(w.SomewordsnotmatchingwarningLabel31->isHidden());
    QVERIFY(w.MultiSearchAdvEdit2->errorMarkerLength() == 0);
    QCOMPARE(w.MainOfficePager->activePage(), w.PleaseWaitTab);
    // No other flow is really running to finish the lookup, so the test ends it by hand before
    // cleanup() closes the window.
    w.performinglookup = false;
    w.endrequestonerror();
}

// Brown, node box 3 "big red" among three other boxes: the call as the server takes it, then side
// A holds exactly the hits of the rule counted here over the corpus; again, from the history.
void TestMultiSearchRequest::brownLinesThenHistory()
{
    kvtest::CorpusServer &server = m_f->server();
    const kvtest::Corpus *brown = server.brownCorpus();
    if (!brown)
        QSKIP("The Brown corpus is not installed");
    const QString name = browndisplayname(server);
    TForm5 &w = m_f->window();
    const int item = w.DBAdvSmoothComboBox1->findText(name, Qt::MatchExactly);
    QVERIFY(item >= 0);
    w.DBAdvSmoothComboBox1->setCurrentIndex(item);
    // Setting the index from code does not close a drop-down list, so the handler that changes the
    // corpus is called directly. The change then runs on its own, hence the wait before the name
    // is checked.
    w.DBAdvSmoothComboBox1CloseUp();
    KV_TRY_VERIFY(!w.performingthirdlookup);
    QCOMPARE(w.CurrentCorpusNameLabel->text(), name);

    // No answer is set for this test, so the loopback server works out the command itself. The
    // fifth box stays empty and is sent as an empty last input.
    setboxes({QStringLiteral("the"), QStringLiteral("and"), QStringLiteral("big red"), QStringLiteral("of")}, 3);
    w.MultiSearchCheckItem8->setChecked(false);
    w.MultipleSearchNoGapsCheckBox1->setChecked(false);
    w.LimitSetting->setValue(500);
    w.ScreenoutduplicatesCheckItem2->setChecked(true);

    // The hits by the rule: a node word with a word of each other box within four words.
    const BoxIds node{brown->wordId(QStringLiteral("big")), brown->wordId(QStringLiteral("red"))};
    const QList<BoxIds> others{{brown->wordId(QStringLiteral("the"))},
                               {brown->wordId(QStringLiteral("and"))},
                               {brown->wordId(QStringLiteral("of"))}};
    QList<std::array<int, 3>> expected; // text, sentence, word number in the text
    for (const kvtest::CorpusText &text : brown->texts()) {
        // Word numbers run through the whole text from 1, so the lengths of the earlier sentences
        // are added up. After a first sentence of 12 words, the third word of the second has p = 2
        // and number 12 + 2 + 1 = 15.
        int before = 0;
        for (int i = 0; i < text.sentenceCount; ++i) {
            const kvtest::CorpusSentence &s = brown->sentences()[text.firstSentence + i];
            for (int p = 0; p < s.ids.size(); ++p) {
                QList<int> taken;
                if (node.contains(s.ids[p]) && othersnear(s.ids, p, others, taken))
                    expected.append({text.id, s.number, before + p + 1});
            }
            before += int(s.ids.size());
        }
    }
    // Both lists are sorted by text, sentence and word, so the order of the rows in the table does
    // not matter.
    std::sort(expected.begin(), expected.end());
    // More than one hit gives the comparison some weight, and fewer than 500 keeps the line limit
    // from cutting the list. The count is printed if this fails.
    QVERIFY2(expected.size() > 1 && expected.size() < 500, qPrintable(QString::number(expected.size())));
    // Walks the table from its first row and leaves the cursor at the end. A closed table gives an
    // empty list, which cannot equal the expected hits.
    auto shown = [this] {
        QList<std::array<int, 3>> rows;
        kv::dataset::DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
        if (!lines.isOpen())
            return rows;
        for (lines.first(); !lines.eof(); lines.next())
            rows.append({lines.fieldByName(QStringLiteral("cb_corpus_text")).asInteger(),
                         lines.fieldByName(QStringLiteral("cb_sentence_number")).asInteger(),
                         lines.fieldByName(QStringLiteral("cb_word_number")).asInteger()});
        std::sort(rows.begin(), rows.end());
        return rows;
    };

    run(lsmResearchToolsMultiSearchLeftStep1Go51);

    const QList<kvtest::ServerCall> asked = callsof(server, kLines);
    QCOMPARE(asked.size(), 1);
    const QVariantList &in = asked[0].inputs;
    QCOMPARE(in.size(), 24);
    QCOMPARE(in[2].toInt(), 3);
    QCOMPARE(in[5].toString(), QStringLiteral("big\r\nred"));
    QCOMPARE((QStringList{in[6].toString(), in[7].toString(), in[8].toString(), in[9].toString()}),
             (QStringList{QStringLiteral("the"), QStringLiteral("and"), QStringLiteral("of"), QString()}));
    for (const QVariant &v : in)
        QVERIFY(!v.toString().contains(QLatin1String("l:")));
    const QList<ConcCall> conc = conccalls(server);
    QCOMPARE(conc.size(), 1);
    QCOMPARE(conc[0].getwhat, 1);
    // Only the ending is compared, because the server makes the rest of the command itself here.
    QVERIFY(conc[0].instructions.endsWith(QStringLiteral("\n\rl:500")));
    QCOMPARE(shown(), expected);

    // Again: the history has the lines.
    server.clearCalls();
    // Cleared so that the state and calls checked below can only come from the second run, which
    // must show the same hits without a line call.
    m_states.clear();
    run(lsmResearchToolsMultiSearchLeftStep1Go51);
    QCOMPARE(callsof(server, kLines).size(), 1);
    QCOMPARE(callsof(server, kConc).size(), 0);
    QVERIFY(w.lastcommandincache);
    QVERIFY(m_states.contains(lsmHistoryTabMultiSearchSendtoLeftStep1Go54));
    QCOMPARE(shown(), expected);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
KV_WINDOW_TEST_MAIN(TestMultiSearchRequest)
#include "tst_multisearchrequest.moc"
