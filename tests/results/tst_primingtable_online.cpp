// The priming-features table after real searches against the loopback server: one row per
// catalogue item and side, counts that are those the server's feature model gives the lines it
// sent, and the filtered side's table.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"
#include "onlinewindow.h"
#include "primingmodel.h"
#include "primingtables.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "linefilters.h"
#include "ui/advedit.h"
#include "ui/checklist.h"
#include "ui/pager.h"
#include "ui/polypager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QListWidget>
#include <QtTest>

using kv::ui::StringGrid;

namespace {

// The tokens (idcb_corpus_words) of a side's lines that pass its filter.
QList<int> tokensof(kv::dataset::DataSet &lines)
{
    QList<int> tokens;
    const int at = lines.fieldByName(QStringLiteral("idcb_corpus_words")).index();
    for (int r = 0; r < lines.recordCount(); ++r)
        tokens << lines.valueAt(r, at).toInt();
    return tokens;
}

} // namespace

class TestPrimingTableOnline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void oneSideThenTwo();
    void filteredLeftCountsTickedLines();

private:
    TForm5 &w() const { return m_f->window(); }
    void showTables();
    // Checks every row of a side against the side's counts; rows per item is 1 or 2.
    void checkSide(kv::Side side, int rowsperitem);
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestPrimingTableOnline::initTestCase()
{
    if (kvtest::Corpus::brownFolder().isEmpty())
        QSKIP("The Brown corpus is not installed");
    KV_CALL(startsearched(m_f, QStringLiteral("water")));
}

void TestPrimingTableOnline::cleanupTestCase()
{
    m_f.reset();
}

void TestPrimingTableOnline::showTables()
{
    // Showing the Graphs page redraws it, which empties the table and fills it again.
    const int before = w().drawvisiblecloudsgocount;
    w().AdvPolyPager1->setActiveIndex(6);
    QVERIFY(w().MainOfficePager->setActivePage(w().GraphsTab));
    KV_TRY_VERIFY(w().drawvisiblecloudsgocount > before && !w().CloudDrawingTimer1->enabled());
    QVERIFY(!w().priminggrid->cellText(1, 0).isEmpty());
}

void TestPrimingTableOnline::checkSide(kv::Side side, int rowsperitem)
{
    const bool left = side == kv::Side::Left;
    StringGrid *grid = w().priminggrid;
    // What the lines have, as the server's own feature model reads the lines it sent.
    kv::dataset::DataSet &lines = left ? m_f->hub().LeftLinesClientDataSet1 : m_f->hub().RightLinesClientDataSet1;
    const auto counts = kvtest::oneWordLinePrimingCounts(m_f->server().corpus(), tokensof(lines));
    QVERIFY(counts[0] > 0);
    QCOMPARE(counts[0], lines.recordCount());
    const int offset = left ? 0 : 1;
    const QListWidget *page = nullptr;
    double pagesum = 0;
    for (int i = 0; i < w().primingcheckboxlist.size(); ++i) {
        const int row = i * rowsperitem + offset;
        QListWidgetItem *item = w().primingcheckboxlist[i];
        QCOMPARE(grid->cellText(3, row), item->text());
        QCOMPARE(grid->hasCellCheckBox(4, row), left);
        const int tag = kv::ui::CheckList::itemTag(item);
        const int kind = tag >> 8, code = tag & 255;
        if (item->listWidget() != page) {
            page = item->listWidget();
            pagesum = 0;
        }
        const double freq = grid->cellValue(6, row).toDouble();
        if (code != 0) {
            QCOMPARE(freq, double(kind == 1 ? counts[std::size_t(code)] : counts[0] - counts[std::size_t(code)]));
            pagesum += freq;
        } else if (kind == 0) {
            QCOMPARE(freq, std::max(0.0, counts[0] - pagesum));
        }
        QVERIFY(grid->cellText(5, row).endsWith(QLatin1Char(')')));
    }
}

void TestPrimingTableOnline::oneSideThenTwo()
{
    QVERIFY(w().hidedualmode);
    KV_CALL(showTables());
    QCOMPARE(w().priminggrid->rowCount(), 61);
    KV_CALL(checkSide(kv::Side::Left, 1));

    w().allowmaintabchanges = true;
    w().MainOfficePager->setActivePage(w().SearchTab);
    w().RightSideSearchBoxAdvEdit->setText(QStringLiteral("large"));
    QTest::mouseClick(w().RightSideSearchBoxAdvGlowButton1, Qt::LeftButton);
    OnlineWindowFixture::waitatrest();
    w().allowmaintabchanges = true;
    QVERIFY(!w().hidedualmode);
    KV_CALL(showTables());
    QCOMPARE(w().priminggrid->rowCount(), 122);
    KV_CALL(checkSide(kv::Side::Left, 2));
    KV_CALL(checkSide(kv::Side::Right, 2));
}

// Three ticked side-A lines, filtered: the Set columns count them alone.
void TestPrimingTableOnline::filteredLeftCountsTickedLines()
{
    KV_CALL(kvtest::filterleftfirstlines(w(), m_f->hub().LeftLinesClientDataSet1, 3));

    KV_CALL(showTables());
    StringGrid *grid = w().priminggrid;
    const auto counts =
        kvtest::oneWordLinePrimingCounts(m_f->server().corpus(), tokensof(m_f->hub().LeftLinesClientDataSet1));
    QCOMPARE(counts[0], 3);
    const int rowsperitem = w().hidedualmode ? 1 : 2;
    for (int i = 0; i < w().primingcheckboxlist.size(); ++i) {
        const int row = i * rowsperitem;
        const int tag = kv::ui::CheckList::itemTag(w().primingcheckboxlist[i]);
        if ((tag >> 8) == 1)
            QCOMPARE(grid->cellValue(6, row).toInt(), counts[std::size_t(tag & 255)]);
        QVERIFY(grid->cellText(5, row).endsWith(QStringLiteral(") filtered results")));
        for (int c : {8, 10, 11})
            QVERIFY(grid->cellText(c, row).isEmpty());
    }
}

KV_WINDOW_TEST_MAIN(TestPrimingTableOnline)
#include "tst_primingtable_online.moc"
