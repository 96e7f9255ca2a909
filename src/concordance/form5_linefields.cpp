// Preparing the display fields of a side's lines.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "linefields.h"
#include "primingfeatures.h"

#include "dataset/dataset.h"
#include "dataset/tablestore.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QSet>
#include <QStyle>
#include <QTableView>

using kv::dataset::DataSet;

namespace {

// Widens the node column (2) of a line grid to its longest node; it is never narrowed here.
void grownodecolumn(QTableView *grid, DataSet &lines)
{
    constexpr int kNodeColumn = 2;
    if (!grid || !grid->model() || grid->model()->columnCount() <= kNodeColumn || !lines.isOpen())
        return;
    const kv::dataset::TableStore &store = *lines.store();
    const int field = store.fieldIndex(u"NodeString");
    if (field < 0)
        return;
    const kv::dataset::Column &column = *store.columns[std::size_t(field)];
    if (column.type() != kv::dataset::FieldType::String)
        return;
    const auto &nodes = static_cast<const kv::dataset::BytesColumn &>(column);

    QFont font = grid->font();
    font.setBold(true); // the node column is drawn bold
    const QFontMetrics metrics(font);
    QSet<QByteArrayView> seen;
    int widest = 0;
    for (const kv::dataset::RowId row : store.natural) {
        if (nodes.isNull(row))
            continue;
        const QByteArrayView node = nodes.get(row);
        if (seen.contains(node))
            continue;
        seen.insert(node);
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(node)));
    }
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    if (widest > 0 && widest + margin > grid->columnWidth(kNodeColumn))
        grid->setColumnWidth(kNodeColumn, widest + margin);
}

} // namespace

QString Form5ConcordancePart::maincategoryname(int id)
{
    return kv::concordance::categoryname(Form2->CategoriesClientDataSet, id);
}

QString Form5ConcordancePart::comparecategoryname(int id)
{
    return kv::concordance::categoryname(Form2->CategoriesClientDataSet2, id);
}

void Form5ConcordancePart::preparelinefields(int dataset)
{
    const kv::Side side = kv::datasetside(dataset);
    const bool left = side == kv::Side::Left;
    form().ClearFeatureCounts(side, true);
    DataSet &lines = left ? Form2->LeftLinesClientDataSet1 : Form2->RightLinesClientDataSet1;
    if (!lines.isOpen())
        return;
    // A DIY line's category is its text's own: an empty one stays empty rather than taking a
    // name from the online corpus's categories.
    const bool diy = ResultSource == rsBothDIY || ResultSource == (left ? rsLeftDIY : rsRightDIY);
    kv::concordance::preparelinefields(lines, [this, dataset, diy](int id) {
        return diy ? QString() : dataset == 3 ? comparecategoryname(id) : maincategoryname(id);
    });
    kv::concordance::tallylinefeatures(form(), side, lines);
    grownodecolumn(left ? DBAdvGrid1 : DBAdvGrid2, lines);
}
