// The one- and two-sided layouts of the result pages and the exchange of the two sides.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/minihtml.h"
#include "ui/pager.h"

#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

#include <array>
#include <utility>

using kv::Side;
using kv::dataset::DataSet;
using namespace kv::form;

namespace {

constexpr int kRankingBoxWidth = 200, kNarrowRankingBoxWidth = 125; // narrow: "Match left side" still reads

// The per-side tables of the data hub, side A's first, in the order they are exchanged.
std::array<std::pair<DataSet *, DataSet *>, 13> sidetables(TForm2 &h)
{
    // The array's size is fixed at 13: a pair left out of this list would still exist as two null
    // pointers, and the loops in swapleftrightresults dereference every pair.
    return {{{&h.LeftLinesClientDataSet1, &h.RightLinesClientDataSet1},
             {&h.PrimingsClientDataSet1, &h.PrimingsClientDataSet2},
             {&h.PrimingSummaryClientDataSet1, &h.PrimingSummaryClientDataSet2},
             {&h.MWUListClientDataSet1, &h.MWUListClientDataSet2},
             {&h.KeyTagClientDataSet1, &h.KeyTagClientDataSet2},
             {&h.SemanticTagsClientDataSet1, &h.SemanticTagsClientDataSet2},
             {&h.CategorySummaryClientDataSet1, &h.CategorySummaryClientDataSet2},
             {&h.KeyAssocClientDataSet1, &h.KeyAssocClientDataSet2},
             {&h.MiCollocationsClientDataSet1, &h.MiCollocationsClientDataSet2},
             {&h.ClustersClientDataSet1, &h.ClustersClientDataSet2},
             {&h.DeltapCollocationsClientDataSet1, &h.DeltapCollocationsClientDataSet2},
             {&h.LeftCorpusPrimingFreqsClientDataSet1, &h.RightCorpusPrimingFreqsClientDataSet2},
             {&h.LeftCorpusCategoriesClientDataSet1, &h.RightCorpusCategoriesClientDataSet2}}};
}

// Only the two one-sided values trade places. Both and neither read the same from either side, so
// they pass through unchanged.
TResultSource exchangedsource(TResultSource s)
{
    return s == rsLeftDIY ? rsRightDIY : s == rsRightDIY ? rsLeftDIY : s;
}

// Side B takes side A's DIY mark.
TResultSource copiedsource(TResultSource s)
{
    // With rsRightDIY side A is not DIY, so after the copy neither side is. rsBothDIY and
    // rsNeitherDIY already have equal sides and stay as they are.
    return s == rsLeftDIY ? rsBothDIY : s == rsRightDIY ? rsNeitherDIY : s;
}

TLinesFilterState mirroredstate(TLinesFilterState s)
{
    switch (s) {
    case lfsLeftfiltered:
        return lfsRightfiltered;
    case lfsRightfiltered:
        return lfsLeftfiltered;
    case lfsLeftFilteredRightNoCheckboxes:
        return lfsRightfilteredLeftNoCheckboxes;
    case lfsRightfilteredLeftNoCheckboxes:
        return lfsLeftFilteredRightNoCheckboxes;
    // States that name no single side, compare mode among them, are their own mirror image.
    default:
        return s;
    }
}

// A table's filter text and its on/off flag, held outside the table while the rows underneath are
// exchanged.
struct LineFilter {
    QString expression;
    bool on = false;
};

// Reads the filter before switching it off, so the caller gets the state as it was. A closed table
// is only read, not changed.
LineFilter takefilter(DataSet &t)
{
    LineFilter f{t.filter(), t.filtered()};
    if (t.isOpen())
        t.setFiltered(false);
    return f;
}

void applyfilter(DataSet &t, const LineFilter &f)
{
    if (!t.isOpen())
        return;
    // The expression goes in before the flag, so filtering never starts on the text left from the
    // other side's rows. The cursor then goes to the first row the filter lets through.
    t.setFilter(f.expression);
    t.setFiltered(f.on);
    t.first();
}

template <typename W> void swapshown(W *a, W *b)
{
    // isHidden tells the widget's own setting. isVisible would also be false for a shown widget on
    // a page that is not in front, and a swap made from another page would then hide both.
    const bool ahidden = a->isHidden();
    a->setVisible(!b->isHidden());
    b->setVisible(!ahidden);
}

// Exchanges the value and the shown state but not the range, so a value arrives unchanged only if
// both widgets have the same range.
template <typename W> void swapvalues(W *a, W *b)
{
    const int kept = a->value();
    a->setValue(b->value());
    b->setValue(kept);
    swapshown(a, b);
}

void swapcaptions(QPushButton *a, QPushButton *b)
{
    const QString text = a->text();
    a->setText(b->text());
    b->setText(text);
    // The Tag property belongs to the caption and moves with it; a button with the new text and
    // the old Tag would describe two different categories.
    const QVariant tag = a->property("Tag");
    a->setProperty("Tag", b->property("Tag"));
    b->setProperty("Tag", tag);
}

void swapitems(QListWidget *a, QListWidget *b)
{
    // Side A's items are set aside first, because side B's are added to the same list. With x, y
    // in A and z in B, kept holds x, y; A becomes z and B becomes x, y, each in its old order.
    // takeItem gives up ownership and addItem hands it to the other list, so no item is copied or
    // deleted.
    QList<QListWidgetItem *> kept;
    while (a->count() > 0)
        kept.append(a->takeItem(0));
    while (b->count() > 0)
        a->addItem(b->takeItem(0));
    for (QListWidgetItem *item : kept)
        b->addItem(item);
}

// The Associates page's categories of a side were drawn from the side's own summary when its
// results were shown: they change sides with the tables they came from.
void swapcategorybars(TForm5::CategoryBars &a, TForm5::CategoryBars &b)
{
    swapcaptions(a.TopCategoryButton, b.TopCategoryButton);
    swapcaptions(a.SecondCategoryButton, b.SecondCategoryButton);
    // The bars exchange visibility along with their values, so a bar hidden on one side is hidden
    // on the other afterwards. The buttons exchange only caption and Tag.
    swapvalues(a.TopCategoryBar, b.TopCategoryBar);
    swapvalues(a.SecondCategoryBar, b.SecondCategoryBar);
    swapvalues(a.OtherCategoryBar, b.OtherCategoryBar);
    swapvalues(a.TopCategoryNorm, b.TopCategoryNorm);
    swapvalues(a.SecondCategoryNorm, b.SecondCategoryNorm);
    swapvalues(a.OtherCategoryNorm, b.OtherCategoryNorm);
    swapitems(a.EmptyCategoryList, b.EmptyCategoryList);
    swapcaptions(a.EmptyCategoryButton, b.EmptyCategoryButton);
}

void movetobar(QPushButton *b, QWidget *bar)
{
    // The old layout has to let go of the button before another takes it. A button without a
    // parent, or whose parent has no layout, skips this step.
    if (QWidget *old = b->parentWidget(); old && old->layout())
        old->layout()->removeWidget(b);
    barLayout(bar)->addWidget(b); // after the bar's stretch: its right end
    // Qt hides a widget when its parent changes, so the button must be shown again.
    b->show();
}

} // namespace

// The pages must have built their bars before this runs. The width loop at the end finds only
// buttons that are already direct children of the two line bars, so a button added later keeps the
// style's least width.
void Form5ConcordancePart::setupsidecontrols()
{
    // Makes one "A | B" button at the end of a page's bar. All five share one click handler, since
    // the layout they switch is common to all the result pages.
    auto splitter = [this](const char *name, QWidget *bar) {
        QPushButton *b = button(name, QStringLiteral("A | B"), nullptr,
                                QStringLiteral("Split: Show one or two sides of the results"));
        barLayout(bar)->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                kv::system::guard("PrimingDockSplitterButtonClick", [this] { PrimingDockSplitterButtonClick(); }));
        return b;
    };
    KWICViewSplitterButton = splitter("KWICViewSplitterButton", KWICTabToolbar);
    CollocationsViewSplitterButton = splitter("CollocationsViewSplitterButton", form().CollocationsTopPanel);
    TagsViewSplitterButton = splitter("TagsViewSplitterButton", form().LabelsTabTopPanel);
    AssociatesViewSplitterButton = splitter("AssociatesViewSplitterButton", form().AssociatesTabTopPanel);
    FrequenciesAdvGlowSplitterButton = splitter("FrequenciesAdvGlowSplitterButton", FrequencyTabTopPanel);

    SwapButtononRightLines = button("SwapButtononRightLines", QStringLiteral("Swap"), nullptr,
                                    QStringLiteral("Swap: Swap the left and right search results"));
    barLayout(KWICTabRightToolBar)->insertWidget(0, SwapButtononRightLines);
    connect(SwapButtononRightLines, &QPushButton::clicked, this,
            kv::system::guard("SwapButtononRightLinesClick", [this] { SwapButtononRightLinesClick(); }));

    FilterAdvGlowButton =
        button("FilterAdvGlowButton", QStringLiteral("Filter"), nullptr,
               QStringLiteral("Filter settings: Show buttons to select and filter concordance lines."));
    FilterAdvGlowButton->setCheckable(true);
    FilterAdvGlowButton->setMinimumWidth(48); // the caption and the bar's margins decide the rest
    barLayout(KWICTabToolbar)->addWidget(FilterAdvGlowButton);
    setupfiltermenu();
    // Two sides share the window: the buttons of their bars are as wide as their captions, not
    // the style's usual least width.
    for (QWidget *bar : {KWICTabToolbar, KWICTabRightToolBar})
        for (QPushButton *b : bar->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            b->setMinimumWidth(std::max(b->minimumWidth(), b->fontMetrics().horizontalAdvance(b->text()) + 20));
}

// Switches the result pages between one side (true) and two (false). hidedualmode holds the layout
// in force and is set only near the end, after the panels have changed.
void Form5ConcordancePart::setcomparelayout(bool single)
{
    if (single == hidedualmode)
        return;
    needresizeorredraw = true;
    TForm5 &w = form();
    // A zero in the first of side B's feature counts is taken as no results. Compare mode is let
    // through, because there both sides hold the same lines.
    if (!single && w.rightallfeatures[0] == 0 && filtermode != lfsComparemode) {
        // Side B has nothing to show: offer its search box instead.
        allowmaintabchanges = true;
        MainOfficePager->setActivePage(SearchTab);
        // With a ConnectionStatus of 255 the Search tab still opens, but side B's box is neither
        // brought up nor given the focus.
        if (ConnectionStatus != 255) {
            SearchWordsorTagsAdvOfficePager1->setActivePage(SearchWordsOfficePage);
            RightSideSearchBoxAdvEdit->setFocus();
        }
        // hidedualmode is still true here, so the pages stay one-sided and the next click on a
        // splitter button asks for two sides again.
        return;
    }
    const std::array splitters = {KWICViewSplitterButton, CollocationsViewSplitterButton, TagsViewSplitterButton,
                                  AssociatesViewSplitterButton, FrequenciesAdvGlowSplitterButton};
    // The splitter buttons stay out of sight while the panels beside them change and come back
    // once all are set.
    for (QPushButton *b : splitters)
        if (b)
            b->hide();
    KWICViewRightPanel->setVisible(!single);
    // Two toolbars share the window: the sort boxes give up room rather than be covered by the
    // buttons beside them; their lists keep the full width.
    for (QComboBox *box : {RankingMethodAdvSmoothComboBox1, RightSideRankingAdvSmoothComboBox2})
        box->setMinimumWidth(single ? kRankingBoxWidth : kNarrowRankingBoxWidth);
    // Must follow the change of the right panel, since the card panels are sized by whether two
    // sides are shown.
    fitcardpanels();
    if (FilterAdvGlowButton) {
        const bool twosides = !KWICViewRightPanel->isHidden();
        // The parent is checked so that the button moves only when it sits in the wrong bar. It
        // belongs at the right end of the rightmost visible bar: side B's with two sides, side A's
        // with one.
        if (twosides && FilterAdvGlowButton->parentWidget() == KWICTabToolbar)
            movetobar(FilterAdvGlowButton, KWICTabRightToolBar);
        else if (!twosides && FilterAdvGlowButton->parentWidget() == KWICTabRightToolBar)
            movetobar(FilterAdvGlowButton, KWICTabToolbar);
    }
    // In compare mode only the Lines page has two sides.
    const bool other = filtermode == lfsComparemode ? true : single;
    // In compare mode with single false, other is true: the Lines page shows its right panel while
    // these four stay hidden.
    for (QWidget *panel : {CollocationsMainRightPanel, TagsMainRightPanel, AssociatesMainRightPanel,
                           w.FrequenciesMainRightAdvSmoothPanel})
        if (panel)
            panel->setVisible(!other);
    for (QPushButton *b : splitters)
        if (b)
            b->show();
    hidedualmode = single;
    w.needprimingdockupdateright = true;
    w.updateprimingdock(Side::Right, false);
    w.MainOfficePagerChange();
    relayout();
}

void Form5ConcordancePart::PrimingDockSplitterButtonClick()
{
    // The filters are cleared before hidedualmode is read, so the toggle starts from whatever
    // layout and filter state the clearing leaves.
    clearlinefilters();
    setcomparelayout(!hidedualmode);
}

// Exchanges the tables' stores instead of copying rows. Being open or closed changes sides too: if
// only one table was open, the other is open afterwards and the first is closed. Two closed tables
// stay closed.
void Form5ConcordancePart::swapclientdatasets(DataSet &a, DataSet &b)
{
    // The rows change hands whole, whatever either table's filter shows.
    if (b.isOpen()) {
        // Keeps side B's store alive while b is opened on a's. For a moment both tables share a's
        // store, until a is opened on the kept one.
        std::shared_ptr<kv::dataset::TableStore> kept = b.sharedStore();
        if (a.isOpen()) {
            b.openStore(a.sharedStore());
            b.setLogChanges(false);
        } else {
            b.close();
        }
        a.openStore(std::move(kept));
        a.setLogChanges(false);
    } else if (a.isOpen()) {
        // b takes the store before a is closed, while a still has it to give.
        b.openStore(a.sharedStore());
        b.setLogChanges(false);
        a.close();
    }
}

void Form5ConcordancePart::copyclientdataset(DataSet &a, DataSet &b)
{
    // A copy of its own: marking one side must not mark the other.
    if (a.isOpen()) {
        b.setData(a.data());
        b.setLogChanges(false);
    } else if (b.isOpen()) {
        // When side A has no table, side B's is closed as well, so that B does not keep results A
        // lacks.
        b.close();
    }
}

// Either way the tables move together with the commands, ids, limits and titles that describe
// them; a new per-side value has to be added to both branches. Copying leaves side A as it was.
void Form5ConcordancePart::swapleftrightresults(bool swap)
{
    TForm5 &w = form();
    TForm2 &h = *Form2;
    if (swap) {
        ResultSource = exchangedsource(ResultSource);
        std::swap(LeftDIYwasCompareDIYCorpus, RightDIYwasCompareDIYCorpus);
        std::swap(thelastleftcommand, thelastrightcommand);
        std::swap(thelastleftdb, thelastrightdb);
        std::swap(thelastleftids, thelastrightids);
        std::swap(thelastlefttype, thelastrighttype);
        // The lines take their filter with them, so each side still shows the lines it showed.
        const LineFilter leftfilter = takefilter(h.LeftLinesClientDataSet1);
        // Both filters must be read before the loop, because afterwards each table holds the other
        // side's rows.
        const LineFilter rightfilter = takefilter(h.RightLinesClientDataSet1);
        for (auto [a, b] : sidetables(h))
            swapclientdatasets(*a, *b);
        // The filters are applied crosswise. If side A was filtered and side B was not, B now
        // shows the filtered lines and A all of its own.
        applyfilter(h.LeftLinesClientDataSet1, rightfilter);
        applyfilter(h.RightLinesClientDataSet1, leftfilter);
        // The state has to turn with the filters: lfsLeftfiltered becomes lfsRightfiltered, or the
        // program would take the wrong side for the filtered one.
        filtermode = mirroredstate(filtermode);
        std::swap(w.leftallfeatures, w.rightallfeatures);
        std::swap(w.leftfilterfeatures, w.rightfilterfeatures);
        std::swap(w.leftprimingset, w.rightprimingset);
        std::swap(w.leftprimingsetll, w.rightprimingsetll);
        w.needprimingdockupdateleft = true;
        w.needprimingdockupdateright = true;
        std::swap(leftmwulimit, rightmwulimit);
        std::swap(theconfirmedleftfrequency, theconfirmedrightfrequency);
        const QString lefttitle = LeftLinesHTMLabel3->html();
        LeftLinesHTMLabel3->setHtml(RightLinesHTMLabel4->html());
        RightLinesHTMLabel4->setHtml(lefttitle);
        std::swap(leftsidemicoldisplay, rightsidemicoldisplay);
        std::swap(leftsidesearchdisplaying, rightsidesearchdisplaying);
        std::swap(leftsidecorpusdisplay, rightsidecorpusdisplay);
        // The other pages repeat the Lines page's titles, so this comes after those two have been
        // exchanged. The Collocations titles are not carried over but emptied on both sides.
        for (kv::ui::MiniHtmlLabel *l : {LeftTagsHTMLabel7, LeftAssociatesHTMLabel9, LeftFrequenciesHTMLabel1})
            l->setHtml(LeftLinesHTMLabel3->html());
        for (kv::ui::MiniHtmlLabel *l : {RightTagsHTMLabel8, RightAssociatesHTMLabel10, RightFrequenciesHTMLabel2})
            l->setHtml(RightLinesHTMLabel4->html());
        LeftCollocationsHTMLabel5->setHtml(QString());
        RightCollocationsHTMLabel6->setHtml(QString());
        swapcategorybars(w.LeftAssociates, w.RightAssociates);
        // Each side keeps its chosen order, applied to the lines it now holds; as with the
        // user's own choice every line is numbered, not only those its filter shows.
        if (h.LeftLinesClientDataSet1.isOpen())
            RankingMethodAdvSmoothComboBox1CloseUp(RankingMethodAdvSmoothComboBox1);
        if (h.RightLinesClientDataSet1.isOpen())
            RightSideRankingAdvSmoothComboBox2CloseUp(RightSideRankingAdvSmoothComboBox2);
    } else {
        ResultSource = copiedsource(ResultSource);
        RightDIYwasCompareDIYCorpus = LeftDIYwasCompareDIYCorpus;
        // The tables are copied row for row, so later marks or filters on one side leave the other
        // alone.
        for (auto [a, b] : sidetables(h))
            copyclientdataset(*a, *b);
        thelastrightcommand = thelastleftcommand;
        thelastrightdb = thelastleftdb;
        thelastrightids = thelastleftids;
        thelastrighttype = thelastlefttype;
        rightmwulimit = leftmwulimit;
        theconfirmedrightfrequency = theconfirmedleftfrequency;
        RightLinesHTMLabel4->setHtml(LeftLinesHTMLabel3->html());
        rightsidemicoldisplay = leftsidemicoldisplay;
        rightsidesearchdisplaying = leftsidesearchdisplaying;
        rightsidecorpusdisplay = leftsidecorpusdisplay;
        for (kv::ui::MiniHtmlLabel *l : {RightTagsHTMLabel8, RightAssociatesHTMLabel10, RightFrequenciesHTMLabel2})
            l->setHtml(RightLinesHTMLabel4->html());
        RightCollocationsHTMLabel6->setHtml(QString());
    }
    // The mark counts come from the rows each table now holds, so they are taken last, after a
    // swap and after a copy alike.
    recountmarkedlines();
}

void Form5ConcordancePart::SwapButtononRightLinesClick()
{
    // Outside compare mode the two sides hold different results, and everything belonging to them
    // has to be exchanged.
    if (filtermode != lfsComparemode) {
        swapleftrightresults(true);
    } else {
        // Both sides hold the same lines: only which part each shows changes.
        TForm2 &h = *Form2;
        DataSet &left = h.LeftLinesClientDataSet1;
        DataSet &right = h.RightLinesClientDataSet1;
        const LineFilter leftfilter = takefilter(left);
        const LineFilter rightfilter = takefilter(right);
        // Only the expressions cross over; the flag is set to true whatever it was before. If the
        // left showed part P and the right part Q, the left now shows Q and the right P, both
        // filtered.
        applyfilter(left, {rightfilter.expression, true});
        applyfilter(right, {leftfilter.expression, true});
        // The filtered feature counts depend on the lines each side shows, so they are recounted
        // once both new filters are on. The full swap exchanges the stored counts instead.
        form().recountfilteredfeatures(Side::Left);
        form().recountfilteredfeatures(Side::Right);
        recountmarkedlines();
    }
    // Needed on both paths, since each has changed the lines the grids show.
    layoutresultgrids();
}
