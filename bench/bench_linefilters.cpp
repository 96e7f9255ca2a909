// Times the marking and filter commands of the line views in the real main window, offscreen,
// with two sides of 3,000 and of 20,000 lines each: Select All, Invert, Filter Left, Clear
// Filters, the reset before a new search (`clearlinefilters`), Swap and the feature tally of a
// side. Painting is left out: the events are let through between the commands, not inside them.
// Beside them, as the anchor, one plain pass over side A's lines that reads and writes each
// line's mark through the table, as a command that touches every line must at least do.
// Prints the median of the runs in milliseconds.

#include "benchlines.h"
#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "mainwindowfixture.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "linefilters.h"

#include <QApplication>

#include <cstdio>
#include <vector>

namespace {

using kv::dataset::DataSet;
namespace lc = kv::concordance;

const int kRuns = kvbench::sized(5, 1);

void filllines(TForm5 &w, DataSet &t, int dataset, int lines, quint32 seed)
{
    QRandomGenerator rng(seed);
    kv::dataset::loadBuiltinPacket(94, t);
    t.disableControls();
    for (int i = 0; i < lines; ++i)
        benchlines::appendline(t, rng, i);
    t.first();
    w.preparelinefields(dataset);
    t.enableControls();
}

int ticked(DataSet &t)
{
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        n += t.fieldByName(QStringLiteral("user_rating")).asInteger() == 1;
    t.first();
    return n;
}

} // namespace

int bench(int, char **)
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    benchlines::openlinespage(w);

    DataSet &left = f.hub().LeftLinesClientDataSet1;
    DataSet &right = f.hub().RightLinesClientDataSet1;
    struct Figure {
        const char *name;
        std::vector<double> ms;
    };
    bool within = true, sound = true;
    std::printf("%-34s %8s %10s %8s\n", "figure", "lines", "ms", "budget");
    for (const int lines : kvbench::sized<std::vector<int>>({3000, 20000}, {300})) {
        const double budget = lines <= 3000 ? 50 : 300;
        std::vector<Figure> figures = {{"Select All (A)", {}},        {"Invert (A)", {}},
                                       {"Filter Left (A)", {}},       {"Clear Filters", {}},
                                       {"clearlinefilters", {}},      {"Swap", {}},
                                       {"tallylinefeatures (A)", {}}, {"anchor: one pass over A's marks", {}}};
        for (int run = 0; run < kRuns; ++run) {
            w.filtermode = lfsUnfilteredNoCheckboxes;
            filllines(w, left, 1, lines, quint32(7 + run));
            filllines(w, right, 2, lines, quint32(1007 + run));
            w.setcomparelayout(false);
            w.FiltersAdvStickyPopupMenuItemClick(lc::fmiCheckboxes); // show the check boxes
            benchlines::settle();
            auto step = [&](std::size_t figure, auto &&work) {
                figures[figure].ms.push_back(timed(work));
                benchlines::settle();
            };
            step(0, [&] { w.FiltersAdvStickyPopupMenuItemClick(lc::fmiSelectAllA); });
            sound = sound && ticked(left) == lines && w.leftnumberselected == lines;
            step(1, [&] { w.FiltersAdvStickyPopupMenuItemClick(lc::fmiInvertA); });
            sound = sound && w.leftnumberselected == 0;
            // A third of side A ticked, as a user's marks might be.
            left.disableControls();
            int n = 0;
            for (left.first(); !left.eof(); left.next())
                if (n++ % 3 == 0) {
                    left.edit();
                    left.fieldByName(QStringLiteral("user_rating")).setInteger(1);
                    left.post();
                }
            left.first();
            left.enableControls();
            w.recountmarkedlines();
            const int third = (lines + 2) / 3;
            step(2, [&] { w.FiltersAdvStickyPopupMenuItemClick(lc::fmiFilterLeft); });
            sound = sound && left.recordCount() == third;
            step(3, [&] { w.FiltersAdvStickyPopupMenuItemClick(lc::fmiClearFilters); });
            sound = sound && left.recordCount() == lines && w.leftnumberselected == third;
            step(4, [&] { w.clearlinefilters(); });
            sound = sound && w.leftnumberselected == 0 && w.filtermode == lfsUnfilteredNoCheckboxes;
            step(5, [&] { w.SwapButtononRightLinesClick(); });
            sound = sound && left.recordCount() == lines && right.recordCount() == lines;
            step(6, [&] { w.tallylinefeatures(kv::Side::Left); });
            step(7, [&] {
                left.disableControls();
                for (left.first(); !left.eof(); left.next()) {
                    const int mark = left.fieldByName(QStringLiteral("user_rating")).asInteger();
                    left.edit();
                    left.fieldByName(QStringLiteral("user_rating")).setInteger(mark ? 0 : 1);
                    left.post();
                }
                left.first();
                left.enableControls();
            });
            w.setcomparelayout(true);
            benchlines::settle();
        }
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const double ms = median(figures[i].ms);
            const bool anchor = i + 1 == figures.size();
            if (!anchor)
                within = within && ms < budget;
            std::printf("%-34s %8d %10.1f %8s\n", figures[i].name, lines, ms,
                        anchor ? "" : (ms < budget ? "yes" : "NO"));
        }
    }
    if (!sound) {
        std::fprintf(stderr, "bench_linefilters: a command left the wrong lines or counts\n");
        return 1;
    }
    std::printf("every command within its budget (50 ms at 3,000, 300 ms at 20,000): %s\n", within ? "yes" : "NO");
    return kvbench::verdict(within);
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
