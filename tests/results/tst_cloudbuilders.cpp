// The six cloud builders of the main window on small tables made from packet text: which items
// become labels and at what size, what the grids list and in what order, the label slider and
// the load-more button. Each expected value is worked out from the rule in the comment beside it.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "dataset/packettext.h"
#include "ui/cloudpanel.h"
#include "ui/pager.h"
#include "ui/rangeslider.h"
#include "ui/stringgrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using kv::dataset::DataSet;
using kv::ui::CloudPanel;
using kv::ui::StringGrid;

namespace {

// A table of the given columns ("name type") and rows of values in column order.
void filltable(DataSet &t, const QStringList &columns, const QList<QStringList> &rows)
{
    // Builds the packet text: one "column" line per column, then for each row a "row" line and its
    // "name = value" lines. The column "ll float" with the value 100 becomes "column ll float",
    // "row" and "ll = 100".
    QString text;
    QStringList names;
    for (const QString &c : columns) {
        text += QStringLiteral("column %1\n").arg(c);
        names << c.section(u' ', 0, 0);
    }
    for (const QStringList &r : rows) {
        text += QStringLiteral("row\n");
        // A row must not be longer than the column list, as names is indexed with the same i.
        for (qsizetype i = 0; i < r.size(); ++i)
            text += QStringLiteral("    %1 = %2\n").arg(names[i], r[i]);
    }
    t.setData(kv::dataset::textToPacket(text));
}

QString quoted(const QString &s)
{
    // Text values go into the packet text in quotes, numbers bare. Nothing is escaped here, so s
    // must not hold a quote itself.
    return u'"' + s + u'"';
}

QFont cloudfont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(40); // 30 points
    return f;
}

// Gives pixel sizes, not points: at 96 per inch they are points * 96 / 72, so 9 points read as 12.
// QFont would return -1 for a font whose size was set in points.
QList<int> labelpoints(const CloudPanel &panel)
{
    QList<int> points;
    for (const QLabel *l : kv::ui::wordLabels(&panel))
        points << l->font().pixelSize();
    return points;
}

QStringList labeltexts(const CloudPanel &panel)
{
    QStringList texts;
    for (const QLabel *l : kv::ui::wordLabels(&panel))
        texts << l->text();
    return texts;
}

// Reads the data rows, as rowCount leaves out the header. cellValue takes the column first, then
// the row.
QStringList column(const StringGrid &g, int c)
{
    QStringList cells;
    for (int r = 0; r < g.rowCount(); ++r)
        cells << g.cellValue(c, r).toString();
    return cells;
}

// Rows for these columns must keep the order: unit, log-likelihood, frequency, evidence class.
const QStringList kMWUColumns = {QStringLiteral("themwu string 100"), QStringLiteral("ll float"),
                                 QStringLiteral("cb_freq int32"), QStringLiteral("cb_class int32")};

// Thirteen values per row: the word, its frequency, eight position counts from l4 to r4 and three
// scores. The tests build their rows by counting through this order, so a change here has to be
// made there too.
const QStringList kCollocateColumns = {
    QStringLiteral("lex_form string 60"), QStringLiteral("cb_freq int32"), QStringLiteral("l4 int32"),
    QStringLiteral("l3 int32"),           QStringLiteral("l2 int32"),      QStringLiteral("l1 int32"),
    QStringLiteral("r1 int32"),           QStringLiteral("r2 int32"),      QStringLiteral("r3 int32"),
    QStringLiteral("r4 int32"),           QStringLiteral("tscore float"),  QStringLiteral("mi3score float"),
    QStringLiteral("dicescore float")};

} // namespace

class TestCloudBuilders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void mwuSizesWhereHalvesDecide();
    void mwuTableAndClosedTable();
    void scoreMultiplier_data();
    void scoreMultiplier();
    void collocateRowCapsAndLoadMore_data();
    void collocateRowCapsAndLoadMore();
    void closedScoreTableLeavesEverything();
    void loadMoreNeedsASearch();
    void sevenPointRule();
    void labelRulesAndSlider();
    void associatesCaption();

private:
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }

    // One window serves the whole run, while panel and grid are new for each test and each data
    // row. What a test changes in the window or in the hub's tables is still there for the next
    // one.
    std::unique_ptr<MainWindowFixture> m_f;
    std::unique_ptr<CloudPanel> m_panel;
    std::unique_ptr<StringGrid> m_grid;
};

void TestCloudBuilders::initTestCase()
{
    m_f = std::make_unique<MainWindowFixture>();
}

void TestCloudBuilders::init()
{
    m_panel = std::make_unique<CloudPanel>();
    m_panel->resize(900, 500);
    m_grid = std::make_unique<StringGrid>();
    m_grid->resize(600, 400);
}

void TestCloudBuilders::cleanupTestCase()
{
    m_grid.reset();
    m_panel.reset();
    m_f.reset();
}

void TestCloudBuilders::mwuSizesWhereHalvesDecide()
{
    DataSet &t = hub().MWUListClientDataSet1;
    // ll 100 weighs 10 and sets the scale to 30 / 10 = 3; ll 12.5 is read as 12 (half to even),
    // which weighs round(3.46) = 3: 9 points, where 12.5 itself would weigh 4 (12 points).
    filltable(
        t, kMWUColumns,
        {{quoted(QStringLiteral("grand jury")), QStringLiteral("100"), QStringLiteral("4"), QStringLiteral("4")},
         {quoted(QStringLiteral("jury said")), QStringLiteral("12.5"), QStringLiteral("3"), QStringLiteral("1")}});
    // This button makes log-likelihood the weight; the frequency button further down switches the
    // same call to cb_freq.
    w().UseLLStatforLLCloudRadioItem25->setChecked(true);
    w().BuildMWUCollocationCloud(m_panel.get(), m_grid.get(), t, 12, cloudfont(), true, 20, 100);
    QCOMPARE(labeltexts(*m_panel), QStringList({QStringLiteral("grand jury"), QStringLiteral("jury said")}));
    QCOMPARE(labelpoints(*m_panel), QList<int>({40, 12})); // 30 and 9 points in pixels at 96 per inch
    QCOMPARE(m_grid->rowCount(), 0);                       // cloud view: the header alone

    // "Use frequency": 4 and 3 weigh 2 and 2 (sqrt 3 = 1.73): both at the cloud size.
    w().RadioItem26->setChecked(true);
    w().BuildMWUCollocationCloud(m_panel.get(), m_grid.get(), t, 12, cloudfont(), true, 20, 100);
    // The best weight, 2, gives the scale 30 / 2 = 15, so both units come to 2 * 15 = 30 points,
    // which is 40 pixels.
    QCOMPARE(labelpoints(*m_panel), QList<int>({40, 40}));
    // The window is shared, so the choice is put back for later tests.
    w().UseLLStatforLLCloudRadioItem25->setChecked(true);
}

void TestCloudBuilders::mwuTableAndClosedTable()
{
    DataSet &t = hub().MWUListClientDataSet1;
    QList<QStringList> rows;
    // Unit i has ll 10 + 3i, so the packet order is the reverse of what the grid must show;
    // without sorting, unit 0 would come first.
    for (int i = 0; i < 25; ++i) // more than any row cap: the MWU grid lists every row
        rows << QStringList{quoted(QStringLiteral("unit %1").arg(i)), QString::number(10 + i * 3),
                            QString::number(2 + i), QString::number(i % 8)};
    filltable(t, kMWUColumns, rows);
    w().BuildMWUCollocationCloud(m_panel.get(), m_grid.get(), t, 12, cloudfont(), false, 20, 100);
    QVERIFY(kv::ui::wordLabels(m_panel.get()).isEmpty());
    QCOMPARE(m_grid->columnCount(), 5);
    QCOMPARE(m_grid->headerText(3), QStringLiteral("Log-likelihood"));
    QCOMPARE(m_grid->rowCount(), 25);
    // Descending on the LL column: the last unit (ll 82) first, its class 24 % 8 = 0.
    QCOMPARE(m_grid->cellValue(1, 0).toString(), QStringLiteral("unit 24"));
    QCOMPARE(m_grid->cellValue(4, 0).toString(), QStringLiteral("Weak evidence"));
    // Numbers stay numbers in the cells; compared as text, 100 would come before 82.
    QCOMPARE(m_grid->cellValue(2, 0).typeId(), QMetaType::Int);
    QCOMPARE(m_grid->cellValue(3, 0).typeId(), QMetaType::Double);
    QCOMPARE(m_grid->cellValue(0, 0).toInt(), 1);
    QCOMPARE(m_grid->columnWidth(0), 30); // 26 rows with the header
    QCOMPARE(m_grid->sortColumn(), 3);
    QVERIFY(m_grid->sortIndicatorShown());

    // A closed table: an empty cloud and a grid with its header only.
    t.close();
    w().BuildMWUCollocationCloud(m_panel.get(), m_grid.get(), t, 12, cloudfont(), false, 20, 100);
    // The 25 rows listed before must be gone, while the columns are still set up.
    QCOMPARE(m_grid->rowCount(), 0);
    QCOMPARE(m_grid->columnCount(), 5);
}

void TestCloudBuilders::scoreMultiplier_data()
{
    // Low scores are multiplied before the square root is taken: left as they are, 0.4 would weigh
    // 1 and 0.1 would weigh 0. In the first two rows the factor is 20 / best, with 12.5 rounded to
    // the even 12. Scores are listed from the lowest up but pixels from the largest down, since
    // labels are read best first.
    QTest::addColumn<QString>("scorefield");
    QTest::addColumn<QStringList>("scores");
    QTest::addColumn<QList<int>>("pixels");
    // Dice best 0.4: m = 50, 0.4 * 50 = 20 weighs 4 (scale 7.5, 30 points); 0.1 * 50 = 5 weighs 2: 15 points.
    QTest::addRow("Dice best 0.4") << QStringLiteral("dicescore")
                                   << QStringList{QStringLiteral("0.1"), QStringLiteral("0.4")} << QList<int>{40, 20};
    // T-score best 1.6: m = round(12.5) = 12; 19.2 weighs 4, 0.9 * 12 = 10.8 weighs 3: 22.5 -> 22 points.
    QTest::addRow("T-score best 1.6") << QStringLiteral("tscore")
                                      << QStringList{QStringLiteral("0.9"), QStringLiteral("1.6")}
                                      << QList<int>{40, 29};
    // Best 2 or more: m = 1; 9 weighs 3, 4 weighs 2: 20 points.
    QTest::addRow("MI3 best 9") << QStringLiteral("mi3score") << QStringList{QStringLiteral("4"), QStringLiteral("9")}
                                << QList<int>{40, 27};
}

void TestCloudBuilders::scoreMultiplier()
{
    QFETCH(QString, scorefield);
    QFETCH(QStringList, scores);
    QFETCH(QList<int>, pixels);
    DataSet &t = hub().MiCollocationsClientDataSet1;
    QList<QStringList> rows;
    for (qsizetype i = 0; i < scores.size(); ++i) {
        QStringList r{quoted(QStringLiteral("word%1").arg(i)), QStringLiteral("5")};
        for (int p = 0; p < 8; ++p)
            r << QStringLiteral("1");
        // Only the score under test is non-zero, so a builder reading another score column would
        // find nothing but zeros.
        for (const QString &f : {QStringLiteral("tscore"), QStringLiteral("mi3score"), QStringLiteral("dicescore")})
            r << (f == scorefield ? scores[i] : QStringLiteral("0"));
        rows << r;
    }
    filltable(t, kCollocateColumns, rows);
    w().BuildCollocateCloud(m_panel.get(), t, QStringLiteral("lex_form"), scorefield, 12, cloudfont(), true,
                            m_grid.get(), 20, 100);
    // Read from the best score down.
    QCOMPARE(labeltexts(*m_panel), QStringList({QStringLiteral("word1"), QStringLiteral("word0")}));
    QCOMPARE(labelpoints(*m_panel), pixels);
    // The builder leaves the table on the index of the score it used, for example Bytscore.
    QCOMPARE(t.indexName(), QStringLiteral("By") + scorefield);
}

void TestCloudBuilders::collocateRowCapsAndLoadMore_data()
{
    // own is the row limit for this grid, other the second limit passed in. The table has 120
    // rows, so own decides how many are listed, and the button stays enabled until both limits
    // have reached 100.
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("loadmore");
    QTest::addRow("20 + 20") << 20 << 20 << 20 << true;
    QTest::addRow("100 + 20") << 100 << 20 << 100 << true;
    QTest::addRow("100 + 100") << 100 << 100 << 100 << false;
    QTest::addRow("20 alone") << 20 << 100 << 20 << true;
}

void TestCloudBuilders::collocateRowCapsAndLoadMore()
{
    QFETCH(int, own);
    QFETCH(int, other);
    DataSet &t = hub().MiCollocationsClientDataSet1;
    QList<QStringList> rows;
    // w0 has the best T-score but the lowest frequency, so finding it in the first row rules out
    // an order by frequency.
    for (int i = 0; i < 120; ++i) {
        QStringList r{quoted(QStringLiteral("w%1").arg(i)), QString::number(i + 1)};
        for (int p = 0; p < 8; ++p)
            r << QString::number(p == 3 ? 0 : i % 3); // L1 never: " - "
        r << QString::number(1000 - i) << QStringLiteral("2.5") << QStringLiteral("0.1");
        rows << r;
    }
    filltable(t, kCollocateColumns, rows);
    QPushButton loadmore;
    // A button without a parent takes the place of the window's own, because isEnabled also
    // depends on the parent widgets and would then reflect more than the builder's decision.
    QPushButton *const windows = w().LoadMoreCollocationsAdvGlowButton;
    w().LoadMoreCollocationsAdvGlowButton = &loadmore;
    w().BuildCollocateCloud(m_panel.get(), t, QStringLiteral("lex_form"), QStringLiteral("tscore"), 12, cloudfont(),
                            false, m_grid.get(), own, other);
    // Put back before the first check: a failing QTEST returns at once, and the window would be
    // left with a pointer to a destroyed local.
    w().LoadMoreCollocationsAdvGlowButton = windows;
    QTEST(m_grid->rowCount(), "rows");
    QTEST(loadmore.isEnabled(), "loadmore");
    QCOMPARE(m_grid->columnCount(), 14);
    // Column 11 is the T-score: row number, word, frequency and eight positions fill columns 0 to
    // 10, which makes l1 column 6.
    QCOMPARE(m_grid->sortColumn(), 11);
    QCOMPARE(m_grid->cellValue(1, 0).toString(), QStringLiteral("w0")); // the best T-score
    QCOMPARE(m_grid->cellValue(6, 0).toString(), QStringLiteral(" - "));
    // The number column widens at three digits, counting the header: 20 rows make 21 and get 30
    // pixels, 100 rows make 101 and get 40.
    QCOMPARE(m_grid->columnWidth(0), m_grid->rowCount() + 1 < 100 ? 30 : 40);
}

void TestCloudBuilders::closedScoreTableLeavesEverything()
{
    DataSet &t = hub().DeltapCollocationsClientDataSet1;
    t.close();
    // The MWU builder empties cloud and grid for a closed table; this one must return without
    // touching either. The marked cell and label would be lost if it cleared first.
    m_grid->setColumnCount(3);
    m_grid->setRowCount(2);
    m_grid->setCell(1, 0, QStringLiteral("kept"));
    auto *fixed = new QLabel(QStringLiteral("kept"), m_panel.get());
    w().BuildDeltaPCloud(m_panel.get(), t, 12, cloudfont(), true, m_grid.get(), 20, 100);
    QCOMPARE(kv::ui::wordLabels(m_panel.get()), QList<QLabel *>({fixed}));
    QCOMPARE(m_grid->cellValue(1, 0).toString(), QStringLiteral("kept"));
    QCOMPARE(m_grid->columnCount(), 3);
}

// The real window's Collocations page drawn before any search: "More" has nothing to load.
void TestCloudBuilders::loadMoreNeedsASearch()
{
    TForm5 &win = w();
    // The state before any search. A test that raised this limit earlier in the run would upset
    // this one.
    QCOMPARE(int(win.leftmwulimit), 0);
    // Earlier tests may have left rows in these tables, and the page would draw them.
    for (DataSet *t :
         {&hub().MWUListClientDataSet1, &hub().DeltapCollocationsClientDataSet1, &hub().MiCollocationsClientDataSet1})
        t->close();
    win.CollocationStatisticAdvSmoothComboBox1B->setCurrentIndex(0); // the one drawn from a closed table
    win.MainOfficePager->setActivePage(win.CollocationsTab);
    // Taken after the page change and just before the request. The test then waits for the counter
    // to pass it, so the button is read after a drawing pass and not before.
    const int before = win.drawvisiblecloudsgocount;
    win.drawvisibleclouds();
    KV_TRY_VERIFY(win.drawvisiblecloudsgocount > before);
    QVERIFY(!win.LoadMoreCollocationsAdvGlowButton->isEnabled());
    win.MainOfficePager->setActivePage(win.SearchTab);
}

void TestCloudBuilders::sevenPointRule()
{
    DataSet &t = hub().ClustersClientDataSet1;
    // freq 3600 weighs 60: scale 0.5. 169 weighs 13: 6.5 goes to 6 points, not drawn; 225 weighs
    // 15: 7.5 goes to 8, drawn. The table view lists all three.
    filltable(t,
              {QStringLiteral("cluster string 100"), QStringLiteral("freq int32"), QStringLiteral("length int32"),
               QStringLiteral("texts int32"), QStringLiteral("categories int32")},
              {{quoted(QStringLiteral("of the")), QStringLiteral("3600"), QStringLiteral("2"), QStringLiteral("40"),
                QStringLiteral("9")},
               {quoted(QStringLiteral("in the")), QStringLiteral("169"), QStringLiteral("2"), QStringLiteral("30"),
                QStringLiteral("8")},
               {quoted(QStringLiteral("to the")), QStringLiteral("225"), QStringLiteral("2"), QStringLiteral("20"),
                QStringLiteral("7")}});
    w().BuildClusterCloud(m_panel.get(), t, QStringLiteral("cluster"), QStringLiteral("freq"), 12, cloudfont(), true,
                          m_grid.get());
    QCOMPARE(labeltexts(*m_panel), QStringList({QStringLiteral("of the"), QStringLiteral("to the")}));
    QCOMPARE(labelpoints(*m_panel), QList<int>({40, 11})); // 8 points
    w().BuildClusterCloud(m_panel.get(), t, QStringLiteral("cluster"), QStringLiteral("freq"), 12, cloudfont(), false,
                          m_grid.get());
    // This is packet order, not frequency order, as 169 stands before 225; the missing sort
    // indicator agrees with that.
    QCOMPARE(column(*m_grid, 1),
             QStringList({QStringLiteral("of the"), QStringLiteral("in the"), QStringLiteral("to the")}));
    QCOMPARE(m_grid->headerText(1), QStringLiteral("Cluster"));
    QVERIFY(!m_grid->sortIndicatorShown());
}

void TestCloudBuilders::labelRulesAndSlider()
{
    DataSet &t = hub().SemanticTagsClientDataSet1;
    // Neighbourhood labels of 3 links: "Weather" twice in another case, and one "weak evidence".
    filltable(t,
              {QStringLiteral("semtagdetails string 100"), QStringLiteral("freq3 int32"), QStringLiteral("ll3 float"),
               QStringLiteral("Bayes3 string 40")},
              {{quoted(QStringLiteral("Weather")), QStringLiteral("60"), QStringLiteral("400"),
                quoted(QStringLiteral("Strong evidence"))},
               {quoted(QStringLiteral("WEATHER")), QStringLiteral("50"), QStringLiteral("300"),
                quoted(QStringLiteral("Strong evidence"))},
               {quoted(QStringLiteral("Rain")), QStringLiteral("90"), QStringLiteral("200"),
                quoted(QStringLiteral("weak evidence"))},
               {quoted(QStringLiteral("Snow")), QStringLiteral("40"), QStringLiteral("144"),
                quoted(QStringLiteral("Some evidence"))}});
    // A child of the panel that lives on the stack. It is destroyed first, at the end of this
    // function, and takes itself out of the panel; if the panel went first, it would try to delete
    // this local.
    kv::ui::RangeSlider slider(m_panel.get());
    // The 3 is the number of links and selects the freq3 and Bayes3 columns; 500 is the total the
    // slider's percentages are taken from.
    w().BuildLabelCloud(m_panel.get(), t, QStringLiteral("semtagdetails"), QStringLiteral("ll3"), 3, 500, &slider,
                        m_grid.get(), true, cloudfont(), 12);
    // WEATHER repeats a label already drawn, and Rain is weak evidence despite its 90 hits.
    // Neither counts for the slider: with all 240 hits it would end at 48, not 20.
    QCOMPARE(labeltexts(*m_panel), QStringList({QStringLiteral("Weather"), QStringLiteral("Snow")}));
    // Hits 60 + 40 = 100 of 500: 20 %; the largest, 60: 12 %.
    QVERIFY(!slider.isHidden());
    QCOMPARE(slider.leftPosition(), 12);
    QCOMPARE(slider.rightPosition(), 20);
    // A printf-style format: the two positions fit the first two %d and %% stands for one percent
    // sign, which reads as "12-20% of 500 (3 links)".
    QCOMPARE(slider.trackLabelFormat(), QStringLiteral("%d-%d%% of 500 (3 links)"));

    m_grid->setColumnCount(6);
    m_grid->setRowCount(1); // as the caller prepares it: one empty row
    w().BuildLabelCloud(m_panel.get(), t, QStringLiteral("semtagdetails"), QStringLiteral("ll3"), 3, 500, &slider,
                        m_grid.get(), false, cloudfont(), 12);
    // The builder has to use the prepared empty row and add one more; appending both labels would
    // leave an empty first entry here.
    QCOMPARE(column(*m_grid, 2), QStringList({QStringLiteral("Weather"), QStringLiteral("Snow")}));
    QCOMPARE(m_grid->cellValue(1, 0).toString(), QStringLiteral("Neighbourhood (3 links)"));
    QCOMPARE(m_grid->cellValue(3, 1).toInt(), 40);

    // No total: the slider is hidden.
    w().BuildLabelCloud(m_panel.get(), t, QStringLiteral("semtagdetails"), QStringLiteral("ll3"), 3, 0, &slider,
                        nullptr, true, cloudfont(), 12);
    // isHidden reads the slider's own state. isVisible would not do, being false for a child as
    // long as its panel is not shown.
    QVERIFY(slider.isHidden());
}

void TestCloudBuilders::associatesCaption()
{
    DataSet &t = hub().KeyAssocClientDataSet1;
    filltable(t, {QStringLiteral("themwu string 100"), QStringLiteral("cb_text_count int32")},
              {{quoted(QStringLiteral("salt & pepper")), QStringLiteral("16")},
               {quoted(QStringLiteral("bread")), QStringLiteral("25")}});
    // The cloud view is called with no grid at all. The ampersand must come through as it is,
    // neither doubled nor dropped.
    w().BuildCategoryAssociatesCloud(m_panel.get(), t, 12, nullptr, QStringLiteral("Food"),
                                     QStringLiteral("cb_text_count"), true, cloudfont());
    QCOMPARE(labeltexts(*m_panel), QStringList({QStringLiteral("salt & pepper"), QStringLiteral("bread")}));
    m_grid->setColumnCount(4);
    m_grid->setRowCount(0);
    w().BuildCategoryAssociatesCloud(m_panel.get(), t, 12, m_grid.get(), QStringLiteral("Food & Drink"),
                                     QStringLiteral("cb_text_count"), false, cloudfont());
    // The table view goes by count, 25 before 16, whereas the cloud above kept the packet order.
    QCOMPARE(column(*m_grid, 2), QStringList({QStringLiteral("bread"), QStringLiteral("salt & pepper")}));
    QCOMPARE(m_grid->cellValue(1, 0).toString(), QStringLiteral("Food & Drink"));
    QCOMPARE(m_grid->sortColumn(), 3);
}

KV_WINDOW_TEST_MAIN(TestCloudBuilders)
#include "tst_cloudbuilders.moc"
