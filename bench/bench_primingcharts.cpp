// Times the priming features of the Graphs tab in the real window, offscreen, two sides searched
// in two corpora, every series and arrow in play: the two-sided features table filled (122 rows)
// and painted; one feature page's first chart after a redraw, with its paint; all 17 feature
// pages charted in turn, each shown and painted. The anchors in the same run do comparable plain
// work: a bare QTableWidget given as many texts and painted, and the same bars (six sets) put on
// a chart view of the same size with plain Qt Charts calls and painted, once and 17 times.
// Targets: the table under 20 ms, one chart under 100 ms, all 17 under 1 s.

#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "mainwindowfixture.h"
#include "primingtables.h"

#include "dataset/dataset.h"
#include "ui/checklist.h"
#include "ui/pager.h"
#include "ui/polypager.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QTableWidget>
#include <QValueAxis>

#include <cstdio>

namespace {

using kv::dataset::DataSet;

const int kRuns = kvbench::sized(11, 1);
constexpr double kTableTarget = 20, kChartTarget = 100, kAllTarget = 1000;

void setcounts(featurearrayset &set, int lines, int step)
{
    set[0] = lines;
    for (int k = 1; k <= 51; ++k)
        set[std::size_t(k)] = (lines / 60) * ((k * step) % 23 + 1);
}

// Every feature with a norm and a whole-corpus share, each corpus its own.
void setnorms(DataSet &table, int shift)
{
    QList<QPair<int, int>> norms;
    for (int k = 1; k <= 51; ++k)
        norms.append({k, (k * 7 + shift) % 30 + 1});
    kvtest::setprimingnorms(table, norms);
}

void setsummary(DataSet &table, int shift)
{
    kvtest::setprimingsummary(table, [shift](int k) { return (k * 5 + shift) % 25 + 1; });
}

// The bars of a page with six sets, made with Qt Charts alone.
void anchorchart(QChartView *view, const QStringList &items)
{
    QChart *chart = view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes()) {
        chart->removeAxis(a);
        delete a;
    }
    auto *series = new QBarSeries;
    for (int s = 0; s < 6; ++s) {
        auto *set = new QBarSet(QStringLiteral("series %1").arg(s));
        for (int i = 0; i < items.size(); ++i)
            set->append((i * 13 + s * 7) % 60);
        series->append(set);
    }
    chart->addSeries(series);
    auto *y = new QValueAxis;
    y->setRange(0, 100);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    auto *x = new QBarCategoryAxis;
    x->append(items);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    chart->legend()->show();
    view->repaint();
}

} // namespace

int bench(int, char **)
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    TForm2 &hub = f.hub();
    w.show();
    w.resize(1400, 900);
    w.allowmaintabchanges = true;

    // Two sides of 6,000 and 3,000 lines in two corpora, the whole-corpus series shown.
    setcounts(w.leftallfeatures, 6000, 3);
    setcounts(w.rightallfeatures, 3000, 5);
    // Both sides filtered with their all-lines counts kept too (the program zeroes them), so that
    // every chart carries all six bar series: the worst case of the drawing.
    setcounts(w.leftfilterfeatures, 600, 7);
    setcounts(w.rightfilterfeatures, 300, 11);
    w.filtermode = lfsBothfiltered;
    w.leftsearchtermlist = QStringList{QStringLiteral("water")};
    w.leftsidesearchdisplaying = QStringLiteral("water");
    w.rightsidesearchdisplaying = QStringLiteral("land");
    w.leftsidecorpusdisplay = QStringLiteral("Brown");
    w.rightsidecorpusdisplay = QStringLiteral("Other");
    w.thelastleftdb = QStringLiteral("brown");
    w.thelastrightdb = QStringLiteral("other");
    w.hidedualmode = false;
    w.GraphsTabShowValuesforWholeCorpusCheckItem9->setChecked(true);
    setsummary(hub.PrimingSummaryClientDataSet1, 0);
    setsummary(hub.PrimingSummaryClientDataSet2, 3);
    setnorms(hub.LeftCorpusPrimingFreqsClientDataSet1, 0);
    setnorms(hub.RightCorpusPrimingFreqsClientDataSet2, 4);
    w.MainOfficePager->setActivePage(w.GraphsTab);
    QApplication::processEvents();

    // The feature pages in catalogue order.
    struct Page {
        int group, page;
    };
    QList<Page> pages;
    for (int g = 0; g < 6; ++g)
        for (int p = 0; p < w.AdvPolyPager1->page(g)->findChild<kv::ui::PolyPager *>()->itemCount(); ++p)
            pages.append({g, p});
    auto show = [&](const Page &p) {
        w.AdvPolyPager1->setActiveIndex(p.group);
        w.AdvPolyPager1->page(p.group)->findChild<kv::ui::PolyPager *>()->setActiveIndex(p.page);
        w.AdvPolyPager1Change();
        w.primingchartview(p.group, p.page)->repaint();
    };

    std::printf("%d feature pages; two sides, two corpora, six bar series and two arrow series\n", int(pages.size()));
    std::printf("%-60s %10s\n", "figure (median of 11 runs)", "ms");

    // The table: filled and painted.
    w.AdvPolyPager1->setActiveIndex(6);
    QApplication::processEvents();
    std::vector<double> table;
    for (int i = 0; i < kRuns; ++i)
        table.push_back(timed([&] {
            w.fillpriminggrid();
            w.priminggrid->repaint();
        }));
    const double tablems = median(table);
    std::printf("%-60s %10.3f   (%d rows)\n", "two-sided features table, fill and paint", tablems,
                w.priminggrid->rowCount());
    const int rows = w.priminggrid->rowCount(), columns = w.priminggrid->columnCount();
    QTableWidget bare(rows, columns);
    bare.resize(w.priminggrid->size());
    bare.show();
    std::vector<double> bareruns;
    for (int i = 0; i < kRuns; ++i)
        bareruns.push_back(timed([&] {
            bare.clearContents();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    bare.setItem(r, c, new QTableWidgetItem(w.priminggrid->cellText(c, r)));
            bare.repaint();
        }));
    std::printf("%-60s %10.3f\n", "anchor: a bare QTableWidget with the same texts, painted", median(bareruns));
    bare.hide();

    // One page's first chart after a redraw emptied them all.
    const Page heading{0, 1};
    show(heading);
    QApplication::processEvents();
    std::vector<double> one;
    for (int i = 0; i < kRuns; ++i) {
        w.clearprimingcharts();
        one.push_back(timed([&] { show(heading); }));
    }
    const double onems = median(one);
    std::printf("%-60s %10.3f\n", "first chart of the Heading page, built and painted", onems);

    // All 17 in turn.
    std::vector<double> all;
    for (int i = 0; i < kRuns; ++i) {
        w.clearprimingcharts();
        all.push_back(timed([&] {
            for (const Page &p : pages)
                show(p);
        }));
    }
    const double allms = median(all);
    std::printf("%-60s %10.3f\n", "all 17 feature pages charted in turn", allms);

    // The anchors: the same number of bars with plain Qt Charts on the same views.
    auto items = [&](const Page &p) {
        QStringList names;
        auto *list = w.AdvPolyPager1->page(p.group)
                         ->findChild<kv::ui::PolyPager *>()
                         ->page(p.page)
                         ->findChild<kv::ui::CheckList *>();
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    };
    QChartView plain;
    plain.resize(w.primingchartview(0, 1)->size());
    plain.show();
    QApplication::processEvents();
    std::vector<double> plainone, plainall;
    for (int i = 0; i < kRuns; ++i) {
        plainone.push_back(timed([&] { anchorchart(&plain, items(heading)); }));
        plainall.push_back(timed([&] {
            for (const Page &p : pages)
                anchorchart(&plain, items(p));
        }));
    }
    std::printf("%-60s %10.3f\n", "anchor: the Heading page's bars, plain Qt Charts, painted", median(plainone));
    std::printf("%-60s %10.3f\n", "anchor: 17 pages of bars, plain Qt Charts, painted", median(plainall));

    const bool met = tablems < kTableTarget && onems < kChartTarget && allms < kAllTarget;
    std::printf("targets: table under %.0f ms, one chart under %.0f ms, all 17 under %.0f ms: %s\n", kTableTarget,
                kChartTarget, kAllTarget, met ? "met" : "NOT met");
    return 0;
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
