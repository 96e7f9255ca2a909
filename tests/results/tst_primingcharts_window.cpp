// The feature charts of the Graphs tab in the real window, from counts, summaries and norms set
// up here: nothing without lines, the series and arrows of one side and of two corpora with
// their legends and colours, a chart built once per redraw, the fixed axis, the turned labels
// of a narrow window and the shared mouse handlers.

#include "mainwindowfixture.h"
#include "primingcharts.h"
#include "primingtables.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/pager.h"
#include "ui/polypager.h"
#include "ui/stickypopupmenu.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPushButton>
#include <QRadioButton>
#include <QValueAxis>
#include <QtTest>

using kv::dataset::DataSet;

namespace {

// Zero-based positions: a group is an index in AdvPolyPager1, a page an index in the pager nested
// inside that group. The same pair selects the pages in show() and looks up their chart view.
constexpr int kHeadingGroup = 0, kHeadingPage = 1, kPositionGroup = 1, kSentencePage = 3;

// 2,000 lines: 300 in a heading, 100 after one; 400 and 500 in the first and last thirds.
void setCounts(featurearrayset &set, int lines)
{
    set.fill(0);
    // Entry 0 is the line total that the other counts are divided by. The shares use integer
    // arithmetic, so small totals round down to nothing: with 3 lines, 3 * 25 / 100 is 0, and a
    // test that needs a feature there sets it itself.
    set[0] = lines;
    set[2] = lines * 15 / 100;
    set[3] = lines * 5 / 100;
    set[17] = lines * 10 / 100;
    set[18] = lines * 20 / 100;
    set[20] = lines * 25 / 100;
    set[19] = lines * 15 / 100;
}

QAbstractBarSeries *bars(QChartView *view)
{
    // Relies on the bars being the first series of the chart, before any arrows. The result is
    // null for an empty chart or when another kind of series comes first.
    const auto series = view->chart()->series();
    return series.isEmpty() ? nullptr : qobject_cast<QAbstractBarSeries *>(series.constFirst());
}

template <typename Axis> Axis *axis(QChartView *view)
{
    // Searches by type, not by orientation, so the same call finds the value axis of vertical and
    // of horizontal charts. Null if the chart has no axis of that type.
    for (QAbstractAxis *a : view->chart()->axes())
        if (auto *found = qobject_cast<Axis *>(a))
            return found;
    return nullptr;
}

// The colour a gradient brush starts with.
QColor barcolour(const QBarSet *set)
{
    // gradient() is null for a plain brush, and only then does the brush's own colour count. For a
    // gradient the colour has to be read from its stops.
    const QGradient *g = set->brush().gradient();
    return g ? g->stops().constFirst().second : set->brush().color();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case
// starts from the same window, counts, summaries and norms and changes only what it is about.
class TestPrimingChartsWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingWithoutLines();
    void oneSideWithWholeCorpus();
    void sentencePositionClosesOnSecondAndThird();
    void filteredSideAlone_data();
    void filteredSideAlone();
    void twoCorpora();
    void chartedOncePerRedraw();
    void fixedAxis_data();
    void fixedAxis();
    void labelsTurnedWhenNarrow();
    void percentTitleShownWhole_data();
    void percentTitleShownWhole();
    void rightClickOpensTheSharedMenu();

private:
    // Valid only between init() and cleanup(), as it dereferences the fixture.
    TForm5 &w() const { return m_fixture->window(); }
    // Shows a feature page as the user would and returns its chart.
    QChartView *show(int group, int page);
    std::unique_ptr<MainWindowFixture> m_fixture;
};

void TestPrimingChartsWindow::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    TForm5 &f = w();
    // Wide enough for unturned category labels; the tests of narrow windows resize it themselves.
    f.resize(1400, 900);
    // Only side A gets lines here. With 2,000 of them each share comes out as a whole percentage,
    // such as 300 / 2000 = 15%.
    setCounts(f.leftallfeatures, 2000);
    f.leftfilterfeatures.fill(0);
    f.rightallfeatures.fill(0);
    f.rightfilterfeatures.fill(0);
    f.leftsearchtermlist = QStringList{QStringLiteral("water")};
    f.leftsidesearchdisplaying = QStringLiteral("water");
    f.leftsidecorpusdisplay = QStringLiteral("Brown");
    f.rightsidesearchdisplaying = QStringLiteral("land");
    f.rightsidecorpusdisplay = QStringLiteral("Other");
    // Side B stays hidden and both database names are equal, so the default case is one side and
    // one corpus. twoCorpora() reverses both settings.
    f.hidedualmode = true;
    f.filtermode = lfsUnfilteredNoCheckboxes;
    f.thelastleftdb = f.thelastrightdb = QStringLiteral("brown");
    f.GraphsTabShowValuesforWholeCorpusCheckItem9->setChecked(true);
    // Whole-corpus shares: f2 12%, every other feature 1%.
    const auto share = [](int code) { return code == 2 ? 12 : 1; };
    // Both sides get the same corpus shares. On the heading page they close at 100 - 12 - 1 = 87.
    kvtest::setprimingsummary(Form2->PrimingSummaryClientDataSet1, share);
    kvtest::setprimingsummary(Form2->PrimingSummaryClientDataSet2, share);
    // Side A has a norm for every feature that the two tested pages use, so its arrows reach the
    // closing item. Side B has feature 2 alone, which makes its series stop after one arrow.
    kvtest::setprimingnorms(Form2->LeftCorpusPrimingFreqsClientDataSet1,
                            {{2, 10}, {3, 5}, {17, 6}, {18, 11}, {20, 21}, {19, 9}});
    kvtest::setprimingnorms(Form2->RightCorpusPrimingFreqsClientDataSet2, {{2, 20}});
}

void TestPrimingChartsWindow::cleanup()
{
    // The tables are reached through Form2 and not through the fixture, so they are closed here,
    // before the fixture is released.
    for (DataSet *t : {&Form2->PrimingSummaryClientDataSet1, &Form2->PrimingSummaryClientDataSet2,
                       &Form2->LeftCorpusPrimingFreqsClientDataSet1, &Form2->RightCorpusPrimingFreqsClientDataSet2})
        t->close();
    m_fixture.reset();
}

QChartView *TestPrimingChartsWindow::show(int group, int page)
{
    TForm5 &f = w();
    // The group comes first because the inner pager is looked up in that group's page. The change
    // handler is called last, when both indexes already point at the wanted page.
    f.AdvPolyPager1->setActiveIndex(group);
    auto *pages = f.AdvPolyPager1->page(group)->findChild<kv::ui::PolyPager *>();
    pages->setActiveIndex(page);
    f.AdvPolyPager1Change();
    return f.primingchartview(group, page);
}

void TestPrimingChartsWindow::nothingWithoutLines()
{
    // Only the counts are cleared; summaries and norms stay filled. This shows that corpus data
    // alone does not produce a chart, while the view itself still exists.
    w().leftallfeatures.fill(0);
    QChartView *view = show(kHeadingGroup, kHeadingPage);
    QVERIFY(view);
    QVERIFY(!kv::primingcharts::haspane(view));
    QVERIFY(view->chart()->series().isEmpty());
}

void TestPrimingChartsWindow::oneSideWithWholeCorpus()
{
    QChartView *view = show(kHeadingGroup, kHeadingPage);
    QVERIFY(kv::primingcharts::haspane(view));
    QCOMPARE(kv::primingcharts::legendtexts(view),
             (QStringList{QStringLiteral("water (Brown) current set"), QStringLiteral("water (Brown) all")}));
    QAbstractBarSeries *series = bars(view);
    QVERIFY(series);
    QCOMPARE(series->count(), 2);
    // Vertical bars in item order: heading 15%, follows 5%, the rest 80%; the corpus 12, 1, 87.
    QBarSet *current = series->barSets()[0], *all = series->barSets()[1];
    // 300 and 100 of 2,000 lines give 15 and 5, and the closing bar takes what is left: 100 - 15 -
    // 5 = 80.
    QCOMPARE(current->at(0), 15.0);
    QCOMPARE(current->at(1), 5.0);
    QCOMPARE(current->at(2), 80.0);
    QCOMPARE(all->at(2), 87.0);
    // Chart colours 2 and 3 of the Options page, see-through at 160.
    const auto buttons = w().chartcolourbuttons();
    for (int k : {0, 1}) {
        // Button 0 belongs to the filtered series, so the current set and the whole corpus use
        // buttons 1 and 2, hence k + 1.
        const QColor expected = w().colourfromvalue(w().chartbuttoncolour(buttons[k + 1]));
        const QColor got = barcolour(series->barSets()[k]);
        // rgb() leaves out the transparency, so the alpha value needs its own comparison.
        QCOMPARE(got.rgb(), expected.rgb());
        QCOMPARE(got.alpha(), 160);
    }
    // One corpus: its arrows with their values.
    QCOMPARE(kv::primingcharts::normformats(view), QStringList{QStringLiteral("Norm %g")});
    // x is the position of the item on the category axis and y its norm in percent. The closing
    // item has no norm of its own and gets 100 - 10 - 5 = 85.
    QCOMPARE(kv::primingcharts::arrowpoints(view, true),
             (QList<QPointF>{QPointF(0, 10), QPointF(1, 5), QPointF(2, 85)}));
    QCOMPARE(kv::primingcharts::normvaluetexts(view),
             (QStringList{QStringLiteral("Norm 10"), QStringLiteral("Norm 5"), QStringLiteral("Norm 85")}));
    QCOMPARE(axis<QBarCategoryAxis>(view)->categories(),
             (QStringList{QStringLiteral("Paragraph heading"), QStringLiteral("Follows a heading"),
                          QStringLiteral("Not a heading")}));
}

void TestPrimingChartsWindow::sentencePositionClosesOnSecondAndThird()
{
    QChartView *view = show(kPositionGroup, kSentencePage);
    QBarSet *current = bars(view)->barSets()[0];
    QCOMPARE(current->count(), 5);
    // Only the two thirds are subtracted, giving 55. The first and last fifths lie within them,
    // and taking those off as well would count the same lines twice and give 30.
    QCOMPARE(current->at(4), 100.0 - 20 - 25);
    QCOMPARE(kv::primingcharts::arrowpoints(view, true).constLast(), QPointF(4, 100 - 11 - 21));
}

void TestPrimingChartsWindow::filteredSideAlone_data()
{
    QTest::addColumn<int>("state");
    // The enum value travels as an int and is cast back in the test. In all three states side A
    // counts as filtered.
    QTest::newRow("left filtered") << int(lfsLeftfiltered);
    QTest::newRow("left filtered, right without check boxes") << int(lfsLeftFilteredRightNoCheckboxes);
    QTest::newRow("compare mode") << int(lfsComparemode);
}

// A filtered side's all-lines counts are zero: its filtered series stands alone.
void TestPrimingChartsWindow::filteredSideAlone()
{
    QFETCH(int, state);
    TForm5 &f = w();
    f.filtermode = TLinesFilterState(state);
    setCounts(f.leftfilterfeatures, 3);
    // setCounts() rounds every share of 3 lines down to 0, so the heading count is set by hand.
    // All 3 of 3 lines make 100%, and the closing bar falls to 100 - 100 - 0 = 0.
    f.leftfilterfeatures[2] = 3;
    // With lines left in this array the chart would also get the current set and whole corpus
    // series.
    f.leftallfeatures.fill(0);
    QChartView *view = show(kHeadingGroup, kHeadingPage);
    QCOMPARE(kv::primingcharts::legendtexts(view), QStringList{QStringLiteral("water (Brown) filtered results")});
    QBarSet *set = bars(view)->barSets()[0];
    QCOMPARE(set->at(0), 100.0);
    QCOMPARE(set->at(2), 0.0);
}

void TestPrimingChartsWindow::twoCorpora()
{
    TForm5 &f = w();
    // Left and right norms need both conditions: side B visible and a different database name on
    // each side.
    f.hidedualmode = false;
    f.thelastrightdb = QStringLiteral("other");
    // Half as many lines in the same proportions, so side B's bars are as high as side A's.
    setCounts(f.rightallfeatures, 1000);
    QChartView *view = show(kHeadingGroup, kHeadingPage);
    QCOMPARE(kv::primingcharts::legendtexts(view),
             (QStringList{QStringLiteral("water (Brown) current set"), QStringLiteral("water (Brown) all"),
                          QStringLiteral("land (Other) current set"), QStringLiteral("land (Other) all")}));
    const auto buttons = f.chartcolourbuttons();
    const auto sets = bars(view)->barSets();
    // Each side has three colours, the first for its filtered series. Nothing is filtered here, so
    // the four sets map to buttons 1, 2, 4 and 5, skipping 0 and 3.
    for (int k = 0; k < 4; ++k)
        QCOMPARE(barcolour(sets[k]).rgb(),
                 f.colourfromvalue(f.chartbuttoncolour(buttons[k < 2 ? k + 1 : k + 2])).rgb());
    QCOMPARE(kv::primingcharts::normformats(view),
             (QStringList{QStringLiteral("Norm Left %g"), QStringLiteral("Norm Right %g")}));
    QVERIFY(kv::primingcharts::normvaluetexts(view).isEmpty());
    // Side B's corpus has a norm for the first item only: its series ends there.
    QCOMPARE(kv::primingcharts::arrowpoints(view, false), QList<QPointF>{QPointF(0, 20)});
    QCOMPARE(kv::primingcharts::arrowpoints(view, true).size(), 3);
}

void TestPrimingChartsWindow::chartedOncePerRedraw()
{
    TForm5 &f = w();
    QChartView *view = show(kHeadingGroup, kHeadingPage);
    QCOMPARE(bars(view)->barSets()[0]->at(0), 15.0);
    // Shown again after the counts changed: still the chart built the first time.
    setCounts(f.leftallfeatures, 2000);
    // 1,000 of 2,000 lines would make the bar 50%. The old 15% after leaving and returning shows
    // that counts are read only when a chart is built.
    f.leftallfeatures[2] = 1000;
    show(kHeadingGroup, 0);
    show(kHeadingGroup, kHeadingPage);
    QCOMPARE(bars(view)->barSets()[0]->at(0), 15.0);
    // A redraw empties every chart; the page shown next is built afresh.
    f.clearallcloudpanels();
    QVERIFY(!kv::primingcharts::haspane(view));
    // The clearing covers the pages that are not in front as well, here page 0, visited above.
    QVERIFY(!kv::primingcharts::haspane(f.primingchartview(kHeadingGroup, 0)));
    show(kHeadingGroup, kHeadingPage);
    QCOMPARE(bars(view)->barSets()[0]->at(0), 50.0);
}

void TestPrimingChartsWindow::fixedAxis_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<double>("maximum");
    QTest::newRow("vertical fixed") << false << true << 100.0;
    QTest::newRow("horizontal fixed") << true << true << 109.0;
    // 60% and 50% of the lines, no corpus shares or norms: a range of their own below 100.
    QTest::newRow("vertical common range") << false << false << 60.0;
}

void TestPrimingChartsWindow::fixedAxis()
{
    QFETCH(bool, horizontal);
    QFETCH(bool, fixed);
    QFETCH(double, maximum);
    TForm5 &f = w();
    (horizontal ? f.ChartHorizontal : f.ChartVertical)->setChecked(true);
    f.fixyaxisCheckItem->setChecked(fixed);
    if (!fixed) {
        // The heading shares become 60% and 50%; together they exceed 100, so the closing bar is 0
        // and the 60% bar is the highest. The corpus series and the norms are switched off because
        // their closing values, 87 and 85, would stretch the axis.
        f.leftallfeatures[2] = 1200;
        f.leftallfeatures[3] = 1000;
        f.GraphsTabShowValuesforWholeCorpusCheckItem9->setChecked(false);
        Form2->LeftCorpusPrimingFreqsClientDataSet1.close();
    }
    QChartView *view = show(kHeadingGroup, kHeadingPage);
    if (fixed) {
        QCOMPARE(axis<QValueAxis>(view)->max(), maximum);
    } else {
        // The free axis may round up beyond the highest bar, so only its bounds are checked: it
        // must hold the 60% bar yet stay under the fixed 100.
        QVERIFY(axis<QValueAxis>(view)->max() >= maximum);
        QVERIFY(axis<QValueAxis>(view)->max() < 100);
    }
    QCOMPARE(axis<QValueAxis>(view)->titleText(), QStringLiteral("%"));
}

void TestPrimingChartsWindow::labelsTurnedWhenNarrow()
{
    TForm5 &f = w();
    f.resize(1100, 800);
    QChartView *view = show(kHeadingGroup, kHeadingPage);
    QCOMPARE(axis<QBarCategoryAxis>(view)->labelsAngle(), -90);
    // A chart is kept until it is cleared, so without this call the second show() would return the
    // one built for the narrow window, labels still turned.
    f.clearprimingcharts();
    f.resize(1300, 800);
    view = show(kHeadingGroup, kHeadingPage);
    QCOMPARE(axis<QBarCategoryAxis>(view)->labelsAngle(), 0);
}

void TestPrimingChartsWindow::percentTitleShownWhole_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("width");
    // 1,179 and 1,180 lie on either side of the width at which a vertical chart changes its label
    // layout.
    QTest::newRow("vertical, 1,100 px") << false << 1100;
    QTest::newRow("vertical, 1,179 px") << false << 1179;
    QTest::newRow("vertical, 1,180 px") << false << 1180;
    QTest::newRow("vertical, 1,600 px") << false << 1600;
    QTest::newRow("horizontal, 1,100 px") << true << 1100;
    QTest::newRow("horizontal, 1,600 px") << true << 1600;
}

// The value axis's "%" stands whole inside the chart, beside its labels and as large as they are.
void TestPrimingChartsWindow::percentTitleShownWhole()
{
    QFETCH(bool, horizontal);
    QFETCH(int, width);
    TForm5 &f = w();
    (horizontal ? f.ChartHorizontal : f.ChartVertical)->setChecked(true);
    f.allowmaintabchanges = true;
    QVERIFY(f.MainOfficePager->setActivePage(f.GraphsTab));
    // The test measures drawn items, so the window must really be on screen. Resizing may take
    // effect later, hence the wait for the width before the chart is shown.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.resize(width, 900);
    KV_TRY_COMPARE(f.width(), width);
    QChartView *view = show(kHeadingGroup, kHeadingPage);
    // Lets pending layout and paint events run before positions are read from the scene.
    QCoreApplication::processEvents();
    // A picture is saved only when the variable is set; the checks below do not depend on it.
    const QString shots = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        view->grab().save(shots + QStringLiteral("/primingchart_%1_%2.png")
                                      .arg(horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"))
                                      .arg(width));

    QValueAxis *values = axis<QValueAxis>(view);
    QGraphicsTextItem *title = nullptr;
    QList<QRectF> labels;
    // Qt Charts shortens an axis title that does not fit, so a text item reading exactly "%"
    // exists only if the title is whole. Other visible texts in the value axis's label font are
    // collected for the overlap check.
    for (QGraphicsItem *item : view->scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible())
            continue;
        if (text->toPlainText() == u"%")
            title = text;
        else if (text->font() == values->labelsFont())
            labels << text->sceneBoundingRect();
    }
    QVERIFY2(title, "the title is cut short");
    // Both rectangles are in scene coordinates, which makes them comparable although the items
    // have different parents.
    const QRectF at = title->sceneBoundingRect();
    const QRectF chart = view->chart()->mapRectToScene(view->chart()->rect());
    QVERIFY2(chart.contains(at),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
    for (const QRectF &label : std::as_const(labels))
        QVERIFY(!label.intersects(at));
    QVERIFY(title->font().pointSizeF() >= values->labelsFont().pointSizeF());
    // The font of the drawn item must also match the one set on the axis.
    QCOMPARE(values->titleFont().pointSizeF(), title->font().pointSizeF());
    f.hide();
}

void TestPrimingChartsWindow::rightClickOpensTheSharedMenu()
{
    TForm5 &f = w();
    QChartView *view = show(kHeadingGroup, kHeadingPage);
    f.allowmaintabchanges = true;
    QVERIFY(f.MainOfficePager->setActivePage(f.GraphsTab));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // A graphics view receives its mouse events through its viewport, so the click goes there. The
    // sender recorded for the menu is nevertheless the chart view.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->viewport()->rect().center());
    KV_TRY_VERIFY(f.AdvStickyPopupMenu1->isVisible());
    QCOMPARE(f.lastpopupsender, static_cast<QObject *>(view));
    // Closes the popup so that it is not still open when cleanup() releases the window.
    f.AdvStickyPopupMenu1->hide();
}

KV_WINDOW_TEST_MAIN(TestPrimingChartsWindow)
#include "tst_primingcharts_window.moc"
