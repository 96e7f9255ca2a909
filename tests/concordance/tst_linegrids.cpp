// The line grids in the real main window: the mark count, the views and their column layout,
// the display options and card templates, the balloon, the load-more buttons, and a real
// search's lines shown as KWIC rows and as cards (KV_SCREENSHOT_DIR keeps the pictures).

#include "KovarenClientIcons.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "KovarenClient_Get_All_Conc_Data_Thread.h"
#include "requestthread.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/datagrid.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineF>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTabBar>
#include <QTest>

using kv::dataset::DataSet;
using kv::ui::DataGrid;

namespace {

// U+200B has no width, so it can part the sentences inside a context without showing.
// displayText_data() counts on these marks staying in place when a neighbouring sentence is taken
// out.
const QString Z = QStringLiteral("\u200B");
// The context ends in one blank, and the grid is expected to add a second. The bracket in "(all)"
// is there for the extra spacing option, which puts a thin space after it.
const QString kLeft = QStringLiteral("It was late.") + Z + QStringLiteral("We (all) had ");
const QString kRight = QStringLiteral(" for hours.") + Z + QStringLiteral("Then we left.");
const QString kNodeLine = QStringLiteral("We (all) had <FONT bgcolor=\"#80DFFF\">waited</FONT> for hours.");

// The card templates as the design gives them.
const QString T1 = QStringLiteral(
    "<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B><#CardCaption></B></FONT></P><P align=\"left\"><BR><B>"
    "<#category></B><BR><#citationfield><HR><BR><FONT color=\"clNavy\"><B><#TopLineSpeaker></B></FONT><#TopLine><BR>"
    "<FONT color=\"clNavy\"><B><#NodeSpeaker></B></FONT><#LineContainingNodeLeft><#LineContainingNode>"
    "<#LineContainingNodeRight><BR><FONT color=\"clNavy\"><B><#BottomLineSpeaker></B></FONT><#BottomLine></P><BR>");
// T2 is T1 without the category, the citation and the rule below them; the neighbouring sentences
// stay.
const QString T2 = QStringLiteral(
    "<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B><#CardCaption></B></FONT></P><P align=\"left\"><BR>"
    "<FONT color=\"clNavy\"><B><#TopLineSpeaker></B></FONT><#TopLine><BR><FONT color=\"clNavy\"><B><#NodeSpeaker>"
    "</B></FONT><#LineContainingNodeLeft><#LineContainingNode><#LineContainingNodeRight><BR><FONT color=\"clNavy\">"
    "<B><#BottomLineSpeaker></B></FONT><#BottomLine></P><BR>");
// T3 and T4 show the node's sentence alone. They take the speaker from NodeAloneSpeaker instead of
// NodeSpeaker and have no tags for the top line, the bottom line or the text to the left and
// right.
const QString T3 = QStringLiteral(
    "<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B><#CardCaption></B></FONT></P><P align=\"left\"><BR><B>"
    "<#category></B><BR><#citationfield><HR><BR><FONT color=\"clNavy\"><B><#NodeAloneSpeaker></B></FONT>"
    "<#LineContainingNode></P><BR>");
const QString T4 = QStringLiteral(
    "<P align=\"center\"><FONT bgcolor=\"#80DFFF\"><B><#CardCaption></B></FONT></P><P align=\"left\"><BR>"
    "<FONT color=\"clNavy\"><B><#NodeAloneSpeaker></B></FONT><#LineContainingNode></P><BR>");

// Column positions counted from 0, so colCard is 7 and colRating 8. They index the grid's model
// directly and must follow its column order.
enum { colRowid, colLeft, colNode, colRight, colExact, colCategory, colCitation, colCard, colRating };

// The cast is not checked at run time, so the view passed in must really be a DataGrid.
DataGrid *grid(QTableView *view)
{
    return static_cast<DataGrid *>(view);
}

// A side's line table with prepared lines written by hand; every 4th line has a long card.
void filllines(DataSet &t, int n)
{
    kv::dataset::loadBuiltinPacket(94, t);
    for (int i = 0; i < n; ++i) {
        t.append();
        // Required fields first get a neutral number, -1 if the name starts with "col" and 0
        // otherwise. The named values come afterwards, so they win where both touch the same
        // field.
        for (const QString &name : t.fieldNames())
            if (t.fieldByName(name).def().required)
                t.fieldByName(name).setInteger(name.startsWith(QLatin1String("col")) ? -1 : 0);
        // Rows differ where a test needs it: rows 1 and 2 get -5 and 101 exact matches for
        // balloon(), and rows 3, 7, 11 and so on get the long card that viewSwitch() measures
        // against row 0.
        auto set = [&t](const char *name, const QVariant &v) { t.fieldByName(QString::fromLatin1(name)).setValue(v); };
        set("cb_rank", i + 1);
        set("idcb_corpus_words", 100 + i);
        set("rowid", i + 1);
        set("LeftFull", kLeft);
        set("NodeString", QStringLiteral("waited"));
        set("RightFull", kRight);
        set("Category", QStringLiteral("Fiction"));
        set("citationfield", QStringLiteral("Harbour Lights, 1991"));
        set("cb_exact_matches", i == 1 ? -5 : i == 2 ? 101 : 1);
        set("CardCaption", QStringLiteral("\u00A0waited\u00A0"));
        set("LineContainingNodeLeft", QStringLiteral("It was late. "));
        set("LineContainingNode",
            i % 4 == 3 ? kNodeLine + QStringLiteral(" More and more words.").repeated(20) : kNodeLine);
        set("LineContainingNodeRight", QStringLiteral(" Then we left."));
        t.post();
    }
    // Appending leaves the cursor on the last line; the tests expect to start with the first one
    // current.
    t.first();
}

// A side's line table with one line as the server sends it, display fields empty: the node
// "waited" in a sentence after one that ends a paragraph and before one that goes on. `field` names the server or
// display field that gets `text` (a sentence field gets it inside its sentence).
void fillrawline(DataSet &t, const QString &field, const QString &text)
{
    kv::dataset::loadBuiltinPacket(94, t);
    t.append();
    for (const QString &name : t.fieldNames())
        if (t.fieldByName(name).def().required)
            t.fieldByName(name).setInteger(name.startsWith(QLatin1String("col")) ? -1 : 0);
    auto set = [&t](const QString &name, const QVariant &v) { t.fieldByName(name).setValue(v); };
    // Gives the plain sentence back unless `field` names it. In that case the text goes in after
    // it and is closed with " end.", so the probe stands inside running words.
    auto given = [&](const char *name, const QString &plain) {
        return field == QLatin1String(name) ? plain + u' ' + text + QStringLiteral(" end.") : plain;
    };
    // The node's position depends on what precedes it, so it is computed from this part. Positions
    // count from 1 and include both ends: "So " has 3 characters, which puts "waited" at 7 to 12.
    // With "a < b" inserted the part has 14 characters and the node stands at 18 to 23.
    const QString before = given("cb_sentence_string", QStringLiteral("So")) + u' ';
    const QString sentence = before + QStringLiteral("we waited an hour.");
    set(QStringLiteral("cb_rank"), 1);
    set(QStringLiteral("idcb_corpus_words"), 100);
    set(QStringLiteral("node_sent"), 7);
    set(QStringLiteral("cb_sentence_string"), sentence);
    set(QStringLiteral("cb_word_start"), int(before.size()) + 4);
    set(QStringLiteral("cb_word_end"), int(before.size()) + 9);
    set(QStringLiteral("cb_kwic_start"), 1);
    set(QStringLiteral("cb_kwic_end"), int(sentence.size()));
    set(QStringLiteral("cb_left_right"), 0xFF);
    set(QStringLiteral("cb_sentence_position_set"), 0);
    set(QStringLiteral("cb_paragraph_number"), 2);
    set(QStringLiteral("m1_paragraph_number"), 1);
    set(QStringLiteral("p1_paragraph_number"), 2);
    set(QStringLiteral("m1_sentence_string"), given("m1_sentence_string", QStringLiteral("It was late.")));
    set(QStringLiteral("m1_sentence_position_set"), 0);
    set(QStringLiteral("p1_sentence_string"), given("p1_sentence_string", QStringLiteral("Then we left.")));
    set(QStringLiteral("p1_sentence_position_set"), 0);
    // These fields take the text bare, without added words. If `field` names a sentence, no name
    // matches and they stay as they are.
    for (const char *name : {"cb_speaker", "m1_speaker", "p1_speaker", "Category", "citationfield"})
        if (field == QLatin1String(name))
            set(field, text);
    t.post();
    t.first();
}

// A tab picture as the tab bar draws it.
QImage pictureof(const QIcon &icon)
{
    // One size and one pixel format for every picture, so that two of them can be compared
    // directly as images.
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The image list's placeholder is a dot in the middle; a drawing reaches out towards the edges.
bool drawnbeyondthecentre(const QImage &image)
{
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    // For a picture 32 pixels wide the centre is at 16 and the reach 9.6. A visible pixel at
    // column 0, row 16 lies about 15.5 away and counts as drawing; one at column 20 lies about 4.5
    // away and does not.
    const double reach = image.width() * 0.3;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0 && QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() > reach)
                return true;
    return false;
}

// Counts the marks afresh from the table, as a check on the number the window keeps. It reads by
// row and field index instead of stepping with first() and next(), and a rating other than 1 adds
// nothing.
int markedrows(DataSet &t)
{
    int n = 0;
    const int at = t.fieldByName(QStringLiteral("user_rating")).index();
    for (int r = 0; r < t.recordCount(); ++r)
        n += t.valueAt(r, at).toInt() == 1;
    return n;
}

} // namespace

// The cases share one window and one set of tables, created once. init() puts options, marking
// state and page back before each case, while lines are loaded by the case itself, so a case must
// not rely on what an earlier one left behind.
class TestLineGrids : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void ticksShowTheCount_data();
    void ticksShowTheCount();
    void countStaysWithTheRows();
    void viewSwitch();
    void tabPictureFollowsTheView_data();
    void tabPictureFollowsTheView();
    void columnArithmetic_data();
    void columnArithmetic();
    void displayText_data();
    void displayText();
    void cardTemplates_data();
    void cardTemplates();
    void corpusTextDrawnAsText_data();
    void corpusTextDrawnAsText();
    void storedCardShownAsStored();
    void balloon_data();
    void balloon();
    void markedLineAndCurrentCard();
    void displayOptionsButton();
    void loadMoreStartsTheMachine_data();
    void loadMoreStartsTheMachine();
    void searchShownAsLinesAndCards();

private:
    // This and left() dereference the fixture, so they may be called only between initTestCase()
    // and cleanupTestCase().
    TForm5 &w() { return m_f->window(); }
    DataSet &left() { return m_f->hub().LeftLinesClientDataSet1; }
    void showlines(int n);
    void view(int item);
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestLineGrids::initTestCase()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    // A failure here makes QtTest skip all the cases, which could not run without the fixture's
    // connection.
    QVERIFY(OnlineWindowFixture::online());
    w().showNormal();
    w().resize(1280, 800);
}

void TestLineGrids::cleanupTestCase()
{
    m_f.reset();
}

// The items triggered are the first choice of each menu group, which undoes whatever the case
// before chose in it. Item 3, for example, is the separator between the views and the context
// choices 4 and 5. The window size is not reset here.
void TestLineGrids::init()
{
    // Every case starts from the options at start-up, one side shown, no check boxes.
    for (int item : {0, 4, 7, 10, 13})
        w().ViewOptionsItems[item]->trigger();
    w().filtermode = lfsUnfilteredNoCheckboxes;
    w().ResultSource = rsNeitherDIY;
    w().setcomparelayout(true);
    // The flag is raised before the page is changed; search() further down keeps the same order.
    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().KWICTab);
}

// Fills side A and lays the grids out. Cases that want check boxes set filtermode before calling
// this, so that the layout already sees it. Pending events are handled before returning, because
// the callers measure widths and heights straight away.
void TestLineGrids::showlines(int n)
{
    filllines(left(), n);
    w().layoutresultgrids();
    QCoreApplication::processEvents();
}

// Chooses a display option as the menu would. Items 0, 1 and 2 are Lines +, Lines and Cards; 4 and
// 5 are wider context and sentence only; 7 and 8 show and hide citations; 11 adds spacing and 14
// hides the node.
void TestLineGrids::view(int item)
{
    w().ViewOptionsItems[item]->trigger();
    QCoreApplication::processEvents();
}

// The shift by one lets row 0 carry a sign. {1, 6, -6} ticks rows 0 and 5 and then clears row 5,
// which leaves "1/200".
void TestLineGrids::ticksShowTheCount_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("filtermode");
    QTest::addColumn<QList<int>>("ticks"); // row + 1 ticks the row, -(row + 1) clears it
    QTest::addColumn<QString>("expected");
    QTest::addRow("three ticks") << 200 << int(lfsUnfiltered) << QList<int>{1, 6, 10} << "3/200";
    QTest::addRow("a tick cleared") << 200 << int(lfsUnfiltered) << QList<int>{1, 6, -6} << "1/200";
    // Clearing a box that has no tick, even twice, must not push the count below 0.
    QTest::addRow("clearing an unticked box at 0") << 200 << int(lfsUnfiltered) << QList<int>{-3, -3} << "0/200";
    // The second round ticks rows that are ticked already; a count that rose with every call would
    // reach 6.
    QTest::addRow("more ticks than lines") << 3 << int(lfsUnfiltered) << QList<int>{1, 2, 3, 1, 2, 3} << "3/3";
    QTest::addRow("side B filtered: A keeps its boxes") << 20 << int(lfsRightfiltered) << QList<int>{4, 5} << "2/20";
    QTest::addRow("no check boxes: the count alone") << 20 << int(lfsUnfilteredNoCheckboxes) << QList<int>{} << "20";
    QTest::addRow("side A filtered: no boxes") << 20 << int(lfsLeftfiltered) << QList<int>{} << "20";
}

void TestLineGrids::ticksShowTheCount()
{
    QFETCH(int, lines);
    QFETCH(int, filtermode);
    QFETCH(QList<int>, ticks);
    QFETCH(QString, expected);
    w().filtermode = TLinesFilterState(filtermode);
    showlines(lines);
    DataGrid *g = grid(w().DBAdvGrid1);
    // An empty tick list also means that the check box column must be hidden, so a data row that
    // expects boxes needs at least one entry.
    QCOMPARE(g->isColumnHidden(colRating), ticks.isEmpty());
    for (int t : ticks) {
        const int row = std::abs(t) - 1;
        // What the grid's check box does on a click.
        g->gridModel()->setData(g->gridModel()->index(row, colRating), t > 0 ? Qt::Checked : Qt::Unchecked,
                                Qt::CheckStateRole);
        // Checked after every step and not just at the end, since two wrong steps could cancel
        // each other out.
        const int count = w().leftnumberselected;
        QVERIFY(count >= 0 && count <= lines);
        QCOMPARE(count, markedrows(left()));
    }
    QCOMPARE(w().LeftLineCountLabel->text(), expected);
}

void TestLineGrids::countStaysWithTheRows()
{
    w().filtermode = lfsUnfiltered;
    showlines(10);
    DataGrid *g = grid(w().DBAdvGrid1);
    w().DBAdvGrid1->setFocus();
    // The click below needs real cell geometry, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&w()));
    // A real click on the box of the third line.
    const QRect cell = g->visualRect(g->gridModel()->index(2, colRating));
    // Ten pixels from the left edge hits the box itself; the press goes to the viewport because
    // visualRect() gives viewport coordinates.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    QCOMPARE(w().LeftLineCountLabel->text(), QStringLiteral("1/10"));

    // The fixed seed repeats the same steps on every run, so a failure can be reproduced. Many
    // steps set a box to the value it already has, which must leave the count alone.
    QRandomGenerator rng(7);
    for (int step = 0; step < 100; ++step) {
        const int row = rng.bounded(10);
        g->gridModel()->setData(g->gridModel()->index(row, colRating), rng.bounded(2) ? Qt::Checked : Qt::Unchecked,
                                Qt::CheckStateRole);
        QCOMPARE(w().LeftLineCountLabel->text(), QStringLiteral("%1/10").arg(markedrows(left())));
    }
    // A mark written into the table by other code shows in the count as well.
    left().setRecNo(5);
    // One minus the old rating flips it between 0 and 1. The count therefore has to change by one
    // whatever the random steps left on this line.
    left().edit();
    left()
        .fieldByName(QStringLiteral("user_rating"))
        .setInteger(1 - left().fieldByName(QStringLiteral("user_rating")).asInteger());
    left().post();
    // The label may follow the table a little later than post(), so the comparison waits for it.
    // The grid's own ticks above are checked at once.
    KV_TRY_COMPARE(w().LeftLineCountLabel->text(), QStringLiteral("%1/10").arg(markedrows(left())));
    // A closed table has no count at all: the label goes empty and does not fall back to "0/10".
    left().close();
    KV_TRY_COMPARE(w().LeftLineCountLabel->text(), QString());
}

void TestLineGrids::viewSwitch()
{
    showlines(200);
    TForm5 &win = w();
    const int tab = win.MainOfficePager->indexOf(win.KWICTab);
    DataGrid *g = grid(win.DBAdvGrid1);
    QVERIFY(win.AdvSmoothPanel41->isVisible());
    // Measured before the first switch, as the yardstick for both the taller cards and the return
    // to plain lines.
    const int lineheight = g->rowHeight(0);

    view(2); // Cards
    QCOMPARE(win.MainOfficePager->tabCaption(tab), QStringLiteral("Cards"));
    QVERIFY(!win.AdvSmoothPanel41->isVisible());
    QVERIFY(win.DBAdvGrid1->horizontalHeader()->isHidden());
    for (int c : {colLeft, colNode, colRight})
        QCOMPARE(g->shownColumnWidth(c), 0);
    QVERIFY(g->shownColumnWidth(colCard) > 0);
    QVERIFY(!g->showSelection());
    // Row 3 is the first with the long card. Heights are compared only after it has been fitted,
    // as before that they say nothing about the content.
    KV_TRY_VERIFY(g->rowHeightFitted(3));
    QVERIFY(g->rowHeight(0) > 3 * lineheight);
    QVERIFY(g->rowHeight(3) > g->rowHeight(0)); // the long card is taller
    if (!qEnvironmentVariableIsEmpty("KV_SCREENSHOT_DIR"))
        win.grab().save(qEnvironmentVariable("KV_SCREENSHOT_DIR") + QStringLiteral("/linegrids_cards_fixture.png"));

    view(1); // Lines
    QCOMPARE(win.MainOfficePager->tabCaption(tab), QStringLiteral("Lines"));
    QVERIFY(!win.AdvSmoothPanel41->isVisible());
    QVERIFY(!win.DBAdvGrid1->horizontalHeader()->isHidden());
    QCOMPARE(g->shownColumnWidth(colCard), 0);
    QVERIFY(g->shownColumnWidth(colNode) > 0);
    // Fitted card heights must not survive the switch back. Row 3 had the tallest kind of card,
    // and row 199 is the last line, far below the visible part.
    QCOMPARE(g->rowHeight(3), lineheight);
    QCOMPARE(g->rowHeight(199), lineheight);
    QVERIFY(g->showSelection());

    view(0); // Lines +
    QCOMPARE(win.MainOfficePager->tabCaption(tab), QStringLiteral("Lines +"));
    QVERIFY(win.AdvSmoothPanel41->isVisible());
    // The card panel shows the current line through the template.
    left().setRecNo(2);
    KV_TRY_VERIFY(win.DBHTMLabel2->text().contains(QLatin1String("Harbour Lights, 1991")));
}

void TestLineGrids::tabPictureFollowsTheView_data()
{
    QTest::addColumn<int>("back");    // the view item chosen after the cards
    QTest::addColumn<int>("picture"); // its picture in the image list of the main tabs
    QTest::addColumn<QString>("caption");
    QTest::addRow("cards, then Lines +") << 0 << 17 << "Lines +";
    QTest::addRow("cards, then Lines") << 1 << 19 << "Lines";
}

void TestLineGrids::tabPictureFollowsTheView()
{
    QFETCH(int, back);
    QFETCH(int, picture);
    QFETCH(QString, caption);
    showlines(20);
    TForm5 &win = w();
    const int tab = win.MainOfficePager->indexOf(win.KWICTab);
    const kv::ui::ImageList &images = Form7->GeneralMessageIconImageList1;
    // Reads the tab's icon anew at each call, so the same helper serves before and after the
    // switch.
    auto shown = [&win, tab] { return pictureof(win.MainOfficePager->tabBar()->tabIcon(tab)); };

    view(2); // Cards
    const QImage cards = pictureof(images.icon(18));
    QCOMPARE(shown(), cards);
    // Two placeholders would also be equal, so a matching picture counts only if something is
    // really drawn in it.
    QVERIFY(drawnbeyondthecentre(cards));

    view(back);
    QCOMPARE(win.MainOfficePager->tabCaption(tab), caption);
    const QImage expected = pictureof(images.icon(picture));
    QCOMPARE(shown(), expected);
    QVERIFY(drawnbeyondthecentre(expected));
    // Each view has a picture of its own.
    QVERIFY(expected != cards);
    // Each data row visits just one of these two views, so their pictures are compared directly
    // from the list.
    QVERIFY(pictureof(images.icon(17)) != pictureof(images.icon(19)));
}

void TestLineGrids::columnArithmetic_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("filtermode");
    QTest::addColumn<int>("windowwidth");
    QTest::addRow("Lines, no check boxes") << 1 << int(lfsUnfilteredNoCheckboxes) << 1280;
    QTest::addRow("Lines +, check boxes") << 0 << int(lfsUnfiltered) << 1100;
    QTest::addRow("Cards, wide grid") << 2 << int(lfsUnfiltered) << 1280;
    QTest::addRow("Cards, no check boxes") << 2 << int(lfsUnfilteredNoCheckboxes) << 1000;
}

void TestLineGrids::columnArithmetic()
{
    QFETCH(int, item);
    QFETCH(int, filtermode);
    QFETCH(int, windowwidth);
    w().filtermode = TLinesFilterState(filtermode);
    w().resize(windowwidth, 800);
    showlines(30);
    view(item);
    DataGrid *g = grid(w().DBAdvGrid1);
    // The arithmetic works on the viewport, the width left for columns, and not on the width of
    // the window.
    const int width = g->viewport()->width();
    const int w0 = g->shownColumnWidth(colRowid), w8 = g->shownColumnWidth(colRating);
    QCOMPARE(w0, 40);
    QCOMPARE(w8 > 0, filtermode == int(lfsUnfiltered));
    if (item == 2) {
        // The card is 500 wide once the grid is wider than that; up to 500 it takes what the
        // number and check box columns leave. A viewport of 480 with columns of 40 and 20 gives
        // 420.
        const int card = width <= 500 ? width - w0 - w8 : 500;
        QCOMPARE(g->shownColumnWidth(colCard), card);
    } else {
        // Both contexts get the same whole number of pixels. With a viewport of 1000, a check box
        // column of 20, a node of 61 and a number column of 40, the remaining 879 give 439 each.
        const int context = (width - w8 - g->shownColumnWidth(colNode) - w0) / 2;
        QCOMPARE(g->shownColumnWidth(colLeft), context);
        QCOMPARE(g->shownColumnWidth(colRight), context);
        // The node stands in the middle and nothing runs past the grid's edge.
        QVERIFY(w0 + 2 * context + g->shownColumnWidth(colNode) + w8 <= width);
        // Halving an odd remainder loses one pixel, as in 40 + 878 + 61 + 20 = 999 out of 1000, so
        // a gap of one is allowed and no more.
        QVERIFY(w0 + 2 * context + g->shownColumnWidth(colNode) + w8 >= width - 1);
    }
    // One resize step: the layout follows the grid's new width.
    w().resize(windowwidth - 50, 800);
    QCoreApplication::processEvents();
    const int narrower = g->viewport()->width();
    // The node's width is read again after the resize, while the number and check box columns are
    // taken as unchanged. Cards are left out because they have no context columns.
    if (item != 2)
        QCOMPARE(g->shownColumnWidth(colLeft), (narrower - w8 - g->shownColumnWidth(colNode) - w0) / 2);
    // init() does not touch the size, so the case puts back the one set in initTestCase().
    w().resize(1280, 800);
}

void TestLineGrids::displayText_data()
{
    const QString thin = QStringLiteral("\u2009");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    // An empty item list means the options init() has set: wider context, citations, normal
    // spacing and the node shown.
    QTest::addRow("wider: a blank after the left context")
        << QList<int>{} << int(colLeft) << kLeft + QStringLiteral(" ");
    QTest::addRow("wider: right context as it is") << QList<int>{} << int(colRight) << kRight;
    QTest::addRow("node shown") << QList<int>{} << int(colNode) << "waited";
    // The blanks do not follow the word's length: "waited" has six letters and is still replaced
    // by eight.
    QTest::addRow("node hidden: eight blanks") << QList<int>{14} << int(colNode) << "        ";
    QTest::addRow("sentence only, left") << QList<int>{5} << int(colLeft) << Z + QStringLiteral("We (all) had  ");
    // The sentence after the node's is gone, yet a separator stands on each side of the place it
    // had. On the left a single one remains at the front.
    QTest::addRow("sentence only, right") << QList<int>{5} << int(colRight) << QStringLiteral(" for hours.") + Z + Z;
    QTest::addRow("extra spacing, left") << QList<int>{11} << int(colLeft)
                                         << QStringLiteral("It was late.") + Z + QStringLiteral("We (") + thin +
                                                QStringLiteral("all) had  ");
    QTest::addRow("sentence only with extra spacing")
        << QList<int>{5, 11} << int(colLeft) << Z + QStringLiteral("We (") + thin + QStringLiteral("all) had  ");
    // The three options that change the contexts and the node must not leak into the other
    // columns.
    QTest::addRow("citation column untouched") << QList<int>{5, 11, 14} << int(colCitation) << "Harbour Lights, 1991";
}

void TestLineGrids::displayText()
{
    QFETCH(QList<int>, items);
    QFETCH(int, column);
    QFETCH(QString, expected);
    // The lines are shown before the options are chosen, so each option has to reach rows that are
    // already in the grid.
    showlines(3);
    for (int item : items)
        view(item);
    DataGrid *g = grid(w().DBAdvGrid1);
    QCOMPARE(g->gridModel()->index(0, column).data().toString(), expected);
}

void TestLineGrids::cardTemplates_data()
{
    const auto hidden = [](QString t) {
        return t.replace(QStringLiteral(" bgcolor=\"#80DFFF\""), QStringLiteral("\" color=\"#FFFFFF\""));
    };
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QString>("expected");
    QTest::addRow("T1 wider, citations") << QList<int>{4, 7} << T1;
    QTest::addRow("T2 wider, no citations") << QList<int>{4, 8} << T2;
    QTest::addRow("T3 sentence, citations") << QList<int>{5, 7} << T3;
    QTest::addRow("T4 sentence, no citations") << QList<int>{5, 8} << T4;
    // Only the node option is listed; wider context and citations come from init(), which is why
    // T1 is the base.
    QTest::addRow("T1 with the node hidden") << QList<int>{14} << hidden(T1);
    QTest::addRow("T4 with the node hidden") << QList<int>{5, 8, 14} << hidden(T4);
}

void TestLineGrids::cardTemplates()
{
    QFETCH(QList<int>, items);
    QFETCH(QString, expected);
    showlines(3);
    for (int item : items)
        view(item);
    TForm5 &win = w();
    // The same template has to arrive in four places, the card labels and the card column
    // templates of both sides, so that a card reads alike wherever it is drawn.
    QCOMPARE(win.DBHTMLabel2->html(), expected);
    QCOMPARE(win.DBHTMLabel3->html(), expected);
    QCOMPARE(win.cardcolumntemplate1, expected);
    QCOMPARE(win.cardcolumntemplate2, expected);
    view(2);
    const QString card = grid(win.DBAdvGrid1)->gridModel()->index(0, colCard).data().toString();
    // What the card should hold is derived from the template: the citation may appear exactly when
    // its tag is there. For T2 and T4 both sides are false.
    QCOMPARE(card.contains(QLatin1String("Harbour Lights")), expected.contains(QLatin1String("<#citationfield>")));
    QCOMPARE(card.contains(QLatin1String("It was late.")),
             expected.contains(QLatin1String("<#LineContainingNodeLeft>")));
    // With the node hidden it is white on the white card, in the card column as in the template.
    QCOMPARE(card.contains(QLatin1String("bgcolor=\"#80DFFF\"")), !items.contains(14));
}

void TestLineGrids::corpusTextDrawnAsText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Short enough for the speaker and category fields.
    const char *const texts[] = {"<b>bold</b>", "a < b", "&amp;", "<A href=\"x.htm\">here</A>"};
    // Seven fields times four texts give 28 cases: a complete tag, a lone "<", an entity and a
    // link.
    for (const char *field : {"cb_sentence_string", "m1_sentence_string", "p1_sentence_string", "cb_speaker",
                              "m1_speaker", "Category", "citationfield"})
        for (const char *text : texts)
            QTest::addRow("%s: %s", field, text) << QString::fromLatin1(field) << QString::fromLatin1(text);
}

// Whatever the corpus text holds, the card draws it as text: no tag of it takes effect.
void TestLineGrids::corpusTextDrawnAsText()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    TForm5 &win = w();
    fillrawline(left(), field, text);
    // The raw line has empty display fields, and the card is built from those, so they must be
    // prepared before the grids are laid out.
    win.preparelinefields(1);
    win.layoutresultgrids();
    QCoreApplication::processEvents();
    // Once the node's word is in the label, the current line has reached it; reading its content
    // earlier could catch the state before.
    KV_TRY_VERIFY(win.DBHTMLabel2->shownHtml().contains(QLatin1String("waited")));
    view(2);
    const QString card = grid(win.DBAdvGrid1)->gridModel()->index(0, colCard).data().toString();
    for (const QString &shown : {card, win.DBHTMLabel2->shownHtml()}) {
        // Turning the markup back into plain text must return the corpus text character for
        // character. For "&amp;" this means all five characters have to come back and not a bare
        // "&".
        const QString plain = kv::ui::miniHtmlToPlainText(shown);
        QVERIFY2(plain.contains(text), qPrintable(shown));
        // The link text is the sharpest case: its letters must show, but no anchor may come out of
        // the conversion.
        QVERIFY(!kv::ui::miniHtmlToQtHtml(shown).contains(QLatin1String("<a "), Qt::CaseInsensitive));
    }
    // The fields the grids and exports read as text keep the corpus text as it came.
    const QString stored = left().fieldByName(QStringLiteral("LeftFull")).asString() +
                           left().fieldByName(QStringLiteral("RightFull")).asString() +
                           left().fieldByName(QStringLiteral("CardCaption")).asString() +
                           left().fieldByName(QStringLiteral("Category")).asString() +
                           left().fieldByName(QStringLiteral("citationfield")).asString();
    // The fields joined above include no speaker field, so the speaker cases have nothing to look
    // for here.
    if (!field.endsWith(QLatin1String("speaker")))
        QVERIFY2(stored.contains(text), qPrintable(stored));
}

// Cards prepared and saved by an earlier run show what their fields hold.
void TestLineGrids::storedCardShownAsStored()
{
    // showlines() writes the display fields itself and does not call preparelinefields(), so the
    // row stands for a line that was prepared before.
    showlines(2);
    left().edit();
    // The value is markup already: an entity and a bold tag. Escaping it a second time would show
    // "&amp;amp;" and a visible "<B>".
    left().fieldByName(QStringLiteral("LineContainingNodeLeft")).setValue(QStringLiteral("Fish &amp; <B>chips</B>. "));
    left().post();
    view(2);
    const QString card = grid(w().DBAdvGrid1)->gridModel()->index(0, colCard).data().toString();
    // The left part must be followed directly by the node's sentence, with nothing added between
    // the two fields.
    QVERIFY(card.contains(QStringLiteral("Fish &amp; <B>chips</B>. ") + kNodeLine));
    QVERIFY(card.contains(QStringLiteral("<B>\u00A0waited\u00A0</B>")));
}

// The rows are tied to the exact match counts in filllines(): row 0 has 1, row 1 has -5 and row 2
// has 101.
void TestLineGrids::balloon_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("note");
    QTest::addRow("one sentence: nothing added") << 0 << QString();
    QTest::addRow("-5: its magnitude") << 1
                                       << QStringLiteral(
                                              "There are another 5 sentences exactly like this one in the corpus.");
    QTest::addRow("101: more than 100")
        << 2 << QStringLiteral("There are more than 100 other sentences exactly like this one in the corpus.");
}

void TestLineGrids::balloon()
{
    QFETCH(int, row);
    QFETCH(QString, note);
    showlines(3);
    QString title, text;
    QVERIFY(w().DBAdvGrid1CellBalloon(w().DBAdvGrid1, colRowid, row, title, text));
    QCOMPARE(title, QStringLiteral("Fiction"));
    // The note follows the citation after a carriage return. Without a note the citation stands
    // alone, with no trailing break.
    QCOMPARE(text,
             note.isEmpty() ? QStringLiteral("Harbour Lights, 1991") : QStringLiteral("Harbour Lights, 1991\r") + note);
    // The strings still hold the text of the call before, so this also shows that a column without
    // a balloon clears them.
    QVERIFY(w().DBAdvGrid1CellBalloon(w().DBAdvGrid1, colLeft, row, title, text) == false);
    QVERIFY(title.isEmpty() && text.isEmpty());
    const QModelIndex cell = grid(w().DBAdvGrid1)->gridModel()->index(row, colRowid);
    QVERIFY(cell.data(Qt::ToolTipRole).toString().contains(QLatin1String("Harbour Lights, 1991")));
    view(8); // Hide Citations: no balloons
    // The tool tip must be null and not merely empty once citations are hidden.
    QVERIFY(cell.data(Qt::ToolTipRole).isNull());
}

void TestLineGrids::markedLineAndCurrentCard()
{
    w().filtermode = lfsUnfiltered;
    showlines(5);
    DataGrid *g = grid(w().DBAdvGrid1);
    // Row 1 is marked and row 0 is not, so the two looks differ by the mark alone.
    g->gridModel()->setData(g->gridModel()->index(1, colRating), Qt::Checked, Qt::CheckStateRole);
    const kv::ui::DataGridCellLook marked = g->cellLook(colLeft, 1), plain = g->cellLook(colLeft, 0);
    QCOMPARE(marked.background, QColor(0xA6, 0xCA, 0xF0)); // sky blue
    QVERIFY(!plain.background.isValid());
    QVERIFY(g->cellLook(colNode, 0).bold && !plain.bold);
    QCOMPARE(g->selectionColor(), QColor(0x80, 0xDF, 0xFF)); // 16768896, blue byte first
    // In the card view the current line's card has a 5-pixel border of the selection colour.
    view(2);
    // setRecNo() counts from 1 and the grid from 0, so record 4 is row 3.
    left().setRecNo(4);
    QCOMPARE(g->cellBorder(colCard, 3).width, 5);
    QCOMPARE(g->cellBorder(colCard, 3).color, g->selectionColor());
    QVERIFY(!g->cellBorder(colCard, 2).color.isValid());
    // A card without a border is still indented by the border's 5 pixels, so its content sits
    // clear of the space the border would take.
    QCOMPARE(g->cellLook(colCard, 2).offset, QPoint(5, 5));
}

void TestLineGrids::displayOptionsButton()
{
    TForm5 &win = w();
    QMenu *menu = win.ViewOptionsAdvStickyPopupMenu;
    // The count includes separators, which take up positions in ViewOptionsItems too; item 3 is
    // one.
    QCOMPARE(menu->actions().size(), 15);
    QCOMPARE(win.ViewOptionsItems[4]->text(), QStringLiteral("Wider context") + QString(10, u' '));
    QCOMPARE(win.ViewOptionsItems[8]->text(), QStringLiteral("Hide Citations") + QString(10, u' '));
    QVERIFY(win.ViewOptionsItems[3]->isSeparator());
    // A click while the button is up does nothing.
    win.KWICorCardsAdvGlowButton->setChecked(false);
    // The handler is called directly, because a mouse click would press the button down first and
    // so never reach this state.
    win.KWICorCardsAdvGlowButtonClick();
    QVERIFY(!menu->isVisible());
    // Down: the menu opens under the button and keeps it down while open.
    QTest::mouseClick(win.KWICorCardsAdvGlowButton, Qt::LeftButton);
    KV_TRY_VERIFY(menu->isVisible());
    QVERIFY(win.KWICorCardsAdvGlowButton->isChecked());
    const QPoint under = win.KWICorCardsAdvGlowButton->mapToGlobal(QPoint(0, win.KWICorCardsAdvGlowButton->height()));
    // Compared in screen coordinates, since the menu is a window of its own while the button's
    // position is relative to its parent.
    QCOMPARE(menu->geometry().top(), under.y());
    win.ViewOptionsItems[1]->trigger();
    // Triggering an action from code does not close the menu, so it is hidden here; hiding is what
    // has to release the button.
    menu->hide();
    QVERIFY(!win.KWICorCardsAdvGlowButton->isChecked());
    QCOMPARE(win.MainOfficePager->tabCaption(win.MainOfficePager->indexOf(win.KWICTab)), QStringLiteral("Lines"));
}

void TestLineGrids::loadMoreStartsTheMachine_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("expected"); // the state the machine's tick found; -1 no tick
    QTest::addRow("side A") << false << int(rsNeitherDIY) << 20;
    QTest::addRow("side B") << true << int(rsNeitherDIY) << 22;
    // A side's own DIY lines block its button, and the other side's do not: A may load more beside
    // B's DIY lines, but not beside its own.
    QTest::addRow("side A with B's DIY lines") << false << int(rsRightDIY) << 20;
    QTest::addRow("side A's DIY lines") << false << int(rsLeftDIY) << -1;
    QTest::addRow("side B's DIY lines") << true << int(rsRightDIY) << -1;
    QTest::addRow("both DIY, side B") << true << int(rsBothDIY) << -1;
}

void TestLineGrids::loadMoreStartsTheMachine()
{
    QFETCH(bool, right);
    QFETCH(int, source);
    QFETCH(int, expected);
    TForm5 &win = w();
    win.ResultSource = TResultSource(source);
    win.jumptodualscreennext = false;
    // The timer is off beforehand, so finding it enabled later shows that the button started the
    // machine.
    win.SearchrequestTimer1->setEnabled(false);
    QList<int> ticks;
    win.searchtickobserver = [&ticks](TLastSearchMode s, bool) { ticks << int(s); };
    (right ? win.RightGridLoadMoreButton : win.LeftGridLoadMoreButton)->click();
    // The observer refers to the local list and must be gone before the function returns. It is
    // removed right after the click, so the first tick has to happen within the click itself.
    win.searchtickobserver = nullptr;
    // A blocked button must leave no trace: no tick, no running timer and no change to the flag
    // for the second side.
    if (expected < 0) {
        QVERIFY(ticks.isEmpty());
        QVERIFY(!win.SearchrequestTimer1->enabled());
        QVERIFY(!win.jumptodualscreennext);
        return;
    }
    // value(0) yields 0 for an empty list, so a missing tick fails as a mismatch instead of
    // reading past the end.
    QCOMPARE(ticks.value(0), expected);
    QVERIFY(win.SearchrequestTimer1->enabled());
    QCOMPARE(win.jumptodualscreennext, right);
    // The search that was started has to run out, with no lookup and no request thread left, or
    // its result could arrive in the middle of the next case.
    KV_TRY_VERIFY(win.lastsearchbutton == lsmDoingNothing0 && !win.performinglookup && RequestThread::count() == 0);
    win.SearchrequestTimer1->setEnabled(false);
    win.jumptodualscreennext = false;
}

void TestLineGrids::searchShownAsLinesAndCards()
{
    TForm5 &win = w();
    const QString shots = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    auto shot = [&](const char *name) {
        QCoreApplication::processEvents();
        if (!shots.isEmpty())
            win.grab().save(shots + QStringLiteral("/linegrids_%1.png").arg(QLatin1String(name)));
    };
    auto search = [&](const QString &words) {
        win.allowmaintabchanges = true;
        win.MainOfficePager->setActivePage(win.SearchTab);
        win.LeftSideSearchBoxAdvEdit->setText(words);
        QTest::mouseClick(win.LeftSideSearchBoxAdvGlowButton1, Qt::LeftButton);
        KV_TRY_VERIFY(win.lastsearchbutton == lsmDoingNothing0 && !win.performinglookup && RequestThread::count() == 0);
    };
    // The prepared fields of every line, by token id.
    auto preparedfields = [&] {
        // Keyed by token id, so two snapshots can be compared without depending on the order of
        // the rows.
        QMap<int, QStringList> out;
        DataSet &t = left();
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (const char *f : {"rowid", "Category", "NodeString", "CardCaption", "ReversedLeftContext", "RevL4",
                                  "RightKWIC", "R4", "LeftFull", "RightFull", "TopLine", "LineContainingNodeLeft",
                                  "LineContainingNode", "LineContainingNodeRight", "BottomLine"})
                values << t.fieldByName(QString::fromLatin1(f)).asString();
            out.insert(t.fieldByName(QStringLiteral("idcb_corpus_words")).asInteger(), values);
        }
        // The loop has run to the end of the table; going back to the first line leaves a valid
        // current line for the views.
        t.first();
        return out;
    };
    // The minimum is lowered first, since a slider keeps its value within its range and would not
    // accept 50 below the old minimum.
    win.LimitSetting->setMinimum(50); // the loopback corpus holds few lines of a word
    win.LimitSetting->setValue(50);
    search(QStringLiteral("water"));
    QCOMPARE(win.MainOfficePager->activePage(), win.KWICTab);
    const QMap<int, QStringList> waterfields = preparedfields();
    const int lines = left().recordCount();
    QVERIFY(lines > 3);
    QCOMPARE(win.LeftLineCountLabel->text(), QString::number(lines));

    DataGrid *g = grid(win.DBAdvGrid1);
    const kv::ui::DataGridModel *m = g->gridModel();
    QCOMPARE(m->index(0, colNode).data().toString().toLower(), QStringLiteral("water"));
    QCOMPARE(g->shownColumnWidth(colLeft), g->shownColumnWidth(colRight));
    const int used = g->shownColumnWidth(colRowid) + 2 * g->shownColumnWidth(colLeft) + g->shownColumnWidth(colNode) +
                     g->shownColumnWidth(colRating);
    QVERIFY(used <= g->viewport()->width());
    // Contexts longer than their cell are cut next to the edge away from the node, with "—".
    QFontMetrics fm(g->font());
    int cut = 0;
    for (int r = 0; r < lines; ++r) {
        const QString text = m->index(r, colRight).data().toString();
        // The text has 6 pixels less than the column, and the test for overflow and the cut must
        // use the same room.
        const int room = g->shownColumnWidth(colRight) - 6;
        if (fm.horizontalAdvance(text) > room) {
            ++cut;
            // The right context begins at the node, so it loses its end and the dash must be the
            // last character.
            QVERIFY(kv::ui::fitTextToWidth(text, fm, room, false, QStringLiteral("\u2014")).endsWith(u'\u2014'));
        }
    }
    // Without this the loop would also pass if no context were too long, and the cutting would go
    // untested.
    QVERIFY(cut > 0);
    shot("linesplus");

    // Check boxes, three ticks and the count.
    win.filtermode = lfsUnfiltered;
    win.layoutresultgrids();
    for (int r : {0, 2, 4})
        g->gridModel()->setData(m->index(r, colRating), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(win.LeftLineCountLabel->text(), QStringLiteral("3/%1").arg(lines));
    view(1);
    shot("lines");

    view(2);
    KV_TRY_VERIFY(g->rowHeightFitted(0));
    QVERIFY(g->rowHeight(0) > 40);
    QVERIFY(m->index(0, colCard).data().toString().contains(QLatin1String("bgcolor=\"#80DFFF\"")));
    shot("cards");

    // More lines through the button; they are shown with the ones before.
    search(QStringLiteral("the"));
    QCOMPARE(left().recordCount(), 50);
    // The searches above have made calls of their own; after clearing, the single call counted
    // below belongs to the button.
    m_f->server().clearCalls();
    QTest::mouseClick(win.LeftGridLoadMoreButton, Qt::LeftButton);
    KV_TRY_VERIFY(win.lastsearchbutton == lsmDoingNothing0 && !win.performinglookup && RequestThread::count() == 0);
    QCOMPARE(m_f->server().callCount(QStringLiteral("getallconcordancedata2")), 1);
    // The second batch is added to the first and does not replace it: 50 lines and 50 more.
    QCOMPARE(left().recordCount(), 100);
    // Loading more lines ends the marking: no check boxes, no ticks.
    QCOMPARE(win.filtermode, lfsUnfilteredNoCheckboxes);
    // With the check boxes gone the label shows the bare total again, without the "ticked/total"
    // form that was used above.
    QCOMPARE(win.LeftLineCountLabel->text(), QStringLiteral("100"));
    view(0);
    shot("after_load_more");

    // The same search again comes from the history with the fields prepared the first time.
    m_f->server().clearCalls();
    search(QStringLiteral("water"));
    // No call to the server means that the lines were taken from the history.
    QCOMPARE(m_f->server().callCount(QStringLiteral("getallconcordancedata2")), 0);
    // Every prepared field of every line must match the first run, so neither a lost line nor a
    // field prepared differently gets through.
    QCOMPARE(preparedfields(), waterfields);
}

KV_WINDOW_TEST_MAIN(TestLineGrids)
#include "tst_linegrids.moc"
