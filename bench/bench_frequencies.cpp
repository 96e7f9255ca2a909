// Times the Frequencies page's four views and the Corpus Info. page in the real window,
// offscreen: two sides, a five-word phrase with its components (six items) over twelve
// categories, each redraw with its paint. The anchor in the same run puts the same bars on the
// same chart views with plain Qt Charts calls and paints them, so the difference is the cost of
// the drawing's own work. Target: under 50 ms per redraw.

#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "mainwindowfixture.h"

#include "dataset/dataset.h"
#include "ui/pager.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QPushButton>
#include <QValueAxis>

#include <cstdio>

namespace {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

const int kRuns = kvbench::sized(21, 1);
// In milliseconds, the unit of the measured times; a figure must be strictly below it.
constexpr double kTarget = 50.0;

// The loops in fillcategories, fillsummary and anchor count to a fixed 12, so this list, those
// loops and the category1 to category12 fields have to change together.
const char *const kCategories[] = {"Press: reportage",
                                   "Press: editorial",
                                   "Press: reviews",
                                   "Religion",
                                   "Skills and hobbies",
                                   "Popular lore",
                                   "Belles lettres",
                                   "Government and miscellaneous",
                                   "Learned",
                                   "General fiction",
                                   "Mystery and adventure",
                                   "Romance, humour and science fiction"};

// Rebuilds the table from nothing: it is closed before its fields are replaced, and createDataSet
// then opens it empty with the new layout. The token counts rise from 49,000 for the first
// category to 148,000 for the twelfth.
void fillcategories(DataSet &t)
{
    t.close();
    t.fieldDefs() = {FieldDef(QStringLiteral("idcb_text_categories"), FieldType::Int32),
                     FieldDef(QStringLiteral("cb_category"), FieldType::String, 60),
                     FieldDef(QStringLiteral("cb_token_count"), FieldType::Int32),
                     FieldDef(QStringLiteral("cb_overall_proportion"), FieldType::Int32)};
    t.createDataSet();
    for (int k = 1; k <= 12; ++k)
        t.appendRecord({k, QString::fromLatin1(kCategories[k - 1]), 40000 + 9000 * k, 8});
    t.first();
}

// Makes one row for the whole phrase and one for each of its words, so five words give six items.
// Values are appended by position and must keep the order of the field definitions.
void fillsummary(DataSet &t, const QStringList &words)
{
    t.close();
    t.fieldDefs() = {FieldDef(QStringLiteral("issearchterm"), FieldType::Int32),
                     FieldDef(QStringLiteral("themwu"), FieldType::String, 255),
                     FieldDef(QStringLiteral("cb_freq"), FieldType::Int32),
                     FieldDef(QStringLiteral("text_range"), FieldType::Int32),
                     FieldDef(QStringLiteral("text_range_note"), FieldType::String, 60),
                     FieldDef(QStringLiteral("ll"), FieldType::Float),
                     FieldDef(QStringLiteral("cb_class"), FieldType::Int32)};
    for (int k = 1; k <= 12; ++k)
        t.fieldDefs() << FieldDef(QStringLiteral("category%1").arg(k), FieldType::Int32);
    t.createDataSet();
    // The joined phrase comes first, and the i == 0 tests below rely on that.
    QStringList items{words.join(u' ')};
    items += words;
    for (int i = 0; i < items.size(); ++i) {
        // Only the phrase is flagged as the search term and has values for ll and cb_class; in the
        // word rows those two are null.
        QVariantList row{i == 0 ? 1 : 0,
                         items[i],
                         120 + 700 * i,
                         5 + i,
                         QStringLiteral("in %1 of 500 texts").arg(i),
                         i == 0 ? QVariant(88.5) : QVariant(),
                         i == 0 ? QVariant(6) : QVariant()};
        // Spreads the bars over 0 to 16 in a fixed pattern: item 0 in category 6 gets 6 * 3 % 17 =
        // 1. The anchor uses the same formula, so both draw bars of equal length.
        for (int k = 1; k <= 12; ++k)
            row << (k * (i + 3)) % 17;
        t.appendRecord(row);
    }
    t.first();
}

// The same bars as the by-category chart, made with Qt Charts alone.
void anchor(QChartView *view, int sets)
{
    QChart *chart = view->chart();
    chart->removeAllSeries();
    // axes() returns its list by value, so removing axes does not disturb the loop. removeAxis
    // hands ownership back to the caller, hence the delete; removeAllSeries has already deleted
    // the series itself.
    for (QAbstractAxis *a : chart->axes()) {
        chart->removeAxis(a);
        delete a;
    }
    // Nothing made from here on is deleted in this function: the series takes over its sets, and
    // the chart takes over the series and the axes.
    auto *series = new QHorizontalBarSeries;
    QStringList names;
    for (const char *c : kCategories)
        names << QString::fromLatin1(c);
    for (int i = 0; i < sets; ++i) {
        auto *set = new QBarSet(QStringLiteral("item %1").arg(i));
        for (int k = 1; k <= 12; ++k)
            set->append((k * (i + 3)) % 17);
        series->append(set);
    }
    chart->addSeries(series);
    auto *x = new QValueAxis;
    // A fixed range that holds the largest value, 16, so the anchor spends no time working out a
    // scale.
    x->setRange(0, 30);
    chart->addAxis(x, Qt::AlignBottom);
    // An axis can be attached only when the series and the axis are both in the chart already, so
    // this follows addSeries and addAxis.
    series->attachAxis(x);
    auto *y = new QBarCategoryAxis;
    y->append(names);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->show();
    // repaint draws at once, where update would only queue the painting and let it fall outside
    // the timing.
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
    const QStringList phrase{QStringLiteral("the"), QStringLiteral("grand"), QStringLiteral("jury"),
                             QStringLiteral("said"), QStringLiteral("friday")};
    // Both sides get the same categories and the same summary rows, so each redraw has equal work
    // on the left and the right.
    fillcategories(hub.LeftCorpusCategoriesClientDataSet1);
    fillcategories(hub.RightCorpusCategoriesClientDataSet2);
    fillcategories(hub.CategoriesClientDataSet);
    fillcategories(hub.CategoriesClientDataSet2);
    fillsummary(hub.CategorySummaryClientDataSet1, phrase);
    fillsummary(hub.CategorySummaryClientDataSet2, phrase);
    w.MainOfficePager->setActivePage(w.FrequenciesTab);
    w.FrequenciesMainRightAdvSmoothPanel->show();
    w.FreqTabComponentsAdvSmoothToggleButton12->click();
    // Lets the pending show, resize and layout events run now, so that the first timed redraw does
    // not pay for them.
    QApplication::processEvents();

    // Times the window's own drawing call together with an immediate paint of the page it is
    // given.
    auto redraw = [&](QWidget *page) {
        return timed([&] {
            w.drawvisiblecloudsgo();
            page->repaint();
        });
    };
    // The two buttons that bring up a view: a chooses chart or table, b chooses whole corpus or
    // categories.
    struct View {
        const char *name;
        QPushButton *a, *b;
    };
    const View views[] = {
        {"whole corpus, chart", w.FreqTabGraphsAdvSmoothToggleButton7, w.FreqTabWholeCorpusAdvSmoothToggleButton9},
        {"whole corpus, table", w.FreqTabTablesAdvSmoothToggleButton8, w.FreqTabWholeCorpusAdvSmoothToggleButton9},
        {"by category, chart", w.FreqTabGraphsAdvSmoothToggleButton7, w.FreqTabCategoriesAdvSmoothToggleButton10},
        {"by category, table", w.FreqTabTablesAdvSmoothToggleButton8, w.FreqTabCategoriesAdvSmoothToggleButton10},
    };
    std::printf("%-58s %10s\n", "figure (median of 21 redraws, two sides, six items)", "ms");
    bool met = true;
    for (const View &v : views) {
        // Switching the view and handling its events happen before the loop, so the figures cover
        // repeated redraws and not the change of view.
        v.a->click();
        v.b->click();
        QApplication::processEvents();
        std::vector<double> times;
        for (int i = 0; i < kRuns; ++i)
            times.push_back(redraw(w.FrequenciesTab));
        // The median keeps a single slow redraw on a busy machine from deciding the result.
        const double ms = median(times);
        met = met && ms < kTarget;
        std::printf("%-58s %10.3f\n", v.name, ms);
    }
    std::vector<double> plain;
    // The last view timed was the category table, so one click on the chart button is enough to
    // return to the category charts. The anchor strips the series and axes from the window's own
    // charts, so it has to come after the views have been timed.
    w.FreqTabGraphsAdvSmoothToggleButton7->click();
    QApplication::processEvents();
    for (int i = 0; i < kRuns; ++i)
        plain.push_back(timed([&] {
            anchor(w.FreqTabLeftAdvGDIPChartView, 6);
            anchor(w.FreqTabRightAdvGDIPChartView, 6);
        }));
    std::printf("%-58s %10.3f\n", "anchor: the by-category bars of both sides, plain Qt Charts", median(plain));

    // The outer page is chosen first and then the compare panel inside it; the events are handled
    // before timing, as for the other views.
    w.MainOfficePager->setActivePage(w.CorpusInfoTab);
    w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.SearchCompareCorpusOfficePage);
    QApplication::processEvents();
    std::vector<double> info;
    for (int i = 0; i < kRuns; ++i)
        info.push_back(redraw(w.CorpusInfoTab));
    const double infoms = median(info);
    met = met && infoms < kTarget;
    std::printf("%-58s %10.3f\n", "Corpus Info., with the compare panel", infoms);
    // The verdict covers the four views and the Corpus Info. page but not the anchor. It is only
    // printed, and the function returns 0 either way.
    std::printf("target: every redraw under %.0f ms: %s\n", kTarget, met ? "met" : "NOT met");
    return 0;
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
