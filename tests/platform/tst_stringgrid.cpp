// The string grid: typed cells and their formats, sorting by value with row numbers that
// follow, merged and bold cells, widths down to one pixel, fills without repaint and anchors
// in mini-HTML cells.

#include "ui/stringgrid.h"
#include "waits.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <numeric>

using namespace kv::ui;

namespace {

// Expected columns are written as UTF-8 literals. An empty literal gives an empty string, which
// compares equal to the text of a blank cell.
QStringList strs(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Column 1 of each row as shown, top to bottom.
QStringList columnTexts(const StringGrid &g, int column)
{
    // Reads through cellText, so numbers come out formatted and the list follows the present order
    // of the rows, not the order in which they were set.
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.cellText(column, r);
    return out;
}

// A grid that counts its paints, to see that a fill draws nothing until its end.
class CountingGrid : public StringGrid {
public:
    int paints = 0;

protected:
    // A scroll area hands the events of its viewport to this method, and the cells are drawn on
    // that viewport. The event is counted first and then passed on, so the grid still draws
    // itself.
    bool viewportEvent(QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return StringGrid::viewportEvent(e);
    }
};

} // namespace

// Each slot builds a grid of its own, so no state passes from one test to the next. Qt Test runs a
// slot with the suffix _data first to fill a table, then runs the slot of the same name once for
// each row of that table.
class TestStringGrid : public QObject {
    Q_OBJECT
private slots:
    void formatNumber_data();
    void formatNumber();
    void typedCells();
    void floatFormatHook();
    void sortByValue_data();
    void sortByValue();
    void headerClickSorts();
    void sortArrowPointsTheWayRowsRun_data();
    void sortArrowPointsTheWayRowsRun();
    void sortIsStable();
    void modelTesterWatchesFillSortClear();
    void rowMarkerAndBold();
    void spans();
    void widths();
    void fitColumn();
    void fitColumnFindsTheWidestFarDown();
    void fillSuspendsRepaint();
    void htmlAnchorClick();
    void longTableFitsRowsInView_data();
    void longTableFitsRowsInView();
    void rowsAskedDuringFillFitAtItsEnd();
    void headerAlignmentBordersAndEntry();
};

void TestStringGrid::formatNumber_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // A dot with no digits after it means no decimals, the same as a plain d for a whole value.
    QTest::newRow("whole") << QStringLiteral("%.d") << 1234.0 << QStringLiteral("1234");
    QTest::newRow("whole rounds") << QStringLiteral("%d") << 2.6 << QStringLiteral("3");
    // The n conversion groups the digits by threes with commas. Its precision works as for f, so
    // 1234.5 with two decimals becomes 1,234.50.
    QTest::newRow("separators") << QStringLiteral("%.n") << 1234567.0 << QStringLiteral("1,234,567");
    QTest::newRow("separators two decimals") << QStringLiteral("%.2n") << 1234.5 << QStringLiteral("1,234.50");
    QTest::newRow("n defaults to two") << QStringLiteral("%n") << 12.0 << QStringLiteral("12.00");
    // 35.4 is rounded to 35 and the doubled per cent sign comes out as a single one.
    QTest::newRow("per cent") << QStringLiteral("%.n%%") << 35.4 << QStringLiteral("35%");
    QTest::newRow("fixed") << QStringLiteral("%.2f") << 12.345678 << QStringLiteral("12.35");
    QTest::newRow("negative") << QStringLiteral("%.2f") << -0.5 << QStringLiteral("-0.50");
    QTest::newRow("shortest") << QStringLiteral("%g") << 0.25 << QStringLiteral("0.25");
    // Characters around the conversion are kept as they stand. A pattern with no conversion at
    // all, as in the next row, is returned unchanged and the value is ignored.
    QTest::newRow("around text") << QStringLiteral("(%.0n)") << 1500.0 << QStringLiteral("(1,500)");
    QTest::newRow("plain text") << QStringLiteral("n/a") << 3.0 << QStringLiteral("n/a");
}

void TestStringGrid::formatNumber()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, text);
    // The namespace has to be spelled out: inside this class the bare name finds the test slot,
    // which takes no arguments.
    QCOMPARE(kv::ui::formatNumber(pattern, value), text);
}

void TestStringGrid::typedCells()
{
    StringGrid g;
    g.setColumnCount(3);
    // No row count was set. Setting a cell beyond the last row makes the row.
    g.setCell(0, 0, 7);
    g.setCell(1, 0, 2.5);
    g.setCell(2, 0, QStringLiteral("word"));
    QCOMPARE(g.cellValue(0, 0).typeId(), QMetaType::Int);
    QCOMPARE(g.cellValue(1, 0).typeId(), QMetaType::Double);
    QCOMPARE(g.cellValue(2, 0).typeId(), QMetaType::QString);
    // The format is set after the cells were stored and still shows in their text, so it is
    // applied on reading. It touches the double only: 2.5 becomes 2.50 while the int 7 stays 7.
    g.setDefaultFloatFormat(QStringLiteral("%.2f"));
    QCOMPARE(g.cellText(0, 0), QStringLiteral("7"));
    QCOMPARE(g.cellText(1, 0), QStringLiteral("2.50"));
    // The model gives the shown text for display and the value for copy and export.
    const QModelIndex i = g.model()->index(0, 1);
    // The grid's cell calls take the column first, a model index takes the row first: index(0, 1)
    // is the cell that cellText(1, 0) reads.
    QCOMPARE(i.data(Qt::DisplayRole).toString(), QStringLiteral("2.50"));
    QCOMPARE(i.data(StringGridValueRole).toDouble(), 2.5);
    // A cell set anew keeps its type: a text over a number is a text.
    g.setCell(0, 0, QStringLiteral("x"));
    QCOMPARE(g.cellValue(0, 0).typeId(), QMetaType::QString);
}

void TestStringGrid::floatFormatHook()
{
    StringGrid g;
    g.setColumnCount(3);
    g.setRowCount(2);
    for (int r = 0; r < 2; ++r) {
        g.setCell(1, r, 1234 + r);
        g.setCell(2, r, 12.345 + r);
    }
    QList<QPair<int, int>> asked;
    // The hook is asked for ints as well as doubles, since column 1 holds ints here. An empty
    // answer means that the default format applies, which is how 13.345 in column 2 is shown.
    g.floatFormat = [&asked](int column, int row, double) {
        asked.append({column, row});
        return column == 1 ? QStringLiteral("%.n") : QString();
    };
    QCOMPARE(g.cellText(1, 1), QStringLiteral("1,235"));
    QCOMPARE(g.cellText(2, 1), QStringLiteral("13.345")); // the default "%g"
    QCOMPARE(asked, (QList<QPair<int, int>>{{1, 1}, {2, 1}}));
    // After a sort the hook is asked for the rows where the cells now stand.
    g.sortByColumn(1, Qt::DescendingOrder);
    // Drops what was asked up to here, so that the list holds just the read below. Descending
    // order has moved 1235 from row 1 to row 0, and the hook must be given row 0.
    asked.clear();
    QCOMPARE(g.model()->index(0, 1).data().toString(), QStringLiteral("1,235"));
    QCOMPARE(asked, (QList<QPair<int, int>>{{1, 0}}));
}

void TestStringGrid::sortByValue_data()
{
    QTest::addColumn<QVariantList>("values");
    // The sort order travels through the table as an int and is cast back where the grid is
    // sorted.
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("shown");
    // The blank is an empty text among ints and doubles. It stands last in both directions, so a
    // descending sort is not simply the ascending one reversed.
    const QVariantList mixed{10, 9.5, QString(), 9, 100, 2.25};
    QTest::newRow("ints and doubles, ascending, blank last")
        << mixed << int(Qt::AscendingOrder) << strs({"2.25", "9", "9.5", "10", "100", ""});
    QTest::newRow("ints and doubles, descending, blank last")
        << mixed << int(Qt::DescendingOrder) << strs({"100", "10", "9.5", "9", "2.25", ""});
    // Alpha and alpha are equal without regard to case, so they keep the order in which they were
    // put in: rows 1 and 3.
    QTest::newRow("texts without regard to case, after numbers")
        << QVariantList{QStringLiteral("beta"), QStringLiteral("Alpha"), 3, QStringLiteral("alpha")}
        << int(Qt::AscendingOrder) << strs({"3", "Alpha", "alpha", "beta"});
    // Compared as characters these would run 10, 100, 9. The expected order shows that a text that
    // reads as a number is compared by its value.
    QTest::newRow("numbers put in as text sort by value")
        << QVariantList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("100")} << int(Qt::AscendingOrder)
        << strs({"9", "10", "100"});
}

void TestStringGrid::sortByValue()
{
    QFETCH(QVariantList, values);
    QFETCH(int, order);
    QFETCH(QStringList, shown);
    StringGrid g;
    g.setColumnCount(3);
    g.setAutoNumberRows(true);
    // beginFill and endFill must come in pairs. The row numbers in column 0 are written when the
    // fill ends.
    g.beginFill();
    for (int r = 0; r < values.size(); ++r) {
        g.setCell(1, r, values.at(r));
        g.setCell(2, r, QStringLiteral("row%1").arg(r)); // rides along with its row
    }
    g.endFill();
    g.sortByColumn(1, Qt::SortOrder(order));
    QCOMPARE(columnTexts(g, 1), shown);
    QStringList numbers;
    for (int r = 0; r < g.rowCount(); ++r) {
        numbers << QString::number(r + 1);
        // Cuts the digits off the text in column 2 to learn where the row came from. In the
        // ascending mixed case row 0 reads row5, so its value must be values.at(5), which is 2.25.
        const int from = g.cellText(2, r).mid(3).toInt();
        QCOMPARE(g.cellValue(1, r), values.at(from));
    }
    // The numbers belong to the places and not to the rows: after any sort column 0 still reads 1,
    // 2, 3 and so on downwards.
    QCOMPARE(columnTexts(g, 0), numbers);
}

// Rows of equal value keep their order, either way; the current cell and the extras go with
// their row.
void TestStringGrid::sortIsStable()
{
    StringGrid g;
    g.setColumnCount(3);
    // Rows 1, 3 and 5 hold one, rows 0 and 2 hold two, and row 4 is blank. Ints and doubles are
    // mixed, so equality has to hold across the types.
    const QVariantList values{2, 1, 2.0, 1, QString(), 1.0};
    for (int r = 0; r < values.size(); ++r) {
        g.setCell(1, r, values.at(r));
        g.setCell(2, r, QStringLiteral("row%1").arg(r));
    }
    // The brush, the read-only mark and the current cell are all put on row 3, the middle one of
    // the three equal rows, where a sort that was not stable could misplace them.
    g.setCellBrush(2, 3, QColor(Qt::yellow));
    g.setCellEditable(2, 3, false);
    // Unlike setCell this takes the row first: row 3, column 2.
    g.setCurrentCell(3, 2);
    g.sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(columnTexts(g, 2), strs({"row1", "row3", "row5", "row0", "row2", "row4"}));
    // row3 is the second of the ones, so it now stands at row 1, with its brush and its read-only
    // mark.
    QCOMPARE(g.currentRow(), 1);
    QCOMPARE(g.cellBrush(2, 1).color(), QColor(Qt::yellow));
    QVERIFY(!g.cellEditable(2, 1));
    QVERIFY(g.cellEditable(2, 0));
    g.sortByColumn(1, Qt::DescendingOrder);
    // The groups change places but the rows inside each keep their order. Two rows of value two
    // come first, then row1, then row3, which puts the current row at 3.
    QCOMPARE(columnTexts(g, 2), strs({"row0", "row2", "row1", "row3", "row5", "row4"}));
    QCOMPARE(g.currentRow(), 3);
    QCOMPARE(g.cellBrush(2, 3).color(), QColor(Qt::yellow));
}

// The model keeps the item-model rules while a grid is filled, sorted, cleared and filled anew.
void TestStringGrid::modelTesterWatchesFillSortClear()
{
    StringGrid g;
    // Attached before the first column is made, so the tester sees the model's signals from the
    // start. It is declared after the grid and so is destroyed before it. In this mode a broken
    // rule counts as a failure of the running test.
    QAbstractItemModelTester tester(g.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    g.setColumnCount(2);
    g.setHeaders({QStringLiteral("#"), QStringLiteral("Value")});
    g.setAutoNumberRows(true);
    auto fill = [&g](int rows) {
        // Holds the fill open until the lambda returns, so the whole loop and the mini-HTML cell
        // belong to one fill.
        StringGridFill f(&g);
        for (int r = 0; r < rows; ++r) {
            // Every third row gets a text and the others a number, for example w3 and then 2.0 in
            // row 4, so the sort below has to order mixed types.
            g.setCell(1, r, r % 3 == 0 ? QVariant(QStringLiteral("w%1").arg(r)) : QVariant(r * 0.5));
            // Stores the row's first position, which lets the checks after a sort tell which row
            // they are looking at.
            g.setCell(2, r, r); // a column more, made by the fill
        }
        g.setCellHtml(1, 0, QStringLiteral("<b>bold</b>"));
    };
    fill(40);
    QCOMPARE(g.columnCount(), 3);
    QCOMPARE(g.rowCount(), 40);
    g.setCurrentCell(5, 1);
    // A persistent index must be moved by the model whenever rows change places. It starts on the
    // cell that holds 5, so it must still read 5 after the sort.
    const QPersistentModelIndex kept(g.model()->index(5, 2));
    g.sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(g.cellValue(2, kept.row()), QVariant(5));
    QCOMPARE(g.cellValue(2, g.currentRow()), QVariant(5));
    // Column 2 holds the first positions, so sorting on it restores the order of the fill and
    // brings the kept index back to row 5.
    g.sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(kept.row(), 5);
    // One row more and one row less: 40 to 41 and back to 40, each step watched by the tester.
    g.insertRow(3);
    g.removeRow(0);
    QCOMPARE(g.rowCount(), 40);
    g.clearGrid();
    QCOMPARE(g.rowCount(), 0);
    // Clearing removes the row that the index pointed at, so the index must become invalid and not
    // point at some later row.
    QVERIFY(!kept.isValid());
    fill(7);
    // Cuts seven rows to three and three columns to two, to have the tester watch removal at both
    // ends. The number in the last remaining row must survive.
    g.setRowCount(3);
    g.setColumnCount(2);
    QCOMPARE(g.cellText(0, 2), QStringLiteral("3"));
}

void TestStringGrid::sortArrowPointsTheWayRowsRun_data()
{
    QTest::addColumn<Qt::SortOrder>("order");
    // True when the wide end of the arrow is at the top.
    QTest::addColumn<bool>("down");
    QTest::addRow("descending") << Qt::DescendingOrder << true;
    QTest::addRow("ascending") << Qt::AscendingOrder << false;
}

// The arrow as the style draws it in the header: the pixels that the indicator adds to the
// sorted section, and whether their wide end is at the top (pointing down) or the bottom.
void TestStringGrid::sortArrowPointsTheWayRowsRun()
{
    QFETCH(Qt::SortOrder, order);
    StringGrid g;
    g.setColumnCount(3);
    g.setHeaders({QString(), QStringLiteral("Collocation"), QStringLiteral("Log-likelihood")});
    g.setHeaderAlignment(2, Qt::AlignLeft | Qt::AlignVCenter); // the text stays put beside the arrow
    for (int r = 0; r < 3; ++r)
        g.setCell(2, r, QList<double>{3.5, 12.25, 7.0}.at(r));
    g.resize(500, 200);
    g.setColumnWidth(2, 240);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // Sorted before the first picture is taken, so that the indicator is the one thing that
    // differs between the two pictures.
    g.sortByColumn(2, order);
    QHeaderView *h = g.horizontalHeader();
    // The section is given in viewport coordinates, because the pictures are taken from the
    // header's viewport.
    const QRect section(h->sectionViewportPosition(2), 0, h->sectionSize(2), h->height());
    const QImage plain = h->viewport()->grab(section).toImage();
    g.setSortIndicatorShown(true);
    QApplication::processEvents();
    const QImage marked = h->viewport()->grab(section).toImage();
    QCOMPARE(marked.size(), plain.size());
    QList<int> rows; // changed pixels per row, from the first changed row to the last
    for (int y = 0; y < marked.height(); ++y) {
        int n = 0;
        for (int x = 0; x < marked.width(); ++x)
            n += marked.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
        // Unchanged rows above the arrow are skipped. Once counting has begun a row with no change
        // is kept, so that a gap inside the arrow does not shift the halves. The loop below cuts
        // the empty rows at the end.
        if (n > 0 || !rows.isEmpty())
            rows.append(n);
    }
    while (!rows.isEmpty() && rows.last() == 0)
        rows.removeLast();
    QVERIFY2(rows.size() >= 2, "no arrow drawn");
    // With an odd number of rows the middle one belongs to neither half: of 7 rows, the first 3
    // are weighed against the last 3.
    const qsizetype half = rows.size() / 2;
    const int upper = std::accumulate(rows.cbegin(), rows.cbegin() + half, 0);
    const int lower = std::accumulate(rows.cend() - half, rows.cend(), 0);
    // Equal halves show no direction. Without this check they would pass as an arrow pointing up.
    QVERIFY2(upper != lower, "the arrow points neither way");
    QTEST(upper > lower, "down");
    QCOMPARE(h->sortIndicatorOrder(), order);
}

void TestStringGrid::headerClickSorts()
{
    StringGrid g;
    g.setColumnCount(3);
    g.setHeaders({QStringLiteral("#"), QStringLiteral("Word"), QStringLiteral("Freq")});
    g.setAutoNumberRows(true);
    g.setSortIndicatorShown(true);
    for (int r = 0; r < 3; ++r) {
        g.setCell(1, r, QStringLiteral("w%1").arg(r));
        g.setCell(2, r, QList<int>{9, 10, 1}.at(r));
    }
    // The cells were set outside a fill, so there is no end of a fill to number the rows, and the
    // numbers are asked for here.
    g.numberRows();
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QHeaderView *h = g.horizontalHeader();
    // Clicks the middle of the section, away from its edges, where a press would start to resize
    // the column. The header's viewport is the widget that takes the mouse.
    auto click = [h](int column) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    };
    click(2);
    QCOMPARE(columnTexts(g, 2), (strs({"9", "10", "1"}))); // header clicks do not sort yet
    g.setHeaderClickSorts(true);
    // The first sorting click on a column sorts it ascending, and a second click on the same
    // column turns the order round.
    click(2);
    QCOMPARE(columnTexts(g, 2), (strs({"1", "9", "10"})));
    QCOMPARE(h->sortIndicatorSection(), 2);
    QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
    click(2);
    QCOMPARE(columnTexts(g, 2), (strs({"10", "9", "1"})));
    QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(columnTexts(g, 0), (strs({"1", "2", "3"})));

    // A grid that never sorts keeps its rows and its indicator.
    g.canSort = [](int) { return false; };
    // A QHeaderView moves its indicator to a clicked section by itself. With canSort answering no,
    // the rows must stay and the indicator must still mark column 2, descending.
    click(1);
    QCOMPARE(columnTexts(g, 2), (strs({"10", "9", "1"})));
    QCOMPARE(h->sortIndicatorSection(), 2);
    QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);

    g.setSortIndicatorShown(false);
    QVERIFY(!h->isSortIndicatorShown());
}

void TestStringGrid::rowMarkerAndBold()
{
    StringGrid g;
    g.setColumnCount(3);
    g.setAutoNumberRows(true);
    for (int r = 0; r < 3; ++r) {
        g.setCell(1, r, QStringLiteral("w%1").arg(r));
        // The values are 3, 2 and 1, so the ascending sort turns the rows round: row 0 goes to 2
        // and row 2 goes to 0.
        g.setCell(2, r, 3 - r);
    }
    g.setRowMarker(0, 1); // the row of value 3
    g.setCellBold(1, 2, true);
    g.setCellBrush(2, 2, QColor(Qt::yellow));
    g.sortByColumn(2, Qt::AscendingOrder);
    // Takes the column first, like the grid, and asks the model for the font that the view would
    // draw with.
    auto bold = [&g](int column, int row) {
        return g.model()->index(row, column).data(Qt::FontRole).value<QFont>().bold();
    };
    // The marked row went last and stays bold in every column, numbered like the others.
    QVERIFY(bold(0, 2) && bold(1, 2) && bold(2, 2));
    // The row in the middle has neither a marker nor a bold cell and must stay plain.
    QVERIFY(!bold(2, 1));
    QCOMPARE(g.cellText(0, 2), QStringLiteral("3"));
    QCOMPARE(g.rowMarker(2), 1);
    // The bold and brushed cells came first with their row.
    QVERIFY(bold(1, 0));
    QCOMPARE(g.cellBrush(2, 0).color(), QColor(Qt::yellow));
    // An answer with only a horizontal part is completed with vertical centring. An empty answer
    // makes the model return no alignment at all, so the view uses its own default.
    g.alignment = [](int column, int) { return column == 2 ? Qt::AlignRight : Qt::Alignment(); };
    QCOMPARE(Qt::Alignment(g.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt()),
             Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(!g.model()->index(0, 1).data(Qt::TextAlignmentRole).isValid());
}

void TestStringGrid::spans()
{
    StringGrid g;
    g.setColumnCount(4);
    g.setRowCount(3);
    g.setCell(1, 0, QStringLiteral("A heading far wider than any cell below it"));
    // Row first here, then column: one row high and three columns wide, so the heading covers
    // columns 1 to 3 of row 0.
    g.setSpan(0, 1, 1, 3);
    g.setCell(1, 1, QStringLiteral("x"));
    QCOMPARE(g.columnSpan(0, 1), 3);
    // A merged cell does not size its first column.
    g.fitColumn(1);
    // Column 1 has only the x left to be measured by. A width under half of the heading's shows
    // that the merged cell was left out.
    QVERIFY(g.columnWidth(1) < QFontMetrics(g.font()).horizontalAdvance(g.cellText(1, 0)) / 2);
    // Clearing takes the rows and the spans away but keeps the four columns.
    g.clearGrid();
    QCOMPARE(g.columnSpan(0, 1), 1);
    QCOMPARE(g.rowCount(), 0);
    QCOMPARE(g.columnCount(), 4);
}

void TestStringGrid::widths()
{
    StringGrid g;
    g.setColumnCount(3);
    // One pixel is a width like any other: it is not raised to some minimum and does not count as
    // hidden.
    g.setShownColumnWidth(1, 1);
    QCOMPARE(g.columnWidth(1), 1);
    QCOMPARE(g.shownColumnWidth(1), 1);
    QVERIFY(!g.isColumnHidden(1));
    // Zero hides the column and is also what is read back. Setting 30 afterwards brings the column
    // back at that width.
    g.setShownColumnWidth(2, 0);
    QVERIFY(g.isColumnHidden(2));
    QCOMPARE(g.shownColumnWidth(2), 0);
    g.setShownColumnWidth(2, 30);
    QCOMPARE(g.shownColumnWidth(2), 30);
    // The columns fill the grid: the last shown one takes the room left.
    g.resize(300, 100);
    g.show();
    // The viewport has its final width only once the window is laid out, and fillWidth works from
    // that width.
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setShownColumnWidth(0, 40);
    g.fillWidth();
    QCOMPARE(g.columnWidth(0) + g.columnWidth(1) + g.columnWidth(2), g.viewport()->width());
}

void TestStringGrid::fitColumn()
{
    StringGrid g;
    g.setColumnCount(2);
    g.setHeaders({QStringLiteral("#"), QStringLiteral("N")});
    g.floatFormat = [](int, int, double) { return QStringLiteral("%.n"); };
    g.setCell(1, 0, 5);
    g.setCell(1, 1, 123456789);
    const QFontMetrics fm(g.font());
    g.fitColumn(1);
    // Measured as shown, with its separators.
    const int fitted = g.columnWidth(1);
    // The lower bound shows that the text is not cut. The upper one allows up to 20 pixels for
    // margins, so a column far too wide fails as well.
    QVERIFY(fitted >= fm.horizontalAdvance(QStringLiteral("123,456,789")));
    QVERIFY(fitted < fm.horizontalAdvance(QStringLiteral("123,456,789")) + 20);
    // Grow never narrows; fit does.
    g.setColumnWidth(1, fitted + 50);
    g.growColumn(1);
    QCOMPARE(g.columnWidth(1), fitted + 50);
    g.fitColumn(1);
    QCOMPARE(g.columnWidth(1), fitted);
    // A bold row is measured in bold.
    g.setCell(1, 2, QStringLiteral("WWWWWWWWWWWWWWWW"));
    // Marks row 2, the one with the long text, which makes it bold. The wider bold glyphs must
    // then decide the width of the column.
    g.setRowMarker(2, 1);
    g.fitColumn(1);
    QFont boldFont = g.font();
    boldFont.setBold(true);
    QVERIFY(g.columnWidth(1) >= QFontMetrics(boldFont).horizontalAdvance(QStringLiteral("WWWWWWWWWWWWWWWW")));
}

// A long column is measured on a sample: the rows in view and the longest values, wherever they
// stand.
void TestStringGrid::fitColumnFindsTheWidestFarDown()
{
    StringGrid g;
    g.setColumnCount(3);
    g.floatFormat = [](int, int, double) { return QStringLiteral("%.n"); };
    {
        StringGridFill fill(&g);
        for (int r = 0; r < 20000; ++r) {
            g.setCell(1, r, QStringLiteral("w%1").arg(r % 10));
            g.setCell(2, r, r % 100);
        }
        // These two replace short entries in rows far below the view, so a sample of the first
        // rows alone would miss them.
        g.setCell(1, 17000, QStringLiteral("a far longer word than the others"));
        g.setCell(2, 19000, 1234567890);
    }
    g.resize(300, 200);
    g.fitColumn(1);
    g.fitColumn(2);
    const QFontMetrics fm(g.font());
    QVERIFY(g.columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("a far longer word than the others")));
    QVERIFY(g.columnWidth(2) >= fm.horizontalAdvance(QStringLiteral("1,234,567,890")));
    // The upper bound shows that the width comes from the formatted number itself and not from a
    // generous guess.
    QVERIFY(g.columnWidth(2) < fm.horizontalAdvance(QStringLiteral("1,234,567,890")) + 20);
}

void TestStringGrid::fillSuspendsRepaint()
{
    CountingGrid g;
    g.setColumnCount(2);
    g.setAutoNumberRows(true);
    g.resize(300, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // Makes sure that paints are counted at all. Otherwise the zero expected during the fill would
    // prove nothing.
    KV_TRY_VERIFY(g.paints > 0);
    {
        StringGridFill outer(&g);
        {
            StringGridFill inner(&g); // nested: the inner end does not repaint
            for (int r = 0; r < 50; ++r)
                g.setCell(1, r, r * 1.5);
        }
        // The inner fill has ended but the outer one is still open, so updates must stay off.
        // Fills nest, and only the last end switches them on.
        QVERIFY(!g.updatesEnabled());
        g.paints = 0;
        // Asks outright for a repaint and handles the pending events. With updates off neither may
        // reach the paint counter.
        g.viewport()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(g.paints, 0);
        QCOMPARE(g.cellText(0, 49), QString()); // numbered at the last end
    }
    QVERIFY(g.updatesEnabled());
    QCOMPARE(g.cellText(0, 49), QStringLiteral("50"));
    // No repaint is asked for here: the end of the fill has to bring it about.
    KV_TRY_VERIFY(g.paints > 0);
}

void TestStringGrid::htmlAnchorClick()
{
    StringGrid g;
    g.setColumnCount(2);
    g.setRowCount(2);
    g.setColumnWidth(1, 300);
    g.setCellHtml(1, 1, QStringLiteral("<a href=\"pair:7\">open the pair</a> and more"));
    // The cell's text is the markup with its tags removed, and the model shows the same text.
    QCOMPARE(g.cellText(1, 1), QStringLiteral("open the pair and more"));
    QCOMPARE(g.model()->index(1, 1).data().toString(), QStringLiteral("open the pair and more"));
    QList<QPair<QPoint, QString>> clicks;
    // Each click is kept as a point with the column as x and the row as y, together with the href
    // as it stands in the markup.
    g.anchorClicked = [&clicks](int column, int row, const QString &href) {
        clicks.append({QPoint(column, row), href});
    };
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QRect cell = g.visualRect(g.model()->index(1, 1));
    // Twelve pixels in and about half a line down lands on the first words, which are the link.
    // The other point lies 5 pixels from the right edge of a 300 pixel column, past the end of the
    // text.
    const QPoint onLink = cell.topLeft() + QPoint(12, 2 + QFontMetrics(g.font()).height() / 2);
    const QPoint pastText = cell.topRight() + QPoint(-5, cell.height() / 2);
    // The miss comes first, while the list is still empty, so the single entry after the second
    // click can only come from the link.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, pastText);
    QVERIFY(clicks.isEmpty());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, onLink);
    QCOMPARE(clicks, (QList<QPair<QPoint, QString>>{{QPoint(1, 1), QStringLiteral("pair:7")}}));
    // Word wrap: a narrow column gives the rows the height of their lines, text or mini-HTML.
    g.setWordWrap(true);
    g.setCell(0, 0, QStringLiteral("one two three four five"));
    g.setColumnWidth(0, 40);
    g.setColumnWidth(1, 40);
    // Heights depend on the column widths, so they are fitted after both columns were narrowed.
    // Row 0 is made tall by plain text and row 1 by mini-HTML.
    g.fitRowHeights();
    const int line = QFontMetrics(g.font()).lineSpacing();
    QVERIFY2(g.rowHeight(0) >= 3 * line, qPrintable(QString::number(g.rowHeight(0))));
    QVERIFY2(g.rowHeight(1) >= 3 * line, qPrintable(QString::number(g.rowHeight(1))));
}

void TestStringGrid::longTableFitsRowsInView_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("html");
    // The limit depends on the kind of cell as well as on their number: a hundred mini-HTML cells
    // are fitted at once, a thousand are not.
    QTest::addColumn<bool>("atOnce"); // every row fitted by the call, in sight or not
    QTest::newRow("a few thousand texts") << 5000 << false << false;
    QTest::newRow("a thousand mini-HTML cells") << 1000 << true << false;
    QTest::newRow("a hundred mini-HTML cells") << 100 << true << true;
}

// A long word-wrapped table, or one of many mini-HTML cells, fits the heights of the rows in
// view, and of others as they come into view; a short one fits every row at once.
void TestStringGrid::longTableFitsRowsInView()
{
    QFETCH(int, rows);
    QFETCH(bool, html);
    QFETCH(bool, atOnce);
    StringGrid g;
    g.setColumnCount(2);
    g.setWordWrap(true);
    {
        StringGridFill fill(&g);
        for (int r = 0; r < rows; ++r) {
            const QString text = QStringLiteral("one two three four five %1").arg(r);
            if (html)
                g.setCellHtml(1, r, QStringLiteral("<B>") + text + QStringLiteral("</B>"));
            else
                g.setCell(1, r, text);
        }
    }
    // At 40 pixels the five words and the number need at least three lines, which is how the
    // checks below tell a fitted row from one that is not.
    g.setColumnWidth(1, 40);
    g.resize(200, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.fitRowHeights();
    const int line = QFontMetrics(g.font()).lineSpacing();
    // For 5000 rows these are 4999, 2500 and 3000; for 100 rows 99, 50 and 60. All of them lie
    // below what a view 300 pixels high can show at the start.
    const int last = rows - 1, middle = rows / 2, later = rows * 3 / 5;
    QVERIFY2(g.rowHeight(0) >= 3 * line, qPrintable(QString::number(g.rowHeight(0))));
    QCOMPARE(g.rowHeight(middle) >= 3 * line, atOnce); // out of sight: measured only at once
    // The grab below renders the viewport on the spot, so the rows scrolled into view have their
    // heights before the next check.
    g.scrollTo(g.model()->index(last, 1));
    (void)g.viewport()->grab();
    QVERIFY2(g.rowHeight(last) >= 3 * line, qPrintable(QString::number(g.rowHeight(last))));
    // Rows that grow while they come into view push the others down. The row scrolled to must
    // still be in sight afterwards.
    QVERIFY(g.viewport()->rect().contains(g.visualRect(g.model()->index(last, 1)).center()));
    g.scrollTo(g.model()->index(later, 1));
    (void)g.viewport()->grab();
    QVERIFY(g.viewport()->rect().contains(g.visualRect(g.model()->index(later, 1)).center()));
    QVERIFY(g.rowHeight(later) >= 3 * line);
    // New cells are measured again.
    g.setCell(1, last, QStringLiteral("x"));
    (void)g.viewport()->grab();
    // The view still stands at the row scrolled to before, so the last row must lose its old
    // height while out of sight. The message gives the height, the first and last rows in view and
    // the text.
    QVERIFY2(g.rowHeight(last) < 3 * line, qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                          .arg(g.rowHeight(last))
                                                          .arg(g.rowAt(0))
                                                          .arg(g.rowAt(g.viewport()->height() - 1))
                                                          .arg(g.cellText(1, last))));
}

// Heights asked for during a fill are fitted at its end, to the widths the fill left.
void TestStringGrid::rowsAskedDuringFillFitAtItsEnd()
{
    StringGrid g;
    g.setWordWrap(true);
    g.resize(200, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    {
        StringGridFill fill(&g);
        g.setColumnCount(2);
        for (int r = 0; r < 200; ++r)
            g.setCell(1, r, QStringLiteral("one two three four five %1").arg(r));
        // At 400 pixels the texts would need fewer lines than at 40. The width is narrowed after
        // the heights are asked for, so only a fit made at the end of the fill gives the tall
        // rows.
        g.setColumnWidth(1, 400);
        g.fitRowHeights();
        g.setColumnWidth(1, 40);
    }
    const int line = QFontMetrics(g.font()).lineSpacing();
    // Row 150 is far below a view 300 pixels high, so this also shows that a table of 200 plain
    // texts is fitted as a whole.
    QVERIFY2(g.rowHeight(150) >= 3 * line, qPrintable(QString::number(g.rowHeight(150))));
}

// The alignment hook is asked for the header as row -1; cellBorder lines are drawn over the cells
// it names only; mouseEntered runs when the mouse comes over the grid.
void TestStringGrid::headerAlignmentBordersAndEntry()
{
    StringGrid g;
    g.setColumnCount(3);
    g.setRowCount(2);
    g.setHeaders({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    g.alignment = [](int column, int row) { return row < 0 && column == 1 ? Qt::AlignRight : Qt::Alignment(); };
    auto header = [&g](int c) { return g.model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(); };
    // The mask leaves out the vertical part, so the check holds whatever vertical alignment comes
    // with it.
    QCOMPARE(header(1) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(header(0) & Qt::AlignHorizontal_Mask, 0);
    QVERIFY(!g.model()->index(0, 1).data(Qt::TextAlignmentRole).isValid());

    const QColor red(Qt::red);
    // A border names its edges and its colour. One with nothing set draws no line.
    g.cellBorder = [red](int column, int row) {
        return row == 1 && column == 2 ? kv::ui::StringGridBorder{Qt::TopEdge, red} : kv::ui::StringGridBorder{};
    };
    g.resize(400, 200);
    g.show();
    const QImage picture = g.viewport()->grab().toImage();
    // Reads the pixel in the middle of the cell's top edge, away from the corners where lines of
    // neighbouring cells meet.
    auto top = [&](int column, int row) {
        return picture.pixelColor(g.columnViewportPosition(column) + g.columnWidth(column) / 2,
                                  g.rowViewportPosition(row));
    };
    QCOMPARE(top(2, 1), red);
    // The neighbour to the left and the cell above must stay without the line.
    QVERIFY(top(1, 1) != red);
    QVERIFY(top(2, 0) != red);

    int entered = 0;
    g.mouseEntered = [&entered] { ++entered; };
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers the event before it returns, so the count can be checked at once.
    QApplication::sendEvent(&g, &enter);
    QCOMPARE(entered, 1);
}

// Makes a QApplication, which widgets need, and runs the slots. The moc output is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
