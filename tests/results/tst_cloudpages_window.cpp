// The redraw of the result pages in the real window after a loopback search: requests in a burst
// cost one redraw, only a result page is drawn, and the Collocations, Labels and Associates pages
// draw their clouds, or their tables in table view, from the hub's tables; the measure box's help.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/cloudpanel.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using kv::ui::CloudPanel;

namespace {

// A countdown long enough to watch the burst through: no run is this slow.
constexpr int kLongCountdown = 600000;

} // namespace

// The tests share one window and one search, so a state left behind by one reaches the next. Those
// that count redraws first wait until CloudDrawingTimer1 is idle, or a redraw still pending would
// be added to their count.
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
    void measureBoxHelp();
    void closedTableLeavesNoColumns_data();
    void closedTableLeavesNoColumns();

private:
    // Valid only between initTestCase and cleanupTestCase, as both accessors dereference m_f.
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }
    // Looks the panel up by object name at each call, so the count is that of the moment and the
    // string must match the panel's objectName exactly.
    int labels(const char *panel) { return w().countcloudlabels(w().findChild<CloudPanel *>(QLatin1String(panel))); }
    // Hands back the pager's own answer; callers wrap it in QVERIFY, so false ends the test
    // function there.
    bool show(QWidget *page) { return w().MainOfficePager->setActivePage(page); }

    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestCloudPagesWindow::initTestCase()
{
    // One search for the whole class: the hub's tables that the tests read are those it leaves,
    // and no test searches again.
    startsearched(m_f, QStringLiteral("water"));
}

void TestCloudPagesWindow::cleanupTestCase()
{
    m_f.reset();
}

void TestCloudPagesWindow::collocationsDrawAfterTheTimer()
{
    // Starts from another page with the timer idle, so that showing Collocations is a real change
    // of page and not a call for the page already in front.
    QVERIFY(show(w().KWICTab));
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    QVERIFY(show(w().CollocationsTab));
    QVERIFY(w().AdvSmoothToggleButton1->isChecked());
    // The cloud comes with the timer and not with the page change, so its labels are polled for;
    // the checks after it can then be made at once.
    KV_TRY_VERIFY(labels("CollocationsViewLeftPanel") > 0);
    QVERIFY(labels("CollocationsViewLeftPanel") <= 12);
    // Only the start is compared, up to the opening bold tag, and the corpus name is read from the
    // window, so the test does not depend on the figures that follow.
    QVERIFY(w().LeftCollocationsHTMLabel5->html().startsWith(QStringLiteral("<FONT size=\"12\"> Collocations for ") +
                                                             w().leftsidecorpusdisplay + QStringLiteral(": <b>")));
    // One-sided: side B stays empty.
    QCOMPARE(labels("CollocationsViewRightPanel"), 0);
}

void TestCloudPagesWindow::burstGivesOneRedraw()
{
    QVERIFY(show(w().CollocationsTab));
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    kv::ui::Timer *timer = w().CloudDrawingTimer1;
    const int interval = timer->interval();
    QCOMPARE(interval, 10);
    // Watched on a long countdown, each request must start it afresh; judged by the countdown
    // itself, so a slow machine cannot make it fail.
    timer->setInterval(kLongCountdown);
    // A failed QVERIFY or QCOMPARE returns from the function at once. Without the guard the
    // ten-minute countdown would stay in the shared window, and the later waits for an idle timer
    // would run out.
    const auto restore = qScopeGuard([timer, interval] { timer->setInterval(interval); });
    const int before = w().drawvisiblecloudsgocount;
    for (int i = 0; i < 10; ++i) {
        // The pause makes a missed restart visible. If the second request left the countdown
        // running, about 599980 ms would remain right after it, and with hardly any time since the
        // request the sum would fall short of 600000.
        if (i > 0) {
            QElapsedTimer pause;
            pause.start();
            KV_TRY_VERIFY(pause.elapsed() >= 20);
        }
        // Started before the request, so it covers at least the time the new countdown has run. If
        // the machine stalls for 300 ms after the request, 599700 ms remain but at least 300 have
        // passed here, and the sum still reaches 600000.
        QElapsedTimer sincerequest;
        sincerequest.start();
        w().drawvisibleclouds();
        const int remaining = timer->remainingTime();
        const qint64 since = sincerequest.elapsed();
        QVERIFY2(
            remaining + since >= kLongCountdown,
            qPrintable(QStringLiteral("request %1: %2 ms left, %3 ms after it").arg(i + 1).arg(remaining).arg(since)));
    }
    QCOMPARE(w().drawvisiblecloudsgocount, before); // nothing drawn until the timer runs
    // The program's own 10 ms, from now.
    timer->setInterval(interval);
    KV_TRY_COMPARE(w().drawvisiblecloudsgocount, before + 1);
    QVERIFY(!w().CloudDrawingTimer1->enabled());
    // Read again once the timer is seen to be stopped: a second redraw from the same burst would
    // have raised the count by now.
    QCOMPARE(w().drawvisiblecloudsgocount, before + 1);
    QVERIFY(labels("CollocationsViewLeftPanel") > 0);
}

void TestCloudPagesWindow::resizeRedraws()
{
    QVERIFY(show(w().CollocationsTab));
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    const int before = w().drawvisiblecloudsgocount;
    const QSize size = w().size();
    w().resize(size.width() - 100, size.height() - 50);
    // Asks only for a rise, not for exactly one: how many redraws a change of size leads to is
    // left open.
    KV_TRY_VERIFY(w().drawvisiblecloudsgocount > before);
    // The window is shared, so the old size is put back, and the wait below lets that redraw
    // finish before the next test takes its count.
    w().resize(size);
    KV_TRY_VERIFY(labels("CollocationsViewLeftPanel") > 0 && !w().CloudDrawingTimer1->enabled());
}

void TestCloudPagesWindow::otherPagesAreNotDrawn()
{
    QVERIFY(show(w().CollocationsTab));
    KV_TRY_VERIFY(labels("CollocationsViewLeftPanel") > 0 && !w().CloudDrawingTimer1->enabled());
    const int drawn = labels("CollocationsViewLeftPanel");
    QVERIFY(show(w().KWICTab));
    // Taken after the page change, so only the request on the next line could raise it. The count
    // must stand still although the timer has run out: it counts drawings, not requests.
    const int before = w().drawvisiblecloudsgocount;
    w().drawvisibleclouds();
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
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
    // isHidden() tells whether the widget itself was hidden, whatever its parents do, and it is
    // right straight after the click. The rows of the grid come later, with the timer, and are
    // polled for below.
    QVERIFY(!grid->isHidden());
    QVERIFY(w().findChild<CloudPanel *>(QStringLiteral("CollocationsViewLeftPanel"))->isHidden());
    // Both halves are needed: the grid must be filled and the cloud taken away, not merely
    // covered.
    KV_TRY_VERIFY(grid->rowCount() > 0 && labels("CollocationsViewLeftPanel") == 0);
    QVERIFY(grid->rowCount() <= 100);
    // The down button clicked again stays down: one of the pair is always down.
    w().AdvSmoothToggleButton2->click();
    QVERIFY(w().AdvSmoothToggleButton2->isChecked() && !w().AdvSmoothToggleButton1->isChecked());
    // Back to the cloud, which also leaves the window in the view that the following tests expect.
    w().AdvSmoothToggleButton1->click();
    QVERIFY(grid->isHidden());
    QVERIFY(!w().findChild<CloudPanel *>(QStringLiteral("CollocationsViewLeftPanel"))->isHidden());
    KV_TRY_VERIFY(labels("CollocationsViewLeftPanel") > 0);
    QCOMPARE(grid->rowCount(), 0);
}

void TestCloudPagesWindow::labelsAndAssociates_data()
{
    // The test compares this only with "TagsTab"; any other value is taken as the Associates page,
    // so a third page would need more than a new row.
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
    // Counted before the page is drawn. A filter left on would show fewer records, so the same
    // count afterwards proves that the whole table is visible again.
    const int rows = table.recordCount();
    // Adds up the labels of all the page's panels, so a single panel without words does not fail
    // the test, while 0 means that every one of them is empty.
    auto drawn = [&] {
        int n = 0;
        for (const QString &p : panels)
            n += w().countcloudlabels(w().findChild<CloudPanel *>(p));
        return n;
    };
    QVERIFY(show(w().KWICTab));
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    QVERIFY(show(tags ? w().TagsTab : w().AssociatesTab));
    KV_TRY_VERIFY(drawn() > 0 && !w().CloudDrawingTimer1->enabled());
    // The page's filters are off again: the whole table is seen.
    QVERIFY(!table.filtered());
    QCOMPARE(table.recordCount(), rows);
    // Only the active page is drawn: the collocation cloud went with the redraw.
    QCOMPARE(labels("CollocationsViewLeftPanel"), 0);

    QAbstractButton *tablebutton = tags ? w().AdvSmoothToggleButton4 : w().AdvSmoothToggleButton6;
    kv::ui::StringGrid *grid = tags ? w().TagsAdvStringGrid1 : w().AssociatesAdvStringGrid1;
    tablebutton->click();
    KV_TRY_VERIFY(drawn() == 0 && !w().CloudDrawingTimer1->enabled());
    QVERIFY(!grid->isHidden());
    QVERIFY(!grid->cellValue(2, 0).toString().isEmpty());
    // Checked a second time because the table view is filled by a separate redraw, which must
    // leave the filter off as the cloud does.
    QVERIFY(!table.filtered());
    (tags ? w().AdvSmoothToggleButton3 : w().AdvSmoothToggleButton5)->click();
    KV_TRY_VERIFY(drawn() > 0);
}

void TestCloudPagesWindow::measureBoxHelp()
{
    QTextDocument shown;
    // The tool tip is HTML. Passing it through a document compares the text a user reads, with
    // line breaks and blank lines as separate entries, and not the markup.
    shown.setHtml(w().CollocationStatisticAdvSmoothComboBox1B->toolTip());
    const QStringList lines = shown.toPlainText().replace(QChar::LineSeparator, u'\n').split(u'\n');
    // The list is compared whole: order, empty lines and spelling must agree with the tool tip to
    // the letter, so a change to the help has to be made here too.
    QCOMPARE(lines,
             (QStringList{
                 QStringLiteral("Collocation Statistics"),
                 QStringLiteral("Collocation measure: Choose from a selection of statistical measures for collocation "
                                "strength; Clusters can also be selected here."),
                 QString(), QStringLiteral("Two types of collocation statistics are available."), QString(),
                 QStringLiteral("1. Asymetrical, position sensitive"),
                 QStringLiteral("The Log-likelihood statistic produces a different result depending on which word is "
                                "used as the node."),
                 QStringLiteral("The position of the collocate is shown in the cloud and table."), QString(),
                 QStringLiteral("2. Symetrical."),
                 QStringLiteral("The MI3, T-Score and DICE statistics produce the same result no matter which of the "
                                "two words is used as the node."),
                 QStringLiteral("The collocate may occur anywhere in a 4 word window either side of the node.")}));
    // The title stands out.
    QCOMPARE(shown.find(QStringLiteral("Collocation Statistics")).charFormat().fontWeight(), int(QFont::Bold));
    // The counter-check: if the whole help were bold, the check of the title alone would still
    // pass.
    QVERIFY(shown.find(QStringLiteral("Collocation measure")).charFormat().fontWeight() < int(QFont::Bold));
}

void TestCloudPagesWindow::closedTableLeavesNoColumns_data()
{
    // The measure is the index in the combo box and the name is the key for hub().table(); the two
    // must belong together, or the wrong table is closed and the grid stays full.
    QTest::addColumn<int>("measure");
    QTest::addColumn<QString>("table");
    QTest::newRow("Delta P") << 1 << QStringLiteral("DeltapCollocationsClientDataSet1");
    QTest::newRow("MI3") << 2 << QStringLiteral("MiCollocationsClientDataSet1");
    QTest::newRow("Clusters") << 5 << QStringLiteral("ClustersClientDataSet1");
}

void TestCloudPagesWindow::closedTableLeavesNoColumns()
{
    QFETCH(int, measure);
    QFETCH(QString, table);
    kv::dataset::DataSet *t = hub().table(table);
    QVERIFY(t);
    QComboBox *measures = w().CollocationStatisticAdvSmoothComboBox1B;
    kv::ui::StringGrid *grid = w().CollocationsAdvStringGrid1;
    // Wants a higher count and an idle timer. The count alone could be met while another redraw is
    // still waiting, and an idle timer alone before any redraw has begun.
    auto redrawn = [&](int before) {
        return w().drawvisiblecloudsgocount > before && !w().CloudDrawingTimer1->enabled();
    };
    QVERIFY(show(w().CollocationsTab));
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    int before = w().drawvisiblecloudsgocount;
    measures->setCurrentIndex(0);
    if (!w().AdvSmoothToggleButton2->isChecked())
        w().AdvSmoothToggleButton2->click();
    // Setting an index that is already current sends no signal, and the button may be down
    // already, so a redraw is asked for outright; otherwise the wait below could run out.
    w().drawvisibleclouds();
    KV_TRY_VERIFY(redrawn(before));
    // Rows and a header have to be there first, or the zeros checked after the table is closed
    // would prove nothing.
    QVERIFY(grid->rowCount() > 0);
    QCOMPARE(grid->headerText(1), QStringLiteral("Collocation"));

    // The table is not opened again in this function, which matters to any test added after this
    // one.
    if (t->isOpen())
        t->close();
    before = w().drawvisiblecloudsgocount;
    measures->setCurrentIndex(measure);
    KV_TRY_VERIFY(redrawn(before));
    // No table, no grid: nothing of the measure shown before stays.
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(grid->columnCount(), 0);
    QVERIFY(!grid->isHidden());

    // Measure 0 and the cloud view are put back for the next data row, and the wait keeps its
    // redraw out of that row's count.
    measures->setCurrentIndex(0);
    w().AdvSmoothToggleButton1->click();
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
}

KV_WINDOW_TEST_MAIN(TestCloudPagesWindow)
#include "tst_cloudpages_window.moc"
