// The priming-features table in the real window, filled from counts, summaries, norms and
// evidence set up here: its rows per side, the page-closing rows, the formats, the check boxes
// that follow the catalogue, and when it is rebuilt.

#include "mainwindowfixture.h"
#include "primingtables.h"
#include "unexpectedreports.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/checklist.h"
#include "ui/pager.h"
#include "ui/polypager.h"
#include "ui/stringgrid.h"

#include <QListWidget>
#include <QtTest>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using kv::ui::StringGrid;

namespace {

// The side-A lines: 2,000, of which 300 in a heading and 100 after one; 200, 400, 500 and 300 in
// the first fifth, first third, last third and last fifth; meanings that overlap (2,500 in all).
void setLeftCounts(TForm5 &w)
{
    // Code 0 holds the side's line count, so 2,000 is the base of every Set% below: 300 heading
    // lines make 15%. A code not listed stays at 0.
    w.leftallfeatures.fill(0);
    w.leftfilterfeatures.fill(0);
    for (auto [code, n] : QList<QPair<int, int>>{{0, 2000},
                                                 {1, 40},
                                                 {2, 300},
                                                 {3, 100},
                                                 {17, 200},
                                                 {18, 400},
                                                 {20, 500},
                                                 {19, 300},
                                                 {46, 1200},
                                                 {47, 200},
                                                 {48, 1000},
                                                 {49, 100}})
        w.leftallfeatures[std::size_t(code)] = n;
}

// Reads the text the view paints, such as "1,600" or "15%", where cellText is used for the plain
// captions. The helper takes column before row like the grid's own calls, while the model's index
// wants row first.
QString shown(const StringGrid *grid, int column, int row)
{
    return grid->model()->index(row, column).data(Qt::DisplayRole).toString();
}

// A cell without a font of its own gives an invalid FontRole value; the grid's font stands in, so
// a check for italic or bold then fails instead of reading an empty variant.
QFont fontOf(const StringGrid *grid, int column, int row)
{
    const QVariant f = grid->model()->index(row, column).data(Qt::FontRole);
    return f.isValid() ? f.value<QFont>() : grid->font();
}

// The first row of an item (side A's), found by its page and caption.
int rowOf(const StringGrid *grid, const QString &page, const QString &item)
{
    // Page and caption must both match. In a two-sided table the first match is side A's row and
    // side B's is the one below it.
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->cellText(2, row) == page && grid->cellText(3, row) == item)
            return row;
    // Callers that fetch an item named in a data row check for -1 before they read cells.
    return -1;
}

QListWidgetItem *catalogueItem(TForm5 &w, const QString &caption)
{
    // Captions are compared exactly, so a misspelt one gives nullptr.
    for (QListWidgetItem *item : std::as_const(w.primingcheckboxlist))
        if (item->text() == caption)
            return item;
    return nullptr;
}

} // namespace

// QtTest runs init and cleanup around each test function and around each row of a data-driven one.
// Every case therefore starts from the same side-A setup and changes only what it needs.
class TestPrimingTableWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneSidedRows();
    void closingRowsAndFormats_data();
    void closingRowsAndFormats();
    void twoSidedRowsAndSideBNorms_data();
    void twoSidedRowsAndSideBNorms();
    void filteredLines();
    void tableCheckBoxTicksCatalogue();
    void rebuiltWhenShownStale();
    void fillThatRaisesLeavesGridPainted();

private:
    // Valid only between init and cleanup, as it dereferences the fixture.
    TForm5 &window() const { return m_fixture->window(); }
    std::unique_ptr<MainWindowFixture> m_fixture;
};

void TestPrimingTableWindow::init()
{
    // Has to come first, since window() goes through this pointer.
    m_fixture = std::make_unique<MainWindowFixture>();
    TForm5 &w = window();
    setLeftCounts(w);
    // The term and the corpus name make up the label "water (Brown)" expected in column 5.
    w.leftsearchtermlist = QStringList{QStringLiteral("water")};
    w.leftsidesearchdisplaying = QStringLiteral("water");
    w.leftsidecorpusdisplay = QStringLiteral("Brown");
    // Only feature 2 gets evidence: level 3 shows as "Strong evidence" and 12.5 as "12.50". All
    // other rows must leave columns 10 and 11 empty.
    w.leftprimingset.fill(0);
    w.leftprimingsetll.fill(0);
    w.leftprimingset[2] = 3;
    w.leftprimingsetll[2] = 12.5;
    // Hides side B, which gives 61 rows; twoSidedRowsAndSideBNorms turns it off again.
    w.hidedualmode = true;
    // The whole-corpus shares of side A: f2 12%, the rest 1%, and no field for feature 3.
    kvtest::setprimingsummary(Form2->PrimingSummaryClientDataSet1, [](int code) { return code == 2 ? 12 : 1; }, {3});
    // Pairs of feature code and percentage. A feature left out has no known norm, which the
    // "Simple sentence" case relies on. The norms of 46 to 49 add up to 110, so the closing row of
    // that page has to stop at 0 here too.
    kvtest::setprimingnorms(
        Form2->LeftCorpusPrimingFreqsClientDataSet1,
        {{1, 2}, {2, 10}, {3, 5}, {17, 6}, {18, 11}, {20, 21}, {19, 9}, {46, 40}, {47, 20}, {48, 30}, {49, 20}});
}

void TestPrimingTableWindow::cleanup()
{
    // Side B's norms are filled by one test only but closed after each, because cleanup also runs
    // when a check has failed halfway. Closing comes before the fixture is released, so no rows
    // set up here are left open for the next init.
    for (DataSet *t : {&Form2->PrimingSummaryClientDataSet1, &Form2->LeftCorpusPrimingFreqsClientDataSet1,
                       &Form2->RightCorpusPrimingFreqsClientDataSet2})
        t->close();
    m_fixture.reset();
}

void TestPrimingTableWindow::oneSidedRows()
{
    TForm5 &w = window();
    w.fillpriminggrid();
    StringGrid *grid = w.priminggrid;
    // Checked before the loop, which reads rows 0 to 60.
    QCOMPARE(grid->rowCount(), 61);
    for (int row = 0; row < 61; ++row) {
        QVERIFY(grid->hasCellCheckBox(4, row));
        QVERIFY(grid->cellChecked(4, row));
        // The label stands in every row, not just in the first of a page.
        QCOMPARE(shown(grid, 5, row), QStringLiteral("water (Brown)"));
    }
    // The first and the last caption pin both ends of the table's order.
    QCOMPARE(grid->cellText(1, 0), QStringLiteral("Title/ Heading"));
    QCOMPARE(grid->cellText(3, 60), QStringLiteral("Not repeated nearby"));
}

void TestPrimingTableWindow::closingRowsAndFormats_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("cells"); // columns 6 to 11 as shown
    // Builds one data row; the local list named shown hides the helper of that name inside the
    // lambda. Each case needs six cells, one for each of the columns 6 to 11, with "" for a cell
    // that must be empty.
    auto row = [](const char *tag, const char *page, const char *item, std::initializer_list<const char *> cells) {
        QStringList shown;
        for (const char *c : cells)
            shown << QString::fromUtf8(c);
        QTest::newRow(tag) << QString::fromUtf8(page) << QString::fromUtf8(item) << shown;
    };
    // 300 of 2,000 lines are 15%; 12% is feature 2's summary value and 10% its norm.
    row("heading with evidence", "Heading", "Paragraph heading",
        {"300", "15%", "12%", "10%", "12.50", "Strong evidence"});
    // Feature 3 has no summary field, so column 8 is empty and not "0%".
    row("no summary field", "Heading", "Follows a heading", {"100", "5%", "", "5%", "", ""});
    // 2,000 - 300 - 100 = 1,600 lines, and the norm is 100 - 10 - 5 = 85%. The missing summary
    // value of feature 3 empties the closing row's column 8 as well.
    row("heading closes the page", "Heading", "Not a heading", {"1,600", "80%", "", "85%", "", ""});
    // 2,000 - 40 = 1,960 lines; the shares are 100 - 1 = 99% and 100 - 2 = 98%.
    row("complement of title", "Title", "Not a text title", {"1,960", "98%", "99%", "98%", "", ""});
    // Only the thirds, codes 18 and 20, are taken off: 2,000 - 400 - 500 = 1,100 lines, 100 - 1 -
    // 1 = 98% and 100 - 11 - 21 = 68%. The fifths lie inside the thirds and would be counted
    // twice.
    row("2nd and 3rd close the sentence", "Sentence Position", "Not First or Last third",
        {"1,100", "55%", "98%", "68%", "", ""});
    // The four meanings cover 2,500 of 2,000 lines, so the rest is held at 0 instead of -500. The
    // summary shares add up to only 4, which leaves 96%.
    row("overlapping meanings close at 0", "Meanings", "Neutral/ Unknown", {"0", "0%", "96%", "0%", "", ""});
    // The feature has a summary value but no norm: column 8 shows 1% while column 9 stays empty.
    row("unknown norm", "Complexity", "Simple sentence", {"0", "0%", "1%", "", "", ""});
}

void TestPrimingTableWindow::closingRowsAndFormats()
{
    QFETCH(QString, page);
    QFETCH(QString, item);
    QFETCH(QStringList, cells);
    TForm5 &w = window();
    w.fillpriminggrid();
    StringGrid *grid = w.priminggrid;
    const int row = rowOf(grid, page, item);
    // Stops here when the item is not found, before -1 is used as a row.
    QVERIFY(row >= 0);
    for (int c = 6; c <= 11; ++c)
        QCOMPARE(shown(grid, c, row), cells[c - 6]);
    QVERIFY(fontOf(grid, 3, row).italic());
    // cells[3] is column 9, the norm: the frequency is bold just where a norm is there to compare
    // it with, so "Simple sentence" is not bold.
    QCOMPARE(fontOf(grid, 6, row).bold(), !cells[3].isEmpty());
}

void TestPrimingTableWindow::twoSidedRowsAndSideBNorms_data()
{
    QTest::addColumn<QString>("rightdb");
    QTest::addColumn<QString>("norm"); // side B's "Paragraph heading"
    // Side B's own dataset says 20 in both cases, so 10% can only come from side A's norms.
    QTest::newRow("same corpus: side A's norms") << QStringLiteral("brown") << QStringLiteral("10%");
    QTest::newRow("another corpus: its own norms") << QStringLiteral("other") << QStringLiteral("20%");
}

void TestPrimingTableWindow::twoSidedRowsAndSideBNorms()
{
    QFETCH(QString, rightdb);
    QFETCH(QString, norm);
    TForm5 &w = window();
    w.hidedualmode = false;
    w.rightallfeatures.fill(0);
    w.rightfilterfeatures.fill(0);
    // 5 of 50 lines give the 10% expected in column 7, unlike side A's 15%.
    w.rightallfeatures[0] = 50;
    w.rightallfeatures[2] = 5;
    w.rightsidesearchdisplaying = QStringLiteral("large");
    w.rightsidecorpusdisplay = QStringLiteral("Other");
    // Two equal database names mean that both sides share a corpus; the data row sets the right
    // one.
    w.thelastleftdb = QStringLiteral("brown");
    w.thelastrightdb = rightdb;
    kvtest::setprimingnorms(Form2->RightCorpusPrimingFreqsClientDataSet2, {{2, 20}, {3, 7}});
    w.fillpriminggrid();

    StringGrid *grid = w.priminggrid;
    // Two rows for each of the 61 items.
    QCOMPARE(grid->rowCount(), 122);
    for (int row = 0; row < 122; ++row) {
        // Side A has the even rows and the check boxes, side B the odd rows without any.
        QCOMPARE(grid->hasCellCheckBox(4, row), row % 2 == 0);
        // row - row % 2 is the pair's side-A row: 7 is compared with 6, and 6 with itself.
        QCOMPARE(grid->cellText(3, row), grid->cellText(3, row - row % 2));
    }
    const int row = rowOf(grid, QStringLiteral("Heading"), QStringLiteral("Paragraph heading")) + 1;
    QCOMPARE(shown(grid, 5, row), QStringLiteral("large (Other)"));
    QCOMPARE(shown(grid, 6, row), QStringLiteral("5"));
    QCOMPARE(shown(grid, 7, row), QStringLiteral("10%"));
    QCOMPARE(shown(grid, 8, row), QString()); // side B has no summary
    QCOMPARE(shown(grid, 9, row), norm);
}

// Three filtered lines: the Set columns count them, the whole-corpus share and the evidence stay empty.
void TestPrimingTableWindow::filteredLines()
{
    TForm5 &w = window();
    // With no unfiltered counts left, the figures below can only come from the filtered array.
    w.leftallfeatures.fill(0);
    w.leftfilterfeatures[0] = 3;
    w.leftfilterfeatures[2] = 2;
    w.leftfilterfeatures[3] = 1;
    w.fillpriminggrid();
    StringGrid *grid = w.priminggrid;
    const int row = rowOf(grid, QStringLiteral("Heading"), QStringLiteral("Paragraph heading"));
    QCOMPARE(shown(grid, 5, row), QStringLiteral("water (Brown) filtered results"));
    QCOMPARE(shown(grid, 6, row), QStringLiteral("2"));
    // 2 of 3 lines, 66.7%, rounded to a whole number.
    QCOMPARE(shown(grid, 7, row), QStringLiteral("67%"));
    // init did set a 12% share and evidence for this feature, so the empty cells come from the
    // filter and not from missing data.
    for (int c : {8, 10, 11})
        QCOMPARE(shown(grid, c, row), QString());
    // The closing row is two below "Paragraph heading": 3 - 2 - 1 = 0 lines.
    QCOMPARE(shown(grid, 6, row + 2), QStringLiteral("0")); // "Not a heading"
}

void TestPrimingTableWindow::tableCheckBoxTicksCatalogue()
{
    TForm5 &w = window();
    w.fillpriminggrid();
    StringGrid *grid = w.priminggrid;
    const int row = rowOf(grid, QStringLiteral("Theme/ Rheme"), QStringLiteral("Rheme"));
    QListWidgetItem *rheme = catalogueItem(w, QStringLiteral("Rheme"));
    // The starting state matters: had the item been unticked already, the first change below would
    // prove nothing.
    QVERIFY(rheme && rheme->checkState() == Qt::Checked);

    // Writes through the model with the check-state role, the way an item view does when a user
    // clicks the box.
    QVERIFY(grid->model()->setData(grid->model()->index(row, 4), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(rheme->checkState(), Qt::Unchecked);
    QVERIFY(!grid->cellChecked(4, row));
    QVERIFY(grid->model()->setData(grid->model()->index(row, 4), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(rheme->checkState(), Qt::Checked);

    // Without side-A lines a change in the table leaves the catalogue alone.
    w.leftallfeatures.fill(0);
    // The model still accepts the change; only the step on to the catalogue is left out.
    QVERIFY(grid->model()->setData(grid->model()->index(row, 4), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(rheme->checkState(), Qt::Checked);
}

void TestPrimingTableWindow::rebuiltWhenShownStale()
{
    TForm5 &w = window();
    StringGrid *grid = w.priminggrid;
    // No direct call to fillpriminggrid here: showing page 6 has to build the table.
    w.AdvPolyPager1->setActiveIndex(6);
    QCOMPARE(grid->rowCount(), 61);

    // Unticking on a feature group marks the table stale; it is rebuilt when shown again.
    w.AdvPolyPager1->setActiveIndex(1);
    catalogueItem(w, QStringLiteral("Theme"))->setCheckState(Qt::Unchecked);
    // The stale table is already emptied while hidden, so old rows cannot be taken for current
    // ones.
    QVERIFY(grid->cellText(1, 0).isEmpty());
    w.AdvPolyPager1->setActiveIndex(6);
    // The row is looked up only after the rebuild, as the emptied grid had no captions to find.
    const int theme = rowOf(grid, QStringLiteral("Theme/ Rheme"), QStringLiteral("Theme"));
    QVERIFY(theme >= 0);
    // The tick now travels the other way, from the catalogue to the table.
    QVERIFY(!grid->cellChecked(4, theme));

    // "Select all features" while the table shows rebuilds it at once.
    w.SelectAllFeaturesClick();
    QCOMPARE(grid->rowCount(), 61);
    QCOMPARE(grid->cellText(1, 0), QStringLiteral("Title/ Heading"));
    // Includes "Theme", unticked above.
    for (int row = 0; row < 61; ++row)
        QVERIFY(grid->cellChecked(4, row));
}

// A norm that cannot be read fails the fill partway: the guard tells it once, and the grid paints
// again, for this fill and for the next sound one.
void TestPrimingTableWindow::fillThatRaisesLeavesGridPainted()
{
    TForm5 &w = window();
    StringGrid *grid = w.priminggrid;
    DataSet &norms = Form2->LeftCorpusPrimingFreqsClientDataSet1;
    // init left this dataset open with sound norms; it is closed before its fields are defined
    // anew.
    norms.close();
    // The proportion is declared as text so that "12x" can be stored at all; the failure then
    // comes when the fill reads it as a number.
    norms.fieldDefs() = {FieldDef(QStringLiteral("feature"), FieldType::String, 20),
                         FieldDef(QStringLiteral("proportion"), FieldType::String, 20)};
    norms.createDataSet();
    norms.appendRecord({QStringLiteral("2"), QStringLiteral("12x")});
    {
        // The block bounds the expected reports: what the page change says is gathered here and
        // compared before the object goes.
        kvtest::ExpectedReports reports;
        w.AdvPolyPager1->setActiveIndex(6);
        const QStringList said = reports.messages();
        QCOMPARE(said.size(), 1);
        // The prefix shows that the error was caught in the pager's change handler, and the rest
        // that the cause reached the message.
        QVERIFY2(said.constFirst().startsWith(QStringLiteral("AdvPolyPager1Change: ")) &&
                     said.constFirst().contains(QStringLiteral("'12x' is not a valid integer value")),
                 qPrintable(said.constFirst()));
    }
    // A widget whose updates are left disabled no longer repaints, so the flag has to be back on
    // after the failed fill.
    QVERIFY(grid->updatesEnabled());

    kvtest::setprimingnorms(norms, {{2, 10}});
    // Goes by way of another page so that the table is shown anew with readable norms.
    w.AdvPolyPager1->setActiveIndex(0);
    w.AdvPolyPager1->setActiveIndex(6);
    QCOMPARE(grid->rowCount(), 61);
    QCOMPARE(grid->cellText(1, 0), QStringLiteral("Title/ Heading"));
    QVERIFY(grid->updatesEnabled());
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output is included below; without it
// the meta-object code would be missing at link time.
KV_WINDOW_TEST_MAIN(TestPrimingTableWindow)
#include "tst_primingtable_window.moc"
