// The DIY text tools' search boxes through the real window on a small pasted corpus: entering
// "Wordlist Tools" focuses the single box, and the multiple search's line runs go to either side
// with the saved word list and the display text they give; a refused run changes no side.

#include "checks.h"
#include "diytablechecks.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <set>
#include <tuple>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

using Key = std::tuple<int, int, int>; // text, sentence, word

// The tests count on this wording: "home" occurs once, "jury" and "walked" twice, "walks" and
// "Walking" once, and "zzz", "qqq" and "zebra" not at all. A changed sentence can shift expected
// lines and hints in several tests.
QString corpustext()
{
    return u"The jury walked home.\n\nA dog walks by the jury.\n\nThe judge walked in.\n\nWalking is good."_s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and here they share one window
// and one corpus. What a test leaves in the boxes, sides and pages is therefore still there for
// the next, so each test sets the state it depends on before it acts.
class TestDiySearchBoxesWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void wordlisttoolsfocusesthebox_data();
    void wordlisttoolsfocusesthebox();
    void linerun_data();
    void linerun();
    void refusalchangesnothing_data();
    void refusalchangesnothing();
    void comparesearchesbothcorpora();
    void importclearsnotfound();

private:
    // This and hub() dereference m_fixture, so they may be used only after initTestCase has filled
    // it and before cleanupTestCase resets it.
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    void setboxes(const QStringList &boxes);
    std::set<Key> lines(DataSet &table);
    std::set<Key> instancesof(const QStringList &forms);

    std::unique_ptr<MainWindowFixture> m_fixture;
};

// Builds the shared corpus by the route a user takes, pasting into the memo and clicking the
// button. The record count of 1 confirms the paste became a single text, the starting point for
// the 2 that importclearsnotfound expects.
void TestDiySearchBoxesWindow::initTestCase()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    DialogScript script;
    w().PlainTextMemoForKeyWords->setPlainText(corpustext());
    w().DIYMemotoNewWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 1);
}

// Destroys the fixture here, at a defined point, rather than leaving it to the destructor of the
// test object.
void TestDiySearchBoxesWindow::cleanupTestCase()
{
    m_fixture.reset();
}

// Gives the multiple search a known starting state. Box 1 takes the first string, and the slider
// is put back to 1 so that box 1 is the node.
void TestDiySearchBoxesWindow::setboxes(const QStringList &boxes)
{
    kv::ui::AdvEdit *edits[] = {w().DIYMultiSearchAdvEdit1, w().DIYMultiSearchAdvEdit2, w().DIYMultiSearchAdvEdit3,
                                w().DIYMultiSearchAdvEdit4, w().DIYMultiSearchAdvEdit5};
    // QStringList::value gives an empty string past the end of the list, so {"jury"} fills box 1
    // and empties boxes 2 to 5.
    for (qsizetype i = 0; i < 5; ++i)
        edits[i]->setText(boxes.value(i));
    w().DIYMultiSearchAdvTrackBar1->setValue(1);
    // Emptied so that a hint found later must come from the run under test, not from an earlier
    // refusal.
    w().DIYMultiSearchHintLabel->clear();
}

// Reduces a side's line table to the corpus position of each line's node. Being a set, it ignores
// row order and repeats; a table that is not open counts as having no lines.
std::set<Key> TestDiySearchBoxesWindow::lines(DataSet &table)
{
    std::set<Key> out;
    if (!table.isOpen())
        return out;
    const std::vector<qint32> text = ints(table, "cb_corpus_text"), sent = ints(table, "node_sent"),
                              word = ints(table, "cb_word_number");
    // The three columns are read from the same rows, so one index picks out one line in all of
    // them.
    for (std::size_t i = 0; i < text.size(); ++i)
        out.insert({text[i], sent[i], word[i]});
    return out;
}

// Works out the expected lines from the corpus tables alone, without the search being tested. Each
// instance's lex_id is looked up in the word list, and the instance is kept if its form is listed.
// The match is exact and case-sensitive, so a pattern such as walk* has to be spelled out as
// walked, walks and walking.
std::set<Key> TestDiySearchBoxesWindow::instancesof(const QStringList &forms)
{
    const QMap<int, QString> byid = formsById(hub().DIYCorpusWordsClientDataSet1);
    DataSet &inst = hub().DIYCorpusWordInstancesClientDataSet1;
    const std::vector<qint32> lex = ints(inst, "lex_id"), text = ints(inst, "textid"), sent = ints(inst, "sentenceid"),
                              word = ints(inst, "word_number");
    std::set<Key> out;
    for (std::size_t i = 0; i < lex.size(); ++i)
        if (forms.contains(byid.value(lex[i])))
            out.insert({text[i], sent[i], word[i]});
    return out;
}

// "jury said" has 9 characters, so a caret at 2 should end at 9. In the second row the selection
// covers characters 0 to 4 and its caret stays at 4; the caret column is not used there.
void TestDiySearchBoxesWindow::wordlisttoolsfocusesthebox_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selected"); // characters selected from the start, 0 none
    QTest::addColumn<int>("caretafter");
    QTest::addColumn<QString>("selectedafter");
    QTest::newRow("caret goes to the end") << 2 << 0 << 9 << QString();
    QTest::newRow("a selection stays") << 0 << 4 << 4 << u"jury"_s;
}

void TestDiySearchBoxesWindow::wordlisttoolsfocusesthebox()
{
    QFETCH(int, caret);
    QFETCH(int, selected);
    QFETCH(int, caretafter);
    QFETCH(QString, selectedafter);
    // The pagers are nested, so they are opened from the outside in. They stop at the import page,
    // which makes the later move to the word list page a real page change.
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().DIYTextToolsOfficePage1);
    w().DIYTextToolsAdvOfficePager1->setActivePage(w().DIYToolImportTextAdvOfficePage);
    w().activateWindow();
    // QApplication::focusWidget() reports a widget only while a window of the application is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&w()));
    w().DIYSearchAdvEdit3->setText(u"jury said"_s);
    if (selected > 0)
        w().DIYSearchAdvEdit3->setSelection(0, selected);
    else
        w().DIYSearchAdvEdit3->setCursorPosition(caret);
    // Focus is first put on another field, so finding it in the search box shows that the page
    // change moved it.
    w().DIYCategoryEdit1->setFocus();
    w().DIYTextToolsAdvOfficePager1->setActivePage(w().DIYTextToolWordListAdvOfficePage);
    KV_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w().DIYSearchAdvEdit3));
    QCOMPARE(w().DIYSearchAdvEdit3->cursorPosition(), caretafter);
    QCOMPARE(w().DIYSearchAdvEdit3->selectedText(), selectedafter);
}

// The display text tells what box 1 stood for: [Moves] is a saved list's caption, {jury} is text
// typed in the box. In the first row "jury" is typed too, but the saved list takes its place, so
// the lines are those of walked and walks.
void TestDiySearchBoxesWindow::linerun_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("savedcaption");
    QTest::addColumn<QString>("savedwords");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QStringList>("forms"); // the nodes of the lines
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("savedbox"); // the saved list's box after the run
    QTest::newRow("saved list in box 1") << QStringList{u"jury"_s} << u"Moves"_s << u"walked\nwalks"_s << false
                                         << QStringList{u"walked"_s, u"walks"_s} << u"Multisearch [Moves]"_s << 1;
    // Without words the list is not searched: box 1's own text is.
    QTest::newRow("saved list without words") << QStringList{u"jury"_s} << u"Moves"_s << QString() << false
                                              << QStringList{u"jury"_s} << u"Multisearch {jury}"_s << 0;
    // With two boxes linerun() does not compare against the forms column: "walked" also stands in
    // the judge's sentence, which has no "home".
    QTest::newRow("co-text box") << QStringList{u"walked"_s, u"home"_s} << QString() << QString() << false
                                 << QStringList{u"walked"_s} << u"Multisearch {walked}+{home}"_s << 0;
    // Offered once side A shows lines.
    QTest::newRow("walk* to side B") << QStringList{u"walk*"_s} << QString() << QString() << true
                                     << QStringList{u"walked"_s, u"walks"_s, u"walking"_s} << u"Multisearch {walk*}"_s
                                     << 0;
}

// Runs one search to side A or B and checks the lines, the display text, the title and the flags
// left behind.
void TestDiySearchBoxesWindow::linerun()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, savedcaption);
    QFETCH(QString, savedwords);
    QFETCH(bool, right);
    QFETCH(QStringList, forms);
    QFETCH(QString, display);
    QFETCH(int, savedbox);
    setboxes(boxes);
    w().SavedWordlistLabel->setText(savedcaption);
    w().SavedWordlistLabel->setToolTip(savedwords);
    w().SavedWordlistLabelTag = savedcaption.isEmpty() ? 0 : 1;
    // Cleared first so that the comparison at the end means something: a run to the right has to
    // set it, a run to the left has to leave it false.
    w().jumptodualscreennext = false;
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    DialogScript script;
    (right ? w().DIYMultiSendtoRightAdvGlowButton : w().DIYMultiSendtoLeftAdvGlowButton)->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    QCOMPARE(w().SavedWordlistLabelTag, savedbox);
    DataSet &table = right ? hub().RightLinesClientDataSet1 : hub().LeftLinesClientDataSet1;
    std::set<Key> expected = instancesof(forms);
    // "walked" then "home": the one before "home".
    if (boxes.size() == 2) {
        // Needs "home" in the corpus, since an empty set has no first element. The tuple is copied
        // because the set is a temporary that is gone after this statement. In "The jury walked
        // home." the word "home" is number 4, so the expected node is number 3.
        const auto [text, sentence, word] = *instancesof({u"home"_s}).begin();
        expected = {{text, sentence, word - 1}};
    }
    QCOMPARE(lines(table), expected);
    QCOMPARE(right ? w().rightsidesearchdisplaying : w().leftsidesearchdisplaying, display);
    auto *title = right ? w().RightLinesHTMLabel4 : w().LeftLinesHTMLabel3;
    QVERIFY(title->html().contains(u"<b>"_s + display + u"</b>"_s));
    // The other side may still hold lines from an earlier row, so either both sides or just this
    // one may be reported as DIY.
    QVERIFY(w().ResultSource == rsBothDIY || w().ResultSource == (right ? rsRightDIY : rsLeftDIY));
    QCOMPARE(w().jumptodualscreennext, right);
    QVERIFY(!w().CancelWordlistButton->isEnabled());
    // Takes the saved list away again, so that later tests search the text in their boxes.
    w().SavedWordlistLabel->clear();
    w().SavedWordlistLabel->setToolTip(QString());
    w().SavedWordlistLabelTag = 0;
}

// The hint names only the boxes without a match: "jury" in box 1 is found, so the second row
// reports boxes 2 and 3. In the last row box 1 is the node because setboxes() puts the slider
// there.
void TestDiySearchBoxesWindow::refusalchangesnothing_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("hint");
    QTest::newRow("no match in the node box") << QStringList{u"zzz"_s} << u"DIY Corpus has no matches for box 1"_s;
    QTest::newRow("no match in two boxes")
        << QStringList{u"jury"_s, u"zzz"_s, u"qqq"_s} << u"DIY Corpus has no matches for boxes 2 and 3"_s;
    QTest::newRow("node just *") << QStringList{u"*"_s, u"jury"_s}
                                 << u"Node cannot be just *.  Use the slider to select a different box for the node."_s;
}

// Makes one good run, then a refused one, and compares the state after it with the state before.
void TestDiySearchBoxesWindow::refusalchangesnothing()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, hint);
    setboxes({u"jury"_s});
    w().DIYMultiSendtoLeftAdvGlowButton->click();
    const std::set<Key> before = lines(hub().LeftLinesClientDataSet1);
    // Confirms that side A really holds the two "jury" lines; against an empty side, the later
    // comparison would prove little.
    QCOMPARE(before, instancesof({u"jury"_s}));
    const TResultSource source = w().ResultSource;
    setboxes(boxes);
    DialogScript script;
    w().DIYMultiSendtoLeftAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(w().DIYMultiSearchHintLabel->text(), hint);
    // isHidden() asks about the label itself, whereas isVisible() would also depend on the pages
    // around it being shown.
    QVERIFY(!w().DIYMultiSearchHintLabel->isHidden());
    QCOMPARE(lines(hub().LeftLinesClientDataSet1), before);
    QCOMPARE(w().ResultSource, source);
    QCOMPARE(w().leftsidesearchdisplaying, u"Multisearch {jury}"_s);
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
}

// "Search and Compare (A&&B)" offline: side A from the DIY corpus, side B from the compare corpus.
void TestDiySearchBoxesWindow::comparesearchesbothcorpora()
{
    TForm2 &h = hub();
    // The compare corpus gets the same rows as the DIY corpus, so one expected set serves for both
    // sides.
    const std::pair<DataSet *, DataSet *> copies[] = {
        {&h.DIYCorpusTextsClientDataSet1, &h.DIYCompareCorpusTextsClientDataSet},
        {&h.DIYCorpusSentencesClientDataSet1, &h.DIYCompareCorpusSentencesClientDataSet},
        {&h.DIYCorpusWordsClientDataSet1, &h.DIYCompareCorpusWordsClientDataSet},
        {&h.DIYCorpusWordInstancesClientDataSet1, &h.DIYCompareCorpusWordInstancesClientDataSet},
        {&h.DIYCorpusPairsClientDataSet1, &h.DIYCompareCorpusPairsClientDataSet}};
    for (const auto &[from, to] : copies)
        to->setData(from->data());
    setboxes({u"walk*"_s});
    // Both values are reset so that rsBothDIY and the jump flag checked below must come from this
    // run.
    w().ResultSource = rsNeitherDIY;
    w().jumptodualscreennext = false;
    DialogScript script;
    // The handler of the left button is called directly, with the compare button as the sender.
    w().DIYMultiSendtoLeftAdvGlowButtonClick(w().DIYMultiCompareAdvGlowButton);
    KV_CALL(kvtest::verifyprompts(script));
    const std::set<Key> expected = instancesof({u"walked"_s, u"walks"_s, u"walking"_s});
    QCOMPARE(lines(h.LeftLinesClientDataSet1), expected);
    QCOMPARE(lines(h.RightLinesClientDataSet1), expected);
    QCOMPARE(w().ResultSource, rsBothDIY);
    // Equal corpora give equal lines, so only these two flags show which corpus each side was
    // taken from.
    QVERIFY(w().RightDIYwasCompareDIYCorpus);
    QVERIFY(!w().LeftDIYwasCompareDIYCorpus);
    QCOMPARE(w().rightsidesearchdisplaying, u"Multisearch {walk*}"_s);
    QVERIFY(w().jumptodualscreennext);
    QCOMPARE(w().MainOfficePager->activePage(), w().KWICTab);
    // Closes the compare tables again, so the copied corpus does not stay for the next test.
    for (const auto &[from, to] : copies)
        to->close();
}

// The box's "not found" speaks of the corpus searched: an import that brings the word clears it.
// (Last: it adds a text to the corpus the other tests share.)
void TestDiySearchBoxesWindow::importclearsnotfound()
{
    w().DIYSearchAdvEdit3->setText(u"zebra"_s);
    DialogScript script;
    w().DIYCorpusConcordanceButtonAdvGlowButton27->click();
    QCOMPARE(w().DIYWordListSearchBoxLabel->text(), u"Word #1 not found in DIY corpus"_s);
    w().PlainTextMemoForKeyWords->setPlainText(u"A zebra walked home."_s);
    w().DIYAddMemotoWordlistAdvGlowButton->click();
    // Checked once for both clicks, since the script was set up before the search and is still in
    // place for the import.
    KV_CALL(kvtest::verifyprompts(script));
    // Two records show that the new text was added to the pasted one rather than replacing it.
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 2);
    QCOMPARE(w().DIYWordListSearchBoxLabel->text().trimmed(), QString());
}

KV_WINDOW_TEST_MAIN(TestDiySearchBoxesWindow)
#include "tst_diysearchboxes_window.moc"
