// The DIY multiple search's page through the real window, offline, on a small pasted corpus: the
// symbol question before a run, the node labels, the saved word list's moves, "Use _ phrases",
// the clear buttons, and the DIY pager's rule for the buttons that need the server.

#include "checks.h"
#include "diytablechecks.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// The hit counts later in the tests come from this text: "jury" stands twice, "walked" twice,
// "walks" once, and "jury" comes before a form of walk only in the first sentence. Changing a
// sentence means recounting the expected 1, 2 and 3 lines in the tests below.
QString corpustext()
{
    return u"The jury walked home.\n\nA dog walks by the jury.\n\nThe judge walked in.\n\nWalking is good."_s;
}

// The box named inside the text is fixed, so this constant fits only a run with wildcards on and
// the symbol in box 2, as in "jury" and "a|b".
const QString kWithWildcards = u"When using Multiple Search, you can't use .. _ or | like you can on the normal search "
                               "tab.\n\r\n\rCheck box 2\n\r\n\rDo you want to actually search for these symbols in the "
                               "corpus?"_s;
// With wildcards off the star joins the refused symbols, so "walk*" in box 1 is named along with
// "_" in box 3. Box 2 is empty and is left out of the list.
const QString kWithoutWildcards =
    u"When using Multiple Search, you can't use .. _ * or | like you can on the normal search tab.\n\rSelect \"Use "
    "wildcards\" if you want to use * for zero or more letters.\n\r\n\rCheck boxes 1 and 3\n\r\n\rDo you want to "
    "actually search for these symbols in the corpus?"_s;

} // namespace

// The tests share one window and one indexed corpus, so whatever a test leaves behind is still
// there for the next one. Qt Test calls init() before each test and each data row, and a setting
// that a test changes has to be put back there or in the test itself.
class TestDiyMultiSearchWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void symbolquestion_data();
    void symbolquestion();
    void compareaskstwice();
    void nodelabels();
    void boxeditwithdrawsnodeadvice();
    void savedlistmoves_data();
    void savedlistmoves();
    void phrasessearchboxoneonly();
    void clearbuttons();
    void sidebofferedwithsidealines();
    void offlinepagerule();

private:
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    // The array is indexed from 0 while boxes, slider values and tags count from 1, so box n is
    // edits()[n - 1].
    std::array<kv::ui::AdvEdit *, 5> edits() const { return w().diymultisearchedits(); }
    void setboxes(const QStringList &boxes);
    void placesavedlist(int box);

    // Set in initTestCase() and released in cleanupTestCase(); w() and hub() dereference it
    // without a check, so they may be used only between the two.
    std::unique_ptr<MainWindowFixture> m_fixture;
};

// Pastes the text and indexes it once through the real button. The script expects nothing, so the
// indexing has to go through without a prompt. Later tests only read the resulting tables, which
// keeps them independent of each other.
void TestDiyMultiSearchWindow::initTestCase()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    QCOMPARE(w().ConnectionStatus, quint8(255));
    DialogScript script;
    w().PlainTextMemoForKeyWords->setPlainText(corpustext());
    w().DIYMemotoNewWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    // The blank lines split paragraphs, not texts: the whole paste counts as one text. A failure
    // here explains any wrong line count further down.
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 1);
}

void TestDiyMultiSearchWindow::cleanupTestCase()
{
    m_fixture.reset();
}

// The saved list's handler is called directly because click() does nothing on a disabled button.
// AdvGlowButton35 empties the boxes, ticks the ordered list, unticks "no gaps" and puts the slider
// back to 1, as clearbuttons() checks.
void TestDiyMultiSearchWindow::init()
{
    w().AdvGlowButton39Click();
    w().UsemixedphrasequeryCheckBox1->setChecked(false);
    // symbolquestion() leaves this unticked after its last row, so it is set by hand here.
    w().DIYUseWildCardsCheckItem9->setChecked(true);
    w().AdvGlowButton35->click();
    // savedlistmoves() leaves the number of the searched box in this tag.
    w().SavedWordlistLabelTag = 0;
    w().allowmaintabchanges = true;
    // A run ends on the KWIC tab, so each test is brought back to the search tab first.
    w().MainOfficePager->setActivePage(w().SearchTab);
}

// QStringList::value() gives an empty string past the end, so a short list also empties the
// remaining boxes: {"jury"} clears boxes 2 to 5. Changing a box also withdraws the node advice, so
// a test that needs the advice enabled must set it after this call.
void TestDiyMultiSearchWindow::setboxes(const QStringList &boxes)
{
    for (qsizetype i = 0; i < 5; ++i)
        edits()[std::size_t(i)]->setText(boxes.value(i));
}

// A saved list as a copy from the server leaves it, then moved down into the box asked for.
void TestDiyMultiSearchWindow::placesavedlist(int box)
{
    w().SavedWordlistLabel->setText(u"Moves"_s);
    w().placesavedwordlist(u"walked walks"_s);
    // The list starts in box 1 and each click takes it one box down: box 5 needs four clicks, box
    // 1 none.
    for (int n = 1; n < box; ++n)
        w().SavedWordlistforDIYDownAdvGlowButton->click();
}

// The star is a symbol to ask about only when wildcards are off, and a single dot is never asked
// about. For the rows with an empty question the answer column is a filler that is not read.
void TestDiyMultiSearchWindow::symbolquestion_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("runs");
    QTest::newRow("no symbols") << QStringList{u"walk*"_s, u"home"_s} << true << QString() << 0 << true;
    QTest::newRow("dots are allowed") << QStringList{u"jury"_s, u"home."_s} << true << QString() << 0 << true;
    QTest::newRow("a bar, answered No") << QStringList{u"jury"_s, u"a|b"_s} << true << kWithWildcards << int(kv::ui::No)
                                        << false;
    QTest::newRow("a bar, answered Yes") << QStringList{u"jury"_s, u"a|b"_s} << true << kWithWildcards
                                         << int(kv::ui::Yes) << true;
    QTest::newRow("stars without wildcards")
        << QStringList{u"walk*"_s, QString(), u"_"_s} << false << kWithoutWildcards << int(kv::ui::No) << false;
}

// Answers the question as the row says and then looks for traces of a run. Answered Yes, "a|b" is
// searched as plain text and finds nothing, so the run shows up in the hint label and not in side
// A's display; that is why both are looked at.
void TestDiyMultiSearchWindow::symbolquestion()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, wildcards);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(bool, runs);
    w().DIYUseWildCardsCheckItem9->setChecked(wildcards);
    setboxes(boxes);
    // Both traces are emptied after the boxes are filled and before the click, so that anything
    // found in them afterwards was put there by this run.
    w().leftsidesearchdisplaying.clear();
    w().DIYMultiSearchHintLabel->clear();
    DialogScript script;
    if (!question.isEmpty())
        script.expectMessage(kv::ui::messageText(question), kv::ui::Button(answer));
    w().DIYMultiSendtoLeftAdvGlowButton->click();
    const QList<DialogScript::Prompt> asked = script.prompts();
    KV_CALL(kvtest::verifyprompts(script));
    if (!question.isEmpty()) {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, kv::ui::messageText(question));
        QCOMPARE(asked[0].type, kv::ui::MsgType::Confirmation);
        // No is the default, so pressing Enter by habit does not start the search.
        QCOMPARE(asked[0].defaultButton, kv::ui::No);
    }
    // A run reaches the engine: lines named on side A, or the boxes without matches named.
    QCOMPARE(!w().leftsidesearchdisplaying.isEmpty() || !w().DIYMultiSearchHintLabel->text().isEmpty(), runs);
}

// Offline with a compare corpus: "Search and Compare (A&&B)" asks, then its local half asks again.
void TestDiyMultiSearchWindow::compareaskstwice()
{
    // The compare corpus is made by copying the main tables row for row, so both sides must give
    // the same hits for any search.
    TForm2 &h = hub();
    const std::pair<DataSet *, DataSet *> copies[] = {
        {&h.DIYCorpusTextsClientDataSet1, &h.DIYCompareCorpusTextsClientDataSet},
        {&h.DIYCorpusSentencesClientDataSet1, &h.DIYCompareCorpusSentencesClientDataSet},
        {&h.DIYCorpusWordsClientDataSet1, &h.DIYCompareCorpusWordsClientDataSet},
        {&h.DIYCorpusWordInstancesClientDataSet1, &h.DIYCompareCorpusWordInstancesClientDataSet},
        {&h.DIYCorpusPairsClientDataSet1, &h.DIYCompareCorpusPairsClientDataSet}};
    for (const auto &[from, to] : copies)
        to->setData(from->data());
    // With the same tag as the main word list the compare corpus counts as open. The tag goes back
    // to 0 below, together with closing the tables, for the case without a compare corpus.
    w().DIYOpenCompareCorpusAdvGlowButton27Tag = w().DIYWordlistSummaryLabelTag;
    setboxes({u"jury"_s, u"a|b"_s});
    // The first question is answered Yes both times, since a No there would end the run before the
    // second one. Only the second answer varies: No leaves the hint empty, Yes searches and
    // reports box 2.
    for (const kv::ui::Button second : {kv::ui::No, kv::ui::Yes}) {
        w().DIYMultiSearchHintLabel->clear();
        DialogScript script;
        script.expectMessage(kv::ui::messageText(kWithWildcards), kv::ui::Yes)
            .expectMessage(kv::ui::messageText(kWithWildcards), second);
        w().DIYMultiCompareAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
        // Searched as typed, "a|b" is no word of the corpus.
        QCOMPARE(w().DIYMultiSearchHintLabel->text(),
                 second == kv::ui::Yes ? u"DIY Corpus has no matches for box 2"_s : QString());
    }
    setboxes({u"jury"_s});
    {
        DialogScript script;
        w().DIYMultiCompareAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(w().ResultSource, rsBothDIY);
    QVERIFY(w().RightDIYwasCompareDIYCorpus);
    // One line for each "jury" in the text, read from the copied tables.
    QCOMPARE(hub().RightLinesClientDataSet1.recordCount(), 2);
    // Without a compare corpus, offline: nothing to compare with.
    for (const auto &[from, to] : copies)
        to->close();
    w().DIYOpenCompareCorpusAdvGlowButton27Tag = 0;
    {
        DialogScript script;
        script.expectMessage(u"Connect to the Kvo Server or open a previously saved DIY corpus for comparing."_s,
                             kv::ui::Ok);
        w().DIYMultiCompareAdvGlowButton->click();
        const QList<DialogScript::Prompt> asked = script.prompts();
        KV_CALL(kvtest::verifyprompts(script));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caption, u"No Reference Corpus"_s);
    }
}

// The co-text numbers skip the node: with the slider on 3, boxes 1 and 2 are co-text 1 and 2, and
// boxes 4 and 5 become co-text 3 and 4. The first, middle and last box are tried, and only the
// node's label may be bold.
void TestDiyMultiSearchWindow::nodelabels()
{
    QLabel *labels[] = {w().DIYMultiSearchLabel1, w().DIYMultiSearchLabel2, w().DIYMultiSearchLabel3,
                        w().DIYMultiSearchLabel4, w().DIYMultiSearchLabel5};
    const QStringList expected[] = {
        {u"Node word(s):"_s, u"Co-text 1:"_s, u"Co-text 2:"_s, u"Co-text 3:"_s, u"Co-text 4:"_s},
        {u"Co-text 1:"_s, u"Co-text 2:"_s, u"Node word(s):"_s, u"Co-text 3:"_s, u"Co-text 4:"_s},
        {u"Co-text 1:"_s, u"Co-text 2:"_s, u"Co-text 3:"_s, u"Co-text 4:"_s, u"Node word(s):"_s},
    };
    const int nodes[] = {1, 3, 5};
    for (int k = 0; k < 3; ++k) {
        w().DIYMultiSearchAdvTrackBar1->setValue(nodes[k]);
        for (int n = 0; n < 5; ++n) {
            QCOMPARE(labels[n]->text(), expected[k][n]);
            QCOMPARE(labels[n]->font().bold(), n + 1 == nodes[k]);
        }
    }
}

// The advice is set up by hand because the search that gives it needs the server. Taking it moves
// the slider to the box in the button's tag and leaves a single blank in the hint; editing a box
// leaves the hint truly empty.
void TestDiyMultiSearchWindow::boxeditwithdrawsnodeadvice()
{
    // The online search's advice: box 3 as node.
    w().DIYMultiOptimizeNodeAdvGlowButton34Tag = 3;
    w().DIYMultiOptimizeNodeAdvGlowButton34->setEnabled(true);
    w().DIYMultiClickAgainLabel33->show();
    w().DIYMultiSearchHintLabel->setText(u"Shuffling of the node is recommended."_s);
    w().DIYMultiOptimizeNodeAdvGlowButton34->click();
    QCOMPARE(w().DIYMultiSearchAdvTrackBar1->value(), 3);
    QVERIFY(!w().DIYMultiOptimizeNodeAdvGlowButton34->isEnabled());
    QCOMPARE(w().DIYMultiSearchHintLabel->text(), u" "_s);
    // Any box edited: the advice goes.
    w().DIYMultiOptimizeNodeAdvGlowButton34->setEnabled(true);
    w().DIYMultiSearchHintLabel->setText(u"Shuffling of the node is recommended."_s);
    // Box 4 is edited although the advice was about box 3, which shows that the edited box need
    // not be the advised one.
    edits()[3]->setText(u"x"_s);
    QVERIFY(!w().DIYMultiOptimizeNodeAdvGlowButton34->isEnabled());
    QVERIFY(w().DIYMultiClickAgainLabel33->isHidden());
    QVERIFY(w().DIYMultiSearchHintLabel->text().isEmpty());
}

void TestDiyMultiSearchWindow::savedlistmoves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("to");
    QTest::newRow("down from 5 wraps to 1") << 5 << true << 1;
    QTest::newRow("up from 1 wraps to 5") << 1 << false << 5;
    QTest::newRow("down from 2") << 2 << true << 3;
    QTest::newRow("up from 4") << 4 << false << 3;
}

// Moving the list hangs the one panel under another box's parent. The box that holds it hides its
// own edit, and the box left behind must show its edit again. isHidden() reads the widget's own
// flag, so the checks hold whichever page is on view.
void TestDiyMultiSearchWindow::savedlistmoves()
{
    QFETCH(int, from);
    QFETCH(bool, down);
    QFETCH(int, to);
    placesavedlist(from);
    QCOMPARE(w().SavedWordlistforDIYPanel->parentWidget(), w().diymultisearchpanels()[std::size_t(from - 1)]);
    (down ? w().SavedWordlistforDIYDownAdvGlowButton : w().SavedWordlistforDIYUpAdvGlowButton)->click();
    QCOMPARE(w().SavedWordlistforDIYPanel->parentWidget(), w().diymultisearchpanels()[std::size_t(to - 1)]);
    QVERIFY(!w().SavedWordlistforDIYPanel->isHidden());
    for (int n = 1; n <= 5; ++n)
        QCOMPARE(edits()[std::size_t(n - 1)]->isHidden(), n == to);
    QCOMPARE(w().getmultisearchboxtext(to), u"walked walks"_s);
    // Its box searches its words.
    setboxes({u"jury"_s});
    // The list's box is made the node, so the hits are counted on the list's words. When the list
    // sits in box 1 it covers the "jury" typed there, and all three forms are found: "walked"
    // twice and "walks" once.
    w().DIYMultiSearchAdvTrackBar1->setValue(to);
    w().DIYMultiSendtoLeftAdvGlowButton->click();
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    QCOMPARE(w().SavedWordlistLabelTag, to);
    QCOMPARE(w().leftsidesearchdisplaying, to == 1 ? u"Multisearch [Moves]"_s : u"Multisearch {jury}+[Moves]"_s);
    // In box 1 the list is the node; further down "jury" must come before it: "The jury walked".
    QCOMPARE(hub().LeftLinesClientDataSet1.recordCount(), to == 1 ? 3 : 1);
    // Cleared: every box is back, the panel gone.
    w().AdvGlowButton39->click();
    QVERIFY(w().SavedWordlistforDIYPanel->isHidden());
    QVERIFY(w().SavedWordlistLabel->text().isEmpty());
    QVERIFY(w().SavedWordlistLabel->toolTip().isEmpty());
    for (kv::ui::AdvEdit *e : edits())
        QVERIFY(!e->isHidden());
}

void TestDiyMultiSearchWindow::phrasessearchboxoneonly()
{
    // Boxes 2 and 5, the slider on 2 and the enabled advice button are set so that phrase mode has
    // something to override; from the default state the checks below would pass without it doing
    // anything.
    setboxes({u"walked_home jury"_s, u"dog"_s, QString(), QString(), u"judge"_s});
    w().DIYMultiSearchAdvTrackBar1->setValue(2);
    w().DIYMultiOptimizeNodeAdvGlowButton34->setEnabled(true);
    placesavedlist(1);
    w().UsemixedphrasequeryCheckBox1->setChecked(true);
    QCOMPARE(w().DIYMultiSearchAdvTrackBar1->value(), 1);
    QVERIFY(!w().DIYMultiOptimizeNodeAdvGlowButton34->isEnabled());
    for (QWidget *c : std::initializer_list<QWidget *>{
             w().SavedWordlistforDIYUpAdvGlowButton, w().SavedWordlistforDIYDownAdvGlowButton, edits()[1], edits()[2],
             edits()[3], edits()[4], w().DIYMultiSearchAdvTrackBar1, w().DIYMultiSearchNoGapsCheckBox1,
             w().DIYUseWildCardsCheckItem9, w().DIYMultiOrderedListiCheckItem16})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // Takes the list out of box 1 again, so that the run below searches the typed "walked_home
    // jury".
    w().AdvGlowButton39->click();
    // Box 1 alone: the phrase and the word; the other boxes neither narrow nor name anything.
    DialogScript script;
    w().DIYMultiSendtoLeftAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w().leftsidesearchdisplaying, u"Multisearch {walked_home jury}"_s);
    QCOMPARE(hub().LeftLinesClientDataSet1.recordCount(), 3); // walked home, jury twice
    w().UsemixedphrasequeryCheckBox1->setChecked(false);
    for (QWidget *c :
         std::initializer_list<QWidget *>{edits()[1], w().DIYMultiSearchAdvTrackBar1, w().DIYUseWildCardsCheckItem9})
        QVERIFY(c->isEnabled());
    // Leaving phrase mode gives back the boxes and the slider, but the advice withdrawn on
    // entering stays withdrawn.
    QVERIFY(!w().DIYMultiOptimizeNodeAdvGlowButton34->isEnabled());
}

void TestDiyMultiSearchWindow::clearbuttons()
{
    // The order matters: clears[n] must be the button that belongs to edits()[n].
    QPushButton *clears[] = {w().AdvGlowButton28, w().AdvGlowButton29, w().AdvGlowButton30, w().AdvGlowButton31,
                             w().AdvGlowButton32};
    // Caption and tooltip from each hint's short and long text.
    for (QPushButton *b : clears) {
        QCOMPARE(b->text(), u"Clear text"_s);
        QCOMPARE(b->toolTip(), u"Clear the text in this box"_s);
    }
    QCOMPARE(w().AdvGlowButton39->text(), u"Clear wordlist"_s);
    QCOMPARE(w().AdvGlowButton39->toolTip(), u"Clear the saved wordlist"_s);
    for (int n = 0; n < 5; ++n) {
        // Refilled on every pass, so that exactly one box may be empty after each click.
        setboxes({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s});
        clears[n]->click();
        for (int k = 0; k < 5; ++k)
            QCOMPARE(edits()[std::size_t(k)]->text().isEmpty(), k == n);
    }
    setboxes({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s});
    // The three settings are moved away from what AdvGlowButton35 restores, otherwise the checks
    // after the click would prove nothing.
    w().DIYMultiOrderedListiCheckItem16->setChecked(false);
    w().DIYMultiSearchNoGapsCheckBox1->setChecked(true);
    w().DIYMultiSearchAdvTrackBar1->setValue(4);
    w().AdvGlowButton35->click();
    for (kv::ui::AdvEdit *e : edits())
        QVERIFY(e->text().isEmpty());
    QVERIFY(w().DIYMultiOrderedListiCheckItem16->isChecked());
    QVERIFY(!w().DIYMultiSearchNoGapsCheckBox1->isChecked());
    QCOMPARE(w().DIYMultiSearchAdvTrackBar1->value(), 1);
    QCOMPARE(w().DIYMultiSearchLabel1->text(), u"Node word(s):"_s);
}

void TestDiyMultiSearchWindow::sidebofferedwithsidealines()
{
    kv::ui::Pager *pager = w().DIYTextToolsAdvOfficePager1;
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().DIYTextToolsOfficePage1);
    QVERIFY(pager->isTabVisible(pager->indexOf(w().DIYTextMultiSearchAdvOfficePage1)));
    for (const bool lines : {false, true}) {
        // The button's state is worked out on entering the multiple search page, so the pager must
        // first be on another page for the switch below to count as entering it.
        pager->setActivePage(w().DIYToolImportTextAdvOfficePage);
        if (lines) {
            setboxes({u"jury"_s});
            w().DIYMultiSendtoLeftAdvGlowButton->click();
            QVERIFY(hub().LeftLinesClientDataSet1.recordCount() > 0);
        } else {
            // Empties side A, which may still hold lines from a test that ran earlier.
            w().ClearFeatureCounts(kv::Side::Left, true);
        }
        pager->setActivePage(w().DIYTextMultiSearchAdvOfficePage1);
        QCOMPARE(w().DIYMultiSendtoRightAdvGlowButton->isEnabled(), lines);
    }
}

// Offline, the server's word-list statistics are disabled on the pages that show them, and the
// clusters' reference-category item is unticked and disabled.
void TestDiyMultiSearchWindow::offlinepagerule()
{
    kv::ui::Pager *pager = w().DIYTextToolsAdvOfficePager1;
    QPushButton *online[] = {w().DIYWordListGetWordListStatsAdvGlowButton, w().DIYGetMIScoresAdvGlowButton,
                             w().DIYWordListGetWordListStatsPerTextAdvGlowButton,
                             w().DIYWordListGetWordListStatsPerCategoryAdvGlowButton};
    for (QWidget *page : {w().DIYTextToolWordListAdvOfficePage, w().SaveLoadDIYCorpusAdvOfficePage}) {
        pager->setActivePage(w().DIYToolImportTextAdvOfficePage);
        // Enabled by hand on the neutral page, so that finding them disabled afterwards can only
        // come from the page change.
        for (QPushButton *b : online)
            b->setEnabled(true);
        // The result is checked as well: if the pager refused the page, the rule would not have
        // been exercised.
        QVERIFY(pager->setActivePage(page));
        for (QPushButton *b : online)
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    }
    QCheckBox *item = w().RefCorpusClusterMatchSingleCategoryCheckItem9;
    QVERIFY(item);
    item->setEnabled(true);
    item->setChecked(true);
    pager->setActivePage(w().DIYToolImportTextAdvOfficePage);
    QVERIFY(pager->setActivePage(w().DIYClustersAdvOfficePage));
    QVERIFY(!item->isEnabled());
    QVERIFY(!item->isChecked());
}

// The class is declared with Q_OBJECT in a .cpp file, so its moc output has to be included here,
// after the class.
KV_WINDOW_TEST_MAIN(TestDiyMultiSearchWindow)
#include "tst_diymultisearch_window.moc"
