// The Frequencies page: each side's search term (and, with components, each of its words) per
// million words of the whole corpus or per text category, as a bar chart or a table.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "frequencycharts.h"
#include "frequencyrules.h"

#include "dataset/dataset.h"
#include "ui/stringgrid.h"

#include <QAbstractButton>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QValueAxis>

#include <algorithm>

using kv::Side;
using kv::dataset::DataSet;
using kv::ui::StringGrid;
namespace rules = kv::results;
namespace charts = kv::freqcharts;

namespace {

// Draws the Frequencies page for the left and right side. drawfrequencies gathers each side's
// rows, token total and category slots first, then takes one of four branches: chart or table,
// whole corpus or categories. Charts need everything gathered beforehand because both sides share
// one scale. The table branches add to what the grid holds, so the grids should be in the state
// resetfrequencygrid leaves, which clearfrequencypanels brings about. The button handler settles
// the toggle pairs and swaps charts for grids before it asks for a redraw.
bool isdown(const QAbstractButton *b)
{
    return b && b->isChecked();
}

// One row of a category summary, read once per redraw.
struct SummaryRow {
    bool searchterm = false;
    QString item;
    qint64 freq = 0;
    // Stays 0 when the table has no such field.
    int textrange = 0;
    QString note;
    QVariant ll, cbclass; // invalid when null
    // Element k holds category k + 1.
    std::array<int, 12> category{};
};

// An absent field and a null value both come out as an invalid variant, which the table shows as a
// dash.
QVariant nullable(const kv::dataset::Field &f)
{
    return f.isValid() && !f.isNull() ? f.value() : QVariant();
}

// The included rows: the search term's, and with components every other row, in table order.
QList<SummaryRow> includedrows(DataSet &t, bool components)
{
    QList<SummaryRow> rows;
    if (!t.isOpen())
        return rows;
    // The fields fetched with findField may be absent, and each is tested with isValid before it
    // is read. The first three are read without such a test.
    const auto issearchterm = t.fieldByName(QStringLiteral("issearchterm"));
    const auto themwu = t.fieldByName(QStringLiteral("themwu"));
    const auto freq = t.fieldByName(QStringLiteral("cb_freq"));
    const auto range = t.findField(QStringLiteral("text_range"));
    const auto note = t.findField(QStringLiteral("text_range_note"));
    const auto ll = t.findField(QStringLiteral("ll"));
    const auto cbclass = t.findField(QStringLiteral("cb_class"));
    std::array<kv::dataset::Field, 12> categories;
    for (int k = 0; k < 12; ++k)
        categories[k] = t.findField(QStringLiteral("category%1").arg(k + 1));
    for (t.first(); !t.eof(); t.next()) {
        const bool term = issearchterm.asInteger() == 1;
        // Without components, only the search term's own rows pass.
        if (!term && !components)
            continue;
        SummaryRow r;
        r.searchterm = term;
        r.item = themwu.asString();
        r.freq = freq.asLargeInt();
        r.textrange = range.isValid() ? range.asInteger() : 0;
        r.note = note.isValid() ? note.asString() : QString();
        r.ll = nullable(ll);
        r.cbclass = nullable(cbclass);
        for (int k = 0; k < 12; ++k)
            r.category[k] = categories[k].isValid() ? categories[k].asInteger() : 0;
        rows.append(r);
    }
    return rows;
}

// Adds up the tokens of all categories; a closed table gives 0. The walk leaves the table at its
// end, so a later reader has to start again with first().
qint64 tokencount(DataSet &t)
{
    qint64 n = 0;
    if (!t.isOpen())
        return 0;
    const auto count = t.fieldByName(QStringLiteral("cb_token_count"));
    for (t.first(); !t.eof(); t.next())
        n += count.asLargeInt();
    return n;
}

// Leaves one blank row and no columns. lastrow relies on that row: it hands it out first instead
// of adding another.
void resetfrequencygrid(StringGrid *grid)
{
    grid->clear();
    grid->clearSpans();
    grid->clearSortState();
    grid->setColumnCount(0);
    grid->setRowCount(1);
    grid->horizontalHeader()->setVisible(true);
}

// The row to write: a new one once the last has column `used` filled.
int lastrow(StringGrid *grid, int used)
{
    const int last = grid->rowCount() - 1;
    // On a fresh grid the single row is blank, so row 0 is returned. Once its column `used` is
    // filled, the next call adds row 1.
    if (last >= 0 && grid->cellValue(used, last).isValid() && !grid->cellText(used, last).isEmpty()) {
        grid->insertRow(grid->rowCount());
        return grid->rowCount() - 1;
    }
    // A grid without rows would give -1, so the result is held at 0.
    return std::max(last, 0);
}

} // namespace

void Form5ResultsPart::FreqTabTablesAdvSmoothToggleButton8Click(QObject *Sender)
{
    const std::pair<QAbstractButton *, QAbstractButton *> pairs[] = {
        {FreqTabGraphsAdvSmoothToggleButton7, FreqTabTablesAdvSmoothToggleButton8},
        {FreqTabWholeCorpusAdvSmoothToggleButton9, FreqTabCategoriesAdvSmoothToggleButton10},
        {FreqTabSearchTermOnlyAdvSmoothToggleButton11, FreqTabComponentsAdvSmoothToggleButton12}};
    // One button of each pair is always down.
    for (auto [a, b] : pairs) {
        // A click that releases one button presses its partner. A Sender outside the pairs changes
        // no button and just refreshes the visibility and the drawing.
        if (Sender == a && !a->isChecked())
            b->setChecked(true);
        else if (Sender == b && !b->isChecked())
            a->setChecked(true);
    }
    // A missing graphs button counts as not pressed, which selects the tables.
    const bool tables = !isdown(FreqTabGraphsAdvSmoothToggleButton7);
    LeftFrequenciesAdvStringGrid1->setVisible(tables);
    RightFrequenciesAdvStringGrid2->setVisible(tables);
    // The grid takes the chart's room.
    for (QChartView *v : {FreqTabLeftAdvGDIPChartView, FreqTabRightAdvGDIPChartView})
        if (v)
            v->setVisible(!tables);
    // Comes last, when the buttons and the visible widgets already agree.
    drawvisibleclouds();
}

// The arguments are row, then column, the reverse of the float format callback below. Column 0
// with the names keeps the default, as do Note and LL in the whole-corpus table; every value
// column of the category table is right-aligned.
Qt::Alignment Form5ResultsPart::LeftFrequenciesAdvStringGrid1GetAlignment(int, int column) const
{
    if (column <= 0)
        return {};
    const bool bycategory = !isdown(FreqTabWholeCorpusAdvSmoothToggleButton9);
    if ((column == 4 || column == 5) && !bycategory)
        return {};
    return Qt::AlignRight | Qt::AlignVCenter;
}

// In the whole-corpus table, the frequency has no decimals, while the rate and LL have two. What
// is left, the text range among it, gets a percent sign, so a range of 37 reads 37%. In the
// category table this holds for all columns.
QString Form5ResultsPart::LeftFrequenciesAdvStringGrid1GetFloatFormat(int column, int) const
{
    if (isdown(FreqTabWholeCorpusAdvSmoothToggleButton9)) {
        if (column == 1)
            return QStringLiteral("%.n");
        if (column == 2 || column == 5)
            return QStringLiteral("%.2n");
    }
    return QStringLiteral("%.n%%");
}

void Form5ResultsPart::clearfrequencypanels()
{
    for (QChartView *v : {FreqTabLeftAdvGDIPChartView, FreqTabRightAdvGDIPChartView})
        if (v)
            charts::clearchart(v);
    // The left grid is reset even when hidden, the right one only when it is not.
    if (LeftFrequenciesAdvStringGrid1) {
        kv::ui::StringGridFill fill(LeftFrequenciesAdvStringGrid1);
        resetfrequencygrid(LeftFrequenciesAdvStringGrid1);
    }
    if (RightFrequenciesAdvStringGrid2 && !RightFrequenciesAdvStringGrid2->isHidden())
        resetfrequencygrid(RightFrequenciesAdvStringGrid2);
}

void Form5ResultsPart::drawfrequencies()
{
    TForm5 &w = form();
    // A hidden right panel takes the right side out of the drawing, even if its tables are open.
    const bool rightshown = !FrequenciesMainRightAdvSmoothPanel->isHidden();
    // A DIY side has no categories table to rely on: its size and its category names and shares
    // come from values kept by the window.
    const bool leftdiy = ResultSource == rsLeftDIY || ResultSource == rsBothDIY;
    const bool rightdiy = ResultSource == rsRightDIY || ResultSource == rsBothDIY;
    DataSet &leftcats = Form2->LeftCorpusCategoriesClientDataSet1;
    DataSet &rightcats = Form2->RightCorpusCategoriesClientDataSet2;
    DataSet &leftsummary = Form2->CategorySummaryClientDataSet1;
    DataSet &rightsummary = Form2->CategorySummaryClientDataSet2;
    const bool leftdata = leftcats.isOpen() || leftdiy;
    const bool rightdata = (rightcats.isOpen() || rightdiy) && rightshown;
    // Needs corpus figures from one side at least and an open summary. On this early return the
    // panels stay as they are.
    if (!(leftdata || rightdata) || !(leftsummary.isOpen() || (rightsummary.isOpen() && rightshown)))
        return;

    // What one side needs for any of the four branches. With drawn false the side is skipped by
    // each of them and its rows stay empty.
    struct SideDraw {
        bool drawn = false, diy = false, wascompare = false;
        DataSet *categories = nullptr;
        QChartView *view = nullptr;
        StringGrid *grid = nullptr;
        QList<SummaryRow> rows;
        qint64 n = 0;
        rules::CategorySlots catslots;
    };
    const bool components = isdown(FreqTabComponentsAdvSmoothToggleButton12);
    SideDraw sides[2];
    sides[0] = {leftsummary.isOpen(),
                leftdiy,
                LeftDIYwasCompareDIYCorpus,
                &leftcats,
                FreqTabLeftAdvGDIPChartView,
                LeftFrequenciesAdvStringGrid1,
                {},
                0,
                {}};
    sides[1] = {rightsummary.isOpen() && rightshown,
                rightdiy,
                RightDIYwasCompareDIYCorpus,
                &rightcats,
                FreqTabRightAdvGDIPChartView,
                RightFrequenciesAdvStringGrid2,
                {},
                0,
                {}};
    DataSet *summaries[2] = {&leftsummary, &rightsummary};
    for (int i = 0; i < 2; ++i) {
        SideDraw &s = sides[i];
        if (s.drawn)
            s.rows = includedrows(*summaries[i], components);
        // The size of a DIY corpus is a stored number; the compare corpus and the main one keep
        // theirs in different places.
        const qint64 diysize = s.wascompare ? DIYOpenCompareCorpusAdvGlowButton27Tag : w.DIYWordlistSummaryLabelTag;
        s.n = s.diy ? diysize : tokencount(*s.categories);
        if (s.diy) {
            s.catslots = s.wascompare
                             ? rules::diyslots(w.DIYothercategorynamelist, w.DIYothercategoryproportions, diysize)
                             : rules::diyslots(w.DIYCategoryNameList, w.DIYCategoryProportions, diysize);
        } else if (s.drawn && s.categories->isOpen()) {
            DataSet &t = *s.categories;
            const auto id = t.fieldByName(QStringLiteral("idcb_text_categories"));
            const auto name = t.fieldByName(QStringLiteral("cb_category"));
            const auto share = t.fieldByName(QStringLiteral("cb_overall_proportion"));
            for (t.first(); !t.eof(); t.next()) {
                const int k = id.asInteger();
                // Slots are numbered from 0 and ids from 1, so id 12 fills slot 11. Ids outside 1
                // to 12 are dropped, as they would fall outside the slots.
                if (k >= 1 && k <= 12)
                    s.catslots[k - 1] = {name.asString(), share.asInteger()};
            }
        }
    }

    chartoffsetmultiplier = rules::chartoffsetmultiplier(w.width());
    const bool chartview = isdown(FreqTabGraphsAdvSmoothToggleButton7);
    const bool wholecorpus = isdown(FreqTabWholeCorpusAdvSmoothToggleButton9);
    charts::ChartStyle style;
    style.font = w.ChartFont;
    // The order of the buttons becomes the order of the chart colours.
    for (QPushButton *b : w.chartcolourbuttons())
        style.colours.append(w.colourfromvalue(w.chartbuttoncolour(b)));

    if (wholecorpus && chartview) {
        // The largest rate of both drawn sides sets one common maximum, so bars of equal length
        // mean equal rates left and right. A row without a rate counts as 0 here.
        int m = 0;
        for (const SideDraw &s : sides)
            if (s.drawn)
                for (const SummaryRow &r : s.rows)
                    m = std::max(m, rules::chartceiling(rules::permillion(r.freq, s.n).value_or(0)));
        for (const SideDraw &s : sides) {
            if (!s.drawn)
                continue;
            QList<charts::WholeCorpusBar> bars;
            // The rate is passed on as an optional value, so a missing one stays distinct from 0,
            // while the label gives the raw frequency.
            for (const SummaryRow &r : s.rows)
                bars.append({r.item, rules::permillion(r.freq, s.n), r.searchterm,
                             QStringLiteral("Freq. ") + kv::ui::formatNumber(QStringLiteral("%.n"), double(r.freq))});
            charts::drawwholecorpus(s.view, bars, rules::wholecorpusmaximum(m, chartoffsetmultiplier),
                                    rules::wholecorpusvalueformat(m), style);
        }
    } else if (wholecorpus) {
        for (const SideDraw &s : sides) {
            if (!s.drawn)
                continue;
            StringGrid *g = s.grid;
            kv::ui::StringGridFill fill(g);
            g->setColumnCount(7);
            g->setHorizontalHeaderLabels({QString(), QStringLiteral("Frequency"), QStringLiteral("Per Million"),
                                          QStringLiteral("Text Range %"), QStringLiteral("Note"), QStringLiteral("LL"),
                                          QStringLiteral("Bayes")});
            // Set as soon as one row has an LL value; it decides below whether the last two
            // columns get any room.
            bool anyll = false;
            for (const SummaryRow &r : s.rows) {
                // Column 1 is the test column because the frequency is written in every round, so
                // each item gets its own row.
                const int row = lastrow(g, 1);
                g->setCellText(0, row, r.item);
                g->setCell(1, row, r.freq);
                const auto pm = rules::permillion(r.freq, s.n);
                // A dash stands for a rate that cannot be given, so it is not mistaken for 0.
                g->setCell(2, row, pm ? QVariant(*pm) : QVariant(QStringLiteral(" - ")));
                g->setCell(3, row, r.textrange);
                g->setCellText(4, row, r.note);
                g->setCell(5, row, r.ll.isValid() ? QVariant(r.ll.toDouble()) : QVariant(QStringLiteral(" - ")));
                g->setCellText(6, row, rules::evidencewords(r.cbclass));
                anyll = anyll || r.ll.isValid();
            }
            for (int c = 1; c <= 4; ++c)
                g->setShownColumnWidth(c, 30);
            // Without any LL value, LL and Bayes get width 0, and the growing below stops at
            // column 4 to keep them so.
            for (int c = 5; c <= 6; ++c)
                g->setShownColumnWidth(c, anyll ? 30 : 0);
            for (int c = 0; c <= (anyll ? 6 : 4); ++c)
                g->growColumn(c);
        }
    } else if (chartview) {
        // The common maximum covers the corpus shares as well as the items' values, since both are
        // drawn in the same chart. Only filled slots count, because no others are drawn.
        int m = 0;
        for (const SideDraw &s : sides)
            if (s.drawn) {
                m = std::max(m, rules::largestshare(s.catslots));
                const QList<int> filled = rules::filledslots(s.catslots);
                for (const SummaryRow &r : s.rows)
                    for (int k : filled)
                        m = std::max(m, r.category[k - 1]);
            }
        for (const SideDraw &s : sides) {
            if (!s.drawn)
                continue;
            charts::CategoryChart c;
            // The list holds slot numbers from 1, hence the k - 1 below: a list of 1 and 3 reads
            // elements 0 and 2. Names, shares and series values all follow this list, which keeps
            // them in step.
            const QList<int> filled = rules::filledslots(s.catslots);
            for (int k : filled) {
                c.categories.append(s.catslots[k - 1].name);
                c.wholecorpus.append(s.catslots[k - 1].share);
            }
            // Starts afresh for each side, and the first item gets number 1, so the nth item has
            // the same colour left and right.
            int i = 0;
            for (const SummaryRow &r : s.rows) {
                charts::CategorySeries series;
                series.name = r.item;
                series.colour = rules::itemcolourslot(++i);
                for (int k : filled)
                    series.values.append(r.category[k - 1]);
                c.series.append(series);
            }
            c.maximum = rules::categorymaximum(m, chartoffsetmultiplier);
            c.lastformat = rules::categoryvalueformat(m);
            charts::drawbycategory(s.view, c, style);
        }
    } else {
        for (const SideDraw &s : sides) {
            if (!s.drawn)
                continue;
            StringGrid *g = s.grid;
            kv::ui::StringGridFill fill(g);
            // Column 1 starts without a header; addcolumn takes it as the first free one.
            g->setColumnCount(2);
            g->setHeader(0, QStringLiteral("Category"));
            // Each row stands for its own slot, so an id missing from the table leaves no value
            // in another category's row.
            const QList<int> filled = rules::filledslots(s.catslots);
            // Grid row i stands for filled[i]. The loops that write the values below count on the
            // same order.
            for (int k : filled)
                g->setCellText(0, lastrow(g, 0), s.catslots[k - 1].name);
            // Uses the last column if it has no header yet, else appends one. With two items the
            // calls return columns 1 and 2, and the whole corpus gets column 3.
            auto addcolumn = [g](const QString &header) {
                int c = g->columnCount() - 1;
                if (!g->headerText(c).isEmpty())
                    g->setColumnCount(++c + 1);
                g->setHeader(c, header);
                return c;
            };
            for (const SummaryRow &r : s.rows) {
                const int c = addcolumn(r.item);
                for (int row = 0; row < filled.size(); ++row)
                    g->setCell(c, row, r.category[filled[row] - 1]);
            }
            // Added after the items, so the corpus shares stand in the last column for comparison.
            const int c = addcolumn(QStringLiteral("Whole corpus"));
            for (int row = 0; row < filled.size(); ++row)
                g->setCell(c, row, s.catslots[filled[row] - 1].share);
            g->setShownColumnWidth(0, 20);
            g->setShownColumnWidth(1, 30);
            g->growColumn(0);
            g->growColumn(1);
        }
    }
}
