// Times marking lines in the real main window, offscreen, on a side of 3,000 and of 20,000
// lines: "Mark left lines (A)" with one priming feature unticked, and "Search Inside..." over
// the card range for "*ing" (the dialog answered by script, its run not timed apart). Beside
// them, as the anchor, one plain pass over the side's lines that reads and writes each line's
// mark through the table, as a command that touches every line must at least do.
// Prints the median of the runs in milliseconds.

#include "benchlines.h"
#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "mainwindowfixture.h"

#include "SearchInsidePopupUnit1.h"
#include "linefilters.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "ui/checklist.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidgetItem>
#include <QPushButton>

#include <cstdio>
#include <vector>

namespace {

using kv::dataset::DataSet;
namespace lc = kv::concordance;

const int kRuns = kvbench::sized(5, 1);

void filllines(TForm5 &w, DataSet &t, int lines, quint32 seed)
{
    QRandomGenerator rng(seed);
    kv::dataset::loadBuiltinPacket(94, t);
    t.disableControls();
    for (int i = 0; i < lines; ++i)
        benchlines::appendline(t, rng, i);
    t.first();
    w.preparelinefields(1);
    t.enableControls();
}

} // namespace

int bench(int, char **)
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    benchlines::openlinespage(w);
    DataSet &left = f.hub().LeftLinesClientDataSet1;

    // "Text Ending" unticked: the made-up lines all lack it, so every line is ticked.
    QListWidgetItem *ending = nullptr;
    for (QListWidgetItem *item : std::as_const(w.primingcheckboxlist))
        if (kv::ui::CheckList::itemTag(item) == (1 << 8 | 5))
            ending = item;
    if (!ending) {
        std::fprintf(stderr, "bench_linemarks: the feature items are missing\n");
        return 1;
    }
    ending->setCheckState(Qt::Unchecked);

    bool within = true, sound = true;
    std::printf("%-34s %8s %10s %8s\n", "figure", "lines", "ms", "budget");
    for (const int lines : kvbench::sized<std::vector<int>>({3000, 20000}, {300})) {
        const double budget = lines <= 3000 ? 100 : 700;
        std::vector<double> mark, find, anchor;
        for (int run = 0; run < kRuns; ++run) {
            w.filtermode = lfsUnfilteredNoCheckboxes;
            filllines(w, left, lines, quint32(11 + run));
            w.setcomparelayout(true);
            benchlines::settle();

            mark.push_back(timed([&] { w.MarkConcordanceLinesAdvGlowButton11Click(w.MarkConcordanceLinesLeft); }));
            sound = sound && w.leftnumberselected == lines && w.filtermode == lfsUnfiltered;
            w.markalllines(kv::Side::Left, false);
            benchlines::settle();

            {
                kv::ui::DialogScript script;
                script.expectDialog(QStringLiteral("Form1"), [](QDialog *dialog) {
                    auto *d = qobject_cast<TForm1 *>(dialog);
                    d->TexttoFindAdvComboBox1->setEditText(QStringLiteral("*ing"));
                    d->SearchInsideRangeAdvComboBox1->setCurrentIndex(1);
                    d->SearchInsideLeftRightAdvComboBox2->setCurrentIndex(2);
                    d->UseWildcardsCheckBox1->setChecked(true);
                    d->SearchInsideFindAllAdvGlowButton1->click();
                    return d->result();
                });
                find.push_back(timed([&] { w.FiltersAdvStickyPopupMenuItemClick(lc::fmiSearchInside); }));
            }
            sound = sound && w.leftnumberselected > 0 && w.leftnumberselected < lines;
            benchlines::settle();

            anchor.push_back(timed([&] {
                left.disableControls();
                for (left.first(); !left.eof(); left.next()) {
                    const int m = left.fieldByName(QStringLiteral("user_rating")).asInteger();
                    left.edit();
                    left.fieldByName(QStringLiteral("user_rating")).setInteger(m ? 0 : 1);
                    left.post();
                }
                left.first();
                left.enableControls();
            }));
            benchlines::settle();
        }
        const double m = median(mark), s = median(find);
        within = within && m < budget && s < budget;
        std::printf("%-34s %8d %10.1f %8s\n", "Mark left lines (A)", lines, m, m < budget ? "yes" : "NO");
        std::printf("%-34s %8d %10.1f %8s\n", "Search Inside (Card, *ing)", lines, s, s < budget ? "yes" : "NO");
        std::printf("%-34s %8d %10.1f\n", "anchor: one pass over A's marks", lines, median(anchor));
    }
    if (!sound) {
        std::fprintf(stderr, "bench_linemarks: a command left the wrong lines or counts\n");
        return 1;
    }
    std::printf("both commands within their budget (100 ms at 3,000, 700 ms at 20,000): %s\n", within ? "yes" : "NO");
    return kvbench::verdict(within);
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
