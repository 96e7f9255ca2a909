// The one- and two-sided layouts, the side swap and the filter menu in the real main window,
// against the loopback server.

#include "checks.h"
#include "onlinewindow.h"
#include "waits.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/advedit.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stickypopupmenu.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using kv::dataset::DataSet;

Q_DECLARE_METATYPE(TResultSource)

namespace {

const QString kRating = QStringLiteral("user_rating");

// The side's rows as the packet that holds them.
QByteArray packet(DataSet &t)
{
    return t.isOpen() ? t.data() : QByteArray();
}

QList<int> tickedrowids(DataSet &t)
{
    QList<int> ids;
    for (int r = 0; r < t.recordCount(); ++r)
        if (t.valueAt(r, t.fieldByName(kRating).index()).toInt() == 1)
            ids << t.valueAt(r, t.fieldByName(QStringLiteral("rowid")).index()).toInt();
    return ids;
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

private:
    void start();
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestSides::start()
{
    loopbackserver();
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    m_f->window().LimitSetting->setValue(200);
}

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
    QVERIFY(w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.HistoryTab));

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
    w.TagsViewSplitterButton->click();
    QCOMPARE(w.MainOfficePager->activePage(), w.SearchTab);
    QCOMPARE(w.SearchWordsorTagsAdvOfficePager1->activePage(), w.HistoryTab);
    QVERIFY(w.hidedualmode);
}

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
    w.KWICViewSplitterButton->click();
    QVERIFY(!w.hidedualmode);
    QVERIFY(!w.CollocationsMainRightPanel->isHidden());
    QCOMPARE(w.FilterAdvGlowButton->parentWidget(), w.KWICTabRightToolBar);

    const int leftcount = left.recordCount(), rightcount = right.recordCount();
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
    w.LeftGridLoadMoreButton->click();
    OnlineWindowFixture::waitatrest();
    QCOMPARE(conccalls(m_f->server()).size(), calls + 1);
    QVERIFY(conccalls(m_f->server()).last().instructions.startsWith(rightcommand));
    QVERIFY(left.recordCount() > rightcount || rightcount < 200);
}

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
    QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), kvtest::kEventWaitMs);
    QVERIFY(w.FilterAdvGlowButton->isChecked());
    QCOMPARE(menu.itemCaption(0), QStringLiteral("Show checkboxes"));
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
        w.DBAdvGrid1CheckBoxChange(w.DBAdvGrid1, 8, i + 1, true);
    }
    QCOMPARE(w.leftnumberselected, 3);
    QVERIFY(n >= 10);
    w.DBAdvGrid2->setColumnWidth(0, 12); // as a side B of fewer than ten lines leaves it

    w.FilterAdvGlowButton->click();
    QCOMPARE(menu.itemCaption(0), QStringLiteral("Hide checkboxes"));
    QCOMPARE(enableditems(menu), QList<int>({0, 1, 2, 4, 6, 8, 11}));
    QCOMPARE(menu.itemImage(3), -1);
    QCOMPARE(menu.itemImage(11), 2);
    menu.clickItem(11);
    QCOMPARE(w.filtermode, lfsComparemode);
    QVERIFY(!w.hidedualmode);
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
    QVERIFY(!right.isOpen());
    QCOMPARE(left.recordCount(), n);
    QCOMPARE(tickedrowids(left), ticked);
    QCOMPARE(w.leftnumberselected, 3);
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
    QCOMPARE(w.leftfilterfeatures[0], 1);
    QCOMPARE(w.leftallfeatures[0], 0);

    w.SwapButtononRightLines->click();
    QCOMPARE(w.filtermode, lfsRightfiltered);
    QCOMPARE(right.recordCount(), 1);
    QCOMPARE(left.recordCount(), b);
    QCOMPARE(w.rightfilterfeatures[0], 1);
    QCOMPARE(w.leftallfeatures[0], b);
    QVERIFY(w.needprimingdockupdateleft && w.needprimingdockupdateright);

    w.FilterAdvGlowButton->click();
    menu.clickItem(12);
    QCOMPARE(w.filtermode, lfsUnfiltered);
    QCOMPARE(right.recordCount(), a);
    QCOMPARE(tickedrowids(right).size(), 1);
    QCOMPARE(w.rightnumberselected, 1);
    QCOMPARE(w.rightallfeatures[0], a);
}

QTEST_MAIN(TestSides)
#include "tst_sides.moc"
