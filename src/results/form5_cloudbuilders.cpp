// The six cloud builders: one result table drawn as a word cloud on its panel, or listed in the
// view's grid, with one skeleton. The layout is the cloud panel's; the rules are kv_results'.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "cloudrules.h"

#include "dataset/dataset.h"
#include "ui/cloudpanel.h"
#include "ui/rangeslider.h"
#include "ui/stringgrid.h"

#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>
#include <optional>

using kv::dataset::DataSet;
using kv::results::CloudKind;
using kv::ui::CloudLayout;
using kv::ui::CloudPanel;
using kv::ui::StringGrid;
namespace kr = kv::results;

namespace {

// Fills a panel with words sized by weight, or a grid with the rows behind them, from one result
// table a call. A builder clears the panel, makes a CloudLayout, walks the table from its first
// row and, as cloudview says, places a label or writes a grid row, then shades the labels. In
// cloud view the walk stops once the layout is finished, so the table's order decides which words
// get in. The Delta P and collocate builders share buildscorecloud; the label and category
// builders add to a grid they do not prepare, so several calls can fill one.
const QString kPositions[8] = {QStringLiteral("l4"), QStringLiteral("l3"), QStringLiteral("l2"), QStringLiteral("l1"),
                               QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3"), QStringLiteral("r4")};
const QStringList kPositionHeaders = {QStringLiteral("L4"), QStringLiteral("L3"), QStringLiteral("L2"),
                                      QStringLiteral("L1"), QStringLiteral("R1"), QStringLiteral("R2"),
                                      QStringLiteral("R3"), QStringLiteral("R4")};

// This reader and the two after it take the row the table's cursor stands on, so a loop must
// finish its reads before it calls next().
int integer(DataSet &t, const QString &field)
{
    return t.fieldByName(field).asInteger();
}

double real(DataSet &t, const QString &field)
{
    return t.fieldByName(field).asFloat();
}

QString text(DataSet &t, const QString &field)
{
    return t.fieldByName(field).asString();
}

// A fresh grid: its header only, rows numbered in column 0 and no sort.
void preparegrid(StringGrid *g, const QStringList &headers)
{
    g->clearGrid();
    // The header list fixes the column count, so the columns a builder writes must fit its list:
    // five headers allow columns 0 to 4.
    g->setColumnCount(int(headers.size()));
    g->setRowCount(0);
    g->setHeaders(headers);
    // The collocation grids are reused from one measure to the next. The empty order replaces the
    // one buildscorecloud set for an earlier table with another number of columns.
    g->setColumnOrder({});
    g->setAutoNumberRows(true);
    g->setSortIndicatorShown(false);
}

// The row an item is written to: the last one while its column 1 is still empty, so a grid
// prepared with an empty row uses that first.
int appendrow(StringGrid *g)
{
    const int last = g->rowCount() - 1;
    // Without rows last is -1, and the first test keeps cellValue from being asked for that row. A
    // row counts as taken once column 1 holds text, so the caller fills column 1 before it asks
    // for another row.
    if (last >= 0 && g->cellValue(1, last).toString().isEmpty())
        return last;
    g->insertRow(g->rowCount());
    return g->rowCount() - 1;
}

// A count at a position: " - " where the collocate never stands there.
QVariant positioncount(int n)
{
    // Zero and negative counts give the dash text, counts from 1 up stay numbers: 0 is shown as "
    // - ", 3 as 3.
    return n < 1 ? QVariant(QStringLiteral(" - ")) : QVariant(n);
}

// Call this once the rows are in, as the count is read only here. 98 rows count as 99 and keep
// width 30; 99 rows count as 100 and get 40.
void numbercolumnwidth(StringGrid *g)
{
    // The header counts as a row.
    g->setShownColumnWidth(0, g->rowCount() + 1 < 100 ? 30 : 40);
}

// Meant for the end of a builder, after the column widths are set: a width set later would undo
// the room made here for the arrow.
void sortdescending(StringGrid *g, int column)
{
    g->sortByColumn(column, Qt::DescendingOrder);
    g->setSortIndicatorShown(true);
    // The arrow takes room from the header's text: "T-Score" is not cut to "-Score".
    g->growColumn(column);
}

// Orders a score table from its best row down, by an index of its own.
void orderbyscore(DataSet &t, const QString &field)
{
    // A redraw adds an index of the same name again, so the old definitions go first. This drops
    // the table's other index definitions too.
    t.clearIndexDefs();
    t.addIndex(QStringLiteral("By") + field, field, kv::dataset::ixDescending);
    t.setIndexName(QStringLiteral("By") + field);
    // The cursor must stand on the best row on return, since buildscorecloud reads its multiplier
    // from there before the loop starts.
    t.first();
}

// The Delta P and collocate clouds: a score table read from its best row down, the weights
// stretched by the best score, the grid capped at the side's own limit. writescores fills the
// row's score columns.
void buildscorecloud(CloudPanel *panel, DataSet &table, CloudKind kind, const QString &wordfield,
                     const QString &scorefield, const QStringList &headers, int limit, const QFont &cloudfont,
                     bool cloudview, StringGrid *grid, int ownlimit, const std::function<void(int row)> &writescores)
{
    kv::ui::ClearCloudPanel(panel);
    if (grid)
        preparegrid(grid, headers);
    CloudLayout layout(panel, kind, cloudfont, limit);
    orderbyscore(table, scorefield);
    // Rows are in descending order, so this first score is the highest one. An empty table has no
    // score to read and takes 1. The multiplier stays the same for the whole walk, which keeps the
    // words in proportion to each other.
    const int m = table.eof() ? 1 : kr::scoremultiplier(real(table, scorefield));
    int rows = 0;
    // Only the cloud view asks the layout whether it is finished. No label is placed in the grid
    // view, where the row limit below ends the walk instead.
    for (; !table.eof() && (!cloudview || !layout.finished()); table.next()) {
        if (cloudview) {
            layout.place(text(table, wordfield), kr::cloudweight(real(table, scorefield) * m));
        } else if (grid) {
            // The best rows come first, so the cap cuts off the weakest: with ownlimit 100, rows 1
            // to 100 are written and the next one ends the loop.
            if (rows >= ownlimit)
                break;
            ++rows;
            const int r = appendrow(grid);
            grid->setCell(1, r, text(table, wordfield));
            grid->setCell(2, r, integer(table, QStringLiteral("cb_freq")));
            // The positions fill columns 3 to 10 in reading order, left to right: i = 0 puts l4 in
            // column 3, i = 4 puts r1 in column 7.
            for (int i = 0; i < 8; ++i)
                grid->setCell(3 + i, r, positioncount(integer(table, kPositions[i])));
            // The callback reads the table's current row and writes from column 11 on. It runs
            // only when there is a grid, so the lambdas may use their grid pointer unchecked.
            writescores(r);
        }
    }
    kv::ui::ShadeCloudLabels(panel);
    // The scores next to the frequency, as in the log-likelihood table: a side of a comparison
    // shows them without scrolling past the eight positions.
    if (grid) {
        // The order holds column numbers, not positions on screen. With the 13 columns of the
        // Delta P table it becomes 0, 1, 2, 11, 12; cells are still written and sorted by their
        // own numbers.
        QList<int> order = {0, 1, 2};
        for (int c = 11; c < grid->columnCount(); ++c)
            order.append(c);
        grid->setColumnOrder(order);
    }
}

} // namespace

// Both limits go to the rule because the button serves the two sides together. A builder reaches
// this only with a grid, since it returns earlier without one.
void Form5ResultsPart::applyloadmorecollocationsrule(int ownlimit, int otherlimit)
{
    if (LoadMoreCollocationsAdvGlowButton)
        LoadMoreCollocationsAdvGlowButton->setEnabled(kr::loadmorecollocations(ownlimit, otherlimit));
}

void Form5ResultsPart::BuildMWUCollocationCloud(CloudPanel *panel, StringGrid *grid, DataSet &table, int limit,
                                                const QFont &cloudfont, bool cloudview, int ownlimit, int otherlimit)
{
    // A closed table is swapped for the empty one, so the panel is still cleared and the grid
    // still gets its header.
    DataSet &t = table.isOpen() ? table : Form2->EmptyClientDataSet1;
    // Log-likelihood is the weight when its radio item is ticked, and also when that item does not
    // exist.
    const bool usell = !form().UseLLStatforLLCloudRadioItem25 || form().UseLLStatforLLCloudRadioItem25->isChecked();
    kv::ui::ClearCloudPanel(panel);
    // The fill lives until the function returns or throws, so it spans the widths and the sort as
    // well as the rows. Without a grid none is made.
    std::optional<kv::ui::StringGridFill> fill;
    if (grid) {
        fill.emplace(grid);
        preparegrid(grid, {QString(), QStringLiteral("Collocation"), QStringLiteral("Frequency"),
                           QStringLiteral("Log-likelihood"), QStringLiteral("Bayes Factor")});
    }
    CloudLayout layout(panel, CloudKind::MWUCollocations, cloudfont, limit);
    if (t.isOpen())
        for (t.first(); !t.eof() && (!cloudview || !layout.finished()); t.next()) {
            // The log-likelihood is rounded before it becomes a weight, while the grid below gets
            // the unrounded value. The other choice weighs by plain frequency.
            const double v = usell ? double(kr::cloudRound(real(t, QStringLiteral("ll"))))
                                   : double(integer(t, QStringLiteral("cb_freq")));
            const int weight = kr::cloudweight(v);
            if (cloudview) {
                layout.place(text(t, QStringLiteral("themwu")), weight);
            } else if (grid) {
                // The rows are not capped at ownlimit here: the grid lists the whole table, and
                // the limits only reach the button rule at the end.
                const int r = appendrow(grid);
                grid->setCell(1, r, text(t, QStringLiteral("themwu")));
                grid->setCell(2, r, integer(t, QStringLiteral("cb_freq")));
                grid->setCell(3, r, real(t, QStringLiteral("ll")));
                grid->setCell(4, r, kr::mwuevidence(integer(t, QStringLiteral("cb_class"))));
            }
        }
    kv::ui::ShadeCloudLabels(panel);
    if (!grid)
        return;
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->fitColumn(c);
    numbercolumnwidth(grid);
    for (int c = 1; c <= 4; ++c)
        grid->growColumn(c);
    // The grid is sorted by log-likelihood even when the cloud is weighted by frequency.
    sortdescending(grid, 3);
    applyloadmorecollocationsrule(ownlimit, otherlimit);
}

void Form5ResultsPart::BuildDeltaPCloud(CloudPanel *panel, DataSet &table, int limit, const QFont &cloudfont,
                                        bool cloudview, StringGrid *grid, int ownlimit, int otherlimit)
{
    // A closed table ends the call before anything is cleared, so the panel and the grid stay as
    // they were.
    if (!table.isOpen())
        return;
    std::optional<kv::ui::StringGridFill> fill;
    if (grid)
        fill.emplace(grid);
    buildscorecloud(panel, table, CloudKind::DeltaP, QStringLiteral("thecollocation"), QStringLiteral("deltap"),
                    QStringList{QString(), QStringLiteral("Collocation"), QStringLiteral("Frequency")} +
                        kPositionHeaders + QStringList{QStringLiteral("Delta P"), QStringLiteral("\u2194")},
                    limit, cloudfont, cloudview, grid, ownlimit, [&table, grid](int r) {
                        // Columns 11 and 12 follow the eight positions. A nonzero islr gives the
                        // right arrow, zero the left one.
                        grid->setCell(11, r, real(table, QStringLiteral("deltap")));
                        grid->setCell(12, r,
                                      integer(table, QStringLiteral("islr")) != 0 ? QStringLiteral("\u2192")
                                                                                  : QStringLiteral("\u2190"));
                    });
    if (!grid)
        return;
    // The widths go back to small values before growColumn runs, so a width left by an earlier
    // table does not carry over.
    grid->setShownColumnWidth(1, 40);
    grid->setShownColumnWidth(2, 40);
    for (int c = 3; c <= 11; ++c)
        grid->setShownColumnWidth(c, 20);
    grid->setShownColumnWidth(12, 10);
    for (int c = 1; c <= 12; ++c)
        grid->growColumn(c);
    numbercolumnwidth(grid);
    sortdescending(grid, 11);
    applyloadmorecollocationsrule(ownlimit, otherlimit);
}

void Form5ResultsPart::BuildCollocateCloud(CloudPanel *panel, DataSet &table, const QString &wordfield,
                                           const QString &scorefield, int limit, const QFont &cloudfont, bool cloudview,
                                           StringGrid *grid, int ownlimit, int otherlimit)
{
    // As in the Delta P builder, a closed table leaves the panel and the grid untouched.
    if (!table.isOpen())
        return;
    std::optional<kv::ui::StringGridFill> fill;
    if (grid)
        fill.emplace(grid);
    // The chosen score orders the table, so it also decides which rows fall under ownlimit: by
    // mi3score the best MI3 rows are listed. The three scores are written whichever one is chosen.
    buildscorecloud(panel, table, CloudKind::Collocates, wordfield, scorefield,
                    QStringList{QString(), QStringLiteral("Collocate"), QStringLiteral("Frequency")} +
                        kPositionHeaders +
                        QStringList{QStringLiteral("T-Score"), QStringLiteral("MI3"), QStringLiteral("Dice")},
                    limit, cloudfont, cloudview, grid, ownlimit, [&table, grid](int r) {
                        grid->setCell(11, r, real(table, QStringLiteral("tscore")));
                        grid->setCell(12, r, real(table, QStringLiteral("mi3score")));
                        grid->setCell(13, r, real(table, QStringLiteral("dicescore")));
                    });
    if (!grid)
        return;
    grid->setShownColumnWidth(1, 40);
    grid->setShownColumnWidth(2, 40);
    for (int c = 3; c <= 13; ++c)
        grid->setShownColumnWidth(c, 20);
    // Column 11 has to be grown before the next loop, which starts columns 12 and 13 from its
    // width.
    for (int c : {1, 2, 11})
        grid->growColumn(c);
    for (int c : {12, 13}) {
        grid->setShownColumnWidth(c, grid->shownColumnWidth(11));
        grid->growColumn(c);
    }
    for (int c = 3; c <= 10; ++c)
        grid->growColumn(c);
    numbercolumnwidth(grid);
    // The sort column follows the score field: mi3score gives 12, where the callback wrote it. A
    // field that is none of the three sorts by the collocate itself in column 1.
    const int sortcolumn = scorefield == QLatin1String("tscore")      ? 11
                           : scorefield == QLatin1String("mi3score")  ? 12
                           : scorefield == QLatin1String("dicescore") ? 13
                                                                      : 1;
    sortdescending(grid, sortcolumn);
    applyloadmorecollocationsrule(ownlimit, otherlimit);
}

void Form5ResultsPart::BuildClusterCloud(CloudPanel *panel, DataSet &table, const QString &wordfield,
                                         const QString &valuefield, int limit, const QFont &cloudfont, bool cloudview,
                                         StringGrid *grid)
{
    kv::ui::ClearCloudPanel(panel);
    std::optional<kv::ui::StringGridFill> fill;
    if (grid) {
        fill.emplace(grid);
        preparegrid(grid, {QString(), QStringLiteral("Cluster"), QStringLiteral("Length"), QStringLiteral("Frequency"),
                           QStringLiteral("Texts"), QStringLiteral("Categories")});
    }
    CloudLayout layout(panel, CloudKind::Clusters, cloudfont, limit);
    if (table.isOpen())
        for (table.first(); !table.eof() && (!cloudview || !layout.finished()); table.next()) {
            // The weight is the whole number in valuefield, which the grid also shows as the
            // frequency in column 3.
            const int weight = kr::cloudweight(integer(table, valuefield));
            if (cloudview) {
                // A label refused here is skipped without ending the walk, so later rows are still
                // tried until the layout is finished.
                if (kr::acceptsmalllabel(layout.labelNumber(), weight, layout.scale()))
                    layout.place(text(table, wordfield), weight);
            } else if (grid) {
                const int r = appendrow(grid);
                grid->setCell(1, r, text(table, wordfield));
                grid->setCell(2, r, integer(table, QStringLiteral("length")));
                grid->setCell(3, r, integer(table, valuefield));
                grid->setCell(4, r, integer(table, QStringLiteral("texts")));
                grid->setCell(5, r, integer(table, QStringLiteral("categories")));
            }
        }
    kv::ui::ShadeCloudLabels(panel);
    if (!grid)
        return;
    numbercolumnwidth(grid);
    for (int c = 2; c <= 5; ++c)
        grid->setShownColumnWidth(c, 80);
    grid->setShownColumnWidth(1, 40);
    for (int c = 1; c <= 5; ++c)
        grid->growColumn(c);
    // Cluster rows are not sorted here and keep the table's order, so no arrow is shown.
    grid->setSortIndicatorShown(false);
}

void Form5ResultsPart::BuildLabelCloud(CloudPanel *panel, DataSet &table, const QString &wordfield,
                                       const QString &valuefield, int neighbourhood, int totalhits,
                                       kv::ui::RangeSlider *slider, StringGrid *grid, bool cloudview,
                                       const QFont &cloudfont, int limit)
{
    // The grid is not cleared or given headers here: drawlabelsside calls this up to four times
    // with one grid, and the rows of each call add to those before.
    kv::ui::ClearCloudPanel(panel);
    std::optional<kv::ui::StringGridFill> fill;
    if (grid)
        fill.emplace(grid);
    CloudLayout layout(panel, CloudKind::Labels, cloudfont, limit);
    const int k = neighbourhood;
    // The neighbourhood picks the fields: 0 reads freq and featurevalue, 2 reads freq2 and Bayes2.
    const QString freqfield = k == 0 ? QStringLiteral("freq") : QStringLiteral("freq%1").arg(k);
    QSet<QString> seen;
    qint64 sum = 0, maximum = 0;
    if (table.isOpen())
        for (table.first(); !table.eof() && (!cloudview || !layout.finished()); table.next()) {
            const QString word = text(table, wordfield);
            // The set of seen words outlives the row, so labelrow can judge a word against those
            // before it. It is called before the weight test, also for words which that test then
            // drops.
            const kr::LabelRow row =
                kr::labelrow(seen, word, k == 0 ? integer(table, QStringLiteral("featurevalue")) : 0, k,
                             k == 0 ? QString() : text(table, QStringLiteral("Bayes%1").arg(k)));
            const int weight = kr::cloudweight(kr::cloudRound(real(table, valuefield)));
            // This test holds for both views: a row that labelrow rejects, or one of weight 0, is
            // missing from the grid too.
            if (!row.keep || weight <= 0)
                continue;
            const int freq = integer(table, freqfield);
            if (cloudview) {
                if (!kr::acceptsmalllabel(layout.labelNumber(), weight, layout.scale()))
                    continue;
                layout.place(word, weight);
                // Only words handed to the layout count towards the slider; a label refused as too
                // small adds nothing. The sum is 64 bits wide because many int frequencies are
                // added up.
                sum += freq;
                maximum = std::max<qint64>(maximum, freq);
            } else if (grid) {
                const int r = appendrow(grid);
                grid->setCell(1, r, row.group);
                grid->setCell(2, r, word);
                grid->setCell(3, r, freq);
                grid->setCell(4, r, real(table, valuefield));
                grid->setCell(5, r, row.evidence);
            }
        }
    kv::ui::ShadeCloudLabels(panel);
    if (cloudview && slider) {
        const kr::LabelSlider s = kr::labelslider(sum, maximum, totalhits, k);
        if (!s.shown) {
            slider->hide();
        } else {
            // The maximum is set first, so that the two positions are placed on a scale up to 100.
            slider->setMaximum(100);
            slider->setPositions(s.left, s.right);
            slider->setTrackLabelFormat(s.format);
            slider->show();
        }
    }
}

void Form5ResultsPart::BuildCategoryAssociatesCloud(CloudPanel *panel, DataSet &table, int limit, StringGrid *grid,
                                                    const QString &caption, const QString &valuefield, bool cloudview,
                                                    const QFont &cloudfont)
{
    // The grid is left as it is, since drawassociatesside calls this for up to three groups and
    // their rows share one grid.
    kv::ui::ClearCloudPanel(panel);
    std::optional<kv::ui::StringGridFill> fill;
    if (grid)
        fill.emplace(grid);
    CloudLayout layout(panel, CloudKind::CategoryAssociates, cloudfont, limit);
    if (table.isOpen())
        for (table.first(); !table.eof() && (!cloudview || !layout.finished()); table.next()) {
            const int weight = kr::cloudweight(integer(table, valuefield));
            if (cloudview) {
                if (kr::acceptsmalllabel(layout.labelNumber(), weight, layout.scale()))
                    layout.place(text(table, QStringLiteral("themwu")), weight);
            } else if (grid) {
                const int r = appendrow(grid);
                // The caption in column 1 tells the groups apart once their rows stand together.
                grid->setCell(1, r, caption);
                grid->setCell(2, r, text(table, QStringLiteral("themwu")));
                grid->setCell(3, r, integer(table, valuefield));
            }
        }
    kv::ui::ShadeCloudLabels(panel);
    if (!grid)
        return;
    // Column 0 holds nothing here; as in the label tables it keeps a pixel.
    grid->setShownColumnWidth(0, 1);
    for (int c = 1; c <= 3; ++c) {
        grid->setShownColumnWidth(c, 80);
        grid->growColumn(c);
    }
    // The sort takes in the rows of groups written by earlier calls, so after the last group the
    // rows are ordered by value across the groups.
    sortdescending(grid, 3);
}
