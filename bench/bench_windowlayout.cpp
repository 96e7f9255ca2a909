// Times the window's own layout in the real main window, offscreen, with 3,000 lines on each
// side in "Lines +": one full re-layout (the flag raised, as after a change of size), and a
// change of the height class, each beside an anchor in the same run: the line grids' layout
// alone, and a resize that stays within its class. Prints medians in milliseconds and whether
// each figure stays under its limit (50 ms and 100 ms).

#include "benchlines.h"
#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "mainwindowfixture.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "ui/dock.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>

#include <cstdio>

namespace {

using kv::dataset::DataSet;

const int kLines = kvbench::sized(3000, 300);

void filllines(TForm5 &w, DataSet &t, int dataset, quint32 seed)
{
    QRandomGenerator rng(seed);
    kv::dataset::loadBuiltinPacket(94, t);
    t.disableControls();
    for (int i = 0; i < kLines; ++i)
        benchlines::appendline(t, rng, i);
    t.first();
    w.preparelinefields(dataset);
    t.enableControls();
}

void report(const char *figure, double ms, const char *anchor, double anchorms, double limit)
{
    std::printf("%-40s %8.1f ms   %-34s %8.1f ms   %s %.0f ms\n", figure, ms, anchor, anchorms,
                ms < limit ? "under" : "NOT under", limit);
}

} // namespace

int bench(int, char **)
{
    const int runs = kvbench::sized(7, 1);
    MainWindowFixture f;
    TForm5 &w = f.window();
    benchlines::openlinespage(w);
    w.ViewOptionsItems[0]->trigger(); // "Lines +"
    filllines(w, f.hub().LeftLinesClientDataSet1, 1, 42);
    filllines(w, f.hub().RightLinesClientDataSet1, 2, 43);
    w.rightallfeatures[0] = kLines;
    w.setcomparelayout(false);
    w.resize(1280, 800);
    benchlines::settle();

    std::vector<double> full, grids, classchange, withinclass;
    for (int run = 0; run < runs; ++run) {
        full.push_back(timed([&] {
            w.needresizeorredraw = true;
            w.FormResize();
            w.DBAdvGrid1->repaint();
            w.DBAdvGrid2->repaint();
        }));
        grids.push_back(timed([&] {
            w.layoutresultgrids();
            w.DBAdvGrid1->repaint();
            w.DBAdvGrid2->repaint();
        }));
        classchange.push_back(timed([&] {
            w.resize(1280, 690); // tall to short
            benchlines::settle();
        }));
        if (run == 0)
            std::printf("(after the change: corner buttons %d high, dock %d high)\n", w.AdvGlowButton1->height(),
                        w.AdvSmoothDock1->height());
        withinclass.push_back(timed([&] {
            w.resize(1280, run % 2 ? 780 : 770);
            benchlines::settle();
        }));
        w.resize(1280, 800);
        benchlines::settle();
    }
    std::printf("two sides of %d and %d lines, window 1280 x 800\n", f.hub().LeftLinesClientDataSet1.recordCount(),
                f.hub().RightLinesClientDataSet1.recordCount());
    report("full re-layout", median(full), "anchor: line grids' layout alone", median(grids), 50);
    report("height class change (resize)", median(classchange), "anchor: resize within the class", median(withinclass),
           100);
    return 0;
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
