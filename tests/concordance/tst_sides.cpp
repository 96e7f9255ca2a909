// The one- and two-sided layouts, the side swap and the filter menu in the real main window,
// against the loopback server.

#include "checks.h"
#include "onlinewindow.h"
#include "screenchecks.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/advedit.h"
#include "ui/cloudpanel.h"
#include "ui/datagrid.h"
#include "ui/minihtml.h"
#include "ui/namedchild.h"
#include "ui/pager.h"
#include "ui/rangeslider.h"
#include "ui/stickypopupmenu.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QValueAxis>

#include <algorithm>

using kv::dataset::DataSet;

// Lets the columns of resultSource_data carry TResultSource. It has to stand at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(TResultSource)

namespace {

const QString kRating = QStringLiteral("user_rating");

// The side's rows as the packet that holds them.
QByteArray packet(DataSet &t)
{
    // A closed table gives an empty packet, so before and after can be compared byte for byte
    // whether a side is open or not.
    return t.isOpen() ? t.data() : QByteArray();
}

// The line numbers whose rating is 1, in table order. Rows are read by index, without first or
// next, so looking does not step the cursor. Under a filter recordCount covers the lines that
// pass, so hidden ticks do not appear.
QList<int> tickedrowids(DataSet &t)
{
    QList<int> ids;
    for (int r = 0; r < t.recordCount(); ++r)
        if (t.valueAt(r, t.fieldByName(kRating).index()).toInt() == 1)
            ids << t.valueAt(r, t.fieldByName(QStringLiteral("rowid")).index()).toInt();
    return ids;
}

QList<int> rowids(DataSet &t)
{
    QList<int> ids;
    for (int r = 0; r < t.recordCount(); ++r)
        ids << t.valueAt(r, t.fieldByName(QStringLiteral("rowid")).index()).toInt();
    return ids;
}

// "1 3 5 7-14": line numbers, runs of three or more as a range.
QString runs(const QList<int> &ids)
{
    if (ids.isEmpty())
        return QStringLiteral("none");
    QStringList parts;
    for (qsizetype i = 0; i < ids.size();) {
        qsizetype j = i;
        // Extends the run while the next number is one higher. For 1 3 5 7 8 ... 14 the run from 7
        // ends at 14 and is written "7-14"; a pair such as 7 8 stays two numbers, since j - i is
        // 1. Numbers out of order do not join, so "1-14" also proves the order.
        while (j + 1 < ids.size() && ids.at(j + 1) == ids.at(j) + 1)
            ++j;
        if (j - i >= 2)
            parts << QStringLiteral("%1-%2").arg(ids.at(i)).arg(ids.at(j));
        else
            for (qsizetype k = i; k <= j; ++k)
                parts << QString::number(ids.at(k));
        i = j + 1;
    }
    return parts.join(u' ');
}

// A grid as the reader sees it: its headers, then its rows.
QStringList gridview(kv::ui::StringGrid *g)
{
    QStringList v;
    // No grid gives an empty list; a grid without rows still gives its header line.
    if (!g)
        return v;
    QStringList headers;
    for (int c = 0; c < g->columnCount(); ++c)
        headers << g->headerText(c);
    v << headers.join(u'|');
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->columnCount(); ++c)
            cells << g->cellText(c, r);
        v << cells.join(u'|');
    }
    return v;
}

// A cloud's words with their sizes; where each stands depends on the panel's size alone.
QStringList cloudview(const QWidget *panel)
{
    QStringList v;
    if (!panel)
        return {QStringLiteral("no panel")};
    for (const QLabel *l : kv::ui::wordLabels(panel))
        v << l->text() + u'@' + l->font().toString();
    // Sorted, so the order in which the labels are found does not count. The hidden or shown mark
    // goes in afterwards to stay in front.
    std::sort(v.begin(), v.end());
    v.prepend(panel->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
    return v;
}

QStringList chartview(QChartView *view)
{
    QStringList v;
    if (!view)
        return v;
    // A series adds its name, and a bar series also its sets with their values; the axes add
    // categories or range, so a chart with the same bars on another scale still differs.
    for (QAbstractSeries *s : view->chart()->series()) {
        v << QStringLiteral("series ") + s->name();
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(s))
            for (QBarSet *set : bars->barSets()) {
                QStringList values;
                for (int i = 0; i < set->count(); ++i)
                    values << QString::number(set->at(i));
                v << set->label() + u':' + values.join(u',');
            }
    }
    for (QAbstractAxis *a : view->chart()->axes()) {
        if (auto *c = qobject_cast<QBarCategoryAxis *>(a))
            v << QStringLiteral("categories ") + c->categories().join(u',');
        else if (auto *n = qobject_cast<QValueAxis *>(a))
            v << QStringLiteral("range %1..%2").arg(n->min()).arg(n->max());
    }
    return v;
}

QList<int> enableditems(const kv::ui::StickyPopupMenu &menu)
{
    QList<int> on;
    for (int i = 0; i < menu.itemCount(); ++i)
        if (menu.itemEnabled(i))
            on << i;
    return on;
}

} // namespace

// The tests work the main window by clicks and compare tables, labels and menus afterwards. Those
// that need search results go through start, which builds m_f on the loopback server;
// sideBNeverSearchedOffline and resultSource make their own window and leave m_f empty. States for
// the filter tests come from enterstate, and the result pages are read as text by resultpages.
class TestSides : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void sideBNeverSearched();
    void sideBNeverSearchedOffline();
    void splitterAndSwap();
    void resultSource_data();
    void resultSource();
    void filterAndCompare();
    void swapCarriesFilters();
    void filterCommands_data();
    void filterCommands();
    void swapKeepsLineNumbers();
    void swapMirrorsResultPages();
    void moreResultsKeepCompareMode_data();
    void moreResultsKeepCompareMode();
    void twoSidesReadable_data();
    void twoSidesReadable();

private:
    // start, choose, tick and enterstate contain QVERIFY or QCOMPARE, which on failure return from
    // the helper alone. The tests run them through KV_CALL.
    void start();
    void choose(int item);
    void tick(kv::Side side, const QList<int> &ids);
    void enterstate(int state, bool twosided);
    QString describe(kv::Side side);
    // Shows the page and waits until it has been drawn afresh.
    void drawpage(QWidget *page);
    // What the shown result page shows of one side.
    QStringList sideview(QWidget *page, const QString &side);
    // Every view of every result page, side A's and side B's.
    QList<std::pair<QStringList, QStringList>> resultpages();
    // Made by start and dropped by cleanup. The other helpers use it unchecked, so start has to
    // come first.
    std::unique_ptr<OnlineWindowFixture> m_f;
};

// The server is brought up before the window that talks to it. The limit of 200 is the one the
// Load More check in splitterAndSwap reckons with.
void TestSides::start()
{
    loopbackserver();
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    m_f->window().LimitSetting->setValue(200);
}

// Qt Test calls this after each test and each data row, failed ones included, so the next row
// starts with a new window.
void TestSides::cleanup()
{
    m_f.reset();
}

void TestSides::sideBNeverSearched()
{
    KV_CALL(start());
    TForm5 &w = m_f->window();
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    QCOMPARE(w.MainOfficePager->activePage(), w.KWICTab);
    // Moves the search pager off the words page first; otherwise finding it there after the click
    // would prove nothing.
    QVERIFY(w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.HistoryTab));

    // With nothing searched for side B there is no second side to open. The click leads to the
    // search page instead, with the focus in side B's box, and the layout stays one-sided.
    w.KWICViewSplitterButton->click();
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.SearchWordsOfficePage);
    QCOMPARE(w.focusWidget(), w.RightSideSearchBoxAdvEdit);
    QVERIFY(w.hidedualmode);
    QVERIFY(w.KWICViewRightPanel->isHidden());
    QCOMPARE(w.FilterAdvGlowButton->parentWidget(), w.KWICTabToolbar);
}

void TestSides::sideBNeverSearchedOffline()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    QCOMPARE(w.ConnectionStatus, quint8(255));
    w.allowmaintabchanges = true;
    QVERIFY(w.MainOfficePager->setActivePage(w.OptionsTab));
    QVERIFY(w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.HistoryTab));
    // Offline the click also goes to the search page, but the inner pager stays on the history
    // page, unlike in the online test.
    w.TagsViewSplitterButton->click();
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.HistoryTab);
    QVERIFY(w.hidedualmode);
}

// Follows one two-sided search through both toggles and three swaps. An odd number of swaps leaves
// the sides exchanged, so the Load More check at the end runs on side A holding side B's lines.
void TestSides::splitterAndSwap()
{
    KV_CALL(start());
    TForm5 &w = m_f->window();
    TForm2 &h = m_f->hub();
    DataSet &left = h.LeftLinesClientDataSet1;
    DataSet &right = h.RightLinesClientDataSet1;
    m_f->search(QStringLiteral("water OR large"));
    OnlineWindowFixture::waitatrest();
    QVERIFY(!w.hidedualmode);
    QVERIFY(!w.KWICViewRightPanel->isHidden());
    QCOMPARE(w.FilterAdvGlowButton->parentWidget(), w.KWICTabRightToolBar);
    QCOMPARE(w.SwapButtononRightLines->toolTip(), QStringLiteral("Swap: Swap the left and right search results"));

    // The splitter toggles the layout and takes the filter button along.
    w.CollocationsViewSplitterButton->click();
    QVERIFY(w.hidedualmode);
    QVERIFY(w.KWICViewRightPanel->isHidden());
    QVERIFY(w.CollocationsMainRightPanel->isHidden());
    QCOMPARE(w.FilterAdvGlowButton->parentWidget(), w.KWICTabToolbar);
    // Another page's splitter button undoes the first one: the layout is one state shared by the
    // pages, not one per page.
    w.KWICViewSplitterButton->click();
    QVERIFY(!w.hidedualmode);
    QVERIFY(!w.CollocationsMainRightPanel->isHidden());
    QCOMPARE(w.FilterAdvGlowButton->parentWidget(), w.KWICTabRightToolBar);

    const int leftcount = left.recordCount(), rightcount = right.recordCount();
    // The sides must differ in size, or the counts after the swap could not tell an exchange from
    // no change.
    QVERIFY(leftcount > 0 && rightcount > 0 && leftcount != rightcount);
    const QByteArray leftlines = packet(left), rightlines = packet(right);
    const QByteArray leftsummary = packet(h.CategorySummaryClientDataSet1),
                     rightsummary = packet(h.CategorySummaryClientDataSet2);
    const QString lefttitle = w.LeftLinesHTMLabel3->html(), righttitle = w.RightLinesHTMLabel4->html();
    const QString leftcommand = w.thelastleftcommand, rightcommand = w.thelastrightcommand;
    QVERIFY(lefttitle != righttitle && leftcommand != rightcommand);

    w.SwapButtononRightLines->click();
    QCOMPARE(left.recordCount(), rightcount);
    QCOMPARE(right.recordCount(), leftcount);
    QCOMPARE(w.LeftLinesHTMLabel3->html(), righttitle);
    QCOMPARE(w.RightLinesHTMLabel4->html(), lefttitle);
    QCOMPARE(w.LeftFrequenciesHTMLabel1->html(), righttitle);
    QCOMPARE(w.RightAssociatesHTMLabel10->html(), lefttitle);
    QCOMPARE(w.thelastleftcommand, rightcommand);
    QCOMPARE(w.thelastrightcommand, leftcommand);
    // Slot 0 is the number of lines counted, so the feature counts must have moved with the
    // tables.
    QCOMPARE(w.leftallfeatures[0], rightcount);
    QCOMPARE(w.rightallfeatures[0], leftcount);
    // Every line keeps its number in its side's order.
    for (int r = 0; r < left.recordCount(); ++r)
        QCOMPARE(left.valueAt(r, left.fieldByName(QStringLiteral("rowid")).index()).toInt(), r + 1);

    w.SwapButtononRightLines->click();
    QCOMPARE(packet(left), leftlines);
    QCOMPARE(packet(right), rightlines);
    QCOMPARE(packet(h.CategorySummaryClientDataSet1), leftsummary);
    QCOMPARE(packet(h.CategorySummaryClientDataSet2), rightsummary);
    QCOMPARE(w.LeftLinesHTMLabel3->html(), lefttitle);
    QCOMPARE(w.RightLinesHTMLabel4->html(), righttitle);

    // After one more swap, side A's load more asks for side B's former request.
    w.SwapButtononRightLines->click();
    const int calls = conccalls(m_f->server()).size();
    // Side A now holds side B's lines, so the request sent must begin with side B's old command.
    // The table grows unless that side came back with fewer than 200 lines, in which case there
    // may be nothing more to fetch.
    w.LeftGridLoadMoreButton->click();
    OnlineWindowFixture::waitatrest();
    QCOMPARE(conccalls(m_f->server()).size(), calls + 1);
    QVERIFY(conccalls(m_f->server()).last().instructions.startsWith(rightcommand));
    QVERIFY(left.recordCount() > rightcount || rightcount < 200);
}

// `exchanged` is the result of swapleftrightresults(true), `copied` that of
// swapleftrightresults(false), where side B takes over side A's state: a left DIY becomes both, a
// right DIY becomes neither.
void TestSides::resultSource_data()
{
    QTest::addColumn<TResultSource>("before");
    QTest::addColumn<TResultSource>("exchanged");
    QTest::addColumn<TResultSource>("copied");
    QTest::newRow("neither") << rsNeitherDIY << rsNeitherDIY << rsNeitherDIY;
    QTest::newRow("left") << rsLeftDIY << rsRightDIY << rsBothDIY;
    QTest::newRow("right") << rsRightDIY << rsLeftDIY << rsNeitherDIY;
    QTest::newRow("both") << rsBothDIY << rsBothDIY << rsBothDIY;
}

void TestSides::resultSource()
{
    QFETCH(TResultSource, before);
    QFETCH(TResultSource, exchanged);
    QFETCH(TResultSource, copied);
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.ResultSource = before;
    w.LeftDIYwasCompareDIYCorpus = true;
    w.RightDIYwasCompareDIYCorpus = false;
    w.swapleftrightresults(true);
    QCOMPARE(w.ResultSource, exchanged);
    QVERIFY(!w.LeftDIYwasCompareDIYCorpus && w.RightDIYwasCompareDIYCorpus);
    w.ResultSource = before;
    // ResultSource is set back but the two flags are not: after the exchange left is false and
    // right true, so copying left to right must turn the right one false.
    w.swapleftrightresults(false);
    QCOMPARE(w.ResultSource, copied);
    QVERIFY(!w.RightDIYwasCompareDIYCorpus);
}

void TestSides::filterAndCompare()
{
    KV_CALL(start());
    TForm5 &w = m_f->window();
    DataSet &left = m_f->hub().LeftLinesClientDataSet1;
    DataSet &right = m_f->hub().RightLinesClientDataSet1;
    kv::ui::StickyPopupMenu &menu = *w.FiltersAdvStickyPopupMenu;
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    const int n = left.recordCount();
    QVERIFY(n > 3);
    QVERIFY(w.hidedualmode);

    w.FilterAdvGlowButton->click();
    KV_TRY_VERIFY(menu.isVisible());
    QVERIFY(w.FilterAdvGlowButton->isChecked());
    QCOMPARE(menu.itemCaption(0), QStringLiteral("Show checkboxes"));
    // Before the checkboxes are shown just the first two items are offered; the selection and
    // filter items come later.
    QCOMPARE(enableditems(menu), QList<int>({0, 1}));
    menu.clickItem(0);
    QVERIFY(!menu.isVisible());
    QVERIFY(!w.FilterAdvGlowButton->isChecked());
    QCOMPARE(w.filtermode, lfsUnfiltered);

    // The user ticks three lines.
    QList<int> ticked;
    left.first();
    for (int i = 0; i < 3; ++i, left.next()) {
        left.edit();
        left.fieldByName(kRating).setInteger(1);
        left.post();
        ticked << left.fieldByName(QStringLiteral("rowid")).asInteger();
        // The tick is written to the table first; the call then stands in for the grid's own check
        // box event, after which leftnumberselected follows the table.
        w.DBAdvGrid1CheckBoxChange(w.DBAdvGrid1, 8, i + 1, true);
    }
    QCOMPARE(w.leftnumberselected, 3);
    // Line numbers of two digits are needed for the width check further down: column 0 of side B
    // is made too narrow here, and compare mode has to widen it.
    QVERIFY(n >= 10);
    w.DBAdvGrid2->setColumnWidth(0, 12); // as a side B of fewer than ten lines leaves it

    w.FilterAdvGlowButton->click();
    QCOMPARE(menu.itemCaption(0), QStringLiteral("Hide checkboxes"));
    // With ticks on one side, 8 (filter side A) and 11 (compare) are offered; 9 and 10 concern
    // side B, which is not there.
    QCOMPARE(enableditems(menu), QList<int>({0, 1, 2, 4, 6, 8, 11}));
    QCOMPARE(menu.itemImage(3), -1);
    QCOMPARE(menu.itemImage(11), 2);
    menu.clickItem(11);
    QCOMPARE(w.filtermode, lfsComparemode);
    QVERIFY(!w.hidedualmode);
    // The three ticked lines stay on side A and the other n - 3 go to side B. The ticks themselves
    // are not shown while comparing, so both counts are 0.
    QCOMPARE(left.recordCount(), 3);
    QCOMPARE(right.recordCount(), n - 3);
    QVERIFY(w.CollocationsMainRightPanel->isHidden()); // only the Lines page has two sides
    QCOMPARE(w.leftnumberselected, 0);
    QCOMPARE(w.rightnumberselected, 0);
    // Side B's lines keep side A's numbers: none of them is cut.
    const int widest = w.DBAdvGrid2->fontMetrics().horizontalAdvance(QString::number(n));
    QVERIFY2(w.DBAdvGrid2->columnWidth(0) > widest, qPrintable(QString::number(w.DBAdvGrid2->columnWidth(0))));
    w.FilterAdvGlowButton->click();
    QCOMPARE(enableditems(menu), QList<int>({12}));

    menu.clickItem(12);
    QCOMPARE(w.filtermode, lfsUnfiltered);
    QVERIFY(w.hidedualmode);
    // Side B was made by the comparison, so it closes again. Side A gets all its lines back, with
    // the same three ticked as before.
    QVERIFY(!right.isOpen());
    QCOMPARE(left.recordCount(), n);
    QCOMPARE(tickedrowids(left), ticked);
    QCOMPARE(w.leftnumberselected, 3);
    // The label is brought up to date by the paint handler, called here directly so as not to wait
    // for a repaint.
    w.DBAdvGrid1Painted();
    QCOMPARE(w.LeftLineCountLabel->text(), QStringLiteral("3/%1").arg(n));
}

// A swap in a filtered state keeps each side's lines, filter and ticks together.
void TestSides::swapCarriesFilters()
{
    KV_CALL(start());
    TForm5 &w = m_f->window();
    DataSet &left = m_f->hub().LeftLinesClientDataSet1;
    DataSet &right = m_f->hub().RightLinesClientDataSet1;
    kv::ui::StickyPopupMenu &menu = *w.FiltersAdvStickyPopupMenu;
    m_f->search(QStringLiteral("water OR large"));
    OnlineWindowFixture::waitatrest();
    QVERIFY(!w.hidedualmode);
    const int a = left.recordCount(), b = right.recordCount();
    w.FilterAdvGlowButton->click();
    menu.clickItem(0);
    QCOMPARE(w.filtermode, lfsUnfiltered);

    // Select All, Clear Selection and Invert keep the count equal to the ticked rows.
    w.FilterAdvGlowButton->click();
    menu.clickItem(2);
    QCOMPARE(w.leftnumberselected, a);
    w.FilterAdvGlowButton->click();
    menu.clickItem(4);
    QCOMPARE(w.leftnumberselected, 0);
    // This tick goes straight into the table, without a call of the grid's handler. Invert must
    // still see it: a - 1 ticks after the first Invert, 1 after the second.
    left.first();
    left.edit();
    left.fieldByName(kRating).setInteger(1);
    left.post();
    w.FilterAdvGlowButton->click();
    menu.clickItem(6);
    QCOMPARE(w.leftnumberselected, a - 1);
    QCOMPARE(tickedrowids(left).size(), a - 1);
    w.FilterAdvGlowButton->click();
    menu.clickItem(6);
    QCOMPARE(w.leftnumberselected, 1);

    w.FilterAdvGlowButton->click();
    QVERIFY(menu.itemEnabled(8));
    menu.clickItem(8);
    QCOMPARE(w.filtermode, lfsLeftfiltered);
    QCOMPARE(left.recordCount(), 1);
    // A filtered side is counted in its filter array while its all-lines array drops to 0; after
    // the swap the 1 has to be in side B's filter array.
    QCOMPARE(w.leftfilterfeatures[0], 1);
    QCOMPARE(w.leftallfeatures[0], 0);

    w.SwapButtononRightLines->click();
    // The mode has to change sides with the lines: left filtered becomes right filtered. Were it
    // kept, it would name a side whose lines are not filtered.
    QCOMPARE(w.filtermode, lfsRightfiltered);
    QCOMPARE(right.recordCount(), 1);
    QCOMPARE(left.recordCount(), b);
    QCOMPARE(w.rightfilterfeatures[0], 1);
    QCOMPARE(w.leftallfeatures[0], b);
    QVERIFY(w.needprimingdockupdateleft && w.needprimingdockupdateright);

    w.FilterAdvGlowButton->click();
    menu.clickItem(12);
    QCOMPARE(w.filtermode, lfsUnfiltered);
    // The lines that the filter hid come back on side B, where the swap put them, together with
    // their one tick.
    QCOMPARE(right.recordCount(), a);
    QCOMPARE(tickedrowids(right).size(), 1);
    QCOMPARE(w.rightnumberselected, 1);
    QCOMPARE(w.rightallfeatures[0], a);
}

// Chooses a filter menu item the way a user does, failing when the menu does not offer it.
void TestSides::choose(int item)
{
    TForm5 &w = m_f->window();
    kv::ui::StickyPopupMenu &menu = *w.FiltersAdvStickyPopupMenu;
    w.FilterAdvGlowButton->click();
    KV_TRY_VERIFY(menu.isVisible());
    // enterstate runs several of these in a row, so the message names the item and the state it
    // failed in.
    QVERIFY2(menu.itemEnabled(item),
             qPrintable(QStringLiteral("item %1 is not offered in state %2").arg(item).arg(int(w.filtermode))));
    menu.clickItem(item);
}

// Ticks the lines of a side by their numbers, as the grid's check boxes do.
void TestSides::tick(kv::Side side, const QList<int> &ids)
{
    TForm5 &w = m_f->window();
    const bool right = side == kv::Side::Right;
    DataSet &t = right ? m_f->hub().RightLinesClientDataSet1 : m_f->hub().LeftLinesClientDataSet1;
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        if (ids.contains(t.fieldByName(QStringLiteral("rowid")).asInteger())) {
            t.edit();
            t.fieldByName(kRating).setInteger(1);
            t.post();
            ++n;
        }
    t.first();
    // Fails when a number in `ids` is not among the side's lines, which would leave a test with
    // fewer ticks than it counts on.
    QCOMPARE(n, ids.size());
    // A single call after the loop is enough for the ticks together: the count must equal n, so it
    // comes from the table and is not stepped up per call.
    w.DBAdvGrid1CheckBoxChange(right ? w.DBAdvGrid2 : w.DBAdvGrid1, 8, 0, true);
    QCOMPARE(right ? w.rightnumberselected : w.leftnumberselected, n);
}

// Water (14 lines) on side A, with large (3 lines) on side B when two-sided; from state 1 on,
// lines 2, 4 and 6 of side A and 1 and 3 of side B are ticked before the menu commands that
// lead to the state (the menu offers Filter and Compare to one side only).
void TestSides::enterstate(int state, bool twosided)
{
    KV_CALL(start());
    TForm5 &w = m_f->window();
    m_f->search(twosided ? QStringLiteral("water OR large") : QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    QCOMPARE(w.KWICViewRightPanel->isHidden(), !twosided);
    QCOMPARE(m_f->hub().LeftLinesClientDataSet1.recordCount(), 14);
    if (twosided)
        QCOMPARE(m_f->hub().RightLinesClientDataSet1.recordCount(), 3);
    // State 0 is the plain result of a search, without checkboxes; no ticks are set for it.
    if (state == 0)
        return;
    KV_CALL(choose(0));
    KV_CALL(tick(kv::Side::Left, {2, 4, 6}));
    if (twosided)
        KV_CALL(tick(kv::Side::Right, {1, 3}));
    // Indexed by state, and run from state 1. For state 5, item 9 filters side B (state 4) and
    // item 0 then hides the checkboxes. States 0 and 1 have empty paths: 0 has returned already
    // and 1 is reached by choose(0) above.
    const QList<QList<int>> path = {{}, {}, {8}, {8, 0}, {9}, {9, 0}, {10}, {11}};
    for (const int item : path.at(state))
        KV_CALL(choose(item));
    QCOMPARE(int(w.filtermode), state);
}

// What a side shows: its lines by number, the ticked ones, the count above the grid and its
// feature counts (all lines / filtered lines).
QString TestSides::describe(kv::Side side)
{
    TForm5 &w = m_f->window();
    const bool right = side == kv::Side::Right;
    DataSet &t = right ? m_f->hub().RightLinesClientDataSet1 : m_f->hub().LeftLinesClientDataSet1;
    const auto &all = right ? w.rightallfeatures : w.leftallfeatures;
    const auto &filtered = right ? w.rightfilterfeatures : w.leftfilterfeatures;
    const QString counts = QStringLiteral("counts %1/%2").arg(all[0]).arg(filtered[0]);
    // A closed side has no rows or label to read, but its counts are still given so that they can
    // be checked for 0.
    if (!t.isOpen())
        return QStringLiteral("closed; ") + counts;
    // Refreshes the label first; without it the text could be from before the last command.
    right ? w.DBAdvGrid2Painted() : w.DBAdvGrid1Painted();
    return QStringLiteral("rows %1; ticked %2; label %3; ")
               .arg(runs(rowids(t)), runs(tickedrowids(t)),
                    (right ? w.RightLineCountLabel : w.LeftLineCountLabel)->text()) +
           counts;
}

// Every filter command from every state it is offered in: the state and layout it leaves and
// what each side shows; then clearing the filters, as every new search does, shows all lines.
void TestSides::filterCommands_data()
{
    // `after` is the filter mode as a number and the layout, as in "2 two"; `a` and `b` are what
    // describe returns for the sides. A row starts in the state that enterstate reaches, then
    // gives one command.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("twosided");
    QTest::addColumn<int>("command"); // a filter menu item; -1: clearlinefilters
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");

    // `show` is a toggle: from state 1 it hides the checkboxes and goes back to 0, from 2 it goes
    // to 3 and from 3 to 2.
    const int show = 0, left = 8, right = 9, both = 10, compare = 11, clear = 12, clearall = -1;
    // The label tells whether the checkboxes are on: "14" without them, "0/14" with them and
    // nothing ticked. The last pair is lines counted unfiltered and filtered, so at least one of
    // the two is 0.
    const QString aall = QStringLiteral("rows 1-14; ticked none; label 14; counts 14/0");
    const QString aallboxes = QStringLiteral("rows 1-14; ticked none; label 0/14; counts 14/0");
    const QString aticked = QStringLiteral("rows 1-14; ticked 2 4 6; label 3/14; counts 14/0");
    const QString afiltered = QStringLiteral("rows 2 4 6; ticked none; label 3; counts 0/3");
    const QString ball = QStringLiteral("rows 1-3; ticked none; label 3; counts 3/0");
    const QString ballboxes = QStringLiteral("rows 1-3; ticked none; label 0/3; counts 3/0");
    const QString bticked = QStringLiteral("rows 1-3; ticked 1 3; label 2/3; counts 3/0");
    const QString bfiltered = QStringLiteral("rows 1 3; ticked none; label 2; counts 0/2");
    // The 14 lines less 2, 4 and 6 leave 11: the numbers 1, 3 and 5 and the eight from 7 to 14.
    // They count as filtered lines.
    const QString bcompared = QStringLiteral("rows 1 3 5 7-14; ticked none; label 11; counts 0/11");
    const QString bclosed = QStringLiteral("closed; counts 0/0");
    auto row = [](int state, bool two, int command, const char *after, const QString &a, const QString &b) {
        QTest::addRow("%s %d, %s", two ? "two" : "one", state,
                      command < 0 ? "clearlinefilters" : qPrintable(QStringLiteral("item %1").arg(command)))
            << state << two << command << QString::fromLatin1(after) << a << b;
    };

    row(0, true, show, "1 two", aallboxes, ballboxes);
    row(0, true, clearall, "0 two", aall, ball);
    row(1, true, show, "0 two", aall, ball);
    row(1, true, left, "2 two", afiltered, bticked);
    row(1, true, right, "4 two", aticked, bfiltered);
    row(1, true, both, "6 two", afiltered, bfiltered);
    row(1, true, clearall, "0 two", aall, ball);
    // Hiding the checkboxes drops the ticks of the unfiltered side B, and showing them again in
    // state 3 does not bring them back. Side A's ticks are kept behind its filter, so Clear from
    // state 3 restores 2, 4 and 6 there and none on side B.
    row(2, true, show, "3 two", afiltered, ball);
    row(2, true, right, "6 two", afiltered, bfiltered);
    row(2, true, clear, "1 two", aticked, bticked);
    row(2, true, clearall, "0 two", aall, ball);
    row(3, true, show, "2 two", afiltered, ballboxes);
    row(3, true, clear, "1 two", aticked, ballboxes);
    row(3, true, clearall, "0 two", aall, ball);
    row(4, true, show, "5 two", aall, bfiltered);
    row(4, true, left, "6 two", afiltered, bfiltered);
    row(4, true, clear, "1 two", aticked, bticked);
    row(4, true, clearall, "0 two", aall, ball);
    row(5, true, show, "4 two", aallboxes, bfiltered);
    row(5, true, clear, "1 two", aallboxes, bticked);
    row(5, true, clearall, "0 two", aall, ball);
    row(6, true, clear, "1 two", aticked, bticked);
    row(6, true, clearall, "0 two", aall, ball);

    // One-sided rows have side B closed with zero counts, except after compare, which opens it,
    // makes the layout two-sided and fills it from side A's lines.
    row(0, false, show, "1 one", aallboxes, bclosed);
    row(0, false, clearall, "0 one", aall, bclosed);
    row(1, false, show, "0 one", aall, bclosed);
    row(1, false, left, "2 one", afiltered, bclosed);
    row(1, false, compare, "7 two", afiltered, bcompared);
    row(1, false, clearall, "0 one", aall, bclosed);
    row(2, false, compare, "7 two", afiltered, bcompared);
    row(2, false, clear, "1 one", aticked, bclosed);
    row(2, false, clearall, "0 one", aall, bclosed);
    row(7, false, clear, "1 one", aticked, bclosed);
    row(7, false, clearall, "0 one", aall, bclosed);
}

void TestSides::filterCommands()
{
    QFETCH(int, state);
    QFETCH(bool, twosided);
    QFETCH(int, command);
    QFETCH(QString, after);
    QFETCH(QString, a);
    QFETCH(QString, b);
    KV_CALL(enterstate(state, twosided));
    TForm5 &w = m_f->window();
    if (command < 0)
        w.clearlinefilters();
    else
        KV_CALL(choose(command));
    auto layout = [&w] {
        return QStringLiteral("%1 %2")
            .arg(int(w.filtermode))
            .arg(w.KWICViewRightPanel->isHidden() ? QStringLiteral("one") : QStringLiteral("two"));
    };
    QCOMPARE(layout(), after);
    QCOMPARE(describe(kv::Side::Left), a);
    QCOMPARE(describe(kv::Side::Right), b);

    // From whatever state the command left, a clear has to end in state 0 with no ticks. After the
    // -1 rows this is a second clear in a row, which must change nothing.
    w.clearlinefilters();
    QCOMPARE(int(w.filtermode), 0);
    QCOMPARE(describe(kv::Side::Left), QStringLiteral("rows 1-14; ticked none; label 14; counts 14/0"));
    // A side B opened by compare has been closed by the clear, so an open one is the searched one
    // with its three lines.
    if (m_f->hub().RightLinesClientDataSet1.isOpen())
        QCOMPARE(describe(kv::Side::Right), QStringLiteral("rows 1-3; ticked none; label 3; counts 3/0"));
}

// A swap while side A is filtered leaves every line of both sides with its own number.
void TestSides::swapKeepsLineNumbers()
{
    // State 2 has side A filtered to 2, 4 and 6, so the swap must move a filtered table and an
    // unfiltered one at once.
    KV_CALL(enterstate(2, true));
    TForm5 &w = m_f->window();
    DataSet &left = m_f->hub().LeftLinesClientDataSet1;
    DataSet &right = m_f->hub().RightLinesClientDataSet1;
    w.SwapButtononRightLines->click();
    QCOMPARE(int(w.filtermode), 4);
    QCOMPARE(runs(rowids(right)), QStringLiteral("2 4 6"));
    QCOMPARE(runs(rowids(left)), QStringLiteral("1-3"));
    KV_CALL(choose(12));
    QCOMPARE(runs(rowids(right)), QStringLiteral("1-14"));
    QCOMPARE(runs(tickedrowids(right)), QStringLiteral("2 4 6"));
    w.SwapButtononRightLines->click();
    QCOMPARE(runs(rowids(left)), QStringLiteral("1-14"));
    QCOMPARE(runs(rowids(right)), QStringLiteral("1-3"));
}

void TestSides::drawpage(QWidget *page)
{
    TForm5 &w = m_f->window();
    w.allowmaintabchanges = true;
    // Goes to the lines page first, so that showing `page` is a real change even when it was
    // already up.
    QVERIFY(w.MainOfficePager->setActivePage(w.KWICTab));
    // The count is read once the timer has stopped. Read earlier, a drawing still due from before
    // could raise it and end the wait below too soon.
    KV_TRY_VERIFY(!w.CloudDrawingTimer1->enabled());
    const int before = w.drawvisiblecloudsgocount;
    QVERIFY(w.MainOfficePager->setActivePage(page));
    KV_TRY_VERIFY(w.drawvisiblecloudsgocount > before && !w.CloudDrawingTimer1->enabled());
}

QStringList TestSides::sideview(QWidget *page, const QString &side)
{
    TForm5 &w = m_f->window();
    const bool right = side == QLatin1String("Right");
    // Panels and sliders are found by names built from the side, as in "LeftTextTagFocalPanel", so
    // the same code reads both sides.
    auto child = [&](const QString &name) { return kv::ui::findNamedChild<QWidget *>(&w, name); };
    QStringList v;
    if (page == w.CollocationsTab) {
        v << (right ? w.RightCollocationsHTMLabel6 : w.LeftCollocationsHTMLabel5)->html();
        v << cloudview(child(QStringLiteral("CollocationsView%1Panel").arg(side)));
        v << gridview(right ? w.CollocationsAdvStringGrid2 : w.CollocationsAdvStringGrid1);
    } else if (page == w.TagsTab) {
        v << (right ? w.RightTagsHTMLabel8 : w.LeftTagsHTMLabel7)->html();
        for (const char *kind : {"Text", "Section", "Producer", "Meaning"}) {
            v << cloudview(child(side + QLatin1String(kind) + QStringLiteral("TagFocalPanel")));
            const auto *s = kv::ui::findNamedChild<kv::ui::RangeSlider *>(&w, side + QLatin1String(kind) +
                                                                                  QStringLiteral("TagAdvRangeSlider"));
            v << (s ? QStringLiteral("%1 %2-%3 %4")
                          .arg(s->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"))
                          .arg(s->leftPosition())
                          .arg(s->rightPosition())
                          .arg(s->trackLabel())
                    : QStringLiteral("no slider"));
        }
        v << gridview(right ? w.TagsAdvStringGrid2 : w.TagsAdvStringGrid1);
    } else if (page == w.AssociatesTab) {
        v << (right ? w.RightAssociatesHTMLabel10 : w.LeftAssociatesHTMLabel9)->html();
        for (const char *group : {"Top", "Second", "Other"})
            v << cloudview(
                child(side + QStringLiteral("Associates") + QLatin1String(group) + QStringLiteral("CategoryPanel")));
        const TForm5::CategoryBars &c = right ? w.RightAssociates : w.LeftAssociates;
        // The button's Tag property is recorded with its text, so a button that took over the
        // caption but not the tag shows up as a difference.
        for (const QPushButton *b : {c.TopCategoryButton, c.SecondCategoryButton, c.EmptyCategoryButton})
            v << b->text() + u'#' + b->property("Tag").toString();
        for (const QProgressBar *b : {c.TopCategoryBar, c.SecondCategoryBar, c.OtherCategoryBar})
            v << QStringLiteral("bar %1 %2").arg(b->value()).arg(b->isHidden());
        for (const QSlider *n : {c.TopCategoryNorm, c.SecondCategoryNorm, c.OtherCategoryNorm})
            v << QStringLiteral("norm %1 %2").arg(n->value()).arg(n->isHidden());
        for (int i = 0; i < c.EmptyCategoryList->count(); ++i)
            v << QStringLiteral("empty ") + c.EmptyCategoryList->item(i)->text();
        v << QStringLiteral("empty panel %1")
                 .arg(child(side + QStringLiteral("AssociatesEmptyCategoryPanel"))->isHidden());
        v << gridview(right ? w.AssociatesAdvStringGrid2 : w.AssociatesAdvStringGrid1);
    } else if (page == w.FrequenciesTab) {
        v << (right ? w.RightFrequenciesHTMLabel2 : w.LeftFrequenciesHTMLabel1)->html();
        // A hidden grid or chart keeps what an earlier drawing left in it.
        if (kv::ui::StringGrid *g = right ? w.RightFrequenciesAdvStringGrid2 : w.LeftFrequenciesAdvStringGrid1;
            !g->isHidden())
            v << gridview(g);
        if (QChartView *c = right ? w.FreqTabRightAdvGDIPChartView : w.FreqTabLeftAdvGDIPChartView; !c->isHidden())
            v << chartview(c);
    }
    return v;
}

QList<std::pair<QStringList, QStringList>> TestSides::resultpages()
{
    TForm5 &w = m_f->window();
    QList<std::pair<QStringList, QStringList>> views;
    // The same name goes in front of both lists. It tells in a failure which page differs, and as
    // it is equal on both sides it does not disturb comparing A with B.
    auto both = [&](QWidget *page, const QString &name) {
        drawpage(page);
        QStringList a = sideview(page, QStringLiteral("Left")), b = sideview(page, QStringLiteral("Right"));
        a.prepend(name);
        b.prepend(name);
        views.append({a, b});
    };
    // Clouds and tables of every collocation measure, clusters included.
    for (int measure = 0; measure < w.CollocationStatisticAdvSmoothComboBox1B->count(); ++measure) {
        w.CollocationStatisticAdvSmoothComboBox1B->setCurrentIndex(measure);
        for (QAbstractButton *view : {w.AdvSmoothToggleButton1, w.AdvSmoothToggleButton2}) {
            view->click();
            both(w.CollocationsTab, QStringLiteral("collocations %1 %2").arg(measure).arg(view->objectName()));
        }
    }
    for (QAbstractButton *view : {w.AdvSmoothToggleButton3, w.AdvSmoothToggleButton4}) {
        view->click();
        both(w.TagsTab, QStringLiteral("labels ") + view->objectName());
    }
    for (QAbstractButton *view : {w.AdvSmoothToggleButton5, w.AdvSmoothToggleButton6}) {
        view->click();
        both(w.AssociatesTab, QStringLiteral("associates ") + view->objectName());
    }
    for (QAbstractButton *view : {w.FreqTabGraphsAdvSmoothToggleButton7, w.FreqTabTablesAdvSmoothToggleButton8})
        for (QAbstractButton *scope :
             {w.FreqTabWholeCorpusAdvSmoothToggleButton9, w.FreqTabCategoriesAdvSmoothToggleButton10}) {
            view->click();
            scope->click();
            both(w.FrequenciesTab, QStringLiteral("frequencies %1 %2").arg(view->objectName(), scope->objectName()));
        }
    w.AdvSmoothToggleButton1->click();
    w.AdvSmoothToggleButton3->click();
    w.AdvSmoothToggleButton5->click();
    return views;
}

// Whatever a result page shows of a side goes with that side: after a swap every page shows
// side B's former view on side A and side A's on side B.
void TestSides::swapMirrorsResultPages()
{
    KV_CALL(start());
    TForm5 &w = m_f->window();
    w.resize(1400, 900);
    m_f->search(QStringLiteral("water OR large"));
    OnlineWindowFixture::waitatrest();
    QVERIFY(!w.hidedualmode);
    // The two sides differ where the swap could go wrong: their categories.
    QVERIFY(w.LeftAssociates.TopCategoryButton->text() != w.RightAssociates.TopCategoryButton->text() ||
            w.LeftAssociates.EmptyCategoryList->count() != w.RightAssociates.EmptyCategoryList->count());
    // Read in a fixed order, so that entry i before the swap and entry i after it are the same
    // page, measure and view.
    const auto before = resultpages();
    // Each side's evidence per priming feature, as the dock filled it from the side's table.
    const auto leftset = w.leftprimingsetll, rightset = w.rightprimingsetll;
    QVERIFY(leftset != rightset);

    w.allowmaintabchanges = true;
    QVERIFY(w.MainOfficePager->setActivePage(w.KWICTab));
    w.SwapButtononRightLines->click();
    const auto after = resultpages();
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].first, before[i].second);
        QCOMPARE(after[i].second, before[i].first);
    }
    QVERIFY(w.leftprimingsetll == rightset);
    QVERIFY(w.rightprimingsetll == leftset);
}

void TestSides::moreResultsKeepCompareMode_data()
{
    QTest::addColumn<bool>("collocations");
    QTest::newRow("collocations") << true;
    QTest::newRow("associates") << false;
}

// "Load more" on the Collocations or Associates page while ticked lines are compared with the
// rest: the lines stay compared on two sides.
void TestSides::moreResultsKeepCompareMode()
{
    QFETCH(bool, collocations);
    KV_CALL(start());
    TForm5 &w = m_f->window();
    DataSet &left = m_f->hub().LeftLinesClientDataSet1;
    DataSet &right = m_f->hub().RightLinesClientDataSet1;
    kv::ui::StickyPopupMenu &menu = *w.FiltersAdvStickyPopupMenu;
    m_f->search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    const int n = left.recordCount();
    QVERIFY(n > 3);
    w.FilterAdvGlowButton->click();
    menu.clickItem(0);
    left.first();
    for (int i = 0; i < 3; ++i, left.next()) {
        left.edit();
        left.fieldByName(kRating).setInteger(1);
        left.post();
    }
    // The ticks were written without the check box handler; here the paint handler brings
    // leftnumberselected to 3.
    w.DBAdvGrid1Painted();
    QCOMPARE(w.leftnumberselected, 3);
    w.FilterAdvGlowButton->click();
    menu.clickItem(11);
    QCOMPARE(w.filtermode, lfsComparemode);
    QVERIFY(!w.hidedualmode);

    w.allowmaintabchanges = true;
    QWidget *page = collocations ? w.CollocationsTab : w.AssociatesTab;
    QPushButton *more = collocations ? w.LoadMoreCollocationsAdvGlowButton : w.LoadMoreAssociatesAdvGlowButton10;
    QVERIFY(w.MainOfficePager->setActivePage(page));
    // The limit must still be below 100, or the rise to 100 checked after the click would show
    // nothing.
    QVERIFY(w.leftmwulimit < 100);
    KV_TRY_VERIFY(more->isEnabled());
    const int calls = conccalls(m_f->server()).size();
    more->click();
    OnlineWindowFixture::waitatrest();
    QCOMPARE(conccalls(m_f->server()).size(), calls + 1);
    if (collocations)
        QCOMPARE(w.leftmwulimit, quint8(100));
    QCOMPARE(w.MainOfficePager->activePage(), page);
    QCOMPARE(w.filtermode, lfsComparemode);
    QVERIFY(!w.hidedualmode);
    QVERIFY(!w.KWICViewRightPanel->isHidden());
    QVERIFY(w.CollocationsMainRightPanel->isHidden()); // only the Lines page has two sides
    QCOMPARE(w.FilterAdvGlowButton->parentWidget(), w.KWICTabRightToolBar);
    QCOMPARE(left.recordCount(), 3);
    QCOMPARE(right.recordCount(), n - 3);

    // Clear Filters still ends compare mode on one side.
    w.FilterAdvGlowButton->click();
    menu.clickItem(12);
    QCOMPARE(w.filtermode, lfsUnfiltered);
    QVERIFY(w.hidedualmode);
    QCOMPARE(left.recordCount(), n);
}

void TestSides::twoSidesReadable_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("view"); // the display options' item: 0 "Lines +", 1 "Lines", 2 "Cards"
    for (const QSize size : {QSize(984, 661), QSize(1280, 800)})
        for (int view : {0, 1, 2})
            QTest::addRow("%dx%d view %d", size.width(), size.height(), view) << size << view;
}

// Two sides at the window's opening size and larger: no control of either toolbar covers
// another, and each side's lines show words on both sides of the node.
void TestSides::twoSidesReadable()
{
    QFETCH(QSize, size);
    QFETCH(int, view);
    KV_CALL(start());
    TForm5 &w = m_f->window();
    // Back to a normal window first, since a maximised one would not keep the size asked for.
    w.showNormal();
    w.resize(size);
    m_f->search(QStringLiteral("water OR large"));
    OnlineWindowFixture::waitatrest();
    QVERIFY(!w.hidedualmode);
    w.ViewOptionsItems[view]->trigger();
    QVERIFY(w.MainOfficePager->setActivePage(w.KWICTab));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // A minimum size larger than asked for would have made the window grow, and the checks below
    // would then run on a wider window than meant.
    QCOMPARE(w.size(), size);

    for (QWidget *bar : {w.KWICTabToolbar, w.KWICTabRightToolBar}) {
        const QString squeezed = kvtest::squeezedcontrol(bar);
        QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed));
        QList<QWidget *> shown;
        // Direct children alone, as a control inside another one naturally overlaps its parent.
        for (QWidget *c : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                shown << c;
        for (QWidget *c : shown) {
            QVERIFY2(bar->rect().contains(c->geometry()), qPrintable(c->objectName()));
            // Both loops run over the same list, so a control meets itself once and c == d lets
            // that through. Controls that merely touch do not intersect.
            for (QWidget *d : shown)
                QVERIFY2(c == d || !c->geometry().intersects(d->geometry()),
                         qPrintable(c->objectName() + QStringLiteral(" covers ") + d->objectName()));
        }
    }
    const QRect sideb(w.KWICViewRightPanel->mapTo(&w, QPoint(0, 0)), w.KWICViewRightPanel->size());
    QVERIFY(w.rect().contains(sideb));
    // With room to spare the sort boxes keep their full width.
    if (size.width() >= 1280) {
        QCOMPARE(w.RankingMethodAdvSmoothComboBox1->width(), 200);
        QCOMPARE(w.RightSideRankingAdvSmoothComboBox2->width(), 200);
    }
    // The cards view ends here; the column checks below are for the two line views.
    if (view == 2)
        return;

    // Each context column holds a few words, and every line shows some on both sides.
    for (QTableView *grid : {w.DBAdvGrid1, w.DBAdvGrid2}) {
        // The window holds the grids as QTableView, while shownColumnWidth and cutMark are called
        // on DataGrid. The cast is unchecked, so both grids have to be DataGrid objects.
        auto *g = static_cast<kv::ui::DataGrid *>(grid);
        const QFontMetrics fm(g->font());
        const int rows = std::min(10, g->model()->rowCount());
        QVERIFY(rows > 0);
        // Columns 1 and 3 hold the text before and after the node; column 1 is cut at its start,
        // since its end stands next to the node.
        for (const int column : {1, 3}) {
            const int width = g->shownColumnWidth(column);
            // Room for about 14 average characters: at 7 pixels each, 98 pixels.
            QVERIFY2(width >= 14 * fm.averageCharWidth(),
                     qPrintable(QStringLiteral("%1 column %2 is %3 wide").arg(g->objectName()).arg(column).arg(width)));
            for (int row = 0; row < rows; ++row) {
                const QString text = g->model()->index(row, column).data().toString();
                // As the grid cuts it: padding of 3 on each side, right-aligned text keeps its end.
                const QString shown = kv::ui::fitTextToWidth(text, fm, width - 6, column == 1, g->cutMark());
                // One letter or digit is enough, so a cell reduced to punctuation or blanks fails.
                QVERIFY2(std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetterOrNumber(); }),
                         qPrintable(QStringLiteral("%1 row %2 shows \"%3\"").arg(g->objectName()).arg(row).arg(shown)));
            }
        }
    }
}

KV_WINDOW_TEST_MAIN(TestSides)
#include "tst_sides.moc"
