// The Frequencies and Corpus Info. pages in the real window against the loopback server's Brown
// corpus: the whole-corpus and by-category views as charts and tables, components, two sides
// sharing one scale, the toggle pairs, a DIY side's catslots and the corpus chart's compare panel.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"
#include "frequencycharts.h"
#include "frequencyrules.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDebug>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

namespace charts = kv::freqcharts;
using kv::ui::StringGrid;

// Drives one real window through its search boxes, toggles and buttons, then reads the charts and
// grids back and compares them with figures worked out anew from the hub's data sets. A
// Frequencies test runs in a fixed order: search() fills the data sets, show() or a button click
// starts the redraw and waits for it, and the checks follow. Window, hub and data sets are shared
// by all the tests, so toggle positions, table rows and window size carry over from one to the
// next. A test that alters the DIY fields or the window size therefore puts them back, and the one
// that deletes a table row is declared last.
class TestFrequenciesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wordAsChart();
    void wordAsTable();
    void phraseWithComponents();
    void byCategory();
    void diySideShowsItsSlots_data();
    void diySideShowsItsSlots();
    void togglePairs_data();
    void togglePairs();
    void twoSidesShareOneScale();
    void arrowsClearTheValues_data();
    void arrowsClearTheValues();
    void corpusInfo();
    // Qt Test runs the slots in the order they are declared. This one leaves side A's category
    // table a row short, so a test placed after it could not count on twelve categories without
    // filling the table again.
    void categoryIdsWithAGap();

private:
    // Both accessors dereference m_f, so they may be used only between initTestCase() creating the
    // fixture and cleanupTestCase() releasing it.
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }
    // Searches side A (and side B when right is given) and waits for the answers.
    bool search(const QString &left, const QString &right = {});
    // Sets the three pairs and redraws the Frequencies page.
    bool show(bool chart, bool wholecorpus, bool components);
    QHorizontalBarSeries *bars(QChartView *v);
    QValueAxis *valueaxis(QChartView *v);
    // The axis reaches the wanted maximum in round ticks.
    static bool roundticks(const QValueAxis *axis, double wanted);
    // Top first, as they are shown.
    QStringList categories(QChartView *v);
    double barvalue(QBarSet *set, int k);
    // A summary row's field, by the row's item text.
    QVariant summary(const QString &item, const char *field, kv::dataset::DataSet *t = nullptr);
    qint64 corpussize();
    void keep(const char *name);
    // Taken from the width at the moment of the call, so a test that resizes the window still gets
    // the factor that belongs to the new width.
    double multiplier() { return kv::results::chartoffsetmultiplier(w().width()); }

    std::unique_ptr<OnlineWindowFixture> m_f;
};

// A skip here skips every test of the class, so none of the others checks for the corpus again.
void TestFrequenciesWindow::initTestCase()
{
    const QString brown = kvtest::Corpus::brownFolder();
    if (brown.isEmpty())
        QSKIP("The Brown corpus is not installed");
    loopbackserver(true);
    // The main corpus is the last listed.
    m_f = std::make_unique<OnlineWindowFixture>([](kvtest::CorpusServer &server) {
        // Works on a copy of the listings and hands the reordered list back through setListings().
        // After the move the later entries have shifted down and index i holds another listing, so
        // the loop stops at the first match.
        QList<kvtest::CorpusListing> listings = server.listings();
        for (qsizetype i = 0; i < listings.size(); ++i)
            if (listings[i].source == u"brown") {
                listings.append(listings.takeAt(i));
                break;
            }
        server.setListings(listings);
    });
    QVERIFY(OnlineWindowFixture::online());
    // The width matters to the numbers, not just to the look: multiplier() depends on it, and at
    // 1400 the axis maximum is 1.35 times the ceiling, as the rows of the rules test show.
    w().resize(1400, 900);
}

void TestFrequenciesWindow::cleanupTestCase()
{
    m_f.reset();
}

// The two sides are searched one after the other, and the window comes to rest in between, so the
// right side's click never meets a left search still running. The result tells whether the summary
// tables the test is going to read are open; with no right term side B's table is not looked at.
bool TestFrequenciesWindow::search(const QString &left, const QString &right)
{
    m_f->search(left);
    OnlineWindowFixture::waitatrest();
    if (!right.isEmpty()) {
        w().RightSideSearchBoxAdvEdit->setText(right);
        QTest::mouseClick(w().RightSideSearchBoxAdvGlowButton1, Qt::LeftButton);
        OnlineWindowFixture::waitatrest();
    }
    // Set before the callers change the main tab: show() and togglePairs() both stop when
    // setActivePage() refuses the Frequencies page.
    w().allowmaintabchanges = true;
    return hub().CategorySummaryClientDataSet1.isOpen() &&
           (right.isEmpty() || hub().CategorySummaryClientDataSet2.isOpen());
}

// Clicks one button of each pair whatever its present state. A click on a button that is already
// down still causes a redraw, which togglePairs() checks, so the wait ends even when nothing
// changes. Returns false if the page is refused or the redraw does not come within kEventWaitMs.
bool TestFrequenciesWindow::show(bool chart, bool wholecorpus, bool components)
{
    if (!w().MainOfficePager->setActivePage(w().FrequenciesTab))
        return false;
    (chart ? w().FreqTabGraphsAdvSmoothToggleButton7 : w().FreqTabTablesAdvSmoothToggleButton8)->click();
    (wholecorpus ? w().FreqTabWholeCorpusAdvSmoothToggleButton9 : w().FreqTabCategoriesAdvSmoothToggleButton10)
        ->click();
    // Read after the first two clicks and before the third, so the redraw waited for is one that
    // follows the last choice. Read any later, it could already include that redraw, and the wait
    // would run out.
    const int before = w().drawvisiblecloudsgocount;
    (components ? w().FreqTabComponentsAdvSmoothToggleButton12 : w().FreqTabSearchTermOnlyAdvSmoothToggleButton11)
        ->click();
    // Both conditions are needed: the higher count says that a drawing took place, the idle timer
    // that no further one is pending and about to replace the items under test.
    return QTest::qWaitFor([&] { return w().drawvisiblecloudsgocount > before && !w().CloudDrawingTimer1->enabled(); },
                           kvtest::kEventWaitMs);
}

// Gives null unless the chart holds exactly one series and it is a horizontal bar series. Tests
// that go on to use the result without a check of their own rely on that having been so.
QHorizontalBarSeries *TestFrequenciesWindow::bars(QChartView *v)
{
    const auto series = v->chart()->series();
    return series.size() == 1 ? qobject_cast<QHorizontalBarSeries *>(series.first()) : nullptr;
}

QValueAxis *TestFrequenciesWindow::valueaxis(QChartView *v)
{
    const auto axes = v->chart()->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
}

// Without a category axis the list is empty, so a comparison with expected names fails instead of
// following a null pointer.
QStringList TestFrequenciesWindow::categories(QChartView *v)
{
    const auto axes = v->chart()->axes(Qt::Vertical);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    QStringList names = axis ? axis->categories() : QStringList();
    std::reverse(names.begin(), names.end()); // listed from the bottom bar up
    return names;
}

// Counts k from the top bar, as categories() does, while the set is stored from the bottom up:
// with 12 values k = 0 reads index 11 and k = 11 reads index 0. k must lie between 0 and count -
// 1.
double TestFrequenciesWindow::barvalue(QBarSet *set, int k)
{
    return set->at(set->count() - 1 - k);
}

// Walks the table from its first row and stops at the first match, which moves the table's cursor.
// An invalid QVariant comes back for a missing row as well as for a null field, so a caller that
// needs the value tests isValid() first. Without t it reads side A.
QVariant TestFrequenciesWindow::summary(const QString &item, const char *field, kv::dataset::DataSet *t)
{
    kv::dataset::DataSet &s = t ? *t : hub().CategorySummaryClientDataSet1;
    for (s.first(); !s.eof(); s.next())
        if (s.fieldByName(QStringLiteral("themwu")).asString() == item) {
            const auto f = s.fieldByName(QString::fromLatin1(field));
            return f.isNull() ? QVariant() : f.value();
        }
    return {};
}

// Sums the tokens of side A's categories, giving the N of the per million figures: 1,500 hits in
// 1,000,000 tokens make 1,500 per million. Like summary(), it moves the cursor of the table it
// reads.
qint64 TestFrequenciesWindow::corpussize()
{
    qint64 n = 0;
    kv::dataset::DataSet &t = hub().LeftCorpusCategoriesClientDataSet1;
    for (t.first(); !t.eof(); t.next())
        n += t.fieldByName(QStringLiteral("cb_token_count")).asLargeInt();
    return n;
}

// Does nothing unless KV_SCREENSHOT_DIR names a folder that exists or can be made, so an ordinary
// run writes no pictures.
void TestFrequenciesWindow::keep(const char *name)
{
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    // Lets pending layout and paint events run first, so that the picture shows the state the test
    // has just set up.
    QApplication::processEvents();
    w().grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

bool TestFrequenciesWindow::roundticks(const QValueAxis *axis, double wanted)
{
    // At least two ticks are required because the step below divides by tickCount() - 1. The
    // maximum may exceed the wanted value, since it is rounded up to a whole number of steps.
    if (!axis || axis->tickType() != QValueAxis::TicksFixed || axis->tickCount() < 2 || axis->min() != 0 ||
        axis->max() < wanted) {
        qWarning() << "axis" << (axis ? axis->max() : -1.0) << "for" << wanted;
        return false;
    }
    // Each tick's label is its value written exactly: 0, 25, 50 ... or 0, 0.5, 1 ..., never 22.5 shown as 23.
    const double step = axis->max() / (axis->tickCount() - 1);
    // Formats each tick with the axis's own label format and reads the text back as a number. The
    // tolerance grows with the maximum, because i * step carries a rounding error in proportion to
    // its size.
    for (int i = 0; i < axis->tickCount(); ++i) {
        const QString label = QString::asprintf(qPrintable(axis->labelFormat()), i * step);
        if (std::abs(label.toDouble() - i * step) > 1e-9 * axis->max()) {
            qWarning() << "tick" << i * step << "shown as" << label;
            return false;
        }
    }
    // Splits the step into a power of ten and a leading factor: 25 gives 10 and 2.5, which is
    // accepted, while 22.5 gives 2.25, which is not. Comparing the factor makes the same four
    // values serve steps of any size.
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    const double mantissa = step / magnitude;
    for (double round : {1.0, 2.0, 2.5, 5.0})
        if (std::abs(mantissa - round) < 1e-9)
            return true;
    qWarning() << "step" << step;
    return false;
}

// The expected bar is computed from the summary row and the corpus size, not written as a
// constant, so the test checks the chart against the data it was drawn from.
void TestFrequenciesWindow::wordAsChart()
{
    QVERIFY(search(QStringLiteral("said")));
    QVERIFY(show(true, true, false));
    QVERIFY(w().LeftFrequenciesAdvStringGrid1->isHidden());
    QHorizontalBarSeries *s = bars(w().FreqTabLeftAdvGDIPChartView);
    QVERIFY(s);
    QCOMPARE(s->count(), 1);
    QCOMPARE(s->barSets().first()->count(), 1);
    QCOMPARE(categories(w().FreqTabLeftAdvGDIPChartView), QStringList{QStringLiteral("said")});
    const qint64 freq = summary(QStringLiteral("said"), "cb_freq").toLongLong();
    const double pm = double(freq) / double(corpussize()) * 1000000.0;
    QVERIFY(pm > 1000); // so the separator shows
    QVERIFY(qFuzzyCompare(s->barSets().first()->at(0), pm));
    const QStringList values = charts::itemtexts(w().FreqTabLeftAdvGDIPChartView, charts::kValueText);
    QCOMPARE(values, QStringList{kv::ui::formatNumber(QStringLiteral("%.n"), pm)});
    QVERIFY(values.first().contains(u','));
    // The annotation carries the raw frequency, whereas the bar and its value text carry the per
    // million figure.
    QCOMPARE(charts::itemtexts(w().FreqTabLeftAdvGDIPChartView, charts::kAnnotation),
             QStringList{QStringLiteral("Freq. ") + kv::ui::formatNumber(QStringLiteral("%.n"), double(freq))});
    // The ceiling is taken first and multiplied afterwards: 2,999.2 per million becomes 3,000,
    // times 1.35 is 4,050, and the axis then ends at 5,000 in steps of 1,000.
    const int m = kv::results::chartceiling(pm);
    QVERIFY(roundticks(valueaxis(w().FreqTabLeftAdvGDIPChartView), m * multiplier()));
    QCOMPARE(valueaxis(w().FreqTabLeftAdvGDIPChartView)->titleText(), QStringLiteral("Per million words"));
}

// Checks the single-row table cell by cell. The per million column keeps two decimals even for
// large values, unlike the chart's value text, which drops them.
void TestFrequenciesWindow::wordAsTable()
{
    QVERIFY(search(QStringLiteral("said")));
    QVERIFY(show(false, true, false));
    StringGrid *g = w().LeftFrequenciesAdvStringGrid1;
    QVERIFY(!g->isHidden());
    // Hiding the chart is not enough: its series must be gone too, so that no bars of an earlier
    // drawing are left behind the table.
    QVERIFY(w().FreqTabLeftAdvGDIPChartView->isHidden());
    QVERIFY(w().FreqTabLeftAdvGDIPChartView->chart()->series().isEmpty());
    QCOMPARE(g->columnCount(), 7);
    QCOMPARE(g->rowCount(), 1);
    const QStringList headers{QString(),
                              QStringLiteral("Frequency"),
                              QStringLiteral("Per Million"),
                              QStringLiteral("Text Range %"),
                              QStringLiteral("Note"),
                              QStringLiteral("LL"),
                              QStringLiteral("Bayes")};
    for (int c = 0; c < 7; ++c)
        QCOMPARE(g->headerText(c), headers[c]);
    const qint64 freq = summary(QStringLiteral("said"), "cb_freq").toLongLong();
    QCOMPARE(g->cellText(0, 0), QStringLiteral("said"));
    QCOMPARE(g->cellText(1, 0), kv::ui::formatNumber(QStringLiteral("%.n"), double(freq)));
    QCOMPARE(g->cellText(2, 0),
             kv::ui::formatNumber(QStringLiteral("%.2n"), double(freq) / double(corpussize()) * 1000000.0));
    QCOMPARE(g->cellText(3, 0), summary(QStringLiteral("said"), "text_range").toString() + QLatin1Char('%'));
    QCOMPARE(g->cellText(4, 0), summary(QStringLiteral("said"), "text_range_note").toString());
    QVERIFY(g->cellText(4, 0).startsWith(QStringLiteral("in ")));
    QCOMPARE(g->cellText(5, 0), QStringLiteral(" - "));
    QCOMPARE(g->cellText(6, 0), QStringLiteral(" - "));
    // No row has a log-likelihood: LL and Bayes are hidden.
    QCOMPARE(g->shownColumnWidth(5), 0);
    QCOMPARE(g->shownColumnWidth(6), 0);
    QVERIFY(g->shownColumnWidth(4) >= 30);
    // The second argument is the column. Column 4 holds the note, a text, and keeps the default
    // alignment; column 2 is a number and goes to the right. By category column 4 is a percentage
    // instead, and byCategory() expects it on the right.
    QCOMPARE(w().LeftFrequenciesAdvStringGrid1GetAlignment(1, 4), Qt::Alignment());
    QCOMPARE(w().LeftFrequenciesAdvStringGrid1GetAlignment(1, 2), Qt::AlignRight | Qt::AlignVCenter);
}

// The search term comes first and its words follow in their order in the phrase. The same grid
// then has to shrink to one row when components are switched off, which shows that rows of the
// earlier drawing do not stay.
void TestFrequenciesWindow::phraseWithComponents()
{
    QVERIFY(search(QStringLiteral("grand jury")));
    QVERIFY(show(false, true, true));
    StringGrid *g = w().LeftFrequenciesAdvStringGrid1;
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE((QStringList{g->cellText(0, 0), g->cellText(0, 1), g->cellText(0, 2)}),
             (QStringList{QStringLiteral("grand jury"), QStringLiteral("grand"), QStringLiteral("jury")}));
    // Checked for presence before it is compared, since an invalid value would turn into 0 and be
    // formatted as if it were a real log-likelihood.
    const QVariant ll = summary(QStringLiteral("grand jury"), "ll");
    QVERIFY(ll.isValid());
    QCOMPARE(g->cellText(5, 0), kv::ui::formatNumber(QStringLiteral("%.2n"), ll.toDouble()));
    QCOMPARE(g->cellText(6, 0), kv::results::evidencewords(summary(QStringLiteral("grand jury"), "cb_class")));
    QVERIFY(g->cellText(6, 0).endsWith(QStringLiteral("evidence")));
    // The single words have no log-likelihood of their own, so their cells show dashes. The
    // columns still stay visible, because one row with a value is enough.
    for (int row = 1; row <= 2; ++row) {
        QCOMPARE(g->cellText(5, row), QStringLiteral(" - "));
        QCOMPARE(g->cellText(6, row), QStringLiteral(" - "));
    }
    QVERIFY(g->shownColumnWidth(5) >= 30);
    QVERIFY(g->shownColumnWidth(6) >= 30);

    // As a chart: three bars, the annotation on the term's alone.
    QVERIFY(show(true, true, true));
    QCOMPARE(categories(w().FreqTabLeftAdvGDIPChartView),
             (QStringList{QStringLiteral("grand jury"), QStringLiteral("grand"), QStringLiteral("jury")}));
    QCOMPARE(charts::itemtexts(w().FreqTabLeftAdvGDIPChartView, charts::kAnnotation).size(), 1);
    // Single item: the term's row only.
    QVERIFY(show(false, true, false));
    QCOMPARE(g->rowCount(), 1);
}

// Draws the phrase and its two words over the corpus's twelve categories: one bar set for each
// item, one value in it for each category.
void TestFrequenciesWindow::byCategory()
{
    QVERIFY(search(QStringLiteral("grand jury")));
    QVERIFY(show(true, false, true));
    QChartView *v = w().FreqTabLeftAdvGDIPChartView;
    const QStringList names = categories(v);
    QCOMPARE(names.size(), 12);
    QCOMPARE(names.first(), QStringLiteral("Press: reportage"));
    QCOMPARE(names.last(), QStringLiteral("Romance, humour and science fiction"));
    QHorizontalBarSeries *s = bars(v);
    QVERIFY(s);
    QCOMPARE(s->count(), 3);
    QCOMPARE(s->barSets()[0]->label(), QStringLiteral("grand jury"));
    // Colours 1 to 3 of the options, in order.
    const QList<QPushButton *> buttons = w().chartcolourbuttons();
    for (int i = 0; i < 3; ++i) {
        // The bars are painted with a gradient, so the option's colour is looked for in its first
        // stop; the brush's plain colour would not tell.
        const QGradient *gradient = s->barSets()[i]->brush().gradient();
        QVERIFY(gradient);
        const QColor c = gradient->stops().first().second;
        QCOMPARE(c.rgb(), w().colourfromvalue(w().chartbuttoncolour(buttons[i])).rgb());
        QCOMPARE(s->barSets()[i]->count(), 12);
    }
    // Bar k from the top belongs to the field category(k + 1), so the top bar is compared with
    // category1. Both sides are cut to whole numbers before the comparison.
    for (int k = 0; k < 12; ++k)
        QCOMPARE(int(barvalue(s->barSets()[0], k)),
                 summary(QStringLiteral("grand jury"), qPrintable(QStringLiteral("category%1").arg(k + 1))).toInt());
    QCOMPARE(charts::itemtexts(v, charts::kArrow).size(), 12);
    QVERIFY(v->chart()->legend()->isVisible());
    // The largest value decides the axis.
    int m = 0;
    // The whole corpus's shares count towards the maximum as well as the bars, because their
    // arrows are drawn on the same axis. A largest value of 90 gives 90 * 1.35 = 121.5, and the
    // axis ends at 125.
    kv::dataset::DataSet &cats = hub().LeftCorpusCategoriesClientDataSet1;
    for (cats.first(); !cats.eof(); cats.next())
        m = std::max(m, cats.fieldByName(QStringLiteral("cb_overall_proportion")).asInteger());
    for (QBarSet *set : s->barSets())
        for (int k = 0; k < set->count(); ++k)
            m = std::max(m, int(set->at(k)));
    QVERIFY(roundticks(valueaxis(v), kv::results::categorymaximum(m, multiplier())));

    QVERIFY(show(false, false, true));
    StringGrid *g = w().LeftFrequenciesAdvStringGrid1;
    QCOMPARE(g->rowCount(), 12);
    // Five columns: the category, the phrase, its two words and the whole corpus's share.
    QCOMPARE(g->columnCount(), 5);
    QCOMPARE(g->headerText(0), QStringLiteral("Category"));
    QCOMPARE(g->headerText(1), QStringLiteral("grand jury"));
    QCOMPARE(g->headerText(4), QStringLiteral("Whole corpus"));
    QCOMPARE(g->cellText(0, 0), QStringLiteral("Press: reportage"));
    // The loop that looked for the maximum left the cursor at the end of the table, so it has to
    // go back to the first category before the field is read.
    cats.first();
    QCOMPARE(g->cellText(4, 0),
             QString::number(cats.fieldByName(QStringLiteral("cb_overall_proportion")).asInteger()) + QLatin1Char('%'));
    QCOMPARE(w().LeftFrequenciesAdvStringGrid1GetAlignment(1, 4), Qt::AlignRight | Qt::AlignVCenter);
}

// Shares are counts over the size: 700 and 300 of 1,000 make 70 and 30, 200 and 200 of 400 make 50
// each. With size 0 the slots still hold 700 and 300 tokens, yet each share must come out as 0.
void TestFrequenciesWindow::diySideShowsItsSlots_data()
{
    QTest::addColumn<bool>("compare");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("shares");
    QTest::newRow("DIY corpus") << false << 1000 << QList<int>{70, 30};
    QTest::newRow("DIY compare corpus") << true << 400 << QList<int>{50, 50};
    QTest::newRow("size 0") << false << 0 << QList<int>{0, 0};
}

// Puts side A into the DIY state by writing the window's fields directly instead of building a DIY
// corpus. Everything is read into locals first and checked after the fields are restored, because
// a failing QVERIFY returns at once and would leave the shared window in the DIY state for later
// tests.
void TestFrequenciesWindow::diySideShowsItsSlots()
{
    QFETCH(bool, compare);
    QFETCH(int, size);
    QFETCH(QList<int>, shares);
    QVERIFY(search(QStringLiteral("said")));
    // These are references to the window's own lists, so the assignments below change what the
    // page draws. The copies taken next are values and keep the old contents for the way back.
    auto &names = compare ? w().DIYothercategorynamelist : w().DIYCategoryNameList;
    auto &counts = compare ? w().DIYothercategoryproportions : w().DIYCategoryProportions;
    const auto savednames = names;
    const auto savedcounts = counts;
    names = {};
    counts = {};
    names[0] = QStringLiteral("letters");
    names[1] = QStringLiteral("diaries");
    const int first = size == 400 ? 200 : 700;
    counts[0] = first;
    counts[1] = (size == 0 ? 1000 : size) - first;
    w().ResultSource = rsLeftDIY;
    w().LeftDIYwasCompareDIYCorpus = compare;
    (compare ? w().DIYOpenCompareCorpusAdvGlowButton27Tag : w().DIYWordlistSummaryLabelTag) = size;
    const bool shown = show(false, false, false);
    StringGrid *g = w().LeftFrequenciesAdvStringGrid1;
    // The second row is read only if it exists, so a drawing that produced one row fails at the
    // comparison below and not at the access.
    const QStringList rows = {g->cellText(0, 0), g->rowCount() > 1 ? g->cellText(0, 1) : QString()};
    const QStringList corpus = {g->cellText(2, 0), g->rowCount() > 1 ? g->cellText(2, 1) : QString()};
    // A second drawing into the same grid: column 2 now holds per million, where the by-category
    // view with one item had the corpus share. That is why the shares were copied out beforehand.
    const bool wholeshown = show(false, true, false);
    const QString permillion = g->cellText(2, 0);
    w().ResultSource = rsNeitherDIY;
    w().LeftDIYwasCompareDIYCorpus = false;
    (compare ? w().DIYOpenCompareCorpusAdvGlowButton27Tag : w().DIYWordlistSummaryLabelTag) = 0;
    names = savednames;
    counts = savedcounts;
    QVERIFY(shown && wholeshown);
    // One row, since the last drawing was the whole-corpus view; the slot rows are checked from
    // the saved lists.
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(rows, (QStringList{QStringLiteral("letters"), QStringLiteral("diaries")}));
    QCOMPARE(corpus, (QStringList{QString::number(shares[0]) + QLatin1Char('%'),
                                  QString::number(shares[1]) + QLatin1Char('%')}));
    // The whole corpus's per million over the DIY size; none for a size of 0.
    const qint64 freq = summary(QStringLiteral("said"), "cb_freq").toLongLong();
    QCOMPARE(permillion, size > 0 ? kv::ui::formatNumber(QStringLiteral("%.2n"), double(freq) / size * 1000000.0)
                                  : QStringLiteral(" - "));
}

// Each pair is entered in both directions, giving six rows, so every button is once the one
// clicked and once the partner that must come up.
void TestFrequenciesWindow::togglePairs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("partner");
    const char *pairs[][2] = {
        {"FreqTabGraphsAdvSmoothToggleButton7", "FreqTabTablesAdvSmoothToggleButton8"},
        {"FreqTabWholeCorpusAdvSmoothToggleButton9", "FreqTabCategoriesAdvSmoothToggleButton10"},
        {"FreqTabSearchTermOnlyAdvSmoothToggleButton11", "FreqTabComponentsAdvSmoothToggleButton12"}};
    for (const auto &p : pairs) {
        QTest::newRow(p[0]) << QString::fromLatin1(p[0]) << QString::fromLatin1(p[1]);
        QTest::newRow(p[1]) << QString::fromLatin1(p[1]) << QString::fromLatin1(p[0]);
    }
}

void TestFrequenciesWindow::togglePairs()
{
    QFETCH(QString, button);
    QFETCH(QString, partner);
    QVERIFY(search(QStringLiteral("said")));
    QVERIFY(w().MainOfficePager->setActivePage(w().FrequenciesTab));
    // The buttons are found by object name, so the names in the data rows must match those set on
    // the widgets.
    auto *b = w().findChild<QPushButton *>(button);
    auto *p = w().findChild<QPushButton *>(partner);
    QVERIFY(b && p);
    QVERIFY(!b->toolTip().isEmpty());
    // Twice: the second click finds the button down already and leaves it so.
    for (int click = 0; click < 2; ++click) {
        // A drawing still pending from the search or the previous click would be counted as this
        // click's, so the count is read only when the timer is idle.
        KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
        const int before = w().drawvisiblecloudsgocount;
        b->click();
        QVERIFY(b->isChecked());
        QVERIFY(!p->isChecked());
        // Taken from the chart button's state and not from the clicked button, so the rows for the
        // other two pairs also check that their clicks leave the grids as visible as they were.
        const bool tables = !w().FreqTabGraphsAdvSmoothToggleButton7->isChecked();
        QCOMPARE(w().LeftFrequenciesAdvStringGrid1->isHidden(), !tables);
        QCOMPARE(w().RightFrequenciesAdvStringGrid2->isHidden(), !tables);
        KV_TRY_COMPARE(w().drawvisiblecloudsgocount, before + 1);
        // With the timer idle after the redraw no second one is waiting, which makes the count
        // exactly one drawing per click.
        QVERIFY(!w().CloudDrawingTimer1->enabled());
        QCOMPARE(w().drawvisiblecloudsgocount, before + 1);
    }
}

void TestFrequenciesWindow::twoSidesShareOneScale()
{
    QVERIFY(search(QStringLiteral("jury"), QStringLiteral("judge")));
    QVERIFY(show(true, true, false));
    QVERIFY(!w().FrequenciesMainRightAdvSmoothPanel->isHidden());
    QValueAxis *left = valueaxis(w().FreqTabLeftAdvGDIPChartView);
    QValueAxis *right = valueaxis(w().FreqTabRightAdvGDIPChartView);
    QVERIFY(left && right);
    QCOMPARE(categories(w().FreqTabRightAdvGDIPChartView), QStringList{QStringLiteral("judge")});
    const double a = bars(w().FreqTabLeftAdvGDIPChartView)->barSets().first()->at(0);
    const double b = bars(w().FreqTabRightAdvGDIPChartView)->barSets().first()->at(0);
    // Two equal values would give equal axes even if each side were scaled by itself, so the check
    // on the shared scale needs them to differ.
    QVERIFY(a != b);
    // The larger side sets the ceiling for both charts. The tick counts are compared as well as
    // the maxima, so the grid lines match too.
    const int m = kv::results::chartceiling(std::max(a, b));
    QVERIFY(roundticks(left, m * multiplier()));
    QCOMPARE(right->max(), left->max());
    QCOMPARE(right->tickCount(), left->tickCount());
    keep("frequencies-wholecorpus-chart");
    QVERIFY(show(false, true, true));
    keep("frequencies-wholecorpus-table");
    QVERIFY(show(true, false, true));
    keep("frequencies-bycategory-chart");
    // Both sides' tables too.
    QVERIFY(show(false, false, false));
    QCOMPARE(w().RightFrequenciesAdvStringGrid2->headerText(1), QStringLiteral("judge"));
    QCOMPARE(w().RightFrequenciesAdvStringGrid2->rowCount(), 12);
    keep("frequencies-bycategory-table");
}

void TestFrequenciesWindow::arrowsClearTheValues_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("right");
    for (const QSize size : {QSize(984, 661), QSize(1280, 800)}) {
        const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        // With components each row holds three bars whose own values already touch, so an
        // arrow finds no free place there; it takes the least covered one.
        QTest::newRow(at + " one item") << size << QString();
        QTest::newRow(at + " two sides") << size << QStringLiteral("judge");
    }
}

// No "Whole corpus" arrow or share covers the value of a bar, on any side at either size.
void TestFrequenciesWindow::arrowsClearTheValues()
{
    QFETCH(QSize, size);
    QFETCH(QString, right);
    const QSize before = w().size();
    // Runs on any way out of the test, including the return of a failing check, so later tests get
    // the former window size back.
    const auto restore = qScopeGuard([&] { w().resize(before); });
    w().resize(size);
    QVERIFY(search(QStringLiteral("grand jury"), right));
    QVERIFY(show(true, false, false));
    // The item rectangles are read below, so layout events still queued after the resize and the
    // drawing have to be handled first.
    QApplication::processEvents();
    keep(qPrintable(QStringLiteral("frequencies-arrows-%1x%2-%3")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(right.isEmpty() ? QStringLiteral("item") : QStringLiteral("twosides"))));
    // Collects the chart's direct child items whose data slot 0 carries the given kind.
    auto items = [](QChartView *v, const char *kind) {
        QList<QGraphicsItem *> found;
        for (QGraphicsItem *i : v->chart()->childItems())
            if (i->data(0).toString() == QLatin1String(kind))
                found.append(i);
        return found;
    };
    for (QChartView *v : {w().FreqTabLeftAdvGDIPChartView, w().FreqTabRightAdvGDIPChartView}) {
        // With one side searched the right chart is not on show, and there is nothing in it to
        // measure.
        if (!v->isVisible())
            continue;
        const QList<QGraphicsItem *> values = items(v, charts::kValueText);
        const QList<QGraphicsItem *> marks = items(v, charts::kArrow) + items(v, charts::kArrowText);
        // Without this the nested loops would pass on empty lists and prove nothing.
        QVERIFY(!values.isEmpty() && !marks.isEmpty());
        for (const QGraphicsItem *m : marks)
            for (const QGraphicsItem *value : values)
                QVERIFY2(!m->sceneBoundingRect().intersects(value->sceneBoundingRect()),
                         qPrintable(QStringLiteral("%1 at %2,%3 covers the value \"%4\" at %5,%6")
                                        .arg(m->data(0).toString())
                                        .arg(m->sceneBoundingRect().x())
                                        .arg(m->sceneBoundingRect().y())
                                        .arg(static_cast<const QGraphicsSimpleTextItem *>(value)->text())
                                        .arg(value->sceneBoundingRect().x())
                                        .arg(value->sceneBoundingRect().y())));
    }
}

// Follows the page through three openings in one window: without a compare corpus, with one, and
// without it again. The last one matters because the panel has been filled by then.
void TestFrequenciesWindow::corpusInfo()
{
    // Opened as a user opens it: the corpus-information button, from a page of the Search tab.
    auto open = [&](QWidget *subpage) {
        QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
        QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(subpage));
        QTest::mouseClick(w().CorpusInfoAdvGlowButton11, Qt::LeftButton);
        QCOMPARE(w().MainOfficePager->activePage(), w().CorpusInfoTab);
        KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
    };
    w().allowmaintabchanges = true;
    KV_CALL(open(w().SearchWordsOfficePage));
    kv::dataset::DataSet &t = hub().CategoriesClientDataSet;
    QVERIFY(t.isOpen());
    qint64 total = 0;
    int nonzero = 0;
    for (t.first(); !t.eof(); t.next()) {
        const qint64 c = t.fieldByName(QStringLiteral("cb_token_count")).asLargeInt();
        // The total takes in all categories, but the chart leaves out those without tokens, so the
        // bars are compared with nonzero and not with the row count.
        total += c;
        nonzero += c >= 1 ? 1 : 0;
    }
    QCOMPARE(w().CurrentCorpusTotalSizeLabel->text(),
             kv::ui::formatNumber(QStringLiteral("%.1f million tokens"), double(total) / 1000000.0));
    QChartView *v = w().CategoryAdvGDIPChartView;
    QCOMPARE(categories(v).size(), nonzero);
    QCOMPARE(valueaxis(v)->titleText(), QStringLiteral("Tokens in 1,000's"));
    QVERIFY(valueaxis(v)->tickInterval() > 0);
    QVERIFY(w().CompareCorpusInfoAdvSmoothPanel18->isHidden());
    QVERIFY(w().OpenCompareCorpusWebsitelinkButton->isHidden());

    // From the compare page the compare corpus shows beside it, at half the width.
    KV_CALL(open(w().SearchCompareCorpusOfficePage));
    QVERIFY(!w().CompareCorpusInfoAdvSmoothPanel18->isHidden());
    QVERIFY(!w().OpenCompareCorpusWebsitelinkButton->isHidden());
    // Halving an odd width loses half a pixel, so a difference of one pixel is allowed: of 1,001
    // the panel may get 500 or 501.
    QVERIFY(qAbs(w().CompareCorpusInfoAdvSmoothPanel18->width() -
                 w().CompareCorpusInfoAdvSmoothPanel18->parentWidget()->contentsRect().width() / 2) <= 1);
    keep("corpusinfo-compare");
    // The label and the chart of the compare corpus are checked only if its category table is
    // open; the panel's place and width are checked either way.
    if (hub().CategoriesClientDataSet2.isOpen()) {
        QVERIFY(w().CompareCorpusTotalSizeLabel->text().endsWith(QStringLiteral(" million tokens")));
        QVERIFY(!w().CompareCategoryAdvGDIPChartView->chart()->series().isEmpty());
    }

    // Opened again from another page, it hides and empties the compare panel.
    KV_CALL(open(w().SearchWordsOfficePage));
    QVERIFY(w().CompareCorpusInfoAdvSmoothPanel18->isHidden());
    QVERIFY(w().OpenCompareCorpusWebsitelinkButton->isHidden());
    QCOMPARE(w().CompareCorpusTotalSizeLabel->text(), QString());
    QVERIFY(w().CompareCategoryAdvGDIPChartView->chart()->series().isEmpty());
}

// Shows that rows and bars are matched to categories by id and not by their position in the table,
// which differ as soon as an id is missing.
void TestFrequenciesWindow::categoryIdsWithAGap()
{
    QVERIFY(search(QStringLiteral("said")));
    // Category 2 goes missing from side A's copy of the category table.
    kv::dataset::DataSet &cats = hub().LeftCorpusCategoriesClientDataSet1;
    for (cats.first(); !cats.eof(); cats.next())
        if (cats.fieldByName(QStringLiteral("idcb_text_categories")).asInteger() == 2) {
            // The loop ends right after the deletion, as the row the cursor stood on no longer
            // exists.
            cats.deleteRecord();
            break;
        }
    QVERIFY(show(false, false, false));
    StringGrid *g = w().LeftFrequenciesAdvStringGrid1;
    QCOMPARE(g->rowCount(), 11);
    QCOMPARE(g->cellText(0, 1), QStringLiteral("Press: reviews"));
    // Row 1 is category 3's, with category 3's share.
    QCOMPARE(g->cellText(1, 1), summary(QStringLiteral("said"), "category3").toString() + QLatin1Char('%'));
    QVERIFY(show(true, false, false));
    QCOMPARE(categories(w().FreqTabLeftAdvGDIPChartView).size(), 11);
    // Second bar from the top: with 11 bars k = 1 reads index 9. Matching by position would put
    // category2's value here.
    QCOMPARE(int(barvalue(bars(w().FreqTabLeftAdvGDIPChartView)->barSets().first(), 1)),
             summary(QStringLiteral("said"), "category3").toInt());
}

KV_WINDOW_TEST_MAIN(TestFrequenciesWindow)
#include "tst_frequencies_window.moc"
