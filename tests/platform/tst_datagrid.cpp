// The data grid over a table: columns by field name, the check-box column that writes its
// field, template cells, the cursor followed both ways, text cut to its cell with a mark, and
// rows fitted as they come into view.

#include "ui/datagrid.h"

#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "system/guard.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QWheelEvent>

#include <stdexcept>

using namespace kv::ui;
using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// Texts of many lengths: short ones fit a cell, long ones wrap over several lines.
QString longtext(int words)
{
    // longtext(3) is "word0 word1 word2". The text depends on the count alone, so a test can
    // rebuild what any row holds.
    QStringList w;
    for (int i = 0; i < words; ++i)
        w << QStringLiteral("word%1").arg(i);
    return w.join(u' ');
}

// The order of the members matters. They are destroyed from the last to the first, so the grid
// goes before the model it reads and the model before its table.
struct Fixture {
    DataSet table{QStringLiteral("Lines")};
    kv::dataset::DataSetModel source;
    DataGrid grid;

    explicit Fixture(int rows = 5)
    {
        // The fields must be defined before createDataSet() builds the table from them.
        table.fieldDefs() = {FieldDef(QStringLiteral("Id"), FieldType::Int32),
                             FieldDef(QStringLiteral("Text"), FieldType::String, 4000),
                             FieldDef(QStringLiteral("user_rating"), FieldType::Int32)};
        table.createDataSet();
        // Ids start at 1 while grid rows start at 0. Text lengths run 1, 16, 31, 46, 61, 76, 91
        // words and then repeat, so row 7 is short again.
        for (int i = 0; i < rows; ++i)
            table.appendRecord({i + 1, longtext(1 + (i % 7) * 15), 0});
        // Brings the cursor back from the last appended record, so each test starts on the first
        // one.
        table.first();
        source.setDataSet(&table);
        // The field is named in capitals here and in small letters in the table, so the tests of
        // this column also cover lookup without regard to case.
        DataGridColumn mark{QStringLiteral("rating"), QStringLiteral("USER_RATING"), QStringLiteral(" "), Qt::AlignLeft,
                            30};
        mark.checkBox = true;
        // The positions in this list are the column numbers used throughout the tests: 0 id, 1
        // text, 2 the template card, 3 a column whose field does not exist, 4 the check box. The
        // card starts with width 0, and tests that measure it widen it.
        grid.setColumns(
            {{QStringLiteral("id"), QStringLiteral("id"), QStringLiteral("Id"), Qt::AlignLeft, 40},
             {QStringLiteral("text"), QStringLiteral("text"), QStringLiteral("Text"), Qt::AlignRight, 200},
             {QStringLiteral("card"), QString(), QStringLiteral("Card"), Qt::AlignLeft, 0},
             {QStringLiteral("missing"), QStringLiteral("nosuchfield"), QStringLiteral("?"), Qt::AlignLeft, 20},
             mark});
        grid.gridModel()->setColumnTemplate(2, QStringLiteral("<B>No. <#ID></B><BR><#text>"));
        grid.setSourceModel(&source);
        grid.resize(400, 300);
    }
    // Takes a row counted from 0, whereas recNo() counts from 1: row 3 is record 4.
    QModelIndex at(int row, int column) const { return grid.gridModel()->index(row, column); }
};

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT

private slots:
    void modelFollowsTheTable();
    void columnsByFieldName();
    void checkBoxWritesItsField_data();
    void checkBoxWritesItsField();
    void checkBoxByMouse();
    void cursorFollowedBothWays();
    void failingRowChangeReported();
    void cutToWidth_data();
    void cutToWidth();
    void rowsFittedAsTheyComeIntoView();
    void singleLineRowsShareOneHeight();
    void wheelTakenWhenNotAllowed();
};

void TestDataGrid::modelFollowsTheTable()
{
    Fixture f;
    // Watches the model for the rest of the test and turns any breach of the model rules, such as
    // rows changing without notice, into a test failure.
    QAbstractItemModelTester tester(f.grid.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(f.grid.gridModel()->rowCount(), 5);
    f.table.appendRecord({6, QStringLiteral("six"), 1});
    QCOMPARE(f.grid.gridModel()->rowCount(), 6);
    // Record 2 is row 1. The new text is looked for only after post(), which completes the edit.
    f.table.setRecNo(2);
    f.table.edit();
    f.table.fieldByName(QStringLiteral("Text")).setString(QStringLiteral("changed"));
    f.table.post();
    QCOMPARE(f.at(1, 1).data().toString(), QStringLiteral("changed"));
    // Only the record appended above has a rating of 1, so the filter leaves a single row.
    f.table.setFilter(QStringLiteral("user_rating=1"));
    f.table.setFiltered(true);
    QCOMPARE(f.grid.gridModel()->rowCount(), 1);
    // Closing the table must empty the grid, and asking for a cell that no longer exists gives an
    // empty QVariant instead of old data.
    f.table.close();
    QCOMPARE(f.grid.gridModel()->rowCount(), 0);
    QCOMPARE(f.at(0, 1).data(), QVariant());
}

void TestDataGrid::columnsByFieldName()
{
    Fixture f;
    QCOMPARE(f.grid.gridModel()->columnCount(), 5);
    QCOMPARE(f.at(2, 0).data().toString(), QStringLiteral("3"));
    QCOMPARE(f.at(0, 1).data().toString(), longtext(1));
    QCOMPARE(f.at(0, 3).data().toString(), QString()); // names no field of the table
    // The template column fills its tags from the row, names without regard to case.
    QCOMPARE(f.at(1, 2).data().toString(), QStringLiteral("<B>No. 2</B><BR>") + longtext(16));
    QCOMPARE(f.grid.gridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Text"));
    // The column was set up with the horizontal part alone; the model adds the vertical centring.
    QCOMPARE(f.at(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    // The display hook sees every cell's text.
    f.grid.gridModel()->displayText = [](int column, int row, const QString &text) {
        return column == 0 ? QStringLiteral("#%1:%2").arg(row).arg(text) : text;
    };
    QCOMPARE(f.at(3, 0).data().toString(), QStringLiteral("#3:4"));
}

// Both rows try to tick the same cell. The second has the grid's handler refuse, so the field must
// keep its 0.
void TestDataGrid::checkBoxWritesItsField_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expected");
    QTest::addRow("ticked") << true << 3 << 1;
    QTest::addRow("refused by the grid's event") << false << 3 << 0;
}

void TestDataGrid::checkBoxWritesItsField()
{
    QFETCH(bool, editable);
    QFETCH(int, row);
    QFETCH(int, expected);
    Fixture f;
    QList<int> changed;
    // Even when it agrees it does so for column 4 only, the check box.
    f.grid.gridModel()->canEditCell = [editable](int column, int) { return editable && column == 4; };
    f.grid.gridModel()->checkBoxChanged = [&changed](int, int r, bool) { changed << r; };
    QVERIFY(!(f.at(row, 1).flags() & Qt::ItemIsUserCheckable));
    QCOMPARE(bool(f.at(row, 4).flags() & Qt::ItemIsUserCheckable), editable);
    QCOMPARE(f.at(row, 4).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

    // The return value tells whether the tick was accepted. A refusal must also leave the field
    // alone and not call checkBoxChanged, which the list of changed rows shows.
    QCOMPARE(f.grid.gridModel()->setData(f.at(row, 4), Qt::Checked, Qt::CheckStateRole), editable);
    // fieldByName() reads the current record, so the cursor is put on the ticked row first: row 3
    // is record 4.
    f.table.setRecNo(row + 1);
    QCOMPARE(f.table.fieldByName(QStringLiteral("user_rating")).asInteger(), expected);
    QCOMPARE(f.at(row, 4).data(Qt::CheckStateRole).value<Qt::CheckState>(), expected ? Qt::Checked : Qt::Unchecked);
    QCOMPARE(changed, editable ? QList<int>{row} : QList<int>{});
    // Clearing is tried only where ticking was allowed, and shows that the box writes 0 as well as
    // 1.
    if (editable) {
        QVERIFY(f.grid.gridModel()->setData(f.at(row, 4), Qt::Unchecked, Qt::CheckStateRole));
        f.table.setRecNo(row + 1);
        QCOMPARE(f.table.fieldByName(QStringLiteral("user_rating")).asInteger(), 0);
    }
}

void TestDataGrid::checkBoxByMouse()
{
    Fixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // visualRect() answers in viewport coordinates, which is why the clicks go to the viewport and
    // not to the grid. The grid has to be on screen first so that its cells have their places.
    const QRect cell = f.grid.visualRect(f.at(2, 4));
    // The box sits at the cell's left edge; a click there ticks it, a second clears it.
    const QPoint box(cell.left() + 10, cell.center().y());
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, box);
    f.table.setRecNo(3);
    QCOMPARE(f.table.fieldByName(QStringLiteral("user_rating")).asInteger(), 1);
    QCOMPARE(f.grid.currentIndex().row(), 2); // the clicked row became the current record
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, box);
    f.table.setRecNo(3);
    QCOMPARE(f.table.fieldByName(QStringLiteral("user_rating")).asInteger(), 0);
}

void TestDataGrid::cursorFollowedBothWays()
{
    Fixture f;
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    // From table to grid: record 4 must make row 3 both current and selected. The click further
    // down goes the other way, from row 1 to record 2.
    f.table.setRecNo(4);
    QCOMPARE(f.grid.currentIndex().row(), 3);
    QVERIFY(f.grid.selectionModel()->isRowSelected(3, {}));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.visualRect(f.at(1, 1)).center());
    QCOMPARE(f.table.recNo(), 2);
    // A new order moves the current record; the grid goes with it.
    f.table.addIndex(QStringLiteral("down"), QStringLiteral("Id"), kv::dataset::ixDescending);
    // Descending order lists the Ids 5, 4, 3, 2, 1, so the record with Id 2 moves from row 1 to
    // row 3 and the grid's current row has to move with it.
    f.table.setIndexName(QStringLiteral("down"));
    QCOMPARE(f.grid.currentIndex().row(), f.table.recNo() - 1);
    QCOMPARE(f.at(f.grid.currentIndex().row(), 0).data().toString(), QStringLiteral("2"));
}

// A row change whose after-scroll handler raises is reported through the guard, naming the grid,
// and the grid goes on following the cursor.
void TestDataGrid::failingRowChangeReported()
{
    Fixture f;
    // The name becomes part of the guard's message and of the key that failing() is asked about
    // below.
    f.grid.setObjectName(QStringLiteral("LinesGrid"));
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QStringList reports;
    kv::system::setErrorReporter([&reports](const QString &m) { reports << m; });
    f.table.afterScroll = [](DataSet &) { throw std::runtime_error("Field 'filteredout' not found"); };
    // The handler throws while the mouse click is being handled. The exception has to be caught on
    // the way, or it would leave through Qt's event delivery.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.visualRect(f.at(2, 1)).center());
    f.table.afterScroll = nullptr;
    // Both the handler and the reporter are taken away before the first check that could leave the
    // function early. The reporter writes to a local list, so it must not outlive this call.
    kv::system::setErrorReporter({});
    QCOMPARE(reports, QStringList{QStringLiteral("DataGrid LinesGrid: Field 'filteredout' not found")});
    QVERIFY(kv::system::failing(QLatin1StringView("DataGrid LinesGrid")));
    // A move made through the table is still followed, but does not stand for a row change by the
    // grid; the click below does, and after it failing() must be false.
    f.table.setRecNo(5);
    QCOMPARE(f.grid.currentIndex().row(), 4);
    // A row change that goes through: the grid's next failure is told again, not taken as a repeat.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.visualRect(f.at(1, 1)).center());
    QCOMPARE(f.table.recNo(), 2);
    QVERIFY(!kv::system::failing(QLatin1StringView("DataGrid LinesGrid")));
}

void TestDataGrid::cutToWidth_data()
{
    // The room is the width of the expected result: exactly what fits.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepEnd");
    QTest::addColumn<QString>("expected");
    QTest::addRow("fits") << "abcdef" << false << "abcdef";
    QTest::addRow("start kept") << "abcdefghij" << false << "abcde|";
    QTest::addRow("end kept") << "abcdefghij" << true << "|fghij";
    QTest::addRow("start kept to a word") << "alpha beta gamma delta" << false << "alpha beta |";
    QTest::addRow("end kept from a word") << "alpha beta gamma delta" << true << "| gamma delta";
}

void TestDataGrid::cutToWidth()
{
    QFETCH(QString, text);
    QFETCH(bool, keepEnd);
    QFETCH(QString, expected);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    // The room: the expected text, or for a cut moved to a word, two letters more of that word.
    QString room = expected;
    // For the start of "alpha beta gamma delta" the room is that of "alpha beta ga|", and for the
    // end that of "|ta gamma delta". Two letters of the next word would fit, yet the cut must fall
    // back to the word's edge. Widths come from the same metrics the function is given, so no
    // pixel counts are written down here.
    if (text.contains(u' ') && expected != text)
        room = keepEnd ? QStringLiteral("|ta") + expected.mid(1) : expected.chopped(1) + QStringLiteral("ga|");
    QCOMPARE(fitTextToWidth(text, fm, fm.horizontalAdvance(room), keepEnd, QStringLiteral("|")), expected);
    // One pixel less than the mark itself needs: nothing can be shown, not even the mark, and the
    // result is empty.
    QCOMPARE(fitTextToWidth(text, fm, fm.horizontalAdvance(QStringLiteral("|")) - 1, keepEnd, QStringLiteral("|")),
             QString());

    // A character outside the basic plane is never cut in half, whatever the room.
    const QString pair = QStringLiteral("ab\U0001F600\U0001F600cd");
    // Tries each width from nothing to the full text, so the cut falls at every possible place,
    // also inside the two pairs.
    for (int width = 0; width <= fm.horizontalAdvance(pair); ++width) {
        const QString cut = fitTextToWidth(pair, fm, width, keepEnd, QStringLiteral("|"));
        for (qsizetype i = 0; i < cut.size(); ++i) {
            // A first half must be followed by its second half, and a second half must come after
            // its first. The bounds are tested before the neighbour is read.
            if (cut[i].isHighSurrogate())
                QVERIFY(i + 1 < cut.size() && cut[i + 1].isLowSurrogate());
            else if (cut[i].isLowSurrogate())
                QVERIFY(i > 0 && cut[i - 1].isHighSurrogate());
        }
    }
}

void TestDataGrid::rowsFittedAsTheyComeIntoView()
{
    // With 600 rows, row 500 is far below the view and cannot have been measured by accident.
    Fixture f(600);
    // Width 0 takes the text column out of the picture, so the card alone decides how tall a row
    // is.
    f.grid.setShownColumnWidth(1, 0);
    f.grid.setShownColumnWidth(2, 300);
    f.grid.setHtmlMode(true);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.grid.fitRowHeights();

    // The height a row of the template shows at this width, measured independently.
    auto expected = [&f](int row) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(f.grid.font());
        doc.setHtml(QStringLiteral("<b>No. %1</b><br>").arg(row + 1) + longtext(1 + (row % 7) * 15));
        doc.setTextWidth(300);
        return int(std::ceil(doc.size().height()));
    };
    // rowAt() gives -1 when no row reaches the bottom of the view, which the next check would
    // catch.
    const int lastInView = f.grid.rowAt(f.grid.viewport()->height() - 1);
    QVERIFY(lastInView > 0);
    for (int r = 0; r <= lastInView; ++r) {
        QVERIFY2(f.grid.rowHeightFitted(r), qPrintable(QString::number(r)));
        // Two pixels are allowed for rounding and grid lines.
        QVERIFY(qAbs(f.grid.rowHeight(r) - expected(r)) <= 2);
    }
    QVERIFY(f.grid.rowHeight(1) > f.grid.rowHeight(0)); // 16 words against one
    // Rows out of view are left unmeasured until they are needed. Scrolling to row 500 must fit it
    // without another call to fitRowHeights().
    QVERIFY(!f.grid.rowHeightFitted(500));
    f.grid.scrollTo(f.at(500, 0), QAbstractItemView::PositionAtTop);
    QVERIFY(f.grid.rowHeightFitted(500));
    QVERIFY(qAbs(f.grid.rowHeight(500) - expected(500)) <= 2);
    // A narrower card is taller: every row is measured again.
    f.grid.setShownColumnWidth(2, 150);
    f.grid.fitRowHeights();
    // expected() still measures at width 300, so this only asks that the card at 150 be taller,
    // not for an exact height.
    QVERIFY(f.grid.rowHeight(500) > expected(500));
}

void TestDataGrid::singleLineRowsShareOneHeight()
{
    Fixture f(50);
    f.grid.setHtmlMode(true);
    f.grid.setShownColumnWidth(2, 300);
    f.grid.fitRowHeights();
    // Row 6 has 1 + 6 x 15 = 91 words, the longest text in the fixture, so it is clearly taller as
    // a card than as a single line.
    const int tall = f.grid.rowHeight(6);
    f.grid.setHtmlMode(false);
    f.grid.fitRowHeights();
    QVERIFY(f.grid.rowHeight(6) < tall);
    // Row 0 holds one word and row 6 ninety-one, yet without HTML both get the same height, as
    // does the last row, and that height must hold a line of the grid's font.
    QCOMPARE(f.grid.rowHeight(6), f.grid.rowHeight(0));
    QCOMPARE(f.grid.rowHeight(49), f.grid.rowHeight(0));
    QVERIFY(f.grid.rowHeight(0) >= QFontMetrics(f.grid.font()).height());
}

void TestDataGrid::wheelTakenWhenNotAllowed()
{
    Fixture f(200);
    f.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    bool allowed = false;
    // Asked through a reference to the local flag, so changing the flag later changes the answer
    // without setting the hook again.
    f.grid.wheelAllowed = [&allowed] { return allowed; };
    // Sends one wheel notch downwards, as Qt counts 120 to a notch and negative values scroll
    // towards the end. The same event is sent twice, so the flag alone makes the difference.
    auto wheel = [&f] {
        const QPointF at = f.grid.viewport()->rect().center();
        QWheelEvent e(at, f.grid.viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.grid.viewport(), &e);
    };
    wheel();
    // The bar starts at 0, and a refused wheel must leave it there even though 200 rows give it
    // plenty of room to move.
    QCOMPARE(f.grid.verticalScrollBar()->value(), 0);
    allowed = true;
    wheel();
    QVERIFY(f.grid.verticalScrollBar()->value() > 0);
}

// Supplies main() with the application object that widgets need. The moc output follows because
// the test class is declared in this source file.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
