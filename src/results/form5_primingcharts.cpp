// The Graphs tab's page change: the chosen feature page's bar chart, built from the sides'
// feature counts, whole-corpus shares and corpus norms the first time the page is shown after a
// redraw; or the features table when the "Tables" group shows.

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "primingchartrules.h"
#include "primingcharts.h"

#include "dataset/dataset.h"
#include "ui/checklist.h"
#include "ui/polypager.h"
#include "ui/stringgrid.h"

#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

namespace {

// Must match the constant of the same name in form5_primingcatalogue.cpp: the number of feature
// groups, after which the Tables group comes.
constexpr int kTablesGroup = 6;

// Fetches the pager that addprimingfeaturegroup nested in a group's page. Only direct children are
// searched, so that pager may not be moved into another container.
kv::ui::PolyPager *grouppages(kv::ui::PolyPager *groups, int group)
{
    QWidget *page = groups->page(group);
    return page ? page->findChild<kv::ui::PolyPager *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// A null button counts as unchecked.
bool ischecked(const QAbstractButton *b)
{
    return b && b->isChecked();
}

} // namespace

// Gives null for the Tables group, a group out of range or a page without a chart view, so callers
// must test the result.
QChartView *Form5ResultsPart::primingchartview(int group, int page) const
{
    if (group < 0 || group >= kTablesGroup)
        return nullptr;
    kv::ui::PolyPager *pages = grouppages(AdvPolyPager1, group);
    QWidget *p = pages ? pages->page(page) : nullptr;
    return p ? p->findChild<QChartView *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Takes the drawn charts away. AdvPolyPager1Change skips a view that still has a pane, so new
// results show only after this has run.
void Form5ResultsPart::clearprimingcharts()
{
    if (!AdvPolyPager1)
        return;
    // The last group is the Tables group, which has no charts.
    for (int g = 0; g < AdvPolyPager1->itemCount() - 1; ++g)
        if (kv::ui::PolyPager *pages = grouppages(AdvPolyPager1, g))
            for (int p = 0; p < pages->itemCount(); ++p)
                if (QChartView *view = primingchartview(g, p))
                    kv::primingcharts::clearchart(view);
}

// Draws at most one chart per pass, the one now in view, and leaves the others until their pages
// are opened. A missing choice of group or page is settled first by activating index 0, which
// calls this again, so the pass that made the choice returns without drawing.
void Form5ResultsPart::AdvPolyPager1Change()
{
    // Nothing to show before any side has lines.
    if (leftallfeatures[0] + leftfilterfeatures[0] + rightallfeatures[0] + rightfilterfeatures[0] == 0)
        return;
    const int group = AdvPolyPager1->activeIndex();
    if (group == kTablesGroup) {
        // Blank means not yet filled, or marked stale by a changed selection; otherwise the table
        // is kept.
        if (priminggrid->cellText(1, 0).isEmpty())
            fillpriminggrid();
        return;
    }
    if (group < 0) {
        AdvPolyPager1->setActiveIndex(0); // which comes back here
        return;
    }
    kv::ui::PolyPager *pages = grouppages(AdvPolyPager1, group);
    if (!pages)
        return;
    if (pages->activeIndex() < 0) {
        pages->setActiveIndex(0);
        return;
    }
    QChartView *view = primingchartview(group, pages->activeIndex());
    auto *list = pages->page(pages->activeIndex())->findChild<kv::ui::CheckList *>();
    if (!view || !list || kv::primingcharts::haspane(view))
        return;

    TForm5 &w = form();
    std::vector<kv::results::PrimingTableItem> items;
    QStringList captions;
    for (int i = 0; i < list->count(); ++i) {
        // Splits the tag that addprimingfeatureitem packed: 273 gives kind 1, code 17, and 1536
        // gives kind 6, code 0. Items and captions grow together, so one index means the same
        // check box in both.
        const int tag = kv::ui::CheckList::itemTag(list->item(i));
        items.push_back({(tag >> 8) & 255, tag & 255});
        captions << list->item(i)->text();
    }

    // The sides' shares, whole-corpus values and norms as the features table reads them.
    const bool twosides = !hidedualmode;
    const kv::results::PrimingTableSide lefttable = primingtableside(kv::Side::Left);
    const bool righthaslines = rightallfeatures[0] + rightfilterfeatures[0] > 0;
    // The right side's table values are read only when that side shows and has lines; otherwise an
    // empty default takes their place, which the loop below can copy from all the same.
    const kv::results::PrimingTableSide righttable =
        twosides && righthaslines ? primingtableside(kv::Side::Right) : kv::results::PrimingTableSide();
    kv::results::PrimingChartInput in;
    in.twosides = twosides;
    in.wholecorpus = ischecked(w.GraphsTabShowValuesforWholeCorpusCheckItem9);
    // A side filtered while the other has no check boxes is filtered all the same.
    in.left.filterstate = filtermode == lfsLeftfiltered || filtermode == lfsLeftFilteredRightNoCheckboxes ||
                          filtermode == lfsBothfiltered || filtermode == lfsComparemode;
    in.right.filterstate = filtermode == lfsRightfiltered || filtermode == lfsRightfilteredLeftNoCheckboxes ||
                           filtermode == lfsBothfiltered || filtermode == lfsComparemode;
    in.left.diy = ResultSource == rsLeftDIY || ResultSource == rsBothDIY;
    in.right.diy = ResultSource == rsRightDIY || ResultSource == rsBothDIY;
    // Both sides go through the same body, so a field added here is set for left and right alike.
    for (const bool left : {true, false}) {
        kv::results::PrimingChartSide &side = left ? in.left : in.right;
        const kv::results::PrimingTableSide &table = left ? lefttable : righttable;
        side.all = left ? leftallfeatures : rightallfeatures;
        side.filter = left ? leftfilterfeatures : rightfilterfeatures;
        side.hasSummary = table.hasSummary;
        side.summary = table.summary;
        side.name = (left ? leftsidesearchdisplaying : rightsidesearchdisplaying) + QStringLiteral(" (") +
                    (left ? leftsidecorpusdisplay : rightsidecorpusdisplay);
    }

    kv::results::PrimingNormInput norms;
    norms.samecorpus = thelastleftdb == thelastrightdb;
    norms.twosides = twosides;
    norms.righthaslines = righthaslines;
    norms.horizontal = ischecked(w.ChartHorizontal);
    norms.leftnorm = featurenormproportions(kv::Side::Left);
    norms.rightnorm = featurenormproportions(kv::Side::Right);

    // A label shared through Form7 serves as a ruler: the font must be set and the size adjusted
    // before height() is read below, or the layout would be worked out for another font.
    QLabel *measure = Form7->FontSizeHelper.get();
    measure->setFont(w.ChartFont);
    measure->adjustSize();

    kv::primingcharts::PrimingChart chart;
    chart.categories = captions;
    chart.horizontal = norms.horizontal;
    chart.bars = kv::results::primingbarseries(items, captions, in);
    chart.norms = kv::results::primingnormseries(items, norms);
    chart.layout =
        kv::results::primingchartlayout(chart.horizontal, w.width(), measure->height(), ischecked(w.fixyaxisCheckItem));
    kv::primingcharts::ChartStyle style;
    style.font = w.ChartFont;
    // The colours keep the order in which chartcolourbuttons lists the buttons.
    for (QPushButton *b : w.chartcolourbuttons())
        style.colours.append(w.colourfromvalue(w.chartbuttoncolour(b)));
    const QPalette palette = pages->listWidget()->palette();
    style.backgroundfrom = palette.color(QPalette::Base);
    style.backgroundto = palette.color(QPalette::Window);
    // The line grid's mouse handlers serve the chart too.
    w.bindpopupmenu(view);
    kv::primingcharts::drawprimingchart(view, chart, style);
}
