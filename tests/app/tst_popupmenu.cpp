// The shared right-click menu in the real window after real searches on the loopback server:
// which controls have it, what each kind of press offers and puts in the memo, the expand
// button, sending and pasting into search boxes, and a picture of the menu on a line grid
// (KV_SCREENSHOT_DIR keeps it).

#include "checks.h"
#include "onlinewindow.h"
#include "screenchecks.h"
#include "waits.h"
#include "windowtestmain.h"

#include "requestthread.h"

#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/datagrid.h"
#include "ui/minihtmltext.h"
#include "ui/pager.h"
#include "ui/stickypopupmenu.h"

#include <QAction>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

using kv::dataset::DataSet;
using kv::ui::StickyPopupMenu;

namespace {

// The sentence mark: a zero-width space that stands between sentences in LeftFull and RightFull.
// It can't be seen in a failure message or an editor, so it is written as a code here, and the
// tests search for it to choose a row and to cut the text they expect.
const QChar Z(0x200B);

// What the memo's longer text should be, from the line's own fields.
enum class Longer { None, LeftFull, LeftSentence, Join, RightFull, RightSentence, Card };

// How a control is pressed.
enum class Press { Right, LeftDouble, LeftSingle, RightOnHeader };

// Reads the literals as Latin-1, one byte to a character, so entries have to stay plain ASCII as
// the control names below are; a name with other letters would not match its control.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out << QString::fromLatin1(i);
    return out;
}

// The Unicode option makes \s match a no-break space as well. Without it a context that ends or
// begins with one would keep it, and the joined text expected of a node press would have a blank
// too many.
QRegularExpression blanks(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

// The memo's text as held, no-break spaces and all.
QString memotext()
{
    // toPlainText() would turn no-break spaces into ordinary ones, and a card caption framed by
    // them could then not be compared with its field. Paragraph ends come back as U+2029 here, not
    // as a newline.
    return Form7->CopyTextMemo1->document()->toRawText();
}

// Reads from the table's current record, so the answer depends on which line the last press made
// current. Call it after the press, not before.
QString field(DataSet &t, const char *name)
{
    return t.fieldByName(QString::fromLatin1(name)).asString();
}

} // namespace

// Test data columns are held in QVariant, which needs both enums declared as metatypes. The
// declarations have to stand outside the unnamed namespace, at global scope.
Q_DECLARE_METATYPE(Longer)
Q_DECLARE_METATYPE(Press)

class TestPopupMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void controlsHaveTheMenu();
    void pressKinds_data();
    void pressKinds();
    void expandSwapsTheTexts();
    void sendFillsTheBoxWhilePagesAreLocked_data();
    void sendFillsTheBoxWhilePagesAreLocked();
    void searchBoxMenu_data();
    void searchBoxMenu();
    void pasteLinesIntoTheBoxes_data();
    void pasteLinesIntoTheBoxes();
    void menuOnALineGridIsReadable();
    void homeKeyGoesToTheFirstLine();

private:
    // Usable between initTestCase() and cleanupTestCase(), while the fixture exists; menu() goes
    // through it and has the same limit.
    TForm5 &w() { return m_f->window(); }
    StickyPopupMenu &menu() { return *w().AdvStickyPopupMenu1; }
    void search(const QString &query);
    void ensuresides(int sides);
    void view(int item);
    // Presses a control at a spot of its own (a viewport, a header), as the user would.
    void press(QWidget *spot, Press how, const QPoint &pos);
    QPoint cellcentre(QTableView *grid, int row, int column);
    std::unique_ptr<OnlineWindowFixture> m_f;
    // Sides of the last search that went through: 0 before the first, then 1 or 2. It outlives the
    // single test function, so cases with the same need share one search.
    int m_sides = 0;
};

void TestPopupMenu::initTestCase()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    // The size is set after the window has left a maximized or full-screen state. The presses
    // below aim at cell centres in this layout, so a fixed window size keeps them repeatable.
    w().showNormal();
    w().resize(1280, 800);
    // The minimum goes down first because setValue() is clamped to the control's range: with a
    // minimum above 50, the value would be pulled up to it.
    w().LimitSetting->setMinimum(50); // the loopback corpus holds few lines of a word
    w().LimitSetting->setValue(50);
}

void TestPopupMenu::cleanupTestCase()
{
    // Destroys the window while the test application still runs, instead of leaving it to the
    // destructor of the test object.
    m_f.reset();
}

void TestPopupMenu::init()
{
    // This runs before each test function and each data row. A check that fails returns at once
    // from its test, so the menu may still be open from the case before.
    menu().hide();
    w().allowmaintabchanges = true;
    // Puts the view options back to one known state, since cases trigger items 1, 2 and 5. The row
    // "right context", for one, follows two sentence-only rows and expects the full text again.
    // Rows with view item 0 run in the view chosen here.
    for (int item : {0, 4, 7, 10, 13})
        w().ViewOptionsItems[item]->trigger();
}

// Runs a search the way a user does: opens the word search page, fills side A's box and clicks its
// button. The page lock has to be off, because the window must go to the Search tab now and move
// to the KWIC tab by itself when the lines are there.
void TestPopupMenu::search(const QString &query)
{
    TForm5 &win = w();
    win.allowmaintabchanges = true;
    win.MainOfficePager->setActivePage(win.SearchTab);
    win.SearchWordsorTagsAdvOfficePager1->setActivePage(win.SearchWordsOfficePage);
    win.LeftSideSearchBoxAdvEdit->setText(query);
    QTest::mouseClick(win.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
    // A search is over when the button state is back to idle, no lookup is running and no request
    // thread is left. Waiting for just one of these could let the next step run while another part
    // is still at work.
    KV_TRY_VERIFY(win.lastsearchbutton == lsmDoingNothing0 && !win.performinglookup && RequestThread::count() == 0);
    QCOMPARE(win.MainOfficePager->activePage(), win.KWICTab);
}

// One side: "water" alone, side B's table never opened; two sides: "water OR sleep".
void TestPopupMenu::ensuresides(int sides)
{
    // After two sides, side A alone serves the one-sided cases that follow.
    if (m_sides == sides || (sides == 1 && m_sides == 2))
        return;
    // m_sides is set at the very end, after the checks, so a search that fails leaves the old
    // value and the next case searches again instead of working on half a result.
    KV_CALL(search(sides == 1 ? QStringLiteral("water") : QStringLiteral("water OR sleep")));
    // More than three lines are needed further down: pressKinds() falls back to row 1 and
    // homeKeyGoesToTheFirstLine() presses row 3, which takes at least four.
    QVERIFY(m_f->hub().LeftLinesClientDataSet1.recordCount() > 3);
    QCOMPARE(m_f->hub().RightLinesClientDataSet1.isOpen(), sides == 2);
    m_sides = sides;
}

void TestPopupMenu::view(int item)
{
    w().ViewOptionsItems[item]->trigger();
    // Lets the events posted by the view change be delivered, so that positions computed next
    // belong to the new layout.
    QCoreApplication::processEvents();
}

void TestPopupMenu::press(QWidget *spot, Press how, const QPoint &pos)
{
    switch (how) {
    case Press::Right:
    case Press::RightOnHeader:
        QTest::mousePress(spot, Qt::RightButton, {}, pos);
        QTest::mouseRelease(spot, Qt::RightButton, {}, pos);
        break;
    case Press::LeftDouble:
        // A real double click reaches a control as press, release, double-click and release. The
        // click before and the release after supply the parts around the double-click event, so
        // the menu is also shown to stay open through the last release.
        QTest::mouseClick(spot, Qt::LeftButton, {}, pos);
        QTest::mouseDClick(spot, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(spot, Qt::LeftButton, {}, pos);
        break;
    case Press::LeftSingle:
        QTest::mouseClick(spot, Qt::LeftButton, {}, pos);
        break;
    }
}

QPoint TestPopupMenu::cellcentre(QTableView *grid, int row, int column)
{
    // A grid without rows still has its columns.
    if (row >= grid->model()->rowCount())
        return QPoint(grid->columnViewportPosition(column) + grid->columnWidth(column) / 2, 5);
    // Scrolling comes first, because visualRect() answers in viewport coordinates that change with
    // it. For a grid without rows the point is taken from the column alone: a column at 120 that
    // is 80 wide gives x = 120 + 40 = 160, five pixels from the top.
    grid->scrollTo(grid->model()->index(row, column));
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// Finds the controls by object name, presses them one after another and compares what the window
// noted as the menu's sender. Misses are collected in one list, so a single run names every
// control that lacks the menu instead of stopping at the first.
void TestPopupMenu::controlsHaveTheMenu()
{
    // The controls that have the menu.
    const QStringList controls = L({
        "DBAdvSmoothListBox2",
        "DBAdvSmoothListBox3",
        "DBAdvSmoothListBox4",
        "DBAdvSmoothListBox5",
        "DBAdvSmoothListBox7",
        "DBAdvSmoothListBox10",
        "DBAdvSmoothListBox11",
        "DBAdvSmoothListBox12",
        "DBAdvGrid1",
        "DBAdvGrid2",
        "DBAdvGrid3",
        "DBAdvGrid4",
        "CorpusTextListDBAdvGrid",
        "DIYWordListDBAdvGrid5",
        "DBHTMLabel2",
        "DBHTMLabel3",
        "HTMLabel1",
        "LeftFrequenciesAdvStringGrid1",
        "RightFrequenciesAdvStringGrid2",
        "priminggrid",
        "CollocationsAdvStringGrid1",
        "CollocationsAdvStringGrid2",
        "TagsAdvStringGrid1",
        "TagsAdvStringGrid2",
        "AssociatesAdvStringGrid1",
        "AssociatesAdvStringGrid2",
        "TextInfoAdvStringGrid1",
        "LLCalcAdvStringGrid1",
        "CollocationsViewLeftPanel",
        "CollocationsViewRightPanel",
        "LeftTextTagFocalPanel",
        "LeftSectionTagFocalPanel",
        "LeftProducerTagFocalPanel",
        "LeftMeaningTagFocalPanel",
        "RightTextTagFocalPanel",
        "RightSectionTagFocalPanel",
        "RightProducerTagFocalPanel",
        "RightMeaningTagFocalPanel",
        "LeftAssociatesTopCategoryPanel",
        "LeftAssociatesSecondCategoryPanel",
        "LeftAssociatesOtherCategoryPanel",
        "RightAssociatesTopCategoryPanel",
        "RightAssociatesSecondCategoryPanel",
        "RightAssociatesOtherCategoryPanel",
    });
    // The names are matched with case, so the small s in "MultisearchAdvEdit5" belongs there; it
    // is the spelling of the window's own member, as pasteLinesIntoTheBoxes() shows.
    const QStringList boxes =
        L({"MultiSearchAdvEdit1", "MultiSearchAdvEdit2", "MultiSearchAdvEdit3", "MultiSearchAdvEdit4",
           "MultisearchAdvEdit5", "MultiSearchAdvEdit6", "AdvEdit1", "DIYSearchAdvEdit3", "DIYMultiSearchAdvEdit1",
           "DIYMultiSearchAdvEdit2", "DIYMultiSearchAdvEdit3", "DIYMultiSearchAdvEdit4", "DIYMultiSearchAdvEdit5"});
    // The two counts catch an entry lost or doubled while editing the lists, which would otherwise
    // narrow or blur the test without a failure.
    QCOMPARE(controls.size(), 44);
    QCOMPARE(boxes.size(), 13);

    QStringList unbound;
    QList<QWidget *> found;
    for (const QString &name : controls + boxes) {
        const QList<QWidget *> all = w().findChildren<QWidget *>(name);
        // Names have to be unique, since the findChild() calls in the other tests return a single
        // match and could press the wrong control without notice.
        QVERIFY2(all.size() <= 1, qPrintable(name + QStringLiteral(" is there more than once")));
        if (all.isEmpty()) {
            unbound << name + QStringLiteral(" (missing)");
            continue;
        }
        found << all.first();
    }
    // Every chart view made at set-up, the Graphs tab's included.
    const QList<QChartView *> charts = w().findChildren<QChartView *>();
    // Without this check a window that made no charts would pass, as the loop below would have
    // nothing to add.
    QVERIFY(charts.size() > 4);
    for (QChartView *c : charts)
        found << c;

    // Bound: a right press (a context-menu request for a box) makes the control the menu's.
    for (QWidget *control : std::as_const(found)) {
        // Cleared before each press, so that a control without the menu can't pass on the strength
        // of the one pressed before it.
        w().lastpopupsender = nullptr;
        if (auto *box = qobject_cast<kv::ui::AdvEdit *>(control)) {
            // The box answers a context-menu request, not a press. QTest hands mouse events
            // straight to the widget and no such request follows from them, so the event is made
            // by hand with its local and global position.
            QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(4, 4), box->mapToGlobal(QPoint(4, 4)));
            QCoreApplication::sendEvent(box, &e);
        } else {
            // In a scroll area, which grids and chart views are, the mouse lands on the viewport
            // and not on the frame. The sender compared below is still the control itself.
            QWidget *spot = control;
            if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
                spot = area->viewport();
            QTest::mousePress(spot, Qt::RightButton, {}, QPoint(2, 2));
            QTest::mouseRelease(spot, Qt::RightButton, {}, QPoint(2, 2));
        }
        // Chart views may have no object name; the class name then stands in for it in the
        // message.
        if (w().lastpopupsender != control)
            unbound << (control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                                        : control->objectName());
        menu().hide();
    }
    QVERIFY2(unbound.isEmpty(), qPrintable(QStringLiteral("without the menu: ") + unbound.join(u' ')));
}

void TestPopupMenu::pressKinds_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<QString>("control");
    // With 0 no view is triggered and the one set by init() stays.
    QTest::addColumn<int>("viewitem"); // 1 Lines, 2 Cards
    QTest::addColumn<bool>("sentenceonly");
    QTest::addColumn<Press>("how");
    // Columns as the rows use them: 0 citation, 1 left context, 2 node, 3 right context, 7 the
    // card caption in card view. -1 marks a control that is not a grid and is pressed at (10, 10).
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("items"); // empty: no menu
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QString>("memofield");
    QTest::addColumn<Longer>("longer");
    // A and B stand for the sides' search and corpus, AB for both unless side B is hidden.
    QTest::addColumn<QString>("name");

    // "Show info..." (17) comes on the Lines page, unless the side pressed has no lines (a control
    // of neither side reads side B).
    const QList<int> sendall = {1, 2, 3, 4, 5};
    // The full offer on a line grid: items 0 to 17 without 9, 10 and 11, which come with a card
    // instead. A card in turn lacks 12, 13 and 14, as the last row shows.
    const QList<int> kwic = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17};
    QTest::addRow("right press on a node") << 1 << "DBAdvGrid1" << 1 << false << Press::Right << 2 << kwic << sendall
                                           << "NodeString" << Longer::Join << "A) KWIC";
    QTest::addRow("left double click on the left context")
        << 1 << "DBAdvGrid1" << 1 << false << Press::LeftDouble << 1 << kwic << sendall << "LeftKWIC"
        << Longer::LeftFull << "A) KWIC";
    // An empty item list makes the test check that no menu came and stop there, so the columns
    // after it are not used in this row.
    QTest::addRow("single left click: no menu") << 1 << "DBAdvGrid1" << 1 << false << Press::LeftSingle << 2
                                                << QList<int>{} << QList<int>{} << "" << Longer::None << "";
    // Item 1, the one that expands the text, is missing because a citation has no longer form.
    QTest::addRow("citation column: nothing to expand") << 1 << "DBAdvGrid1" << 1 << false << Press::Right << 0
                                                        << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17}
                                                        << sendall << "CitationField" << Longer::None << "A) KWIC";
    QTest::addRow("left context, sentence only") << 1 << "DBAdvGrid1" << 1 << true << Press::Right << 1 << kwic
                                                 << sendall << "LeftKWIC" << Longer::LeftSentence << "A) KWIC";
    QTest::addRow("right context, sentence only") << 1 << "DBAdvGrid1" << 1 << true << Press::Right << 3 << kwic
                                                  << sendall << "RightKWIC" << Longer::RightSentence << "A) KWIC";
    QTest::addRow("right context") << 1 << "DBAdvGrid1" << 1 << false << Press::Right << 3 << kwic << sendall
                                   << "RightKWIC" << Longer::RightFull << "A) KWIC";
    QTest::addRow("card view") << 1 << "DBAdvGrid1" << 2 << false << Press::Right << 7 << kwic << sendall
                               << "CardCaption" << Longer::Card << "A) KWIC";
    // Side B's table is closed here, so there is no text: items 0 to 3 and 17 and all send buttons
    // are missing, while the items for pictures and sheets stay. This row needs to run before the
    // two-sided ones, since ensuresides(1) does not close side B again.
    QTest::addRow("card view, side B closed")
        << 1 << "DBAdvGrid2" << 2 << false << Press::Right << 7 << QList<int>{4, 5, 6, 7, 8, 12, 13, 14, 15, 16}
        << QList<int>{} << "" << Longer::None << "B) KWIC";
    // The header press has no cell behind it, so the column is unused. It gives the same offer
    // without text, and the name covers both sides.
    QTest::addRow("header row of a string grid")
        << 1 << "priminggrid" << 1 << false << Press::RightOnHeader << 0 << QList<int>{4, 5, 6, 7, 8, 12, 15, 16}
        << QList<int>{} << "" << Longer::None << "AB) Priming Summary";
    // From this row on side B's table is open, and it stays open for the test functions that
    // follow. New rows that need it closed belong above.
    QTest::addRow("side B node") << 2 << "DBAdvGrid2" << 1 << false << Press::Right << 2 << kwic << sendall
                                 << "NodeString" << Longer::Join << "B) KWIC";
    QTest::addRow("card of side A") << 2 << "DBHTMLabel2" << 0 << false << Press::Right << -1
                                    << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17} << sendall
                                    << "CardCaption" << Longer::Card << "A) Cards";
}

void TestPopupMenu::pressKinds()
{
    QFETCH(int, sides);
    QFETCH(QString, control);
    QFETCH(int, viewitem);
    QFETCH(bool, sentenceonly);
    QFETCH(Press, how);
    QFETCH(int, column);
    QFETCH(QList<int>, items);
    QFETCH(QList<int>, buttons);
    QFETCH(QString, memofield);
    QFETCH(Longer, longer);
    QFETCH(QString, name);
    KV_CALL(ensuresides(sides));
    TForm5 &win = w();
    if (viewitem > 0)
        view(viewitem);
    if (sentenceonly)
        view(5);
    win.allowmaintabchanges = true;
    win.MainOfficePager->setActivePage(win.KWICTab);
    // Side B's grid is laid out only in the two-sided layout, with or without lines. The window
    // shows two sides only while side B has counted lines (else it offers side B's search box
    // on the Search page): the count stands in for them while the table stays closed.
    const bool showb = sides == 1 && control == u"DBAdvGrid2";
    const int rightcount = win.rightallfeatures[0];
    if (showb) {
        // At least one line is claimed for side B: a count of 0 becomes 1, while 7 would stay 7.
        // The real count is kept in rightcount for the way back.
        win.rightallfeatures[0] = std::max(rightcount, 1);
        win.setcomparelayout(false);
    }
    // A guard is used because a failed check returns from the middle of the function. Without it
    // the borrowed count and the two-sided layout would leak into the cases that follow.
    auto restore = qScopeGuard([&win, showb, rightcount] {
        if (showb) {
            win.setcomparelayout(true);
            win.rightallfeatures[0] = rightcount;
        }
    });
    QCoreApplication::processEvents();
    // Events are processed on both sides of this call: before it, so the grids are laid out for
    // the page and view now showing, and after it, so the press position is computed from the
    // final column widths.
    win.layoutresultgrids();
    QCoreApplication::processEvents();

    auto *target = win.findChild<QWidget *>(control);
    QVERIFY(target);
    // A line grid is pressed where it shows, with the column widths of its page.
    if (control.startsWith(u"DBAdvGrid")) {
        KV_TRY_COMPARE(win.MainOfficePager->activePage(), win.KWICTab);
        KV_TRY_VERIFY(target->isVisible());
    }
    // Controls of neither side, such as the priming grid, get side A's table here. That does no
    // harm, as their row has no memo field and is pressed on the header.
    const bool rightside = control == u"DBAdvGrid2" || control == u"DBHTMLabel3";
    DataSet &lines = rightside ? m_f->hub().RightLinesClientDataSet1 : m_f->hub().LeftLinesClientDataSet1;
    QWidget *spot = target;
    QPoint pos(10, 10);
    int row = -1;
    if (auto *grid = qobject_cast<QTableView *>(target)) {
        spot = grid->viewport();
        if (how == Press::RightOnHeader) {
            spot = grid->horizontalHeader()->viewport();
        } else if (lines.isOpen()) {
            // A row with a sentence mark on the side the press reads, not the current one.
            row = 1;
            // A press on the right context needs its mark in RightFull, other columns in LeftFull.
            // If no line has one, row 1 is used, and just the sentence-only cases then fail, at
            // their own check for the mark.
            const int at =
                lines.fieldByName(column == 3 ? QStringLiteral("RightFull") : QStringLiteral("LeftFull")).index();
            for (int r = 1; r < lines.recordCount(); ++r)
                if (lines.valueAt(r, at).toString().contains(Z)) {
                    row = r;
                    break;
                }
            pos = cellcentre(grid, row, column);
        } else {
            pos = cellcentre(grid, 0, column);
        }
        // Confirms the aim before the press: a column scrolled out of view or of no width would
        // send it to a neighbour, and the failure would look like a wrong menu.
        if (how != Press::RightOnHeader)
            QVERIFY2(grid->columnAt(pos.x()) == column, "the press lands in the column wanted");
    }
    win.lastpopupsender = nullptr;
    press(spot, how, pos);

    if (items.isEmpty()) {
        QVERIFY(!menu().isVisible());
        QVERIFY(!win.lastpopupsender);
        return;
    }
    QVERIFY(menu().isVisible());
    QCOMPARE(win.lastpopupsender, target);
    if (row >= 0)
        QCOMPARE(lines.viewRowOfCurrent(), row); // the row under the mouse became current
    QList<int> shown, enabled;
    // Separators are items with numbers too, so they appear in the expected lists like the rest.
    for (int i = 0; i < menu().itemCount(); ++i)
        if (menu().itemVisible(i))
            shown << i;
    for (int b = 0; b < menu().buttonCount(); ++b)
        if (menu().buttonEnabled(b)) {
            enabled << b;
            // An enabled button shows the image eight above its number: button 2 has image 10 and
            // button 5 has 13. A disabled one reports -1.
            QCOMPARE(menu().buttonImage(b), b == 1 ? 9 : 8 + b);
        } else {
            QCOMPARE(menu().buttonImage(b), -1);
        }
    QCOMPARE(shown, items);
    QCOMPARE(enabled, buttons);

    // Taken from the record that the press has just made current. A closed table has no record to
    // read, so the memo is then expected to be empty.
    const QString memo = memofield.isEmpty() || !lines.isOpen() ? QString() : field(lines, memofield.toLatin1());
    QCOMPARE(memotext(), memo);
    // The selection matters as much as the text, since "Copy text" copies what is selected.
    QCOMPARE(Form7->CopyTextMemo1->textCursor().selectedText(), memo); // selected in full
    QString expected;
    switch (longer) {
    case Longer::None:
        break;
    case Longer::LeftFull:
        expected = field(lines, "LeftFull");
        break;
    case Longer::RightFull:
        expected = field(lines, "RightFull");
        break;
    case Longer::LeftSentence: {
        const QString full = field(lines, "LeftFull");
        QVERIFY2(full.contains(Z), "the row chosen has a sentence mark");
        // Everything from the first mark on, the mark included. With | for the mark, "A|B|C" gives
        // "|B|C": section(Z, 1) returns "B|C" and the mark is put back in front.
        expected = Z + full.section(Z, 1);
        break;
    }
    case Longer::RightSentence: {
        const QString full = field(lines, "RightFull");
        QVERIFY2(full.contains(Z), "the row chosen has a sentence mark");
        // The text up to the first mark, then two marks: with | for the mark, "A|B" becomes "A||".
        expected = full.section(Z, 0, 0) + Z + Z;
        break;
    }
    case Longer::Join:
        // One blank each side of the node, whatever blanks the contexts bring.
        expected = field(lines, "LeftKWIC").remove(blanks(QStringLiteral("\\s+$"))) + u' ' +
                   field(lines, "NodeString") + u' ' +
                   field(lines, "RightKWIC").remove(blanks(QStringLiteral("^\\s+")));
        break;
    case Longer::Card:
        // The expected text is the memo's own here, so the comparison after the switch passes by
        // itself for a card; the three checks below carry this case.
        expected = Form7->memo1expandedtext;
        // The filled card as a reader sees it: its caption and the node's sentence, no markup.
        QVERIFY(expected.contains(field(lines, "CardCaption").trimmed()));
        QVERIFY(!expected.contains(u'<') && !expected.contains(u'>'));
        QVERIFY(expected.contains(QLatin1String("\r\n")));
        break;
    }
    QCOMPARE(Form7->memo1expandedtext, expected);
    QCOMPARE(Form7->Expandselectionbutton->text(), QStringLiteral("+"));

    // The closing bracket is left out because the names in the data begin with it after the side
    // letter: "A) KWIC" turns into the search, " (", the corpus and ") KWIC". "AB" has to be tried
    // before "A", or the B would stay in the name as a plain letter.
    const QString a = win.leftsidesearchdisplaying + QStringLiteral(" (") + win.leftsidecorpusdisplay;
    const QString b = win.rightsidesearchdisplaying + QStringLiteral(" (") + win.rightsidecorpusdisplay;
    QString expectedname = name;
    if (expectedname.startsWith(QLatin1String("AB")))
        expectedname = (win.hidedualmode ? a : a + QStringLiteral(") AND ") + b) + expectedname.mid(2);
    else if (expectedname.startsWith(u'A'))
        expectedname = a + expectedname.mid(1);
    else if (expectedname.startsWith(u'B'))
        expectedname = b + expectedname.mid(1);
    QCOMPARE(win.lastpopupstring, expectedname);
    QCOMPARE(win.lastpopupposition, menu().pos());
    menu().hide();
}

void TestPopupMenu::expandSwapsTheTexts()
{
    KV_CALL(ensuresides(1));
    TForm5 &win = w();
    view(1);
    win.MainOfficePager->setActivePage(win.KWICTab);
    QCoreApplication::processEvents();
    press(win.DBAdvGrid1->viewport(), Press::Right, cellcentre(win.DBAdvGrid1, 0, 1));
    DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
    const QString shorttext = field(lines, "LeftKWIC"), longtext = field(lines, "LeftFull");
    // The swap can be seen only if the two texts differ, so the line pressed has to have more in
    // LeftFull than the grid shows.
    QVERIFY(shorttext != longtext);
    QToolButton *expand = Form7->Expandselectionbutton.get();
    QVERIFY(expand->isVisible());

    QTest::mouseClick(expand, Qt::LeftButton);
    QCOMPARE(expand->text(), QStringLiteral("-"));
    QCOMPARE(memotext(), longtext);
    QCOMPARE(Form7->CopyTextMemo1->textCursor().selectedText(), longtext);
    QTest::mouseClick(expand, Qt::LeftButton);
    QCOMPARE(expand->text(), QStringLiteral("+"));
    QCOMPARE(memotext(), shorttext);

    // "Copy text" copies the selection and closes the menu.
    QGuiApplication::clipboard()->clear();
    menu().clickItem(kv::shell::piCopyText);
    QCOMPARE(QGuiApplication::clipboard()->text(), shorttext);
    QVERIFY(!menu().isVisible());
}

void TestPopupMenu::sendFillsTheBoxWhilePagesAreLocked_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("card"); // the card's caption, else the node
    QTest::addRow("side A's box") << 2 << "LeftSideSearchBoxAdvEdit" << false;
    QTest::addRow("side B's box, a card caption") << 3 << "RightSideSearchBoxAdvEdit" << true;
    QTest::addRow("label keywords") << 4 << "AdvEdit1" << false;
    QTest::addRow("compare corpus") << 5 << "CompareCorpusAdvEdit2" << true;
}

void TestPopupMenu::sendFillsTheBoxWhilePagesAreLocked()
{
    QFETCH(int, button);
    QFETCH(QString, box);
    QFETCH(bool, card);
    KV_CALL(ensuresides(1));
    TForm5 &win = w();
    view(card ? 2 : 1);
    win.MainOfficePager->setActivePage(win.KWICTab);
    // Puts another search page in front, so the box has to be filled without its page being
    // brought forward.
    win.SearchWordsorTagsAdvOfficePager1->setActivePage(win.HistoryTab);
    QCoreApplication::processEvents();
    press(win.DBAdvGrid1->viewport(), Press::Right, cellcentre(win.DBAdvGrid1, 0, card ? 7 : 2));
    DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
    const QString shown = field(lines, card ? "CardCaption" : "NodeString");
    // The caption is framed by no-break spaces; a box gets the words alone.
    if (card)
        QVERIFY(shown.startsWith(QChar(0x00A0)));
    auto *target = win.findChild<kv::ui::AdvEdit *>(box);
    QVERIFY(target);
    // Cleared so that text from an earlier search can't be taken for the text sent.
    target->clear();

    // The lock is on for the click alone and comes off before the first check, because a failed
    // check would leave the function with the pages still locked.
    win.allowmaintabchanges = false;
    menu().clickButton(button);
    win.allowmaintabchanges = true;
    QVERIFY(!menu().isVisible());
    QCOMPARE(win.MainOfficePager->activePage(), win.KWICTab); // the lock held
    // trimmed() counts no-break spaces as blanks, so it takes the frame off a caption. The check
    // after it rules out that both sides are equal because both are empty.
    QCOMPARE(target->text(), shown.trimmed());
    QVERIFY(!target->text().isEmpty());
}

void TestPopupMenu::searchBoxMenu_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("families");
    QTest::addRow("multiple search") << "MultiSearchAdvEdit1" << false;
    QTest::addRow("label keywords") << "AdvEdit1" << false;
    QTest::addRow("DIY multiple search") << "DIYMultiSearchAdvEdit3" << true;
}

void TestPopupMenu::searchBoxMenu()
{
    QFETCH(QString, box);
    QFETCH(bool, families);
    auto *target = w().findChild<kv::ui::AdvEdit *>(box);
    QVERIFY(target);
    target->setText(QStringLiteral("in spite of"));
    // Start 3 and length 5 pick "spite" out of "in spite of"; the memo has to take the selection
    // and not the whole box.
    target->setSelection(3, 5);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QVERIFY(QCoreApplication::sendEvent(target, &e)); // the box's own menu does not come
    QVERIFY(menu().isVisible());
    QCOMPARE(w().lastpopupsender, target);
    QCOMPARE(memotext(), QStringLiteral("spite"));
    // Separators 14 and 16 are left out on purpose: a box's menu keeps them as the last showing
    // had them, so their state depends on the case that ran before.
    for (int i : {1, 3, 4, 5, 7, 8, 10, 11, 12, 13, 15, 17, 18})
        QVERIFY2(!menu().itemVisible(i), qPrintable(QString::number(i)));
    QVERIFY(menu().itemVisible(0) && menu().itemVisible(2));
    for (int b = 1; b <= 6; ++b)
        QVERIFY(menu().buttonEnabled(b));
    // The Families button belongs to the DIY box and needs the online state that initTestCase()
    // has checked; other boxes get it disabled and without a caption.
    QCOMPARE(menu().buttonEnabled(0), families);
    QCOMPARE(menu().buttonCaption(0), families ? QStringLiteral("Families") : QString());
    menu().hide();
}

void TestPopupMenu::pasteLinesIntoTheBoxes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    const QString before = QStringLiteral("before");
    // Three lines go into five boxes, so the last two have to keep what they had.
    QTest::addRow("Yes: one line a box") << int(kv::ui::Yes)
                                         << QStringList{QStringLiteral("alpha"), QStringLiteral("beta"),
                                                        QStringLiteral("gamma"), before, before};
    QTest::addRow("No: one line in the box")
        << int(kv::ui::No) << QStringList{QStringLiteral("alpha beta gamma"), before, before, before, before};
    QTest::addRow("Cancel: nothing") << int(kv::ui::Cancel) << QStringList{before, before, before, before, before};
}

void TestPopupMenu::pasteLinesIntoTheBoxes()
{
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    TForm5 &win = w();
    const QList<kv::ui::AdvEdit *> boxes = {win.MultiSearchAdvEdit1, win.MultiSearchAdvEdit2, win.MultiSearchAdvEdit3,
                                            win.MultiSearchAdvEdit4, win.MultisearchAdvEdit5};
    for (kv::ui::AdvEdit *b : boxes)
        b->setText(QStringLiteral("before"));
    // The line break at the end must not count as a fourth line, which would empty the fourth box
    // in the "Yes" case.
    QGuiApplication::clipboard()->setText(QStringLiteral("alpha\nbeta\ngamma\n"));
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), boxes[0]->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(boxes[0], &e);
    QVERIFY(menu().isVisible());

    // The answer is laid down before the click, because the question comes up while the click is
    // being handled.
    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("Clipboard contains multiple lines of text.\n\nDo you want to paste one line "
                                        "into each search box?"),
                         kv::ui::Button(answer));
    menu().clickButton(kv::shell::pbPaste);
    // Checked before the prompt is read below, as first() on an empty list is not allowed.
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().first().defaultButton, kv::ui::No);
    QVERIFY(!menu().isVisible());
    QStringList now;
    for (kv::ui::AdvEdit *b : boxes)
        now << b->text();
    QCOMPARE(now, texts);
}

void TestPopupMenu::menuOnALineGridIsReadable()
{
    KV_CALL(ensuresides(1));
    TForm5 &win = w();
    view(1);
    win.MainOfficePager->setActivePage(win.KWICTab);
    QCoreApplication::processEvents();
    // Near the bottom-right corner of the screen: the menu stays on it.
    const QRect screen = win.screen()->geometry();
    press(win.DBAdvGrid1->viewport(), Press::Right, cellcentre(win.DBAdvGrid1, 1, 2));
    QVERIFY(menu().isVisible());
    const QString squeezed = kvtest::squeezedcontrol(&menu());
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed));
    for (int i = 0; i < menu().itemCount(); ++i)
        if (menu().itemVisible(i) && !menu().itemCaption(i).isEmpty() && i != kv::shell::piExpand) {
            const QWidget *item = menu().itemWidget(i);
            // The caption's width in the item's own font plus 16 pixels: a caption of 90 pixels
            // needs an item of at least 106. A narrower one would cut the words off.
            QVERIFY(item->width() >= item->fontMetrics().horizontalAdvance(menu().itemCaption(i)) + 16);
        }
    // The corner asked for would leave nearly the whole menu off the screen, so popupat() has to
    // move it and return the corner it really used.
    const QPoint corner = menu().popupat(screen.bottomRight());
    QVERIFY(screen.contains(QRect(corner, menu().size())));
    const QString shots = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        menu().popupat(win.DBAdvGrid1->viewport()->mapToGlobal(cellcentre(win.DBAdvGrid1, 1, 2)));
        QCoreApplication::processEvents();
        // grab() paints the window without the menu, which is a window of its own, so the menu is
        // drawn in at its place relative to this one. The painter has to end before the picture is
        // saved.
        QPixmap picture = win.grab();
        QPainter p(&picture);
        p.drawPixmap(win.mapFromGlobal(menu().pos()), menu().grab());
        p.end();
        picture.save(shots + QStringLiteral("/popupmenu_linegrid.png"));
        menu().grab().save(shots + QStringLiteral("/popupmenu.png"));
    }
    menu().hide();
}

void TestPopupMenu::homeKeyGoesToTheFirstLine()
{
    KV_CALL(ensuresides(1));
    TForm5 &win = w();
    view(1);
    win.MainOfficePager->setActivePage(win.KWICTab);
    QCoreApplication::processEvents();
    DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
    press(win.DBAdvGrid1->viewport(), Press::Right, cellcentre(win.DBAdvGrid1, 3, 2));
    menu().hide();
    // Makes sure that the start is not the first line already, or the Home key would prove
    // nothing. The key goes to the grid itself, unlike the mouse, which goes to its viewport.
    QCOMPARE(lines.viewRowOfCurrent(), 3);
    QTest::keyClick(win.DBAdvGrid1, Qt::Key_Home);
    QCOMPARE(lines.viewRowOfCurrent(), 0);
}

KV_WINDOW_TEST_MAIN(TestPopupMenu)
#include "tst_popupmenu.moc"
