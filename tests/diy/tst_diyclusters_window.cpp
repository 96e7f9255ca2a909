// The DIY clusters through the real window, offline: the "Clusters" page's controls, what each
// button does at the edges (a word seen once, no length ticked, "Stop Process", the matching
// offline), and on the Brown corpus (imported once, its texts given the genre as category) both
// tools against clusters counted by the test itself from the word instances. The Brown cases skip
// without the texts (bench/brown_to_text.py writes them into <build>/brown-text;
// KOVAREN_BROWN_TEXT_DIR names another folder). KV_SCREENSHOT_DIR keeps pictures of the page and
// of a table.

#include "checks.h"
#include "diybrowntexts.h"
#include "diytablechecks.h"
#include "mainwindowfixture.h"
#include "screenchecks.h"
#include "waits.h"
#include "windowtestmain.h"

#include "ui/buttonbar.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <map>
#include <set>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using kv::ui::StringGrid;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// The message shown when a run finds nothing. The test passes it through messageText() before
// comparing, unlike the cancel message.
const QString kZeroHits = u"Your query returned no results\r\n\r\nZero hits."_s;
const QString kCancelled = u"Operation cancelled."_s;

// The corpus as the test reads it: each sentence's lex ids with its text and category, the
// forms and classes by id, and the tokens per category.
struct Tokens {
    struct Sentence {
        // In the order of the word numbers, so that neighbours here are neighbours in the
        // sentence.
        std::vector<qint32> lex;
        qint32 text = 0;
        QString category;
    };
    std::vector<Sentence> sentences;
    // The int is the word's class: 0 for a plain word, 1 for punctuation and 2 for a number, as
    // the hiding options below use it.
    std::map<qint32, std::pair<QString, int>> lexicon;
    // Spellings such as "cb" and "CB" stay apart here. browncorpusclusters() adds them together
    // before it divides by them.
    std::map<QString, qint64> categorytokens; // by the name as written
};

// One row as a table shows it: the cells from column 1 on, as text.
using Row = QStringList;

// One cluster as the test counted it. categories stays 0 for tables kept separate, where no such
// column is shown.
struct Expected {
    QString text, category;
    int length = 0, freq = 0, texts = 0, categories = 0;
    // Below 0 means there is no normalised value to check, as with the clusters around a word.
    double normalised = -1;
};

// The display tables' own orders, with ordinal text order.
bool before(const Expected &a, const Expected &b, int mode)
{
    // Negated numbers make the ascending tuple comparison list the largest first, while the text
    // stays ascending. The branches must return the same tuple type, so unused places are filled
    // with 0 or an empty string.
    auto key = [mode](const Expected &e) {
        switch (mode) {
        case 26:
            // The category count comes before the frequency: at equal length, 3 categories with
            // frequency 5 give (-3, -5), which precedes 1 category with frequency 50, (-1, -50).
            // Mode 27 turns that pair round.
            return std::make_tuple(-e.length, -e.categories, -e.freq, -e.texts, QString(), e.text);
        case 27:
        case 3:
            return std::make_tuple(-e.length, -e.freq, -e.categories, -e.texts, QString(), e.text);
        default:
            // Rows kept separate can share length, frequency, texts and cluster text, so the
            // category comes in ahead of the text.
            return std::make_tuple(-e.length, -e.freq, -e.texts, 0, e.category, e.text);
        }
    };
    return key(a) < key(b);
}

} // namespace

// All slots work on one window. Those that clear the length ticks or leave a run unfinished put
// the window back, since Qt Test runs the slots one after the other in this order.
class TestDiyClustersWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clusterspage();
    void wordseenonce();
    void nolengthticked();
    void stop_data();
    void stop();
    // Qt Test finds a slot's data by name, so closing() gets the two rows of stop() through this.
    void closing_data() { stop_data(); }
    void closing();
    void matchingoffline();
    void brownwordclusters_data();
    void brownwordclusters();
    void browncorpusclusters_data();
    void browncorpusclusters();

private:
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    kv::ui::Pager *results() const { return w().SearchHistoryAdvOfficePager2; }
    void paste(const QString &text);
    void select(const QString &form);
    StringGrid *click(QPushButton *button);
    void checkendstate();
    bool loadbrown();
    Tokens tokens();
    void compare(StringGrid *grid, std::vector<Expected> expected, int mode);

    std::unique_ptr<MainWindowFixture> m_fixture;
    // True while the Brown corpus is the one in the window. paste() replaces the corpus and clears
    // it, so the next Brown case imports again.
    bool m_brown = false;
};

void TestDiyClustersWindow::initTestCase()
{
    m_fixture = std::make_unique<MainWindowFixture>();
}

void TestDiyClustersWindow::cleanupTestCase()
{
    m_fixture.reset();
}

// Replaces the window's corpus with the text, through the same box and button a user would use. No
// dialog is expected on the way.
void TestDiyClustersWindow::paste(const QString &text)
{
    DialogScript script;
    w().PlainTextMemoForKeyWords->setPlainText(text);
    w().DIYMemotoNewWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    m_brown = false;
}

// Makes the form the current record of the word list, which is the word "Calculate Clusters" works
// on. Forms are looked up in lower case: "Alpha" in a text is found as "alpha".
void TestDiyClustersWindow::select(const QString &form)
{
    QVERIFY2(hub().DIYWordsCloneClientDataSet1.locate(u"lex_form"_s, {form}), qPrintable(form));
}

// Presses a tool's button and returns the grid of the page it opened, or nullptr if none was
// opened. The pager's Tag changes with each new results page, so it is read before the click. The
// run is over when click() returns.
StringGrid *TestDiyClustersWindow::click(QPushButton *button)
{
    const int tag = results()->property("Tag").toInt();
    button->click();
    if (results()->property("Tag").toInt() == tag)
        return nullptr;
    return results()->activePage()->findChild<StringGrid *>(u"ResultsTableAdvStringGrid"_s);
}

// What a run must leave behind, whether it finished, found nothing or was stopped: the History
// page in front, tabs free to change, "Stop Process" off and the texts table connected to its
// controls again.
void TestDiyClustersWindow::checkendstate()
{
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
    QCOMPARE(w().SearchWordsorTagsAdvOfficePager1->activePage(), w().HistoryTab);
    QVERIFY(w().allowmaintabchanges);
    QVERIFY(!w().diyrunning);
    QVERIFY(!w().CancelWordlistButton->isEnabled());
    QVERIFY(!hub().DIYCorpusTextsClientDataSet1.controlsDisabled());
}

void TestDiyClustersWindow::clusterspage()
{
    kv::ui::Pager *tools = w().DIYTextToolsAdvOfficePager1;
    QWidget *page = w().DIYClustersAdvOfficePage;
    QVERIFY(page);
    QCOMPARE(tools->tabCaption(tools->indexOf(page)), u"Clusters"_s);
    QVERIFY(tools->isTabVisible(tools->indexOf(page)));
    // The presets and the other items live on this page, and only here.
    for (const char *name : {"AdvPolyList22", "DIYClusterLengthLabel", "RefCorpusClusterMatchSingleCategoryCheckItem9",
                             "RefCorpusCategoriesDBAdvSmoothComboBox3", "DIYClustersSpinEdit"}) {
        QCOMPARE(w().findChildren<QWidget *>(QString::fromLatin1(name)).size(), 1);
        QVERIFY2(page->isAncestorOf(w().findChild<QWidget *>(QString::fromLatin1(name))), name);
    }
    QVERIFY(w().DIYTextToolWordListAdvOfficePage->isAncestorOf(w().DIYCalculateClustersAdvGlowButton));
    QCOMPARE(w().DIYCalculateClustersAdvGlowButton->text(), u"Calculate Clusters"_s);
    QCOMPARE(w().DIYAllClustersAdvGlowButton->text(), u"Get Clusters"_s);
    QCOMPARE(w().DIYTextClustersMatchOnlineAdvGlowButton43->text(), u"Match Clusters with Online Corpus"_s);
    QCOMPARE(w().RefCorpusClusterMatchSingleCategoryCheckItem9->text(), u"Online Reference Corpus Category:"_s);
    // Draws the six boxes as text, from 3 words on the left to 8 on the right: "..xxxx" has 5, 6,
    // 7 and 8 ticked.
    auto ticked = [this] {
        QString out;
        for (QCheckBox *c : w().DIYClustersCheckItems)
            out += c->isChecked() ? u'x' : u'.';
        return out;
    };
    for (int i = 0; i < 6; ++i)
        QCOMPARE(w().DIYClustersCheckItems[std::size_t(i)]->text(), u"%1 Words"_s.arg(i + 3));
    // The defaults are read before any preset is clicked, as the loop below changes the ticks.
    QCOMPARE(ticked(), u"..xxxx"_s);
    QCOMPARE(w().DIYClustersSpinEdit->value(), 5);
    QCOMPARE(w().DIYClustersSpinEdit->minimum(), 2);
    QCOMPARE(w().DIYClustersSpinEdit->maximum(), 1000);
    QVERIFY(w().DIYClustersRadioItem25->isChecked());
    QCOMPARE(w().DIYClustersRadioItem26->text(), u"Merge Across Categories (sort by category count)"_s);
    QCOMPARE(w().DIYClustersRadioItem27->text(), u"Merge Across Categories (sort by frequency)"_s);
    // The presets, by element.
    const std::pair<int, QString> presets[] = {{1, u"......"_s}, {0, u"xxxxxx"_s}, {2, u".xxxxx"_s},
                                               {4, u"...xxx"_s}, {5, u"....xx"_s}, {3, u"..xxxx"_s}};
    QCOMPARE(w().AdvPolyList22->elementCount(), 6);
    // Each preset gives a pattern different from the one before, so a button that did nothing
    // would fail. The last one is element 3, which leaves the default lengths for the slots that
    // follow.
    for (const auto &[element, after] : presets) {
        w().AdvPolyList22->element(element)->click();
        QCOMPARE(ticked(), after);
    }
    // The category box follows the item.
    QVERIFY(!w().RefCorpusCategoriesDBAdvSmoothComboBox3->isEnabled());
    // Enabled by hand, because the window is offline in this test. What counts is that the box
    // opens and closes with the tick.
    w().RefCorpusClusterMatchSingleCategoryCheckItem9->setEnabled(true);
    w().RefCorpusClusterMatchSingleCategoryCheckItem9->setChecked(true);
    QVERIFY(w().RefCorpusCategoriesDBAdvSmoothComboBox3->isEnabled());
    w().RefCorpusClusterMatchSingleCategoryCheckItem9->setChecked(false);
    QVERIFY(!w().RefCorpusCategoriesDBAdvSmoothComboBox3->isEnabled());

    // The pagers are switched from the outermost inwards. isVisible() is true only when every
    // parent is visible too, so one pager on another page would fail the check below.
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage);
    w().ResearchToolsAdvOfficePager1->setActivePage(w().DIYTextToolsOfficePage1);
    tools->setActivePage(page);
    // Lets the pending show and layout events run before the visibility is checked and the picture
    // taken.
    QApplication::processEvents();
    QVERIFY(page->isVisible());
    kvtest::keepwindowshot(&w(), u"diy-clusters-page"_s);
}

void TestDiyClustersWindow::wordseenonce()
{
    // "alpha" occurs once, so no cluster around it can repeat. The tool then opens no page and
    // shows no message, which click() returns as nullptr.
    KV_CALL(paste(u"Alpha beta gamma.\n\nBeta gamma delta."_s));
    select(u"alpha"_s);
    DialogScript script;
    QVERIFY(!click(w().DIYCalculateClustersAdvGlowButton));
    KV_CALL(kvtest::verifyprompts(script));
}

void TestDiyClustersWindow::nolengthticked()
{
    KV_CALL(paste(u"Alpha beta gamma.\n\nAlpha beta gamma."_s));
    // Element 1 clears all six ticks. Unlike a word seen once, this still ends in a results page,
    // an empty one, after the message.
    w().AdvPolyList22->element(1)->click();
    DialogScript script;
    script.expectMessage(kv::ui::messageText(kZeroHits), kv::ui::Ok);
    StringGrid *grid = click(w().DIYAllClustersAdvGlowButton);
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(grid->property("Tag").toInt(), 24);
    // The list of lengths is empty, so the title starts with the blank that would follow it.
    QCOMPARE(results()->activePage()->property("Hint").toString(),
             u" clusters  ("_s + w().DIYCorpusDisplayname + u")"_s);
    KV_CALL(checkendstate());
    w().AdvPolyList22->element(3)->click();
}

void TestDiyClustersWindow::stop_data()
{
    QTest::addColumn<bool>("wordtool");
    QTest::addRow("Calculate Clusters") << true;
    QTest::addRow("Get Clusters") << false;
}

void TestDiyClustersWindow::stop()
{
    QFETCH(bool, wordtool);
    KV_CALL(paste(u"The cat sat on the mat again and again.\n\n"_s.repeated(50)));
    select(u"cat"_s);
    QList<QWidget *> pages;
    // Records each main page as it comes to the front. The first must be the Progress page,
    // although the run ends on another.
    auto seen = connect(w().MainOfficePager, &kv::ui::Pager::changed, this,
                        [&] { pages << w().MainOfficePager->activePage(); });
    // Pressed at the first look at the events, on the Progress page.
    QTimer::singleShot(0, w().CancelWordlistButton, [this] {
        // The button is on only during a run, so this shows that the timer fired inside the run
        // and not after it. The timer is set before the click because click() returns only when
        // the run is over.
        QVERIFY(w().CancelWordlistButton->isEnabled());
        w().CancelWordlistButton->click();
    });
    DialogScript script;
    script.expectMessage(kCancelled, kv::ui::Ok);
    StringGrid *grid = click(wordtool ? w().DIYCalculateClustersAdvGlowButton : w().DIYAllClustersAdvGlowButton);
    disconnect(seen);
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(grid);
    // A stopped run throws its partial counts away but still opens its page, with no rows and the
    // tool's usual Tag.
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(grid->property("Tag").toInt(), wordtool ? 3 : 24);
    QCOMPARE(pages.value(0), w().ProgressTabAdvOfficePage);
    KV_CALL(checkendstate());
}

// The program closing during a run: the run ends with no page, no message and the texts table
// left as closing finds it.
void TestDiyClustersWindow::closing()
{
    QFETCH(bool, wordtool);
    KV_CALL(paste(u"The cat sat on the mat again and again.\n\n"_s.repeated(50)));
    select(u"cat"_s);
    const int tag = results()->property("Tag").toInt();
    // Fires at the run's first look at the events, as in stop(), but closes the program in place
    // of pressing the button.
    QTimer::singleShot(0, w().CancelWordlistButton, [this] { w().prepareforclosing(); });
    DialogScript script;
    (wordtool ? w().DIYCalculateClustersAdvGlowButton : w().DIYAllClustersAdvGlowButton)->click();
    // The flag is kept in a local and the window brought back to normal before the first check. A
    // check that fails returns at once, and the next slots would then find a window that is
    // closing.
    const bool closing = w().applicationisclosing;
    w().applicationisclosing = false;
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(closing);
    QCOMPARE(results()->property("Tag").toInt(), tag);
    QVERIFY(!w().diyrunning);
    QVERIFY(!hub().DIYCorpusTextsClientDataSet1.controlsDisabled());
}

void TestDiyClustersWindow::matchingoffline()
{
    // The message below is expected only offline, which this status stands for.
    QCOMPARE(w().ConnectionStatus, quint8(255));
    const int tag = results()->property("Tag").toInt();
    QList<QWidget *> pages;
    auto seen = connect(w().MainOfficePager, &kv::ui::Pager::changed, this,
                        [&] { pages << w().MainOfficePager->activePage(); });
    DialogScript script;
    script.expectMessage(u"This function is only available when you are connected to the Kvo Server."_s, kv::ui::Ok);
    w().DIYTextClustersMatchOnlineAdvGlowButton43->click();
    disconnect(seen);
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().size(), 1);
    QCOMPARE(script.prompts().front().caption, u"Cannot perform request"_s);
    // The request is refused before the Progress page comes up, so the main pager must not have
    // changed at all.
    QVERIFY(pages.isEmpty());
    QCOMPARE(results()->property("Tag").toInt(), tag);
    QVERIFY(!w().performinglookup);
}

// Imports the texts once and keeps them for the later Brown cases. It returns false unless the
// folder holds exactly 500 texts and the import yields as many, and the callers then skip.
bool TestDiyClustersWindow::loadbrown()
{
    if (m_brown)
        return true;
    const QDir folder(brownFolder());
    if (folder.entryList({u"*.txt"_s}, QDir::Files).size() != 500)
        return false;
    w().DIYUseFolderNamesForCategoriesCheckBox1->setChecked(false);
    w().DIYCategoryEdit1->setText(u"DIY"_s);
    DialogScript script;
    script.expectDialog(u"FolderDialog1"_s, choosefolder(folder.absolutePath()))
        .expectDialog(u"PickDialog1"_s, [](QDialog *d) {
            // Rows count from 0, so this picks the second entry of the list.
            d->findChild<QListWidget *>(u"PickDialog1List"_s)->setCurrentRow(1);
            return int(QDialog::Accepted);
        });
    w().DIYCreateWordlistfromFolderAdvGlowButton->click();
    if (!kvtest::prompttrouble(script).isEmpty() || hub().DIYCorpusTextsClientDataSet1.recordCount() != 500)
        return false;
    // The genre of each text as its category ("ca01" is "ca"), two of them written in capitals:
    // categories are told apart regardless of case.
    DataSet &texts = hub().DIYCorpusTextsClientDataSet1;
    for (texts.first(); !texts.eof(); texts.next()) {
        QString genre = texts.fieldByName(u"filename"_s).asString().left(2);
        // "cb01" gets "CB" and "cb02" gets "cb", so one genre is present in two spellings. The
        // word tool has to count them as two categories and the whole-corpus tool as one.
        if (genre == u"cb"_s && texts.fieldByName(u"filename"_s).asString().endsWith(u'1'))
            genre = genre.toUpper();
        texts.edit();
        texts.fieldByName(u"textcategory"_s).setString(genre);
        texts.post();
    }
    texts.first();
    // Set only here, after the categories are written, so an import that failed part of the way is
    // tried again.
    m_brown = true;
    return true;
}

// Rebuilds the sentences from the window's tables alone, without calling the cluster code, so the
// clusters counted from them are an independent check.
Tokens TestDiyClustersWindow::tokens()
{
    Tokens t;
    DataSet &words = hub().DIYCorpusWordsClientDataSet1;
    {
        const std::vector<qint32> ids = ints(words, "lex_id");
        const QStringList forms = strings(words, "lex_form");
        const kv::dataset::TableStore &s = *words.store();
        const kv::dataset::Column &c = *s.columns[std::size_t(s.fieldIndex(u"lex_class"_s))];
        std::size_t i = 0;
        // The counter i pairs each row with its id and form, which holds because the helpers list
        // their values in the same natural order.
        for (kv::dataset::RowId r : s.natural) {
            qint64 v = 0;
            c.integerAt(r, v);
            t.lexicon[ids[i]] = {forms[qsizetype(i)], int(v)};
            ++i;
        }
    }
    // Filled before the two loops below, which find a text's category by its id. A token subtotal
    // names only its text, so it reaches its category through this map.
    std::map<qint32, QString> category;
    DataSet &texts = hub().DIYCorpusTextsClientDataSet1;
    for (texts.first(); !texts.eof(); texts.next())
        category[texts.fieldByName(u"idcorpustexts"_s).asInteger()] = texts.fieldByName(u"textcategory"_s).asString();
    DataSet &counts = hub().DIYCorpusSubTotalCountsClientDataSet1;
    for (counts.first(); !counts.eof(); counts.next())
        t.categorytokens[category[counts.fieldByName(u"textid"_s).asInteger()]] +=
            counts.fieldByName(u"subtotal"_s).asInteger();
    DataSet &inst = hub().DIYCorpusWordInstancesClientDataSet1;
    const std::vector<qint32> lex = ints(inst, "lex_id"), text = ints(inst, "textid"), sent = ints(inst, "sentenceid"),
                              word = ints(inst, "word_number");
    // The outer key is text and sentence, the inner one the word number. The maps do the sorting,
    // so the instance rows may come in any order: word 2 before word 1 still gives the sentence as
    // written.
    std::map<std::pair<qint32, qint32>, std::map<qint32, qint32>> bysentence;
    for (std::size_t i = 0; i < lex.size(); ++i)
        bysentence[{text[i], sent[i]}][word[i]] = lex[i];
    // Runs by ascending text id and then sentence id. This order decides which spelling of a
    // category browncorpusclusters() meets first.
    for (const auto &[key, at] : bysentence) {
        Tokens::Sentence s;
        s.text = key.first;
        s.category = category[key.first];
        for (const auto &[number, id] : at)
            s.lex.push_back(id);
        t.sentences.push_back(std::move(s));
    }
    return t;
}

// Sorts the expected clusters as the table should list them, then compares row by row. Text and
// whole numbers must be equal, the normalised values only close.
void TestDiyClustersWindow::compare(StringGrid *grid, std::vector<Expected> expected, int mode)
{
    std::stable_sort(expected.begin(), expected.end(),
                     [mode](const Expected &a, const Expected &b) { return before(a, b, mode); });
    // Checked before the loop, which uses the grid's row number as an index into the expected
    // clusters.
    QCOMPARE(grid->rowCount(), int(expected.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const Expected &e = expected[std::size_t(r)];
        // The columns from 1 on depend on the mode. Mode 3 has cluster, length, frequency,
        // categories, texts. Mode 25 puts the category second and the normalised value before the
        // texts. The merged modes have the normalised value before the categories and texts.
        Row want{e.text, QString::number(e.length), QString::number(e.freq)};
        if (mode == 3)
            want << QString::number(e.categories) << QString::number(e.texts);
        else if (mode == 25)
            want.insert(1, e.category);
        else
            want << QString() << QString::number(e.categories);
        if (mode != 3 && mode != 25)
            want << QString::number(e.texts);
        if (mode == 25)
            want << QString() << QString::number(e.texts);
        Row got;
        // A cell holding a double is left blank, like the empty string put in its place above, so
        // that rounding cannot spoil the text comparison. In mode 25 a row may read "of the
        // jury|ca|3|7||2".
        for (int c = 1; c < grid->columnCount(); ++c)
            got << (grid->cellValue(c, r).typeId() == QMetaType::Double ? QString() : grid->cellValue(c, r).toString());
        QVERIFY2(got == want, qPrintable(u"row %1: %2 want %3"_s.arg(r).arg(got.join(u'|'), want.join(u'|'))));
        if (e.normalised >= 0) {
            // The category column of mode 25 moves the normalised value one place to the right.
            const int column = mode == 25 ? 5 : 4;
            const double v = grid->cellValue(column, r).toDouble();
            // The tolerance is relative, a billionth of the expected value, so it suits rare and
            // frequent clusters alike.
            QVERIFY2(std::abs(v - e.normalised) <= 1e-9 * e.normalised, qPrintable(e.text));
        }
    }
}

void TestDiyClustersWindow::brownwordclusters_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("hidepunctuation");
    QTest::addRow("jury, words only") << u"jury"_s << true;
    QTest::addRow("the, everything") << u"the"_s << false;
}

// Counts the clusters around the node straight from the sentences and expects the tool's table to
// hold the same rows in the same order.
void TestDiyClustersWindow::brownwordclusters()
{
    QFETCH(QString, node);
    QFETCH(bool, hidepunctuation);
    if (!loadbrown())
        QSKIP(qPrintable(u"The 500 Brown texts are not in %1 (run bench/brown_to_text.py, or set "
                         u"KOVAREN_BROWN_TEXT_DIR)"_s.arg(brownFolder())));
    w().DIYWordListHidePunctuationCheckBox1->setChecked(hidepunctuation);
    w().DIYWordListHideDigitsCheckBox1->setChecked(true);
    const Tokens t = tokens();
    qint32 nodeid = 0;
    for (const auto &[id, entry] : t.lexicon)
        if (entry.first == node)
            nodeid = id;
    // 0 is what the search leaves when the form is not in the lexicon.
    QVERIFY(nodeid > 0);
    // Every n-gram of 2 to 5 tokens of a sentence that holds the node, once however many times
    // it holds it.
    struct Count {
        int freq = 0;
        // Sets keep each text and each category once, so their sizes are the two counts shown.
        // Categories go in as written, so "cb" and "CB" are two here.
        std::set<qint32> texts;
        std::set<QString> categories;
    };
    std::map<std::vector<qint32>, Count> counts;
    for (const Tokens::Sentence &s : t.sentences)
        for (std::size_t start = 0; start < s.lex.size(); ++start)
            for (std::size_t n = 2; n <= 5 && start + n <= s.lex.size(); ++n) {
                const std::vector<qint32> gram(s.lex.begin() + qsizetype(start), s.lex.begin() + qsizetype(start + n));
                if (std::find(gram.cbegin(), gram.cend(), nodeid) == gram.cend())
                    continue;
                Count &c = counts[gram];
                ++c.freq;
                c.texts.insert(s.text);
                c.categories.insert(s.category);
            }
    std::vector<Expected> expected;
    for (const auto &[gram, c] : counts) {
        // The word tool works with a fixed minimum of 5 and ignores the spin box of the other
        // tool.
        if (c.freq < 5)
            continue;
        Expected e;
        bool punctuation = false, number = false;
        for (const qint32 id : gram) {
            const auto &[form, cls] = t.lexicon.at(id);
            e.text += (e.text.isEmpty() ? QString() : u" "_s) + form;
            punctuation = punctuation || cls == 1;
            number = number || cls == 2;
        }
        // Numbers are dropped in both cases, because the box that hides them was ticked above.
        // Punctuation depends on the data row. One such token is enough to drop the whole cluster.
        if ((punctuation && hidepunctuation) || number)
            continue;
        e.length = int(gram.size());
        e.freq = c.freq;
        e.texts = int(c.texts.size());
        e.categories = int(c.categories.size());
        expected.push_back(e);
    }
    // Guards the comparison itself: if the test's own count came out almost empty, agreeing with
    // the table would prove little.
    QVERIFY(expected.size() > (node == u"the"_s ? 1000u : 3u));
    select(node);
    DialogScript script;
    StringGrid *grid = click(w().DIYCalculateClustersAdvGlowButton);
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(grid);
    QCOMPARE(grid->property("Tag").toInt(), 3);
    QCOMPARE(results()->activePage()->property("Hint").toString(),
             u"Clusters for "_s + node + u" ("_s + w().DIYCorpusDisplayname + u")"_s);
    const QStringList headers{u"Cluster"_s, u"Length"_s, u"Freq."_s, u"Categories"_s, u"Texts"_s};
    // Column 0 is part of the count but has no header to check, so five headers go with six
    // columns.
    QCOMPARE(grid->columnCount(), 6);
    for (int c = 1; c <= 5; ++c)
        QCOMPARE(grid->headerText(c), headers[c - 1]);
    KV_CALL(compare(grid, expected, 3));
    KV_CALL(checkendstate());
}

void TestDiyClustersWindow::browncorpusclusters_data()
{
    QTest::addColumn<int>("preset"); // an element of the preset bar
    QTest::addColumn<int>("mode");   // the radio item 25, 26 or 27
    QTest::addColumn<int>("minimum");
    QTest::addColumn<bool>("perthousand");
    QTest::addRow("default lengths, kept separate") << 3 << 25 << 5 << false;
    QTest::addRow("all lengths, kept separate, per thousand") << 0 << 25 << 5 << true;
    QTest::addRow("all lengths, merged by frequency") << 0 << 27 << 5 << false;
    QTest::addRow("4 words up, merged by category count") << 2 << 26 << 3 << false;
}

// Counts every cluster of the ticked lengths from the sentences, per category or over all of them,
// and expects "Get Clusters" to show the same rows, order and normalised values.
void TestDiyClustersWindow::browncorpusclusters()
{
    QFETCH(int, preset);
    QFETCH(int, mode);
    QFETCH(int, minimum);
    QFETCH(bool, perthousand);
    if (!loadbrown())
        QSKIP(qPrintable(u"The 500 Brown texts are not in %1 (run bench/brown_to_text.py, or set "
                         u"KOVAREN_BROWN_TEXT_DIR)"_s.arg(brownFolder())));
    w().DIYWordListHidePunctuationCheckBox1->setChecked(true);
    w().DIYWordListHideDigitsCheckBox1->setChecked(true);
    w().AdvPolyList22->element(preset)->click();
    w().DIYClustersSpinEdit->setValue(minimum);
    (mode == 25   ? w().DIYClustersRadioItem25
     : mode == 26 ? w().DIYClustersRadioItem26
                  : w().DIYClustersRadioItem27)
        ->setChecked(true);
    (perthousand ? w().PerthousandRadioItem25 : w().PermillionRadioItem26)->setChecked(true);
    const bool separate = mode == 25;
    // Indexed by the length itself, so entries 0 to 2 stay unused and lengths[n] needs no offset
    // in the loop below.
    std::array<bool, 9> lengths{};
    QStringList ticked;
    // The assignment inside the condition is meant: it stores the tick and tests it at once. The
    // ticks are read back from the window, so both the count and the expected title follow what
    // the preset really set.
    for (int i = 0; i < 6; ++i)
        if ((lengths[std::size_t(i + 3)] = w().DIYClustersCheckItems[std::size_t(i)]->isChecked()))
            ticked << QString::number(i + 3);

    const Tokens t = tokens();
    // Category names told apart regardless of case: the first spelling met names them.
    std::map<QString, QString> named;
    // try_emplace() keeps the entry already there. If "CB" comes first, a later "cb" is filed
    // under "CB" as well.
    for (const Tokens::Sentence &s : t.sentences)
        named.try_emplace(s.category.toLower(), s.category);
    struct Count {
        int freq = 0;
        std::set<qint32> texts;
        std::set<QString> categories;
    };
    // The category is half of the key. Kept separate, one cluster has a count per category.
    // Merged, that half is empty and all categories fall into a single count.
    std::map<std::pair<std::vector<qint32>, QString>, Count> counts;
    for (const Tokens::Sentence &s : t.sentences)
        for (std::size_t start = 0; start < s.lex.size(); ++start)
            for (std::size_t n = 3; n <= 8 && start + n <= s.lex.size(); ++n) {
                if (!lengths[n])
                    continue;
                // The folded name also goes into the set of categories, so in merged tables "cb"
                // and "CB" raise the category count by one and not two.
                const QString category = named[s.category.toLower()];
                Count &c =
                    counts[{std::vector<qint32>(s.lex.begin() + qsizetype(start), s.lex.begin() + qsizetype(start + n)),
                            separate ? category : QString()}];
                ++c.freq;
                c.texts.insert(s.text);
                c.categories.insert(category);
            }
    // Adds the tokens of all spellings under the name that represents them. This is the divisor
    // for a category kept separate.
    std::map<QString, qint64> tokensof;
    for (const auto &[name, n] : t.categorytokens)
        tokensof[named[name.toLower()]] += n;
    const double scale = perthousand ? 1000.0 : 1000000.0;
    std::vector<Expected> expected;
    for (const auto &[key, c] : counts) {
        // Kept separate, the minimum applies within each category: 3 in one and 2 in another stay
        // below 5. Merged, the same cluster has 5 and passes.
        if (c.freq < minimum)
            continue;
        Expected e;
        bool flagged = false;
        for (const qint32 id : key.first) {
            const auto &[form, cls] = t.lexicon.at(id);
            e.text += (e.text.isEmpty() ? QString() : u" "_s) + form;
            // Both hiding boxes are ticked in every row of this test, so any class but 0 drops the
            // cluster.
            flagged = flagged || cls != 0;
        }
        if (flagged)
            continue;
        e.length = int(key.first.size());
        e.freq = c.freq;
        e.category = key.second;
        e.texts = int(c.texts.size());
        e.categories = separate ? 0 : int(c.categories.size());
        // The divisor is the category's own tokens when kept separate and the corpus total when
        // merged. A cluster met 5 times in 10,000 tokens gives 0.5 per thousand or 500 per
        // million.
        e.normalised =
            double(c.freq) / double(separate ? tokensof[key.second] : w().DIYWordlistSummaryLabelTag) * scale;
        expected.push_back(e);
    }
    QVERIFY(expected.size() > 100);

    DialogScript script;
    StringGrid *grid = click(w().DIYAllClustersAdvGlowButton);
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(grid);
    // The two merged orders share Tag 25, as they differ in their sorting and not in their
    // columns.
    QCOMPARE(grid->property("Tag").toInt(), separate ? 24 : 25);
    QCOMPARE(results()->activePage()->property("Hint").toString(),
             ticked.join(u", "_s) + u" clusters  ("_s + w().DIYCorpusDisplayname + u")"_s);
    const QString per = perthousand ? u"Per Thousand"_s : u"Per Million"_s;
    // Both layouts have six headed columns. The separate one has the category in second place and
    // leaves out the number of categories.
    const QStringList headers =
        separate ? QStringList{u"Cluster"_s, u"Category"_s, u"Length"_s, u"Freq."_s, per, u"Texts"_s}
                 : QStringList{u"Cluster"_s, u"Length"_s, u"Freq."_s, per, u"Categories"_s, u"Texts"_s};
    QCOMPARE(grid->columnCount(), 7);
    for (int c = 1; c <= 6; ++c)
        QCOMPARE(grid->headerText(c), headers[c - 1]);
    // The numbers of the radio items serve as the modes of compare() and before(), so the chosen
    // order is checked along with the values.
    KV_CALL(compare(grid, expected, separate ? 25 : mode));
    KV_CALL(checkendstate());
    if (preset == 3 && separate)
        kvtest::keepwindowshot(&w(), u"diy-clusters-table"_s);
}

KV_WINDOW_TEST_MAIN(TestDiyClustersWindow)
#include "tst_diyclusters_window.moc"
