// Times the string grid: fill and first paint of a 10,000-row table of 8 columns (a collocation
// table with its formats), and of a 50,000-row word list with every column fitted to its
// content. Beside them, an anchor in the same run: the same cells as plain texts in a bare
// QTableWidget (the word list fitted by the header's own sampling). Prints the medians of five
// runs and the targets (under 0.5 s and 1.5 s).

#include "benchtiming.h"

#include "ui/stringgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <cstdio>
#include <memory>

namespace {

using kv::ui::StringGrid;

constexpr int kTableRows = 10000, kTableColumns = 8;
constexpr int kListRows = 50000;
constexpr int kRuns = 5;

// Words of varied length, the same in every run.
QString word(int i)
{
    static const char *const stems[] = {
        "time",  "people",         "way", "government", "understanding", "a", "of", "responsibility",
        "north", "interpretation", "so",  "dog"};
    return QString::fromLatin1(stems[i % 12]) + QString::number(i % 977);
}

void showAndPaint(QWidget &w)
{
    w.resize(900, 700);
    w.show();
    (void)w.grab(); // the first paint
}

void fillTable(StringGrid &g)
{
    kv::ui::StringGridFill fill(&g);
    g.setColumnCount(kTableColumns);
    g.setHeaders({QString(), QStringLiteral("Collocate"), QStringLiteral("Frequency"), QStringLiteral("L2"),
                  QStringLiteral("L1"), QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("T-Score")});
    g.setAutoNumberRows(true);
    g.floatFormat = [](int column, int, double) {
        if (column == 2)
            return QStringLiteral("%.n");
        return column >= 3 && column <= 6 ? QStringLiteral("%.n%%") : QString();
    };
    g.setDefaultFloatFormat(QStringLiteral("%.2f"));
    g.setRowCount(kTableRows);
    for (int r = 0; r < kTableRows; ++r) {
        g.setCell(1, r, word(r));
        g.setCell(2, r, 100000 - r * 7);
        for (int c = 3; c < 7; ++c)
            g.setCell(c, r, double((r * 13 + c) % 100));
        g.setCell(7, r, 1.0 + (r % 5000) / 333.0);
    }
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
        g.setCell(2, r, kListRows * 20 - r * 19);
        g.setCell(3, r, (kListRows * 20 - r * 19) / 1.25);
    }
    for (int c = 0; c < 4; ++c)
        g.fitColumn(c);
}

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

} // namespace

int main(int argc, char **argv)
{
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
    return 0;
}
