// The LL Calculator page offline, with values typed into the real grid's editor: the computed
// cells, the warnings, refused entries, rows added and removed, the Show and Significance boxes
// and the swap.

#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

// $FFFF95 written blue, green, red: red 149, green 255, blue 255.
const QColor kTyped(149, 255, 255);

} // namespace

using kv::ui::StringGrid;

// All tests share one window; init() puts the calculator back before each test and each data row.
// In the grid, rows 0 and 1 are headings, items start at row 2 and the last row holds the totals.
// Column 0 is the label, 1 and 3 the typed study and reference figures, 2 and 4 their proportions,
// 5 the arrow, 6 the LL and 7 the wording.
class TestLLCalc : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void rows_data();
    void rows();
    void entries_data();
    void entries();
    void loweringRowsKeepsOnlyTheTotals();
    void perCentAndSignificance();
    void swapTwice();
    void typedCellsPaleCyan();

private:
    TForm5 &w() { return m_f->window(); }
    StringGrid *grid() { return w().LLCalcAdvStringGrid1; }
    // Types text into a cell through the grid's editor and Enter, as a user does.
    void type(int column, int row, const QString &text);
    // Gives the text as displayed, so typed numbers come back with separators: 1500 reads "1,500".
    // The order is column, then row.
    QString shown(int column, int row) { return grid()->cellText(column, row); }

    std::unique_ptr<MainWindowFixture> m_f;
};

// The window must be shown and its pages activated from the outermost inwards. isVisible() is
// false for a widget on a hidden page, so the label checks and the search for an open editor
// depend on this.
void TestLLCalc::initTestCase()
{
    m_f = std::make_unique<MainWindowFixture>();
    w().show();
    w().allowmaintabchanges = true;
    QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
    QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage));
    QVERIFY(w().ResearchToolsAdvOfficePager1->setActivePage(w().DIYLLCalcAdvOfficePage));
}

// The window is destroyed here, while the application object still exists, and not later together
// with the test object.
void TestLLCalc::cleanupTestCase()
{
    m_f.reset();
}

void TestLLCalc::init()
{
    // A fresh calculator: one row, no values, the default boxes.
    w().LLCalcFeaturesAdvSpinEdit1->setValue(1);
    // With the row count already back at 1, the total row sits at row 3, so the loop below reaches
    // both the item row and the totals.
    w().LLCalcPerAdvComboBox1->setCurrentIndex(0);
    w().LLCalcSigAdvComboBox->setCurrentIndex(0);
    w().LLCalcShowNegCheckBox1->setChecked(true);
    StringGrid *g = grid();
    for (int r = 2; r < g->rowCount(); ++r)
        for (int c = 1; c <= 3; c += 2)
            g->setCell(c, r, QString());
    // The cells above were written directly and not through an editor, so the computed columns are
    // brought in line by this explicit call.
    w().refreshllcalcgrid();
    // Comes last, so that a message left by an earlier test, or raised while resetting, cannot
    // satisfy the next visibility check.
    w().LLCalcFormatReminderLabel1->hide();
}

// Replaces the whole content of the cell and returns only once the editor is gone, so a caller can
// read computed cells straight away. A failed check in here leaves this function only; it does not
// by itself end the test that called it.
void TestLLCalc::type(int column, int row, const QString &text)
{
    StringGrid *g = grid();
    // A closed editor waits for deferred deletion and stays a child of the grid until then.
    // Flushing those events first keeps old line edits out of the search below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors closed before
    // Looks among the grid's line edits for a visible one and gives null if there is none. It is
    // run twice: before forcing an edit and again to fetch the result.
    auto openeditor = [g] {
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : g->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        return editor;
    };
    g->setFocus();
    // The grid takes row first, the reverse of this function's own parameters. If the cell is
    // current already, as when entries() types twice into the same one, nothing changes here and
    // the explicit edit() below has to open the editor.
    g->setCurrentCell(row, column); // with every edit trigger on, this may open the editor already
    if (!openeditor())
        g->edit(g->model()->index(row, column));
    // A guarded pointer, because the editor may be deleted while the wait below is still polling
    // it; it then turns null and the wait ends.
    QPointer<QLineEdit> editor = openeditor();
    QVERIFY2(editor, "the cell opens no editor");
    // Without the selection the new text could be added to the old: typing 1500 over a 7 must not
    // give a number containing both.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes the editor on the next turn of the event loop.
    KV_TRY_VERIFY(!editor || !editor->isVisible());
}

// Each row gives four entries and the cells expected from them. An expected count is the corpus
// total times the joint relative frequency; LL is twice the sum of observed ×
// ln(observed/expected). BIC is LL minus ln of both totals together: 16.99 - ln 200000 = 16.99 -
// 12.21 = 4.78. The two "exactly" rows sit right on a factor, 336/189000 against 24/135000 and 1/3
// against 1/15, where a rounding error could drop them into the band below.
void TestLLCalc::rows_data()
{
    QTest::addColumn<QString>("studytotal");
    QTest::addColumn<QString>("referencetotal");
    QTest::addColumn<QString>("f1");
    QTest::addColumn<QString>("f2");
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QString>("ll");
    QTest::addColumn<QString>("wording");
    // An empty message means that the reminder label must stay hidden.
    QTest::addColumn<QString>("message");
    // Empty totals are not typed at all, so this row covers frequencies entered with nothing to
    // relate them to: no result, but no warning either.
    QTest::addRow("no totals") << ""
                               << ""
                               << "10"
                               << "5"
                               << ""
                               << ""
                               << ""
                               << "";
    // With no occurrence in either corpus there is nothing to compare, so the computed cells stay
    // blank and no warning is shown.
    QTest::addRow("both frequencies 0") << "1000"
                                        << "1000"
                                        << "0"
                                        << "0"
                                        << ""
                                        << ""
                                        << ""
                                        << "";
    // One above the total is enough to be refused a result. The last row below shows the other
    // side of the limit, a frequency equal to its total.
    QTest::addRow("more than the total") << "1000"
                                         << "1000"
                                         << "1001"
                                         << "5"
                                         << ""
                                         << ""
                                         << ""
                                         << "Frequencies should be less than the totals.";
    // 2 × 5 ln 2 = 6.93, under-used.
    QTest::addRow("none in the study corpus") << "1000"
                                              << "1000"
                                              << "0"
                                              << "5"
                                              << "\u2913"
                                              << "-6.93"
                                              << "Weak evidence against"
                                              << "";
    // 10 in 1000 and 20 in 2000 are both 1%. The expected counts equal the observed ones, both
    // logarithms are 0, and the wording stays empty.
    QTest::addRow("equal proportions") << "1000"
                                       << "2000"
                                       << "10"
                                       << "20"
                                       << "="
                                       << "0.00"
                                       << ""
                                       << "";
    // 2 (100 ln(100/75) + 50 ln(50/75)) = 16.99; BIC 4.78.
    QTest::addRow("twice as often") << "100000"
                                    << "100000"
                                    << "100"
                                    << "50"
                                    << "\u2267  2x \u2191"
                                    << "16.99"
                                    << "Some evidence in favour"
                                    << "";
    // Exact ratios reach their factor. 2 (336 ln(336/210) + 24 ln(24/150)) = 227.88, BIC 215.19.
    QTest::addRow("exactly ten times") << "189000"
                                       << "135000"
                                       << "336"
                                       << "24"
                                       << "\u2267 10x \u2191"
                                       << "227.88"
                                       << "Very strong evidence in favour"
                                       << "";
    // 2 (ln(1/(1/3)) + ln(1/(5/3))) = 1.18, BIC below 2.
    QTest::addRow("exactly five times") << "3"
                                        << "15"
                                        << "1"
                                        << "1"
                                        << "\u2267  5x \u2191"
                                        << "1.18"
                                        << "Weak evidence in favour"
                                        << "";
    // The largest number a cell accepts. The expected count is half a billion, so LL is 2 ×
    // 1,000,000,000 × ln 2, which checks two decimals on a ten-digit result. With 0 in the
    // reference corpus there is no finite ratio, and the arrow cell shows a sign without a factor.
    QTest::addRow("a billion") << "1000000000"
                               << "1000000000"
                               << "1000000000"
                               << "0"
                               << "\u2600 \u2191"
                               << "1,386,294,361.12"
                               << "Very strong evidence in favour"
                               << "";
}

// With one item row the totals are in row 3. They are typed before the frequencies, so the
// reference frequency is the last entry: the warning caused by 1001 must be showing after the
// valid 5 that follows it.
void TestLLCalc::rows()
{
    QFETCH(QString, studytotal);
    QFETCH(QString, referencetotal);
    QFETCH(QString, f1);
    QFETCH(QString, f2);
    QFETCH(QString, message);
    if (!studytotal.isEmpty())
        KV_CALL(type(1, 3, studytotal));
    if (!referencetotal.isEmpty())
        KV_CALL(type(3, 3, referencetotal));
    KV_CALL(type(1, 2, f1));
    KV_CALL(type(3, 2, f2));
    // QTEST compares with the data column named in its second argument, which is why arrow, ll and
    // wording are not fetched above.
    QTEST(shown(5, 2), "arrow");
    QTEST(shown(6, 2), "ll");
    QTEST(shown(7, 2), "wording");
    QCOMPARE(w().LLCalcFormatReminderLabel1->isVisible(), !message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(w().LLCalcFormatReminderLabel1->text(), message);
    QCOMPARE(shown(0, 3), QStringLiteral("Total"));
}

// The "kept" column is what the cell shows afterwards. A 7 there means the entry was refused,
// since entries() puts a 7 in the cell first.
void TestLLCalc::entries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");
    QTest::addRow("whole number") << "1500"
                                  << "1,500"
                                  << "";
    QTest::addRow("with a comma") << "1,500"
                                  << "1,500"
                                  << "";
    // A fraction has a message of its own, whereas letters and negative numbers share one.
    QTest::addRow("a fraction") << "12.5"
                                << "7"
                                << "Only whole numbers allowed.";
    QTest::addRow("letters") << "lots"
                             << "7"
                             << "Value too large or invalid number.";
    QTest::addRow("negative") << "-5"
                              << "7"
                              << "Value too large or invalid number.";
    // Together with the next row this fixes the limit as inclusive: 1000000001 is refused,
    // 1000000000 is kept.
    QTest::addRow("over a billion") << "1000000001"
                                    << "7"
                                    << "Values should be less than 1 billion.";
    QTest::addRow("a billion") << "1000000000"
                               << "1,000,000,000"
                               << "";
}

void TestLLCalc::entries()
{
    QFETCH(QString, message);
    // Gives a refused entry a known value to fall back to; from an empty cell, a restored value
    // and a cleared cell would look the same.
    KV_CALL(type(1, 2, QStringLiteral("7")));
    QFETCH(QString, typed);
    KV_CALL(type(1, 2, typed));
    QTEST(shown(1, 2), "kept");
    QCOMPARE(w().LLCalcFormatReminderLabel1->isVisible(), !message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(w().LLCalcFormatReminderLabel1->text(), message);
}

void TestLLCalc::loweringRowsKeepsOnlyTheTotals()
{
    // Three item rows fill rows 2 to 4 and put the totals in row 5.
    w().LLCalcFeaturesAdvSpinEdit1->setValue(3);
    QVERIFY(w().morethanonerowLabel24->isVisible());
    KV_CALL(type(1, 5, QStringLiteral("1000")));
    KV_CALL(type(3, 5, QStringLiteral("2000")));
    KV_CALL(type(0, 3, QStringLiteral("jury")));
    KV_CALL(type(1, 3, QStringLiteral("40")));
    KV_CALL(type(3, 3, QStringLiteral("30")));
    // Proves that row 3 had a computed result, so that finding the cell blank further down means
    // it was cleared.
    QVERIFY(!shown(6, 3).isEmpty());
    // Row 3 becomes the total row: it keeps the totals and nothing of its own.
    w().LLCalcFeaturesAdvSpinEdit1->setValue(1);
    QVERIFY(!w().morethanonerowLabel24->isVisible());
    // Two heading rows, one item row and the total row.
    QCOMPARE(grid()->rowCount(), 4);
    QCOMPARE(shown(0, 3), QStringLiteral("Total"));
    QCOMPARE(shown(1, 3), QStringLiteral("1,000"));
    QCOMPARE(shown(3, 3), QStringLiteral("2,000"));
    for (int c : {2, 4, 5, 6, 7})
        QCOMPARE(shown(c, 3), QString());
    // Raising it again: the old total row is a data row with nothing in it.
    w().LLCalcFeaturesAdvSpinEdit1->setValue(2);
    QCOMPARE(shown(0, 4), QStringLiteral("Total"));
    QCOMPARE(shown(1, 4), QStringLiteral("1,000"));
    // Neither the total that stood here a moment ago nor the 40 typed before that may come back.
    QCOMPARE(shown(1, 3), QString());
    // Editability follows the row's role and not its number: computed cells of the total row are
    // locked, while the label of row 3, "Total" until now, can be typed again.
    QVERIFY(!grid()->cellEditable(2, 4));
    QVERIFY(grid()->cellEditable(0, 3));
}

void TestLLCalc::perCentAndSignificance()
{
    KV_CALL(type(1, 3, QStringLiteral("1000")));
    KV_CALL(type(3, 3, QStringLiteral("2000")));
    KV_CALL(type(1, 2, QStringLiteral("10")));
    KV_CALL(type(3, 2, QStringLiteral("20")));
    // 10 in 1000 is 10.00 per thousand, and the same figure becomes 1.00% once the unit is changed
    // below. The headings of columns 2 and 4 must change along with the values.
    QCOMPARE(shown(2, 2), QStringLiteral("10.00"));
    QCOMPARE(shown(2, 1), QStringLiteral("Per Thou."));
    w().LLCalcPerAdvComboBox1->setCurrentIndex(2);
    QCOMPARE(shown(2, 2), QStringLiteral("1.00%"));
    QCOMPARE(shown(4, 1), QStringLiteral("%"));
    // Equal proportions give an LL of 0, which cannot reach 10.83. The heading of column 7
    // switches together with its content.
    w().LLCalcSigAdvComboBox->setCurrentIndex(2);
    QCOMPARE(shown(7, 1), QStringLiteral("Significance"));
    QCOMPARE(shown(7, 2), QStringLiteral("does not meet 10.83 threshold"));
    // Under-use without negative values: no LL and no wording.
    KV_CALL(type(1, 2, QStringLiteral("0")));
    // init() left the box ticked, so this click unticks it. The arrow still reports under-use;
    // only the negative LL and its wording go.
    w().LLCalcShowNegCheckBox1->click();
    QCOMPARE(shown(5, 2), QStringLiteral("\u2913"));
    QCOMPARE(shown(6, 2), QString());
    QCOMPARE(shown(7, 2), QString());
}

// The reference frequency is left empty on purpose. Totals and frequencies must change sides
// together, and a second swap must restore the typed values.
void TestLLCalc::swapTwice()
{
    KV_CALL(type(1, 3, QStringLiteral("1000")));
    KV_CALL(type(3, 3, QStringLiteral("500")));
    KV_CALL(type(1, 2, QStringLiteral("40")));
    w().LLCalcSwapValuesAdvGlowButton1->click();
    QCOMPARE(shown(1, 3), QStringLiteral("500"));
    QCOMPARE(shown(3, 3), QStringLiteral("1,000"));
    QCOMPARE(shown(3, 2), QStringLiteral("40"));
    QCOMPARE(shown(1, 2), QStringLiteral("0"));
    w().LLCalcSwapValuesAdvGlowButton1->click();
    QCOMPARE(shown(1, 3), QStringLiteral("1,000"));
    QCOMPARE(shown(1, 2), QStringLiteral("40"));
    QCOMPARE(shown(3, 2), QStringLiteral("0")); // an empty frequency comes back as 0
}

void TestLLCalc::typedCellsPaleCyan()
{
    w().LLCalcFeaturesAdvSpinEdit1->setValue(2);
    StringGrid *g = grid();
    // With two item rows, rows 2 and 3, this is row 4. The points below hold the column in x and
    // the row in y.
    const int last = g->rowCount() - 1;
    // The item labels, both frequency columns and the two totals are typed; the rest of the
    // total row is grey.
    for (const QPoint &cell :
         {QPoint(0, 2), QPoint(0, 3), QPoint(1, 2), QPoint(3, 3), QPoint(1, last), QPoint(3, last)})
        QCOMPARE(g->cellBrush(cell.x(), cell.y()).color(), kTyped);
    QCOMPARE(g->cellBrush(2, last).color(), QColor(0xEF, 0xEF, 0xEF));
    QCOMPARE(g->cellBrush(2, 2).style(), Qt::NoBrush);
    // And so it is drawn: the middle of an empty label cell, away from the current cell.
    g->setCurrentCell(last, 0);
    // A selection highlight would be painted over the cell colour that the pixel check reads.
    g->clearSelection();
    QApplication::processEvents();
    const QRect rect = g->visualRect(g->model()->index(3, 0));
    // visualRect() gives viewport coordinates, so the picture is taken of the viewport and not of
    // the whole grid with its frame.
    const QImage picture = g->viewport()->grab().toImage();
    QCOMPARE(picture.pixelColor(rect.center()), kTyped);
}

// The test class is declared in a .cpp file, so its moc output has to be included after it for the
// slots to be found and run.
KV_WINDOW_TEST_MAIN(TestLLCalc)
#include "tst_llcalc.moc"
