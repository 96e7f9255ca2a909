// The priming-feature norms of the main corpus (type 7): each feature of the catalogue with its
// corpus-wide frequency and proportion, grouped as the catalogue groups them.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"
#include "resulttablerules.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/checklist.h"
#include "ui/polypager.h"
#include "ui/stringgrid.h"

using kv::dataset::DataSet;
using kv::ui::StringGrid;

namespace {

// The place of the rows being added: the sub-group they belong to and the item's position in it.
struct NormsWalk {
    StringGrid *grid = nullptr;
    // Running sums for the rows of one sub-group page; fillfeatureproportiongrid resets them
    // before each page.
    kv::results::FeatureNormsList sums;
    QString subgroup;
    int position = 0;
    // Codes come from a masked byte and are never negative, so -1 makes the first row look up its
    // figures.
    int lastcode = -1;
    qint64 freq = 0;
    // Stays at -1 when the lookup finds no record for the code.
    int proportion = -1;
    qint64 corpussize = 0;
};

} // namespace

void Form5ResultsPart::buildnormsbutton(QBoxLayout *layout)
{
    AdvGlowButton23 = kv::form::button("AdvGlowButton23", QStringLiteral("Show Norms for current corpus"));
    layout->addWidget(AdvGlowButton23);
    connect(AdvGlowButton23, &QPushButton::clicked, this,
            kv::system::guard("AdvGlowButton23Click", [this] { AdvGlowButton23Click(); }));
}

void Form5ResultsPart::AdvGlowButton23Click()
{
    const QString corpus =
        kv::dataset::currentFieldText(Form2->CorporaAvailableClientDataSet, QStringLiteral("corpus_display_name"));
    populateresearchtoolsresultsgrid(7, QStringLiteral("Norms for ") + corpus, QString());
}

// Scans the table from the start for the feature code. If the table is closed, the field is
// missing or no record matches, the caller gets 0 and -1. The search moves the table's current
// record.
void Form5ResultsPart::featurenormandfreq(int code, qint64 &freq, int &proportion)
{
    freq = 0;
    proportion = -1;
    DataSet &table = Form2->PrimingFreqsClientDataSet;
    if (!table.isOpen())
        return;
    const auto feature = table.findField(QStringLiteral("feature"));
    if (!feature.isValid())
        return;
    // The comparison is between texts, so the code is converted once, before the loop.
    const QString key = QString::number(code);
    for (table.first(); !table.eof(); table.next())
        if (feature.asString() == key) {
            freq = table.fieldByName(QStringLiteral("freq")).asLargeInt();
            proportion = table.fieldByName(QStringLiteral("proportion")).asInteger();
            return;
        }
}

namespace {

void addfeatureproportionrow(Form5ResultsPart &w, NormsWalk &walk, const QString &group, const QString &subgroup,
                             const QString &feature, int code, int kind)
{
    // Such items get no row and do not advance the position, so the numbering of the remaining
    // items has no gaps.
    if (code >= 52)
        return;
    // Positions count from 1 within a sub-group: three items get 1, 2 and 3, and the first item of
    // the next sub-group gets 1 again.
    walk.position = subgroup == walk.subgroup ? walk.position + 1 : 1;
    walk.subgroup = subgroup;
    StringGrid *grid = walk.grid;
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    grid->setCell(1, row, group);
    grid->setCell(2, row, subgroup);
    grid->setCell(3, row, feature);
    // Neighbouring items with the same code reuse the figures kept in the walk, which saves
    // another scan of the table.
    if (code != walk.lastcode) {
        w.featurenormandfreq(code, walk.freq, walk.proportion);
        walk.lastcode = code;
    }
    const kv::results::FeatureNorm norm =
        walk.sums.row(code, kind, walk.position, walk.freq, walk.proportion, walk.corpussize);
    // A feature the corpus counts lack shows no figures, nor do the rows that add it up.
    if (!norm.known)
        return;
    grid->setCell(4, row, double(norm.freq));
    grid->setCell(5, row, double(norm.proportion));
}

} // namespace

// Leaves the grid untouched unless both tables are open. Otherwise it sums the corpus size, then
// walks groups, sub-group pages and list items in catalogue order, adding a row for each accepted
// item.
void Form5ResultsPart::fillfeatureproportiongrid(StringGrid *grid)
{
    DataSet &categories = Form2->CategoriesClientDataSet;
    if (!categories.isOpen() || !Form2->PrimingFreqsClientDataSet.isOpen())
        return;
    NormsWalk walk;
    walk.grid = grid;
    const auto tokens = categories.fieldByName(QStringLiteral("cb_token_count"));
    // The corpus size is the sum of the token counts of all categories and must be complete before
    // the first row is added.
    for (categories.first(); !categories.eof(); categories.next())
        walk.corpussize += tokens.asLargeInt();

    kv::ui::StringGridFill fill(grid);
    grid->clearGrid();
    grid->setSortIndicatorShown(false);
    grid->setAutoNumberRows(true);
    grid->setColumnCount(6);
    grid->setHeaders({QString(), QStringLiteral("Group"), QStringLiteral("Sub Group"), QStringLiteral("Feature"),
                      QStringLiteral("Freq."), QStringLiteral("Proportion")});
    grid->setDefaultFloatFormat(QStringLiteral("%.0n"));

    // The catalogue's last group holds the tables, not features.
    const int groups = AdvPolyPager1->itemCount();
    // With five groups this visits 0 to 3; with one group or none the loop does not run.
    for (int g = 0; g + 1 < groups; ++g) {
        auto *pages = AdvPolyPager1->page(g)->findChild<kv::ui::PolyPager *>();
        if (!pages)
            continue;
        for (int p = 0; p < pages->itemCount(); ++p) {
            // A fresh start for each page, so no sub-group's sums run on into the next.
            walk.sums = {};
            auto *list = pages->page(p)->findChild<kv::ui::CheckList *>();
            if (!list)
                continue;
            for (int i = 0; i < list->count(); ++i) {
                // The tag packs two numbers: the low eight bits are the feature code and the bits
                // above them the kind. A tag of 0x0205 gives code 5 and kind 2.
                const int tag = kv::ui::CheckList::itemTag(list->item(i));
                addfeatureproportionrow(*this, walk, AdvPolyPager1->itemCaption(g), pages->itemCaption(p),
                                        list->item(i)->text(), tag & 0xFF, tag >> 8);
            }
        }
    }
    // Widths are set after the rows are in place, so that growing and fitting work on the final
    // contents.
    grid->setShownColumnWidth(0, 1);
    for (int c : {3, 2, 1, 4})
        grid->growColumn(c);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->fitColumn(c);
}
