// The results pager of the real window: the page-change lock and what a change of page does.

#include "mainwindowfixture.h"
#include "windowtestmain.h"

#include "dataset/builtinpackets.h"
#include "ui/dock.h"
#include "ui/pager.h"

#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QtTest>

// Drives the results pager of a real main window and reads back what a page change did: which page
// is active, which combo box items and buttons are enabled, and which panel holds the font
// controls. Each test builds its own MainWindowFixture, so no window state carries over between
// tests or data rows. The tests set the window's public fields first and change the page
// afterwards, because the checks are about what the page change makes of those fields.
class TestResultsPager : public QObject {
    Q_OBJECT

private slots:
    void lockRefusesClicksAndProgram();
    void dockFollowsResultsPages();
    void sortItemsFollowDiyLines_data();
    void sortItemsFollowDiyLines();
    void markBothSidesNeedsServerLinesOnBothSides_data();
    void markBothSidesNeedsServerLinesOnBothSides();
    void sendToRightButtonsNeedLeftLines();
    void fontPanelMovesToTheShownPage();

private:
    // QComboBox has no getter for the enabled state of one entry, so it is read from the item in
    // the box's model. Callers must pass a box that still has a QStandardItemModel, the QComboBox
    // default, and a row that exists, since neither pointer is checked.
    static bool itemEnabled(QComboBox *box, int i)
    {
        return qobject_cast<QStandardItemModel *>(box->model())->item(i)->isEnabled();
    }
};

// Makes the same click and the same program call twice, with the flag off and then on. The second
// half shows that the lock kept the page, not a click that missed its tab.
void TestResultsPager::lockRefusesClicksAndProgram()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    kv::ui::Pager *pager = w.MainOfficePager;
    // The tab's rectangle is read only after the window is exposed, when the layout has given the
    // tab bar its real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int lines = pager->indexOf(w.KWICTab);
    const QPoint tab = pager->tabBar()->tabRect(lines).center();

    w.allowmaintabchanges = false;
    QTest::mouseClick(pager->tabBar(), Qt::LeftButton, {}, tab);
    QCOMPARE(pager->activePage(), w.SearchTab);
    // The tab bar has a current index of its own, so a refused click must also leave the bar on
    // the search tab, not just the page.
    QCOMPARE(pager->tabBar()->currentIndex(), pager->indexOf(w.SearchTab));
    pager->setActivePage(w.OptionsTab);
    QCOMPARE(pager->activePage(), w.SearchTab);

    w.allowmaintabchanges = true;
    QTest::mouseClick(pager->tabBar(), Qt::LeftButton, {}, tab);
    QCOMPARE(pager->activePage(), w.KWICTab);
    pager->setActivePage(w.OptionsTab);
    QCOMPARE(pager->activePage(), w.OptionsTab);
}

void TestResultsPager::dockFollowsResultsPages()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    // Together the two checks cover the indexes 0 to 11: 0, 8, 9 and 11 are no results pages, the
    // other eight are.
    QVERIFY(!TForm5::isresultspage(0) && !TForm5::isresultspage(8) && !TForm5::isresultspage(9) &&
            !TForm5::isresultspage(11));
    for (int i : {1, 2, 3, 4, 5, 6, 7, 10})
        QVERIFY(TForm5::isresultspage(i));
    w.MainOfficePager->setActivePage(w.CollocationsTab);
    QVERIFY(w.AdvSmoothDock1->animationEnabled());
    w.MainOfficePager->setActivePage(w.OptionsTab);
    QVERIFY(!w.AdvSmoothDock1->animationEnabled());
}

void TestResultsPager::sortItemsFollowDiyLines_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("left8and9");
    QTest::addColumn<bool>("right9and10");
    // The expectations are not symmetric: DIY lines on A turn off only the left box's pair, while
    // DIY lines on B turn off both pairs.
    QTest::addRow("server lines") << int(rsNeitherDIY) << true << true;
    QTest::addRow("DIY on A") << int(rsLeftDIY) << false << true;
    QTest::addRow("DIY on B") << int(rsRightDIY) << false << false;
    QTest::addRow("DIY on both") << int(rsBothDIY) << false << false;
}

void TestResultsPager::sortItemsFollowDiyLines()
{
    QFETCH(int, source);
    QFETCH(bool, left8and9);
    QFETCH(bool, right9and10);
    MainWindowFixture f;
    TForm5 &w = f.window();
    // Must be set before the page change below, which is what brings the combo box items into line
    // with it.
    w.ResultSource = TResultSource(source);
    w.MainOfficePager->setActivePage(w.KWICTab);
    QCOMPARE(itemEnabled(w.RankingMethodAdvSmoothComboBox1, 8), left8and9);
    QCOMPARE(itemEnabled(w.RankingMethodAdvSmoothComboBox1, 9), left8and9);
    QCOMPARE(itemEnabled(w.RightSideRankingAdvSmoothComboBox2, 9), right9and10);
    QCOMPARE(itemEnabled(w.RightSideRankingAdvSmoothComboBox2, 10), right9and10);
    // Item 7 sits just below the left pair and stays enabled in every row, so disabling one item
    // too many would show here.
    QVERIFY(itemEnabled(w.RankingMethodAdvSmoothComboBox1, 7));
}

void TestResultsPager::markBothSidesNeedsServerLinesOnBothSides_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("both");
    // "left" needs unfiltered lines and no DIY on A; "both" needs no DIY on B as well. DIY on B
    // therefore gives true and false.
    QTest::addRow("server lines, unfiltered") << int(rsNeitherDIY) << int(lfsUnfiltered) << true << true;
    QTest::addRow("DIY on B") << int(rsRightDIY) << int(lfsUnfiltered) << true << false;
    QTest::addRow("DIY on A") << int(rsLeftDIY) << int(lfsUnfiltered) << false << false;
    QTest::addRow("left filtered") << int(rsNeitherDIY) << int(lfsLeftfiltered) << false << false;
    QTest::addRow("compare mode") << int(rsNeitherDIY) << int(lfsComparemode) << false << false;
}

void TestResultsPager::markBothSidesNeedsServerLinesOnBothSides()
{
    QFETCH(int, source);
    QFETCH(int, filter);
    QFETCH(bool, left);
    QFETCH(bool, both);
    MainWindowFixture f;
    TForm5 &w = f.window();
    // Both sides get the same built-in lines in every row, so the rows differ only in source and
    // filter.
    kv::dataset::loadBuiltinPacket(94, f.hub().LeftLinesClientDataSet1);
    kv::dataset::loadBuiltinPacket(94, f.hub().RightLinesClientDataSet1);
    w.rightallfeatures[0] = 1; // as counted: two sides need lines on side B
    w.setcomparelayout(false);
    w.ResultSource = TResultSource(source);
    // Assigned after the layout call, so the row's filter mode is the one in force when the page
    // changes.
    w.filtermode = TLinesFilterState(filter);
    w.MainOfficePager->setActivePage(w.GraphsTab);
    QCOMPARE(w.MarkConcordanceLinesLeft->isEnabled(), left);
    QCOMPARE(w.MarkConcordanceLinesAdvGlowButton11->isEnabled(), both);
}

void TestResultsPager::sendToRightButtonsNeedLeftLines()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    // Leaving the search page and coming back makes a real page change, with no left lines counted
    // yet. The same round trip is repeated below with a count of 40.
    w.MainOfficePager->setActivePage(w.KWICTab);
    w.MainOfficePager->setActivePage(w.SearchTab);
    QVERIFY(!w.DIYMultiSendtoRightAdvGlowButton->isEnabled());
    QVERIFY(!w.MultiSearchAdvGlowButton3->isEnabled());
    QVERIFY(!w.WordListConclinesAdvGlowButton4->isEnabled());
    w.leftallfeatures[0] = 40;
    w.MainOfficePager->setActivePage(w.KWICTab);
    w.MainOfficePager->setActivePage(w.SearchTab);
    QVERIFY(w.DIYMultiSendtoRightAdvGlowButton->isEnabled());
    QVERIFY(w.MultiSearchAdvGlowButton3->isEnabled());
}

void TestResultsPager::fontPanelMovesToTheShownPage()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    // One font panel serves all these pages and is reparented to the bar of the page shown.
    // Walking the list on one window also proves that it leaves the previous bar each time.
    const std::pair<QWidget *, QWidget *> pages[] = {
        {w.GraphsTab, w.GraphTabTopPanel},           {w.FrequenciesTab, w.FrequencyTabTopPanel},
        {w.CollocationsTab, w.CollocationsTopPanel}, {w.TagsTab, w.LabelsTabTopPanel},
        {w.AssociatesTab, w.AssociatesTabTopPanel},  {w.CorpusInfoTab, w.CorpusInfoTopPanel},
        {w.TextInfoTab, w.TextInfoTopPanel},         {w.KWICTab, w.KWICTabToolbar},
    };
    for (const auto &[page, bar] : pages) {
        w.MainOfficePager->setActivePage(page);
        QCOMPARE(w.FontControlPanel->parentWidget(), bar);
    }
    w.MainOfficePager->setActivePage(w.SearchTab);
    w.SearchHistoryAdvOfficePager2->setActivePage(w.MainSearchHistoryAdvOfficePage);
    // Called directly, so the handler runs with the history page already active, whether or not
    // the line above triggered it.
    w.SearchHistoryAdvOfficePager2Change();
    QCOMPARE(w.FontControlPanel->parentWidget(), w.HistoryTabTopAdvSmoothPanel1);
}

KV_WINDOW_TEST_MAIN(TestResultsPager)
#include "tst_resultspager.moc"
