// The Collocations page in the real window after a loopback search of "jury" in the Brown
// corpus: the header, each measure's table (columns, shown formats, order, rows), headers that
// never reorder, "Load more" from the cloud view, the two-sided compare, and the grid handlers
// other result grids share (alignment, cell borders, focus on mouse entry).

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"
#include "corpus.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/cloudpanel.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using kv::ui::CloudPanel;
using kv::ui::StringGrid;

namespace {

// Drives one window, made once and shared by the cases, through its Collocations page against a
// loopback server, and checks what its grids, labels and clouds then show. The cases that read the
// page first call showmeasure, which picks the page, the measure and the view, redraws and waits
// for rest. State carries over between cases: measureTables counts on the first search's limit of
// 20 rows, loadMoreFromCloudView raises that limit, and sides runs new searches. QTest runs the
// slots in the order they are declared, so moving one can break another.
const QString kBrown = QStringLiteral("Brown Corpus");

} // namespace

class TestCollocationsPageWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void measureTables_data();
    void measureTables();
    void headerClickNeverReorders();
    void alignment_data();
    void alignment();
    void cellBorder_data();
    void cellBorder();
    void focusOnMouseEntry();
    void loadMoreFromCloudView();
    void sides_data();
    void sides();
    void scoresInView_data();
    void scoresInView();

private:
    // Both helpers dereference m_f, so they can be used only once initTestCase has filled it.
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }
    // The panel is looked up by its object name, so a renamed panel shows up at run time as a null
    // pointer, not as a compile error.
    int labels(const char *panel) { return w().countcloudlabels(w().findChild<CloudPanel *>(QLatin1String(panel))); }
    // The Collocations page redrawn with a measure, in cloud or table view, and come to rest.
    void showmeasure(int measure, bool tables);
    // Gives the text as shown, not the value behind it; order checks have to use cellValue
    // instead.
    QStringList column(const StringGrid *g, int c);

    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestCollocationsPageWindow::initTestCase()
{
    // A skip here makes QTest skip the test cases as well, so none of them runs with m_f still
    // null.
    if (kvtest::Corpus::brownFolder().isEmpty())
        QSKIP("The Brown corpus is not installed (scripts/setup.sh, or set KOVAREN_BROWN_DIR)");
    startsearched(m_f, QStringLiteral("jury"), kBrown);
}

void TestCollocationsPageWindow::cleanupTestCase()
{
    // Destroys the window and its server at the end of the run. After a skipped start the pointer
    // is null and the reset does nothing.
    m_f.reset();
}

// A failed check in here returns from this method alone, so callers wrap the call in KV_CALL. The
// steps go from page to measure to view, and the redraw comes last so that it uses all three
// choices.
void TestCollocationsPageWindow::showmeasure(int measure, bool tables)
{
    QVERIFY(w().MainOfficePager->setActivePage(w().CollocationsTab));
    // The index is the measure number used throughout: 0 Log-Likelihood, 1 Delta P, 2 MI3, 3
    // T-Score, 4 Dice, 5 Clusters.
    w().CollocationStatisticAdvSmoothComboBox1B->setCurrentIndex(measure);
    QAbstractButton *b = tables ? w().AdvSmoothToggleButton2 : w().AdvSmoothToggleButton1;
    // The button is clicked only when its view is not on yet, so asking twice for the same view
    // does not press it again.
    if (!b->isChecked())
        b->click();
    // The count is read before the redraw is asked for, so a redraw that ends inside the call is
    // noticed too. The wait needs both conditions: a higher count, and a timer with no further
    // drawing due.
    const int before = w().drawvisiblecloudsgocount;
    w().drawvisibleclouds();
    KV_TRY_VERIFY(w().drawvisiblecloudsgocount > before && !w().CloudDrawingTimer1->enabled());
}

// Reads from the top row down. Rows start at 0 below the header, so the caption is not in the
// list, and a grid without rows gives an empty list.
QStringList TestCollocationsPageWindow::column(const StringGrid *g, int c)
{
    QStringList texts;
    for (int r = 0; r < g->rowCount(); ++r)
        texts << g->cellText(c, r);
    return texts;
}

void TestCollocationsPageWindow::measureTables_data()
{
    QTest::addColumn<int>("measure");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("ordercolumn"); // read from the best row down
    // Per column from 2 on, the shape of every shown cell; empty: not checked.
    QTest::addColumn<QStringList>("shapes");

    // Accepts 7, 999 and 12,345 but, matched against the whole text, not 12345.
    const QString grouped = QStringLiteral("\\d{1,3}(,\\d{3})*");
    const QString whole = QStringLiteral("\\d+");
    // A position without a share is shown as a dash between two spaces, so the pattern takes that
    // or a whole number with its sign, such as 59%.
    const QString percent = QStringLiteral("(\\d+%| - )");
    // Scores with the decimals a reader can use, never the fifteen digits of the default.
    const QString twodecimals = QStringLiteral("-?\\d+\\.\\d\\d");
    const QString fourdecimals = QStringLiteral("-?\\d+\\.\\d{4}");
    const QString groupedtwodecimals = QStringLiteral("-?\\d{1,3}(,\\d{3})*\\.\\d\\d");
    const QStringList positions = {QStringLiteral("L4"), QStringLiteral("L3"), QStringLiteral("L2"),
                                   QStringLiteral("L1"), QStringLiteral("R1"), QStringLiteral("R2"),
                                   QStringLiteral("R3"), QStringLiteral("R4")};
    // One pattern for each of the eight positions L4 to R4, which fill columns 3 to 10.
    const QStringList percents(8, percent);
    const QString collocations = QStringLiteral("<FONT size=\"12\"> Collocations for ");

    QTest::newRow("Log-Likelihood") << 0 << collocations
                                    << QStringList{QString(), QStringLiteral("Collocation"),
                                                   QStringLiteral("Frequency"), QStringLiteral("Log-likelihood"),
                                                   QStringLiteral("Bayes Factor")}
                                    << 3 << QStringList{grouped, groupedtwodecimals, QString()};
    // The order column is 11 because three leading columns and eight positions come before the
    // Delta P score.
    QTest::newRow("Delta P") << 1 << collocations
                             << QStringList{QString(), QStringLiteral("Collocation"), QStringLiteral("Frequency")} +
                                    positions + QStringList{QStringLiteral("Delta P"), QStringLiteral("\u2194")}
                             << 11 << QStringList{grouped} + percents + QStringList{fourdecimals, QString()};
    // These three measures have the same columns and differ in the one they are ordered by: MI3 is
    // index 2 and column 12, T-Score index 3 and column 11, Dice index 4 and column 13.
    for (const auto &[index, name] : {std::pair{2, "MI3"}, {3, "T-Score"}, {4, "Dice"}})
        QTest::newRow(name) << index << collocations
                            << QStringList{QString(), QStringLiteral("Collocate"), QStringLiteral("Frequency")} +
                                   positions +
                                   QStringList{QStringLiteral("T-Score"), QStringLiteral("MI3"), QStringLiteral("Dice")}
                            << (index == 2   ? 12
                                : index == 3 ? 11
                                             : 13)
                            << QStringList{grouped} + percents + QStringList{twodecimals, twodecimals, fourdecimals};
    // Column 2 is the cluster's length here, not a frequency, so it is matched as a plain number;
    // the order column, Frequency, moves to 3.
    QTest::newRow("Clusters") << 5 << QStringLiteral("<FONT size=\"12\"> Clusters for ")
                              << QStringList{QString(),
                                             QStringLiteral("Cluster"),
                                             QStringLiteral("Length"),
                                             QStringLiteral("Frequency"),
                                             QStringLiteral("Texts"),
                                             QStringLiteral("Categories")}
                              << 3 << QStringList{whole, grouped, grouped, whole};
}

void TestCollocationsPageWindow::measureTables()
{
    QFETCH(int, measure);
    QFETCH(QString, prefix);
    QFETCH(QStringList, headers);
    QFETCH(int, ordercolumn);
    QFETCH(QStringList, shapes);

    KV_CALL(showmeasure(measure, true));
    QCOMPARE(w().LeftCollocationsHTMLabel5->html(), prefix + kBrown + QStringLiteral(": <b>jury</b></FONT>"));
    // One grid serves all six measures, so the column count and captions show whether it was set
    // up again for this one. The count is compared first, which keeps the caption loop within the
    // grid's columns.
    const StringGrid *g = w().CollocationsAdvStringGrid1;
    QVERIFY(g->isVisible());
    QCOMPARE(g->columnCount(), int(headers.size()));
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(g->headerText(c), headers.at(c));

    // The MWU and cluster grids list their whole table; the others the side's 20.
    const kv::dataset::DataSet &table = measure == 0   ? hub().MWUListClientDataSet1
                                        : measure == 5 ? hub().ClustersClientDataSet1
                                        : measure == 1 ? hub().DeltapCollocationsClientDataSet1
                                                       : hub().MiCollocationsClientDataSet1;
    QVERIFY(table.isOpen());
    QCOMPARE(g->rowCount(), measure == 0 || measure == 5 ? table.recordCount() : 20);

    // Column 0 numbers the rows from 1, so a grid of 20 rows runs from "1" to "20".
    QCOMPARE(column(g, 0).first(), QStringLiteral("1"));
    QCOMPARE(column(g, 0).last(), QString::number(g->rowCount()));
    // Neighbours are compared, and equal scores may follow each other. The values are used because
    // a shown text such as "1,234.50" would not convert to a number with its separator in it.
    for (int r = 1; r < g->rowCount(); ++r)
        QVERIFY2(g->cellValue(ordercolumn, r - 1).toDouble() >= g->cellValue(ordercolumn, r).toDouble(),
                 qPrintable(QStringLiteral("row %1 is out of order").arg(r + 1)));
    // The percent pattern also accepts dashes, so a table with nothing but dashes would match.
    // This flag asks for at least one real percentage in measures 1 to 4, and for none in 0 and 5.
    bool sawpercent = false;
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes.at(i).isEmpty())
            continue;
        // Anchoring makes the pattern cover the whole text; unanchored, "12345" would pass as
        // grouped because "123" matches inside it.
        const QRegularExpression shape(QRegularExpression::anchoredPattern(shapes.at(i)));
        // Shapes start at the third column, so shape 0 belongs to column 2 and shape 9 of the
        // T-Score table to column 11.
        for (const QString &text : column(g, i + 2)) {
            QVERIFY2(shape.match(text).hasMatch(),
                     qPrintable(QStringLiteral("column %1 shows \"%2\"").arg(i + 2).arg(text)));
            sawpercent = sawpercent || text.endsWith(u'%');
        }
    }
    QCOMPARE(sawpercent, measure >= 1 && measure <= 4);

    // A large count gets its separators, a position its per-cent sign, in the bound grid itself.
    QCOMPARE(g->displayOf(2, 0, 12345), measure == 5 ? QStringLiteral("12345") : QStringLiteral("12,345"));
    // Column 5 is the L2 position in these four tables; the other two measures have no position
    // columns.
    if (measure >= 1 && measure <= 4)
        QCOMPARE(g->displayOf(5, 0, 59), QStringLiteral("59%"));
}

void TestCollocationsPageWindow::headerClickNeverReorders()
{
    KV_CALL(showmeasure(3, true));
    StringGrid *g = w().CollocationsAdvStringGrid1;
    // Taken before the first click and compared after each one, so a reordering by any of the
    // clicked columns shows against the same list.
    const QStringList words = column(g, 1);
    QHeaderView *header = g->horizontalHeader();
    // A text column, the frequency, a position and a score. Column 11, by which the table is
    // already ordered, is left out, since sorting by it again could leave the rows as they are.
    for (int c : {1, 2, 5, 12}) {
        // The middle of the section is clicked because a press near its edge can be taken as the
        // start of a column resize.
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(column(g, 1), words);
    }
}

void TestCollocationsPageWindow::alignment_data()
{
    QTest::addColumn<QString>("grid"); // an object name, or "Tag n" for a result table's grid
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row"); // -1: the header
    QTest::addColumn<int>("expected");

    // Both none and left are 0, meaning that the hook gives no horizontal flag. Qt::AlignLeft is
    // not 0, so a hook that returned it would fail these rows.
    const int none = 0, left = 0, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    QTest::newRow("priming: column 4, header") << "priminggrid" << 4 << -1 << centre;
    QTest::newRow("priming: column 4, data") << "priminggrid" << 4 << 3 << centre;
    QTest::newRow("priming: column 5, data") << "priminggrid" << 5 << 0 << right;
    QTest::newRow("priming: column 10, data") << "priminggrid" << 10 << 2 << right;
    QTest::newRow("priming: column 10, header") << "priminggrid" << 10 << -1 << none;
    QTest::newRow("priming: column 11") << "priminggrid" << 11 << 0 << none;
    QTest::newRow("collocations: numbers stay left") << "CollocationsAdvStringGrid1" << 2 << 0 << left;
    QTest::newRow("collocations B") << "CollocationsAdvStringGrid2" << 11 << 4 << left;
    QTest::newRow("plots: column 2, header") << "Tag 20" << 2 << -1 << right;
    QTest::newRow("plots: column 3") << "Tag 20" << 3 << 0 << none;
    QTest::newRow("norms: column 4") << "Tag 7" << 4 << 0 << right;
    QTest::newRow("norms: column 3") << "Tag 7" << 3 << 0 << none;
    QTest::newRow("norms: header") << "Tag 7" << 4 << -1 << none;
    // Column 4 is the one before the last because alignment() builds its table with six columns;
    // another column count there would change what these two rows test.
    QTest::newRow("word list: before the last") << "Tag 8" << 4 << 0 << right;
    QTest::newRow("word list: the last") << "Tag 8" << 5 << 0 << none;
    // The four tags are expected to behave alike, so each gets the same pair of rows: column 3 to
    // the right, its neighbour 2 without a flag.
    for (int tag : {15, 30, 95, 94}) {
        QTest::addRow("statistics %d: column 3", tag) << QStringLiteral("Tag %1").arg(tag) << 3 << 0 << right;
        QTest::addRow("statistics %d: column 2", tag) << QStringLiteral("Tag %1").arg(tag) << 2 << 0 << none;
    }
    QTest::newRow("other: column 0") << "Tag 1" << 0 << 0 << right;
    QTest::newRow("other: column 1") << "Tag 1" << 1 << 0 << none;
    QTest::newRow("other: header") << "Tag 1" << 2 << -1 << none;
}

void TestCollocationsPageWindow::alignment()
{
    QFETCH(QString, grid);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, expected);

    StringGrid table; // a result table's grid: six columns, told apart by its Tag
    table.setColumnCount(6);
    table.setRowCount(1);
    StringGrid *g = &table;
    // Cutting four characters leaves the number, so "Tag 20" sets the property to 20. Other names
    // stand for real grids of the window, found by object name.
    if (grid.startsWith(QLatin1String("Tag ")))
        table.setProperty("Tag", grid.mid(4).toInt());
    else
        g = w().findChild<StringGrid *>(grid);
    QVERIFY(g);
    // The mask drops vertical flags, so a result that also centres vertically still compares
    // equal.
    QCOMPARE(int(w().CollocationsAdvStringGrid1GetAlignment(g, column, row) & Qt::AlignHorizontal_Mask), expected);

    // Bound, the header item shows the same.
    w().bindresultgridalignment(&table);
    // Only header rows of the table built here are checked this way; for a grid of the window the
    // local table plays no part in the result.
    if (g == &table && row < 0) {
        // The labels are set after the binding, so this covers captions that arrive on a grid
        // already bound.
        table.setHorizontalHeaderLabels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                         QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")});
        const int shown = table.model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        QCOMPARE(shown & Qt::AlignHorizontal_Mask, expected);
    }
}

// Columns 3 and 4 sit on either side of the limit up to which lines are drawn, and row -1 is the
// header.
void TestCollocationsPageWindow::cellBorder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("first data cell") << 0 << 0 << true;
    QTest::newRow("column 3") << 3 << 7 << true;
    QTest::newRow("column 4") << 4 << 0 << false;
    QTest::newRow("header") << 1 << -1 << false;
}

void TestCollocationsPageWindow::cellBorder()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(bool, drawn);
    const kv::ui::StringGridBorder b = w().CollocationsAdvStringGrid1GetCellBorder(column, row);
    // No bottom edge is expected, even for a cell that has lines. A cell without lines has to
    // report no edges at all.
    QCOMPARE(b.edges, drawn ? Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge : Qt::Edges());
    if (drawn)
        QCOMPARE(b.colour, QColor(0xC0, 0xC0, 0xC0));

    // Bound to a grid, the lines are painted in silver where the hook says.
    StringGrid g;
    // Six columns and eight rows make room for the largest cell tested with lines, column 3 in row
    // 7.
    g.setColumnCount(6);
    g.setRowCount(8);
    // Six columns of 60 take 360 of the 600 pixels, so none needs scrolling and the sampled pixel
    // lies in the picture.
    for (int c = 0; c < 6; ++c)
        g.setColumnWidth(c, 60);
    g.resize(600, 500);
    g.cellBorder = [this](int c, int r) { return w().CollocationsAdvStringGrid1GetCellBorder(c, r); };
    // Shown before anything is measured or grabbed, so that the grid has been laid out.
    g.show();
    // A header cell has no place in the viewport, so there is no pixel to look at.
    if (row < 0)
        return;
    const QImage picture = g.viewport()->grab().toImage();
    // Halfway along the cell's top edge, clear of its side lines, so the colour there depends on
    // the top line. For column 3 that is x = 180 + 30 = 210.
    const QPoint top(g.columnViewportPosition(column) + g.columnWidth(column) / 2, g.rowViewportPosition(row));
    QCOMPARE(picture.pixelColor(top) == QColor(0xC0, 0xC0, 0xC0), drawn);
}

void TestCollocationsPageWindow::focusOnMouseEntry()
{
    KV_CALL(showmeasure(3, true));
    // A widget can have keyboard focus only in the active window, so the test waits for activation
    // before it sends events.
    w().activateWindow();
    KV_TRY_VERIFY(QApplication::activeWindow() == &w());
    StringGrid *shown = w().CollocationsAdvStringGrid1;
    StringGrid *hidden = w().TagsAdvStringGrid1; // on a page not shown
    // Focus starts on another widget, so the grid can end up with it only by taking it.
    w().CollocationStatisticAdvSmoothComboBox1B->setFocus();
    for (StringGrid *g : {hidden, shown}) {
        // The event is made by hand and delivered at once by sendEvent, so the real mouse pointer
        // plays no part.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(g, &enter);
    }
    // The grid on the hidden page got its event first; once the shown grid has focus, the next
    // check makes sure the hidden one did not keep it.
    KV_TRY_VERIFY(shown->hasFocus());
    QVERIFY(!hidden->hasFocus());
}

void TestCollocationsPageWindow::loadMoreFromCloudView()
{
    // Starts in cloud view, so the checks after the click can tell that the page changed to its
    // table by itself.
    KV_CALL(showmeasure(2, false));
    QPushButton *more = w().LoadMoreCollocationsAdvGlowButton;
    QVERIFY(more->isEnabled());
    // Holds only while no earlier case has loaded more for this search.
    QCOMPARE(int(w().leftmwulimit), 20);
    // Forgets the calls made so far, so the count below covers the click alone.
    m_f->server().clearCalls();
    more->click();
    // The page turned to its table first.
    QVERIFY(w().AdvSmoothToggleButton2->isChecked());
    // These view checks come before the wait, so the change has to happen within the click and not
    // after the server's answer.
    QVERIFY(!w().AdvSmoothToggleButton1->isChecked());
    QVERIFY(!w().CollocationsAdvStringGrid1->isHidden());
    OnlineWindowFixture::waitatrest();

    const QList<ConcCall> calls = conccalls(m_f->server());
    // One click has to lead to exactly one request, and the next lines check that it asks for 100
    // rows where the page held 20.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().getwhat, 4);
    QCOMPARE(calls.first().limitforothers, 100);
    QCOMPARE(w().MainOfficePager->activePage(), w().CollocationsTab);
    QCOMPARE(int(w().leftmwulimit), 100);
    // The answer and the drawing are separate steps, so resting requests are not enough: the grid
    // also has to have grown past its first 20 rows.
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled() && w().CollocationsAdvStringGrid1->rowCount() > 20);
    const int all = hub().MiCollocationsClientDataSet1.recordCount();
    // More than 20 shows that new rows came, and at most 100 that the limit was kept; a word with
    // fewer collocates may stop between the two.
    QVERIFY(all > 20 && all <= 100);
    QCOMPARE(w().CollocationsAdvStringGrid1->rowCount(), all);
    // One-sided, side A's 100 and the other's 100 leave nothing to load.
    QVERIFY(!more->isEnabled());
}

void TestCollocationsPageWindow::sides_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("other");
    // The compare runs first, so the one-sided search after it also shows that the right panel is
    // hidden again.
    QTest::newRow("jury against judge") << QStringLiteral("jury") << QStringLiteral("judge");
    QTest::newRow("judge alone") << QStringLiteral("judge") << QString();
}

void TestCollocationsPageWindow::sides()
{
    QFETCH(QString, word);
    QFETCH(QString, other);
    TForm5 &win = w();
    win.MainOfficePager->setActivePage(win.SearchTab);
    win.LeftSideSearchBoxAdvEdit->setText(word);
    win.RightSideSearchBoxAdvEdit->setText(other);
    // A two-sided search is started with the right side's button, a search of one word with the
    // left's.
    QPushButton *go = other.isEmpty() ? win.LeftSideSearchBoxAdvGlowButton1 : win.RightSideSearchBoxAdvGlowButton1;
    QVERIFY(go->isEnabled());
    QTest::mouseClick(go, Qt::LeftButton);
    OnlineWindowFixture::waitatrest();
    // Set before showmeasure, which fails if the pager refuses to change to the Collocations page.
    win.allowmaintabchanges = true;

    const bool twosided = !other.isEmpty();
    // isHidden reports the panel's own state, whichever page is in front; isVisible would also be
    // false when its page is not shown.
    QCOMPARE(!win.CollocationsMainRightPanel->isHidden(), twosided);
    for (int measure : {0, 2}) {
        KV_CALL(showmeasure(measure, false));
        QVERIFY(labels("CollocationsViewLeftPanel") > 0);
        QCOMPARE(labels("CollocationsViewRightPanel") > 0, twosided);
        if (twosided)
            QCOMPARE(win.RightCollocationsHTMLabel6->html(), QStringLiteral("<FONT size=\"12\"> Collocations for ") +
                                                                 win.rightsidecorpusdisplay +
                                                                 QStringLiteral(": <b>judge</b></FONT>"));
    }
    // Side B holds the 20 of a new search, or there is no side B: more can be loaded.
    QVERIFY(win.LoadMoreCollocationsAdvGlowButton->isEnabled());

    // Pictures of every measure as cloud and as table, kept where asked.
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    // Without the variable, or for the one-sided row, the case ends here, so ordinary runs write
    // no pictures.
    if (dir.isEmpty() || !twosided)
        return;
    // Six measures in two views make twelve pictures, from collocations_0_cloud.png to
    // collocations_5_table.png.
    for (int measure = 0; measure < 6; ++measure)
        for (bool tables : {false, true}) {
            KV_CALL(showmeasure(measure, tables));
            // Lets pending layout and paint events run before the window is grabbed.
            QApplication::processEvents();
            win.grab().save(dir + QStringLiteral("/collocations_%1_%2.png")
                                      .arg(measure)
                                      .arg(tables ? QStringLiteral("table") : QStringLiteral("cloud")));
        }
}

void TestCollocationsPageWindow::scoresInView_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("measure");
    QTest::addColumn<QList<int>>("scores");
    // Two sizes and three measures give six rows, named like "984x661 Delta P". The scores are
    // column numbers as in measureTables_data: 3 for Log-likelihood, 11 to 13 after the eight
    // positions.
    for (const QSize size : {QSize(984, 661), QSize(1280, 800)}) {
        const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        QTest::newRow(at + " Log-Likelihood") << size << 0 << QList<int>{3};
        QTest::newRow(at + " Delta P") << size << 1 << QList<int>{11, 12};
        QTest::newRow(at + " T-Score") << size << 3 << QList<int>{11, 12, 13};
    }
}

// Both sides of a comparison in table view show the word, its frequency and every score
// column without scrolling, at the window's opening size and a larger one.
void TestCollocationsPageWindow::scoresInView()
{
    QFETCH(QSize, size);
    QFETCH(int, measure);
    QFETCH(QList<int>, scores);
    TForm5 &win = w();
    // The compare is searched only if it is not on show already. After sides the right panel is
    // hidden, so the first row searches and later rows can use the same result; run alone, the
    // case sets itself up.
    if (win.CollocationsMainRightPanel->isHidden() || win.rightsidesearchdisplaying != u"judge") {
        win.MainOfficePager->setActivePage(win.SearchTab);
        win.LeftSideSearchBoxAdvEdit->setText(QStringLiteral("jury"));
        win.RightSideSearchBoxAdvEdit->setText(QStringLiteral("judge"));
        QTest::mouseClick(win.RightSideSearchBoxAdvGlowButton1, Qt::LeftButton);
        OnlineWindowFixture::waitatrest();
        win.allowmaintabchanges = true;
    }
    QVERIFY(!win.CollocationsMainRightPanel->isHidden());
    const QSize before = win.size();
    // A failed check returns early, and the guard still gives the shared window its old size back.
    const auto restore = qScopeGuard([&] { win.resize(before); });
    // Resized before the redraw, so the columns are set out for the width under test.
    win.resize(size);
    KV_CALL(showmeasure(measure, true));
    QApplication::processEvents();
    for (StringGrid *g : {win.CollocationsAdvStringGrid1, win.CollocationsAdvStringGrid2}) {
        QVERIFY(g->isVisible() && g->rowCount() > 0);
        // The position columns are left out on purpose: they may be out of view, but the number,
        // word, frequency and listed scores may not.
        for (int c : QList<int>{0, 1, 2} + scores) {
            // A column counts as in view when it starts at 0 or later and ends within the
            // viewport: one at 300 with a width of 80 ends at 380 and fits a viewport of 380, not
            // one of 379.
            const int right = g->columnViewportPosition(c) + g->columnWidth(c);
            QVERIFY2(g->columnViewportPosition(c) >= 0 && right <= g->viewport()->width(),
                     qPrintable(QStringLiteral("%1: \"%2\" ends at %3 of %4")
                                    .arg(g->objectName(), g->headerText(c))
                                    .arg(right)
                                    .arg(g->viewport()->width())));
            // The ordering column's header is whole beside its sort arrow.
            if (g->horizontalHeader()->sortIndicatorSection() == c)
                QVERIFY2(g->columnWidth(c) >= g->horizontalHeader()->sectionSizeHint(c), qPrintable(g->headerText(c)));
        }
    }
}

// The class uses Q_OBJECT inside a .cpp, so the moc output included below is needed; without it
// the class has no meta-object code to link with.
KV_WINDOW_TEST_MAIN(TestCollocationsPageWindow)
#include "tst_collocationspage_window.moc"
