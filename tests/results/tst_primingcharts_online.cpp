// The feature charts after a real search against the loopback server: the bars are the shares
// the server's feature model gives the lines it sent and the server's whole-corpus shares, the
// arrows the corpus norms it sent, a chart stays for the stay on the page and is built afresh
// after a redraw, and a filtered side shows its filtered series alone.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"
#include "onlinewindow.h"
#include "primingcharts.h"
#include "primingmodel.h"
#include "primingtables.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "linefilters.h"
#include "ui/checklist.h"
#include "ui/pager.h"
#include "ui/polypager.h"
#include "ui/timer.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QListWidget>
#include <QtTest>

namespace {

constexpr int kPositionGroup = 1, kSentencePage = 3;

QAbstractBarSeries *bars(QChartView *view)
{
    const auto series = view->chart()->series();
    return series.isEmpty() ? nullptr : qobject_cast<QAbstractBarSeries *>(series.constFirst());
}

} // namespace

class TestPrimingChartsOnline : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sharesAndNormsOfTheServer();
    void builtOncePerRedraw();
    void filteredLeftAlone();

private:
    TForm5 &w() const { return m_f->window(); }
    // The Graphs page shown on the Sentence Position page, after its redraw.
    QChartView *showSentencePosition();
    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestPrimingChartsOnline::initTestCase()
{
    KV_CALL(startsearched(m_f, QStringLiteral("water")));
}

void TestPrimingChartsOnline::cleanupTestCase()
{
    m_f.reset();
}

QChartView *TestPrimingChartsOnline::showSentencePosition()
{
    w().AdvPolyPager1->setActiveIndex(kPositionGroup);
    w().AdvPolyPager1->page(kPositionGroup)->findChild<kv::ui::PolyPager *>()->setActiveIndex(kSentencePage);
    const int before = w().drawvisiblecloudsgocount;
    w().allowmaintabchanges = true;
    if (w().MainOfficePager->activePage() == w().GraphsTab)
        w().drawvisibleclouds();
    else
        w().MainOfficePager->setActivePage(w().GraphsTab);
    [&] { KV_TRY_VERIFY(w().drawvisiblecloudsgocount > before && !w().CloudDrawingTimer1->enabled()); }();
    return w().primingchartview(kPositionGroup, kSentencePage);
}

void TestPrimingChartsOnline::sharesAndNormsOfTheServer()
{
    w().GraphsTabShowValuesforWholeCorpusCheckItem9->setChecked(true);
    QChartView *view = showSentencePosition();
    QVERIFY(kv::primingcharts::haspane(view));
    const QString side = w().leftsidesearchdisplaying + QStringLiteral(" (") + w().leftsidecorpusdisplay;
    QCOMPARE(kv::primingcharts::legendtexts(view),
             (QStringList{side + QStringLiteral(") current set"), side + QStringLiteral(") all")}));

    // First fifth, first third, last third, last fifth, then neither of the thirds.
    const int codes[] = {17, 18, 20, 19};
    // The lines' shares as the server's own feature model reads the lines it sent.
    kv::dataset::DataSet &lines = m_f->hub().LeftLinesClientDataSet1;
    QList<int> tokens;
    for (int r = 0; r < lines.recordCount(); ++r)
        tokens << lines.valueAt(r, lines.fieldByName(QStringLiteral("idcb_corpus_words")).index()).toInt();
    const auto counts = kvtest::oneWordLinePrimingCounts(m_f->server().corpus(), tokens);
    QCOMPARE(counts[0], lines.recordCount());
    kv::dataset::DataSet &summary = m_f->hub().PrimingSummaryClientDataSet1;
    summary.first();
    QBarSet *current = bars(view)->barSets()[0], *all = bars(view)->barSets()[1];
    QCOMPARE(current->count(), 5);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(current->at(i), double(counts[std::size_t(codes[i])]) / counts[0] * 100);
        QCOMPARE(all->at(i), summary.fieldByName(QStringLiteral("f%1").arg(codes[i])).asFloat());
    }
    QCOMPARE(current->at(4), std::max(0.0, 100 - current->at(1) - current->at(2)));

    // One corpus: its norms with their values, as far as the corpus has them.
    QCOMPARE(kv::primingcharts::normformats(view), QStringList{QStringLiteral("Norm %g")});
    const QList<QPointF> arrows = kv::primingcharts::arrowpoints(view, true);
    QVERIFY(!arrows.isEmpty());
    for (int i = 0; i < int(arrows.size()) && i < 4; ++i)
        QCOMPARE(arrows[i].y(), double(w().leftfeaturenormproportion(codes[i])));
    QCOMPARE(kv::primingcharts::normvaluetexts(view).constFirst(),
             QStringLiteral("Norm %1").arg(w().leftfeaturenormproportion(17)));
}

void TestPrimingChartsOnline::builtOncePerRedraw()
{
    QChartView *view = showSentencePosition();
    bars(view)->setProperty("kvseen", true);
    // Another page and back within the stay: the same chart.
    w().AdvPolyPager1->page(kPositionGroup)->findChild<kv::ui::PolyPager *>()->setActiveIndex(0);
    w().AdvPolyPager1->page(kPositionGroup)->findChild<kv::ui::PolyPager *>()->setActiveIndex(kSentencePage);
    QVERIFY(bars(view)->property("kvseen").toBool());
    // A redraw empties it; the page is charted again.
    view = showSentencePosition();
    QVERIFY(kv::primingcharts::haspane(view));
    QVERIFY(!bars(view)->property("kvseen").isValid());
}

// Three ticked side-A lines, filtered: the chart shows their series alone.
void TestPrimingChartsOnline::filteredLeftAlone()
{
    KV_CALL(kvtest::filterleftfirstlines(w(), m_f->hub().LeftLinesClientDataSet1, 3));

    QChartView *view = showSentencePosition();
    const QString side = w().leftsidesearchdisplaying + QStringLiteral(" (") + w().leftsidecorpusdisplay;
    QCOMPARE(kv::primingcharts::legendtexts(view), QStringList{side + QStringLiteral(") filtered results")});
    QBarSet *filtered = bars(view)->barSets()[0];
    QCOMPARE(filtered->at(0), double(w().leftfilterfeatures[17]) / 3 * 100);
}

KV_WINDOW_TEST_MAIN(TestPrimingChartsOnline)
#include "tst_primingcharts_online.moc"
