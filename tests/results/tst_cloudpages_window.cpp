// The redraw of the result pages in the real window after a loopback search: requests in a burst
// cost one redraw, only a result page is drawn, and the Collocations, Labels and Associates pages
// draw their clouds, or their tables in table view, from the hub's tables.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "onlinewindow.h"
#include "waits.h"

#include "dataset/dataset.h"
#include "ui/cloudpanel.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QTest>

#include <memory>

using kv::ui::CloudPanel;

class TestCloudPagesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void collocationsDrawAfterTheTimer();
    void burstGivesOneRedraw();
    void resizeRedraws();
    void otherPagesAreNotDrawn();
    void tableViewFillsTheGrid();
    void labelsAndAssociates_data();
    void labelsAndAssociates();

private:
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }
    int labels(const char *panel) { return w().countcloudlabels(w().findChild<CloudPanel *>(QLatin1String(panel))); }
    bool show(QWidget *page) { return w().MainOfficePager->setActivePage(page); }

    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestCloudPagesWindow::initTestCase()
{
    startsearched(m_f, QStringLiteral("water"));
}

void TestCloudPagesWindow::cleanupTestCase()
{
    m_f.reset();
}

void TestCloudPagesWindow::collocationsDrawAfterTheTimer()
{
    QVERIFY(show(w().KWICTab));
    QTRY_VERIFY_WITH_TIMEOUT(!w().CloudDrawingTimer1->enabled(), kvtest::kEventWaitMs);
    QVERIFY(show(w().CollocationsTab));
    QVERIFY(w().AdvSmoothToggleButton1->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(labels("CollocationsViewLeftPanel") > 0, kvtest::kEventWaitMs);
    QVERIFY(labels("CollocationsViewLeftPanel") <= 12);
    QVERIFY(w().LeftCollocationsHTMLabel5->html().startsWith(QStringLiteral("<FONT size=\"12\"> Collocations for ") +
                                                             w().leftsidecorpusdisplay + QStringLiteral(": <b>")));
    // One-sided: side B stays empty.
    QCOMPARE(labels("CollocationsViewRightPanel"), 0);
}

void TestCloudPagesWindow::burstGivesOneRedraw()
{
    QVERIFY(show(w().CollocationsTab));
    QTRY_VERIFY_WITH_TIMEOUT(!w().CloudDrawingTimer1->enabled(), kvtest::kEventWaitMs);
    const int before = w().drawvisiblecloudsgocount;
    for (int i = 0; i < 10; ++i)
        w().drawvisibleclouds();
    QCOMPARE(w().drawvisiblecloudsgocount, before); // nothing drawn until the timer runs
    QTRY_COMPARE_WITH_TIMEOUT(w().drawvisiblecloudsgocount, before + 1, kvtest::kEventWaitMs);
    QVERIFY(!w().CloudDrawingTimer1->enabled());
    QVERIFY(labels("CollocationsViewLeftPanel") > 0);
}

void TestCloudPagesWindow::resizeRedraws()
{
    QVERIFY(show(w().CollocationsTab));
    QTRY_VERIFY_WITH_TIMEOUT(!w().CloudDrawingTimer1->enabled(), kvtest::kEventWaitMs);
    const int before = w().drawvisiblecloudsgocount;
    const QSize size = w().size();
    w().resize(size.width() - 100, size.height() - 50);
    QTRY_VERIFY_WITH_TIMEOUT(w().drawvisiblecloudsgocount > before, kvtest::kEventWaitMs);
    w().resize(size);
    QTRY_VERIFY_WITH_TIMEOUT(labels("CollocationsViewLeftPanel") > 0 && !w().CloudDrawingTimer1->enabled(),
                             kvtest::kEventWaitMs);
}

void TestCloudPagesWindow::otherPagesAreNotDrawn()
{
    QVERIFY(show(w().CollocationsTab));
    QTRY_VERIFY_WITH_TIMEOUT(labels("CollocationsViewLeftPanel") > 0 && !w().CloudDrawingTimer1->enabled(),
                             kvtest::kEventWaitMs);
    const int drawn = labels("CollocationsViewLeftPanel");
    QVERIFY(show(w().KWICTab));
    const int before = w().drawvisiblecloudsgocount;
    w().drawvisibleclouds();
    QTRY_VERIFY_WITH_TIMEOUT(!w().CloudDrawingTimer1->enabled(), kvtest::kEventWaitMs);
    QCOMPARE(w().drawvisiblecloudsgocount, before);
    // The hidden page keeps what it showed.
    QCOMPARE(labels("CollocationsViewLeftPanel"), drawn);
}

void TestCloudPagesWindow::tableViewFillsTheGrid()
{
    QVERIFY(show(w().CollocationsTab));
    kv::ui::StringGrid *grid = w().CollocationsAdvStringGrid1;
    w().AdvSmoothToggleButton2->click();
    QVERIFY(w().AdvSmoothToggleButton2->isChecked());
    QVERIFY(!w().AdvSmoothToggleButton1->isChecked());
    QVERIFY(!grid->isHidden());
    QVERIFY(w().findChild<CloudPanel *>(QStringLiteral("CollocationsViewLeftPanel"))->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(grid->rowCount() > 0 && labels("CollocationsViewLeftPanel") == 0, kvtest::kEventWaitMs);
    QVERIFY(grid->rowCount() <= 100);
    // The down button clicked again stays down: one of the pair is always down.
    w().AdvSmoothToggleButton2->click();
    QVERIFY(w().AdvSmoothToggleButton2->isChecked() && !w().AdvSmoothToggleButton1->isChecked());
    w().AdvSmoothToggleButton1->click();
    QVERIFY(grid->isHidden());
    QVERIFY(!w().findChild<CloudPanel *>(QStringLiteral("CollocationsViewLeftPanel"))->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(labels("CollocationsViewLeftPanel") > 0, kvtest::kEventWaitMs);
    QCOMPARE(grid->rowCount(), 0);
}

void TestCloudPagesWindow::labelsAndAssociates_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("panels");
    QTest::newRow("labels") << QStringLiteral("TagsTab")
                            << QStringList{QStringLiteral("LeftTextTagFocalPanel"),
                                           QStringLiteral("LeftSectionTagFocalPanel"),
                                           QStringLiteral("LeftProducerTagFocalPanel"),
                                           QStringLiteral("LeftMeaningTagFocalPanel")};
    QTest::newRow("associates") << QStringLiteral("AssociatesTab")
                                << QStringList{QStringLiteral("LeftAssociatesTopCategoryPanel"),
                                               QStringLiteral("LeftAssociatesSecondCategoryPanel"),
                                               QStringLiteral("LeftAssociatesOtherCategoryPanel")};
}

void TestCloudPagesWindow::labelsAndAssociates()
{
    QFETCH(QString, page);
    QFETCH(QStringList, panels);
    const bool tags = page == QLatin1String("TagsTab");
    kv::dataset::DataSet &table = tags ? hub().KeyTagClientDataSet1 : hub().KeyAssocClientDataSet1;
    QVERIFY(table.isOpen());
    const int rows = table.recordCount();
    auto drawn = [&] {
        int n = 0;
        for (const QString &p : panels)
            n += w().countcloudlabels(w().findChild<CloudPanel *>(p));
        return n;
    };
    QVERIFY(show(w().KWICTab));
    QTRY_VERIFY_WITH_TIMEOUT(!w().CloudDrawingTimer1->enabled(), kvtest::kEventWaitMs);
    QVERIFY(show(tags ? w().TagsTab : w().AssociatesTab));
    QTRY_VERIFY_WITH_TIMEOUT(drawn() > 0 && !w().CloudDrawingTimer1->enabled(), kvtest::kEventWaitMs);
    // The page's filters are off again: the whole table is seen.
    QVERIFY(!table.filtered());
    QCOMPARE(table.recordCount(), rows);
    // Only the active page is drawn: the collocation cloud went with the redraw.
    QCOMPARE(labels("CollocationsViewLeftPanel"), 0);

    QAbstractButton *tablebutton = tags ? w().AdvSmoothToggleButton4 : w().AdvSmoothToggleButton6;
    kv::ui::StringGrid *grid = tags ? w().TagsAdvStringGrid1 : w().AssociatesAdvStringGrid1;
    tablebutton->click();
    QTRY_VERIFY_WITH_TIMEOUT(drawn() == 0 && !w().CloudDrawingTimer1->enabled(), kvtest::kEventWaitMs);
    QVERIFY(!grid->isHidden());
    QVERIFY(!grid->cellValue(2, 0).toString().isEmpty());
    QVERIFY(!table.filtered());
    (tags ? w().AdvSmoothToggleButton3 : w().AdvSmoothToggleButton5)->click();
    QTRY_VERIFY_WITH_TIMEOUT(drawn() > 0, kvtest::kEventWaitMs);
}

QTEST_MAIN(TestCloudPagesWindow)
#include "tst_cloudpages_window.moc"
