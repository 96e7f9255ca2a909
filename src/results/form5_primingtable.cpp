// The priming-features table on the Graphs tab's "Tables" group: one row per catalogue item and
// side, with the side's line counts, shares, whole-corpus share, corpus norm and evidence.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "primingtablerules.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/checklist.h"
#include "ui/polypager.h"
#include "ui/stringgrid.h"

#include <QListWidget>
#include <QStyle>

#include <cmath>

using kv::dataset::DataSet;
using kv::ui::StringGrid;

namespace {

// Builds the grid from the check lists on the pages of AdvPolyPager1's groups, and sends ticks
// made in the grid back to those lists. fillpriminggrid gathers one PrimingTableSide per side from
// the feature sets, the summary record and the norm tables, has primingpagevalues work out each
// page's figures and passes them row by row to addpriminggridrow. Both the fill and the tick
// handler walk only the groups with an index below kTablesGroup. Rows keep no pointer to their
// list item: the way back goes by the captions in columns 1 to 3. bindpriminggrid connects the
// formats, fonts and ticks.
constexpr int kTablesGroup = 6;

// Entry k the norm of feature k, -1 without one; the first row of a feature counts, as a
// lookup by code finds it.
std::array<int, 52> normproportions(DataSet &table)
{
    // Sized so that codes 1 to 51 index it directly; entry 0 stays -1, as codes below 1 are
    // skipped.
    std::array<int, 52> norms;
    norms.fill(-1);
    if (!table.isOpen() || table.isEmpty())
        return norms;
    const auto feature = table.findField(QStringLiteral("feature"));
    const auto proportion = table.findField(QStringLiteral("proportion"));
    if (!feature.isValid() || !proportion.isValid())
        return norms;
    // Kept apart from the norms because a stored -1 could not be told from an entry not yet met.
    // With two rows for feature 7, proportions 12 and then 30, entry 7 stays 12.
    std::array<bool, 52> seen{};
    for (table.first(); !table.eof(); table.next()) {
        const QString key = feature.asString();
        bool ok = false;
        const int code = key.toInt(&ok);
        // The last test drops texts such as "07", which parse as 7 but would not match in
        // normproportion, where the key is compared as text.
        if (!ok || code < 1 || code > 51 || seen[std::size_t(code)] || QString::number(code) != key)
            continue;
        seen[std::size_t(code)] = true;
        norms[std::size_t(code)] = proportion.asInteger();
    }
    return norms;
}

// Walks the table from its first row and stops at the first match, so the cursor is left there, or
// at the end when the code is absent. A closed or empty table, a missing field and an absent code
// all give -1.
int normproportion(DataSet &table, int code)
{
    if (!table.isOpen() || table.isEmpty())
        return -1;
    const auto feature = table.findField(QStringLiteral("feature"));
    const auto proportion = table.findField(QStringLiteral("proportion"));
    if (!feature.isValid() || !proportion.isValid())
        return -1;
    const QString key = QString::number(code);
    for (table.first(); !table.eof(); table.next())
        if (feature.asString() == key)
            return proportion.asInteger();
    return -1;
}

// A summary field that is missing or holds no number gives no value.
std::optional<double> summaryvalue(DataSet &summary, int code)
{
    // Code 12 reads the field "f12".
    const int field = summary.findField(QStringLiteral("f%1").arg(code)).index();
    if (field < 0)
        return std::nullopt;
    // Reads the row of the current record, so the caller must have made sure there is one;
    // primingtableside does this through hasSummary.
    const QVariant v = summary.valueAt(summary.viewRowOfCurrent(), field);
    bool ok = false;
    // A null leaves ok false and so ends as no value, not as 0. NaN and infinity are turned away
    // by the isfinite test.
    const double d = v.isNull() ? 0 : v.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Looks at direct children only, so a pager nested deeper in the page is not taken for the group's
// own. A null result means the group is to be skipped.
kv::ui::PolyPager *grouppages(kv::ui::PolyPager *groups, int group)
{
    QWidget *page = groups->page(group);
    return page ? page->findChild<kv::ui::PolyPager *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

int Form5ResultsPart::leftfeaturenormproportion(int code)
{
    return normproportion(Form2->LeftCorpusPrimingFreqsClientDataSet1, code);
}

int Form5ResultsPart::rightfeaturenormproportion(int code)
{
    return normproportion(Form2->RightCorpusPrimingFreqsClientDataSet2, code);
}

// Reads all norms in one pass over the side's table, where a lookup per code would scan it again
// each time.
std::array<int, 52> Form5ResultsPart::featurenormproportions(kv::Side side)
{
    return normproportions(side == kv::Side::Left ? Form2->LeftCorpusPrimingFreqsClientDataSet1
                                                  : Form2->RightCorpusPrimingFreqsClientDataSet2);
}

// The sides are judged by different state: the left by its search term list, the right by the
// counts in entry 0 of its two feature sets. A DIY source for that side or for both also counts as
// no data, and its rows then carry no figures.
bool Form5ResultsPart::primingtablehasdata(kv::Side side) const
{
    if (side == kv::Side::Left)
        return !leftsearchtermlist.isEmpty() && ResultSource != rsLeftDIY && ResultSource != rsBothDIY;
    return rightallfeatures[0] + rightfilterfeatures[0] > 0 && ResultSource != rsRightDIY && ResultSource != rsBothDIY;
}

kv::results::PrimingTableSide Form5ResultsPart::primingtableside(kv::Side side)
{
    const bool left = side == kv::Side::Left;
    kv::results::PrimingTableSide s;
    const featurearrayset &filter = left ? leftfilterfeatures : rightfilterfeatures;
    // Entry 0 of the filter set decides: from 1 up the filtered counts replace the whole set, at 0
    // the side falls back to all its features.
    s.filtered = filter[0] >= 1;
    s.set = s.filtered ? filter : (left ? leftallfeatures : rightallfeatures);
    DataSet &summary = left ? Form2->PrimingSummaryClientDataSet1 : Form2->PrimingSummaryClientDataSet2;
    // An open summary without records stands at its end and has no row to read, so it counts as no
    // summary.
    s.hasSummary = summary.isOpen() && !summary.eof();
    // Side B has norms of its own only when its last search used another corpus.
    const bool ownnorms = !left && thelastleftdb != thelastrightdb;
    s.norm = featurenormproportions(ownnorms ? kv::Side::Right : kv::Side::Left);
    if (s.hasSummary)
        for (int code = 1; code <= kv::concordance::kPrimingFeatureCount; ++code)
            s.summary[std::size_t(code)] = summaryvalue(summary, code);
    s.evidence = left ? leftprimingset : rightprimingset;
    const auto &ll = left ? leftprimingsetll : rightprimingsetll;
    // std::copy checks no bounds: s.ll must have at least as many entries as the side's set.
    std::copy(ll.begin(), ll.end(), s.ll.begin());
    return s;
}

void Form5ResultsPart::addpriminggridrow(const QString &group, const QString &page, const QString &item, kv::Side side,
                                         const kv::results::PrimingTableValues *values)
{
    StringGrid *grid = priminggrid;
    // The last row is reused while its column 1 is empty. From one blank row the first call writes
    // row 0, and the second finds text there and sets the count to 2; with no rows at all, -1
    // becomes row 0. The group caption must therefore not be empty, or the next call writes over
    // the row.
    int row = grid->rowCount() - 1;
    if (row < 0 || !grid->cellText(1, row).isEmpty())
        grid->setRowCount(++row + 1);
    grid->setCell(1, row, group);
    grid->setCell(2, row, page);
    grid->setCell(3, row, item);
    // Without values the row still names its item, but columns 5 to 11 stay unset.
    if (!values)
        return;
    const bool left = side == kv::Side::Left;
    const bool filtered = (left ? leftfilterfeatures : rightfilterfeatures)[0] >= 1;
    grid->setCell(5, row,
                  (left ? leftsidesearchdisplaying : rightsidesearchdisplaying) + QStringLiteral(" (") +
                      (left ? leftsidecorpusdisplay : rightsidecorpusdisplay) +
                      (filtered ? QStringLiteral(") filtered results") : QStringLiteral(")")));
    grid->setCell(6, row, values->setFreq);
    grid->setCell(7, row, values->setPercent);
    if (values->allPercent)
        grid->setCell(8, row, *values->allPercent);
    // An absent norm must leave this cell empty, as GroupedGridsGetCellColor tests its text to
    // choose the bold count.
    if (values->normPercent)
        grid->setCell(9, row, *values->normPercent);
    if (values->ll)
        grid->setCell(10, row, *values->ll);
    if (!values->bayes.isEmpty())
        grid->setCell(11, row, values->bayes);
}

void Form5ResultsPart::fillpriminggrid()
{
    resetpriminggrid();
    // The test is on the left side alone: without left features the grid stays as the reset leaves
    // it, whatever the right side holds.
    if (leftallfeatures[0] + leftfilterfeatures[0] == 0)
        return;
    StringGrid *grid = priminggrid;
    {
        // A row that raises leaves the grid painted again.
        const kv::ui::StringGridFill fill(grid);
        const bool twosides = !hidedualmode;
        const bool lefthasdata = primingtablehasdata(kv::Side::Left);
        const bool righthasdata = twosides && primingtablehasdata(kv::Side::Right);
        const kv::results::PrimingTableSide left = primingtableside(kv::Side::Left);
        const kv::results::PrimingTableSide right =
            righthasdata ? primingtableside(kv::Side::Right) : kv::results::PrimingTableSide();
        for (int g = 0; g < kTablesGroup && g < AdvPolyPager1->itemCount(); ++g) {
            kv::ui::PolyPager *pages = grouppages(AdvPolyPager1, g);
            if (!pages)
                continue;
            const QString groupcaption = AdvPolyPager1->itemCaption(g);
            for (int p = 0; p < pages->itemCount(); ++p) {
                auto *list = pages->page(p)->findChild<kv::ui::CheckList *>();
                if (!list)
                    continue;
                const QString pagecaption = pages->itemCaption(p);
                std::vector<kv::results::PrimingTableItem> items;
                for (int i = 0; i < list->count(); ++i) {
                    // The tag packs two numbers into its low two bytes: 773 is 3 * 256 + 5 and
                    // gives the pair 3 and 5.
                    const int tag = kv::ui::CheckList::itemTag(list->item(i));
                    items.push_back({(tag >> 8) & 255, tag & 255});
                }
                // The values are read by list index below, so items must keep the order of the
                // list, with one entry for each list item.
                const auto leftvalues = kv::results::primingpagevalues(items, left);
                const auto rightvalues =
                    righthasdata ? kv::results::primingpagevalues(items, right) : decltype(leftvalues)();
                for (int i = 0; i < list->count(); ++i) {
                    QListWidgetItem *item = list->item(i);
                    addpriminggridrow(groupcaption, pagecaption, item->text(), kv::Side::Left,
                                      lefthasdata ? &leftvalues[std::size_t(i)] : nullptr);
                    // Set before the right side's row is added, because the row is found as the
                    // last one. The right side's row gets no check box.
                    grid->setCellCheckBox(4, grid->rowCount() - 1, kv::ui::CheckList::isChecked(item));
                    if (twosides)
                        addpriminggridrow(groupcaption, pagecaption, item->text(), kv::Side::Right,
                                          righthasdata ? &rightvalues[std::size_t(i)] : nullptr);
                }
            }
        }
    }
    for (int c = 1; c < grid->columnCount(); ++c)
        if (c != 4)
            grid->growColumn(c);
    grid->growColumn(4);
    // The column holds nothing but the check boxes, which the text measure does not see.
    const int box = grid->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grid) + 8;
    // The box is the style's indicator width plus 8: a 16 pixel indicator asks for at least 24,
    // and a wider column is left alone.
    if (grid->columnWidth(4) < box)
        grid->setColumnWidth(4, box);
}

// Column 6 holds counts and 7 to 9 shares, where the doubled percent sign stands for one printed
// sign. Columns not named here get an empty format.
QString Form5ResultsPart::PrimingGridAdvStringGridGetFloatFormat(int column) const
{
    if (column == 6)
        return QStringLiteral("%.n");
    if (column >= 7 && column <= 9)
        return QStringLiteral("%.n%%");
    if (column == 10)
        return QStringLiteral("%.2f");
    return {};
}

// Changes only the font: item captions are italic, and a count is bold just where column 9 shows a
// norm, so rows added without values stay plain.
void Form5ResultsPart::GroupedGridsGetCellColor(int column, int row, QFont &font) const
{
    if (row < 0)
        return;
    if (column == 3)
        font.setItalic(true);
    else if (column == 6 && !priminggrid->cellText(9, row).isEmpty())
        font.setBold(true);
}

void Form5ResultsPart::priminggridCheckBoxChange(int column, int row, bool checked)
{
    if (column != 4 || leftallfeatures[0] + leftfilterfeatures[0] == 0)
        return;
    // The three captions are the key back to the list item, so they must stay exactly as
    // fillpriminggrid wrote them.
    StringGrid *grid = priminggrid;
    const QString group = grid->cellText(1, row), page = grid->cellText(2, row), caption = grid->cellText(3, row);
    for (int g = 0; g < kTablesGroup && g < AdvPolyPager1->itemCount(); ++g) {
        kv::ui::PolyPager *pages = grouppages(AdvPolyPager1, g);
        if (!pages || AdvPolyPager1->itemCaption(g) != group)
            continue;
        for (int p = 0; p < pages->itemCount(); ++p) {
            auto *list = pages->page(p)->findChild<kv::ui::CheckList *>();
            if (!list || pages->itemCaption(p) != page)
                continue;
            // No stop at the first hit: items with the same caption on matching pages all take the
            // new state.
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == caption)
                    list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// The callbacks capture this object, so it must live as long as the grid can call them.
void Form5ResultsPart::bindpriminggrid()
{
    StringGrid *grid = priminggrid;
    grid->floatFormat = [this](int column, int, double) { return PrimingGridAdvStringGridGetFloatFormat(column); };
    grid->cellFont = [this](int column, int row, QFont &font) { GroupedGridsGetCellColor(column, row, font); };
    grid->checkBoxChanged = [this](int column, int row, bool checked) {
        kv::system::guarded("priminggridCheckBoxChange", [&] { priminggridCheckBoxChange(column, row, checked); });
    };
    connect(AdvPolyPager1, &kv::ui::PolyPager::changed, this,
            kv::system::guard("AdvPolyPager1Change", [this] { AdvPolyPager1Change(); }));
}
