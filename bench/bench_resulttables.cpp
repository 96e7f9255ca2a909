// Times the "Table N" pages in the real main window, offscreen: the table made, filled through
// populateresearchtoolsresultsgrid and painted once, for a 10,000-row comparison table, a
// 50,000-word corpus word list, a plot of 70,000 hits over 500 texts at 100 buckets and 2,000
// sentence-MWU rows. Beside each, an anchor in the same run: the same number of cells as plain
// texts in a bare QTableWidget, painted once. Prints the medians of five runs and the targets.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "mainwindowfixture.h"

#include "dataset/dataset.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <cstdio>

namespace {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

const int kRuns = kvbench::sized(5, 1);

// Each name is a stem chosen by i modulo 12 with i itself appended, so word(0) is "time0" and
// word(13) is "people13". The appended number keeps the words distinct for distinct i, while the
// stems vary their length.
QString word(int i)
{
    static const char *const stems[] = {
        "time",  "people",         "way", "government", "understanding", "a", "of", "responsibility",
        "north", "interpretation", "so",  "dog"};
    return QString::fromLatin1(stems[i % 12]) + QString::number(i);
}

// Builds the rows in a temporary set and hands them to the target as one data packet, replacing
// what a previous workload put there. The callback gets an open, empty set and must append its
// values in the order of the fields given.
void load(DataSet &target, const QList<FieldDef> &fields, const std::function<void(DataSet &)> &rows)
{
    DataSet t;
    t.fieldDefs() = fields;
    t.createDataSet();
    // Set before the rows callback, so the appended rows are not recorded as changes that would
    // travel in the packet.
    t.setLogChanges(false);
    rows(t);
    target.setData(t.data());
}

FieldDef text(const char *name)
{
    return {QString::fromLatin1(name), FieldType::String, 60};
}
FieldDef integer(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Int32};
}
FieldDef number(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Float};
}

void comparison(TForm2 &hub)
{
    load(hub.KeyWordClientDataSet,
         {text("word"), integer("freq"), number("study_pm"), integer("ref_freq"), number("ref_pm"), number("ll"),
          text("evidence")},
         [](DataSet &t) {
             // The integer divisions keep both frequencies above zero to the last row: at i = 9999
             // they are 5000 - 4999 = 1 and 3000 - 2499 = 501. The ll value falls from 20000 to 2.
             for (int i = 0; i < 10000; ++i)
                 t.appendRecord({word(i), 5000 - i / 2, (5000 - i / 2) * 12.5, 3000 - i / 4, (3000 - i / 4) * 3.1,
                                 20000.0 / (i + 1), QStringLiteral("Strong evidence")});
         });
}

void wordlist(TForm2 &hub)
{
    QList<FieldDef> fields{text("lex_form"), integer("lex_freq"), number("per_million")};
    // The twelve category fields must match the loop that fills them below. With three fields
    // before and two after, each record carries 17 values in this order.
    for (int c = 1; c <= 12; ++c)
        fields << FieldDef(QStringLiteral("category%1").arg(c), FieldType::Int32);
    fields << integer("text_range") << text("text_range_note");
    load(hub.KeyWordClientDataSet, fields, [](DataSet &t) {
        for (int i = 0; i < 50000; ++i) {
            // Frequencies fall off as 1/rank in integer division, from 1000000 for the first word
            // to 20 for the last, so none reaches zero.
            QVariantList r{word(i), 1000000 / (i + 1), 1e6 / (i + 1) * 1.7};
            for (int c = 1; c <= 12; ++c)
                r << (i * c) % 100;
            r << i % 500 << QStringLiteral("of 500");
            t.appendRecord(r);
        }
    });
}

void plot(TForm2 &hub)
{
    load(hub.KeyWordClientDataSet, {integer("cb_corpus_text"), integer("cb_word_number"), text("citationfield")},
         [](DataSet &t) {
             // The hits go round the texts, 140 to each of the 500. Positions scatter between 0
             // and 1999, for instance 7919 % 2000 = 1919 at i = 1, and so stay below the length of
             // 2000 given to every text in the second table. The largest product, about 554
             // million, fits an int.
             for (int i = 0; i < 70000; ++i)
                 t.appendRecord({1 + i % 500, (i * 7919) % 2000, QStringLiteral("Text %1").arg(1 + i % 500)});
         });
    load(hub.KeyMWUClientDataSet, {integer("idcb_corpus_texts"), integer("cb_max_word_number")}, [](DataSet &t) {
        // The ids run from 1 to 500, the same range that the hits' cb_corpus_text values take, so
        // each hit has its text here.
        for (int i = 1; i <= 500; ++i)
            t.appendRecord({i, 2000});
    });
}

void sentences(TForm2 &hub)
{
    load(hub.KeyWordClientDataSet,
         {integer("cb_slice"), number("tscore"), number("mi3score"), number("dicescore"), number("deltap"),
          number("deltaplr"), number("ll")},
         [](DataSet &t) {
             for (int s = 1; s <= 10; ++s) {
                 // The scores fall from 10 in slice 1 to 1 in slice 10, the same in all six score
                 // columns.
                 const double l = 11 - s;
                 t.appendRecord({s, l, l, l, l, l, l});
             }
         });
    load(hub.KeyMWUClientDataSet,
         {integer("sentencenum"), integer("word1num"), integer("word2num"), text("word1str"), text("word2str"),
          number("tscore"), number("dicescore"), number("mi3score"), number("deltap"), number("deltaplr"),
          number("ll")},
         [](DataSet &t) {
             // Each sentence has 12 word positions, and each position is paired with those at most
             // two away, in both directions. That makes 22 pairs one apart and 20 two apart, 42
             // rows a sentence and 84,000 in all.
             for (int s = 1; s <= 2000; ++s)
                 for (int a = 1; a <= 12; ++a)
                     for (int b = std::max(1, a - 2); b <= std::min(12, a + 2); ++b)
                         if (a != b) {
                             const double v = (s * a * b) % 12;
                             // The word depends only on sentence and position, so a position has
                             // the same text in every pair it belongs to.
                             t.appendRecord({s, a, b, word(s * 12 + a), word(s * 12 + b), v, v, v, v, v, v});
                         }
         });
}

// Builds and paints the comparison table. Only the empty widget and its size are made before the
// timer; the cell texts are produced inside it.
double anchor(int rows, int columns)
{
    QTableWidget g;
    g.resize(1400, 700);
    return timed([&] {
        // Updates stay off during the fill, so the painting is done once, by the grab at the end.
        g.setUpdatesEnabled(false);
        g.setColumnCount(columns);
        g.setRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                g.setItem(r, c, new QTableWidgetItem(c == 1 ? word(r) : QString::number(r * c)));
        g.setUpdatesEnabled(true);
        g.show();
        (void)g.grab();
    });
}

struct Workload {
    const char *name;
    int type;
    std::function<void(TForm2 &)> load;
    // These size only the anchor's table. The real grid takes its size from the loaded data and
    // the settings, so they must be kept in step by hand.
    int rows, columns;
    double targetMs;
};

} // namespace

int bench(int, char **)
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.resize(1400, 900);
    w.show();
    w.allowmaintabchanges = true;
    // The plot's entry below is named for 100 buckets and gives its anchor 106 columns, so a
    // change here calls for a change there.
    w.BucketCountSpinEdit->setValue(100);
    w.PlotLineWidthSpinEdit->setValue(2);

    const Workload workloads[] = {
        {"10,000-row comparison table", 2, comparison, 10000, 9, 500},
        {"50,000-word corpus word list", 8, wordlist, 50000, 18, 1500},
        {"plot, 70,000 hits, 500 texts, 100 b.", 20, plot, 501, 106, 500},
        {"2,000 sentence-MWU rows", 99, sentences, 2000, 6, 1000},
    };
    std::printf("Result tables, fill and first paint (median of %d runs)\n", kRuns);
    std::printf("%-38s %12s %12s %12s\n", "workload", "ours", "anchor", "target");
    for (const Workload &load : workloads) {
        std::vector<double> ours, anchors;
        for (int run = 0; run < kRuns; ++run) {
            // Loaded again for each run and before the timer starts, so the cost of making the
            // data is not counted.
            load.load(f.hub());
            ours.push_back(timed([&] {
                w.populateresearchtoolsresultsgrid(load.type, QStringLiteral("bench"), QString());
                // The grid is looked up on whichever page is active, so the fill must leave its
                // new page in front.
                auto *grid = w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>();
                // Paints at once, inside the timer; update() would only queue the paint for later.
                grid->repaint();
            }));
            anchors.push_back(anchor(load.rows, load.columns));
            // The page is dealt with and pending events are run between the timed parts, so this
            // work does not fall into the next measurement.
            w.CloseotherresultstabsAdvGlowButton27Click();
            QApplication::processEvents();
        }
        const double m = median(ours);
        std::printf("%-38s %9.1f ms %9.1f ms %9.0f ms  %s\n", load.name, m, median(anchors), load.targetMs,
                    m < load.targetMs ? "met" : "NOT met");
    }
    return 0;
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
