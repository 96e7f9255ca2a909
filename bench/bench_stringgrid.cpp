// Times the string grid: fill and first paint of a 10,000-row table of 8 columns (a collocation
// table with its formats), and of a 50,000-row word list with every column fitted to its
// content. Beside them, an anchor in the same run: the same cells as plain texts in a bare
// QTableWidget (the word list fitted by the header's own sampling). Prints the medians of five
// runs and the targets (under 0.5 s and 1.5 s).
// Then a table of 100,000 rows x 8 columns (numbers and texts) step by step: filled, sorted on a
// number column, then on a text column, and painted, each step beside the same step of a bare
// QTableWidget given the same values (numbers as numbers), with the heap each holds per cell.

#include "benchsize.h"
#include "benchtiming.h"

#include "ui/stringgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using kv::ui::StringGrid;

constexpr int kTableRows = 10000, kTableColumns = 8;
constexpr int kListRows = 50000;
const int kRuns = kvbench::sized(5, 1);

// Words of varied length, the same in every run.
QString word(int i)
{
    static const char *const stems[] = {
        "time",  "people",         "way", "government", "understanding", "a", "of", "responsibility",
        "north", "interpretation", "so",  "dog"};
    // The number repeats every 977 and the stem every 12, so a word first returns after 12 * 977 =
    // 11724 steps of i. The 10,000-row table therefore has distinct words, while the longer lists
    // contain duplicates.
    return QString::fromLatin1(stems[i % 12]) + QString::number(i % 977);
}

// The grab draws the widget into a pixmap before it returns, so the first paint falls within the
// caller's timer without waiting for an event loop.
void showAndPaint(QWidget &w)
{
    w.resize(900, 700);
    w.show();
    (void)w.grab(); // the first paint
}

void fillTable(StringGrid &g)
{
    // Lives until the function returns, so the sort at the end also takes place within its scope.
    kv::ui::StringGridFill fill(&g);
    g.setColumnCount(kTableColumns);
    g.setHeaders({QString(), QStringLiteral("Collocate"), QStringLiteral("Frequency"), QStringLiteral("L2"),
                  QStringLiteral("L1"), QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("T-Score")});
    g.setAutoNumberRows(true);
    // Column 2 and the four share columns 3 to 6 get formats of their own. The T-Score in column 7
    // is not named here; the default format set next is the two-decimal one.
    g.floatFormat = [](int column, int, double) {
        if (column == 2)
            return QStringLiteral("%.n");
        return column >= 3 && column <= 6 ? QStringLiteral("%.n%%") : QString();
    };
    g.setDefaultFloatFormat(QStringLiteral("%.2f"));
    g.setRowCount(kTableRows);
    // Column 0 is never written, because the grid numbers its rows itself. The frequencies go from
    // 100000 down to 30007.
    for (int r = 0; r < kTableRows; ++r) {
        g.setCell(1, r, word(r));
        g.setCell(2, r, 100000 - r * 7);
        for (int c = 3; c < 7; ++c)
            g.setCell(c, r, double((r * 13 + c) % 100));
        // The score repeats after 5000 rows, so every value occurs twice and the sort below has
        // ties to deal with. It ranges from 1.0 to about 16.
        g.setCell(7, r, 1.0 + (r % 5000) / 333.0);
    }
    // Sorted once, after all the rows are in, and within the timed fill.
    g.sortByColumn(7, Qt::DescendingOrder);
}

void fillWordList(StringGrid &g)
{
    kv::ui::StringGridFill fill(&g);
    g.setColumnCount(4);
    g.setHeaders({QString(), QStringLiteral("Word"), QStringLiteral("Freq."), QStringLiteral("Per Million")});
    g.setAutoNumberRows(true);
    g.floatFormat = [](int column, int, double) {
        return column == 2 ? QStringLiteral("%.n") : column == 3 ? QStringLiteral("%.2n") : QString();
    };
    g.setRowCount(kListRows);
    for (int r = 0; r < kListRows; ++r) {
        g.setCell(1, r, word(r * 31));
        // Falls by 19 a row, from 1000000 to 50019, so the numbers have five to seven digits and
        // the fitted width depends on the content.
        g.setCell(2, r, kListRows * 20 - r * 19);
        g.setCell(3, r, (kListRows * 20 - r * 19) / 1.25);
    }
    // Fitting comes after the fill because the widths are taken from the cells.
    for (int c = 0; c < 4; ++c)
        g.fitColumn(c);
}

// Column 0 holds the row number as an ordinary item here, so the bare table has a filled cell in
// each column, as the grid shows. With fit set, the columns are sized after the fill and before
// updates are turned on again.
void fillPlain(QTableWidget &g, int rows, int columns, bool fit)
{
    g.setUpdatesEnabled(false);
    g.setColumnCount(columns);
    g.setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        g.setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        g.setItem(r, 1, new QTableWidgetItem(word(r)));
        for (int c = 2; c < columns; ++c)
            g.setItem(r, c, new QTableWidgetItem(QString::number((r * 13 + c) % 100)));
    }
    if (fit)
        g.resizeColumnsToContents();
    g.setUpdatesEnabled(true);
}

// Times fill and first paint together, on a fresh widget for each run. Making and destroying the
// widget stay outside the timer. Grid has to be named at the call, since it cannot be deduced from
// a lambda or a plain function.
template <typename Grid> double run(const std::function<void(Grid &)> &work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        auto g = std::make_unique<Grid>();
        times.push_back(timed([&] {
            work(*g);
            showAndPaint(*g);
        }));
    }
    return median(times);
}

void report(const char *name, double ours, double anchor, double targetMs)
{
    std::printf("%-34s %9.1f ms %9.1f ms %9.0f ms  %s\n", name, ours, anchor, targetMs,
                ours < targetMs ? "met" : "NOT met");
}

// ---- 100,000 x 8, step by step

constexpr int kBigRows = 100000, kBigColumns = 8;
const int kBigRuns = kvbench::sized(3, 1);

// The first four fields are milliseconds, the last is bytes. Their order matters to the braced
// return in bigSteps.
struct Steps {
    double fill = 0, sortNumber = 0, sortText = 0, paint = 0, bytesPerCell = 0;
};

// Bytes in allocated blocks as glibc's allocator counts them. It covers the whole process, so only
// the difference between two readings says something about a grid.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// Column 1 a word, 2 a frequency, 3-6 shares, 7 a second word; column 0 the row number.
QVariant bigValue(int column, int r)
{
    switch (column) {
    case 1:
        return word(r * 7919);
    case 2:
        // The multiplication is unsigned, so it wraps modulo 2^32 by definition and gives the same
        // scattered values in every run. The result lies between 0 and 1000002; r = 1 gives
        // 427799.
        return (r * 2654435761u) % 1000003u;
    case 7:
        return word(r * 31 + 5).toUpper();
    default:
        // Scattered fractions from 0 to about 1429; row 0 of column 3 is 303 / 7, about 43.29.
        return double((r * 13 + column * 101) % 10007) / 7.0;
    }
}

template <typename Grid>
Steps bigSteps(const std::function<void(Grid &)> &fill, const std::function<void(Grid &, int, Qt::SortOrder)> &sort)
{
    std::vector<Steps> runs;
    for (int i = 0; i < kBigRuns; ++i) {
        Steps s;
        // Read before the grid exists, so the figure includes the widget itself as well as its
        // cells. It is spread over 800,000 cells, column 0 among them.
        const qint64 before = heapInUse();
        auto g = std::make_unique<Grid>();
        g->resize(900, 700);
        s.fill = timed([&] { fill(*g); });
        s.bytesPerCell = double(heapInUse() - before) / (double(kBigRows) * kBigColumns);
        // The steps share one grid and their order counts: the text sort starts from rows already
        // ordered by number, and the widget is shown only afterwards, so no earlier step paints
        // it.
        s.sortNumber = timed([&] { sort(*g, 2, Qt::DescendingOrder); });
        s.sortText = timed([&] { sort(*g, 1, Qt::AscendingOrder); });
        s.paint = timed([&] {
            g->show();
            (void)g->grab();
        });
        runs.push_back(s);
    }
    // Takes the median of one field over the runs. Each field is handled separately, so the
    // returned figures may come from different runs.
    auto med = [&runs](double Steps::*field) {
        std::vector<double> v;
        for (const Steps &s : runs)
            v.push_back(s.*field);
        return median(v);
    };
    return {med(&Steps::fill), med(&Steps::sortNumber), med(&Steps::sortText), med(&Steps::paint),
            med(&Steps::bytesPerCell)};
}

void fillBig(StringGrid &g)
{
    // Covers the whole fill and ends before bigSteps starts the first sort.
    kv::ui::StringGridFill fill(&g);
    g.setColumnCount(kBigColumns);
    g.setHeaders({QString(), QStringLiteral("Word"), QStringLiteral("Freq."), QStringLiteral("L2"),
                  QStringLiteral("L1"), QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("Form")});
    g.setAutoNumberRows(true);
    g.setDefaultFloatFormat(QStringLiteral("%.2f"));
    g.setRowCount(kBigRows);
    for (int r = 0; r < kBigRows; ++r)
        for (int c = 1; c < kBigColumns; ++c)
            g.setCell(c, r, bigValue(c, r));
}

void fillBigPlain(QTableWidget &g)
{
    g.setUpdatesEnabled(false);
    g.setColumnCount(kBigColumns);
    g.setRowCount(kBigRows);
    for (int r = 0; r < kBigRows; ++r) {
        // The value is set as a variant and not as text, so the table compares numbers as numbers
        // when it sorts: 9 comes before 10, where texts would put "10" first.
        auto *number = new QTableWidgetItem;
        number->setData(Qt::DisplayRole, r + 1);
        g.setItem(r, 0, number);
        for (int c = 1; c < kBigColumns; ++c) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::DisplayRole, bigValue(c, r));
            g.setItem(r, c, item);
        }
    }
    g.setUpdatesEnabled(true);
}

// Like report, but with the unit passed in, because the heap row counts bytes while the others are
// times.
void reportStep(const char *name, double ours, double anchor, double target, const char *unit)
{
    std::printf("%-34s %9.1f %s %9.1f %s %9.0f %s  %s\n", name, ours, unit, anchor, unit, target, unit,
                ours < target ? "met" : "NOT met");
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform when it is constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const double table = run<StringGrid>(fillTable);
    const double tableAnchor =
        run<QTableWidget>([](QTableWidget &g) { fillPlain(g, kTableRows, kTableColumns, false); });
    const double list = run<StringGrid>(fillWordList);
    const double listAnchor = run<QTableWidget>([](QTableWidget &g) { fillPlain(g, kListRows, 4, true); });

    std::printf("String grid, fill and first paint (median of %d runs)\n", kRuns);
    std::printf("%-34s %12s %12s %12s\n", "workload", "ours", "anchor", "target");
    report("10,000 x 8, formats, sorted", table, tableAnchor, 500);
    report("50,000-row word list, fitted", list, listAnchor, 1500);

    // Both calls use the same values, columns and sort directions, so each step can be compared
    // with its counterpart.
    const Steps big =
        bigSteps<StringGrid>(fillBig, [](StringGrid &g, int c, Qt::SortOrder o) { g.sortByColumn(c, o); });
    const Steps bigAnchor =
        bigSteps<QTableWidget>(fillBigPlain, [](QTableWidget &g, int c, Qt::SortOrder o) { g.sortItems(c, o); });
    std::printf("\n100,000 x 8, numbers and texts, step by step (median of %d runs)\n", kBigRuns);
    std::printf("%-34s %12s %12s %12s\n", "step", "ours", "anchor", "target");
    reportStep("filled", big.fill, bigAnchor.fill, 100, "ms");
    reportStep("sorted on a number column", big.sortNumber, bigAnchor.sortNumber, 100, "ms");
    reportStep("then on a text column", big.sortText, bigAnchor.sortText, 100, "ms");
    reportStep("painted", big.paint, bigAnchor.paint, 100, "ms");
    reportStep("heap per cell", big.bytesPerCell, bigAnchor.bytesPerCell, 100, " B");
    return 0;
}
