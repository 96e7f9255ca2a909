// Times the line views in the real main window, offscreen: preparing a side's lines and the
// first paint, a switch of view, and one resize step in the card view, for 1,000 and 3,000
// lines. Prints one line per figure (median of the runs, milliseconds).

#include "benchlines.h"
#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "mainwindowfixture.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using benchlines::appendline;
using kv::dataset::DataSet;

// Until the display fields are prepared by the program, the benchmark fills them the same way
// a prepared line looks, so that the grids have something to lay out.
void filldisplayfields(DataSet &t)
{
    const QChar zwsp(0x200B), dash(0x2014);
    int n = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++n;
        const QString s = t.fieldByName(QStringLiteral("cb_sentence_string")).asString();
        const int ws = t.fieldByName(QStringLiteral("cb_word_start")).asInteger();
        const int we = t.fieldByName(QStringLiteral("cb_word_end")).asInteger();
        const QString m = t.fieldByName(QStringLiteral("m1_sentence_string")).asString();
        const QString x = t.fieldByName(QStringLiteral("p1_sentence_string")).asString();
        const QString l = s.left(ws - 1), node = s.mid(ws - 1, we - ws + 1), r = s.mid(we);
        t.edit();
        auto set = [&t](const char *name, const QString &v) { t.fieldByName(QString::fromLatin1(name)).setString(v); };
        t.fieldByName(QStringLiteral("rowid")).setLargeInt(n);
        set("Category", QStringLiteral("Fiction"));
        set("NodeString", node);
        set("CardCaption", QStringLiteral("\u00A0") + node + QStringLiteral("\u00A0"));
        set("LeftFull", QString(dash) + m.right(120) + zwsp + l);
        set("RightFull", r + zwsp + x.left(120) + dash);
        set("LineContainingNodeLeft", QStringLiteral("\u2026 ") + m + u' ');
        set("LineContainingNode",
            l + QStringLiteral("<FONT bgcolor=\"#80DFFF\">") + node + QStringLiteral("</FONT>") + r);
        set("LineContainingNodeRight", u' ' + x);
        t.post();
    }
    t.first();
}

} // namespace

int bench(int, char **)
{
    const int runs = kvbench::sized(5, 1);
    MainWindowFixture f;
    TForm5 &w = f.window();
    benchlines::openlinespage(w);

    DataSet &t = f.hub().LeftLinesClientDataSet1;
    std::printf("%-44s %8s %10s\n", "figure", "lines", "ms");
    for (int lines : kvbench::sized<std::vector<int>>({1000, 3000}, {100})) {
        std::vector<double> prepare, tocards, tolines, wide, narrow;
        bool filledbyhand = false;
        for (int run = 0; run < runs; ++run) {
            w.ViewOptionsItems[0]->trigger(); // "Lines +"
            w.resize(1280, 800);
            benchlines::settle();
            QRandomGenerator rng(quint32(42 + run)); // new texts: nothing measured before
            kv::dataset::loadBuiltinPacket(94, t);
            t.disableControls();
            for (int i = 0; i < lines; ++i)
                appendline(t, rng, i);
            t.first();
            prepare.push_back(timed([&] {
                w.preparelinefields(1);
                if (t.fieldByName(QStringLiteral("LeftFull")).asString().isEmpty()) {
                    filledbyhand = true;
                    filldisplayfields(t);
                }
                t.enableControls();
                w.RankingMethodAdvSmoothComboBox1CloseUp();
                w.layoutresultgrids();
                w.DBAdvGrid1->repaint();
            }));
            tocards.push_back(timed([&] {
                w.ViewOptionsItems[2]->trigger();
                w.DBAdvGrid1->repaint();
            }));
            wide.push_back(timed([&] {
                w.resize(w.width() - 10, w.height());
                benchlines::settle();
                w.DBAdvGrid1->repaint();
            }));
            // Two sides share the window: side A's cards are narrower than their cap, so every
            // step lays out every card again.
            w.setcomparelayout(false);
            w.resize(810, 800);
            benchlines::settle();
            narrow.push_back(timed([&] {
                w.resize(w.width() - 10, w.height());
                benchlines::settle();
                w.DBAdvGrid1->repaint();
            }));
            if (run == 0)
                std::printf("  (two sides: side A's card column %d pixels wide)\n", w.DBAdvGrid1->columnWidth(7));
            w.setcomparelayout(true);
            w.resize(1280, 800);
            benchlines::settle();
            tolines.push_back(timed([&] {
                w.ViewOptionsItems[1]->trigger();
                w.DBAdvGrid1->repaint();
            }));
        }
        std::printf("%-44s %8d %10.1f\n", "prepare + first paint (Lines +)", lines, median(prepare));
        std::printf("%-44s %8d %10.1f\n", "switch Lines + -> Cards", lines, median(tocards));
        std::printf("%-44s %8d %10.1f\n", "switch Cards -> Lines", lines, median(tolines));
        std::printf("%-44s %8d %10.1f\n", "resize step in Cards, wide window", lines, median(wide));
        std::printf("%-44s %8d %10.1f\n", "resize step in Cards, two sides", lines, median(narrow));
        if (filledbyhand)
            std::printf("  (display fields filled by the benchmark: the lines were not prepared)\n");
    }
    return 0;
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
