// The grid handlers of the Collocations page, two of which serve other result grids too: the
// alignment of every result table and the cell borders of the plot tables. Every result grid
// takes the keyboard focus when the mouse comes over it.

#include "KovarenMainSearchScreenUnit5.h"

#include "cloudrules.h"
#include "resulttablerules.h"
#include "ui/stickypopupmenu.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QComboBox>

using kv::ui::StringGrid;
using kv::ui::StringGridBorder;

// Supplies the display callbacks of the result grids and the handler that gives a grid the focus
// under the mouse. setupresultgrids does the wiring: number format, sort veto and alignment for
// the two collocation grids, alignment for priminggrid, and the focus handler for a list of grids
// found by object name. The number format depends on the statistic chosen in a combo box, which is
// read at each call, so a changed choice needs no new binding.
QString Form5ResultsPart::CollocationsAdvStringGrid1GetFloatFormat(int column, int row) const
{
    Q_UNUSED(row);
    const int m = CollocationStatisticAdvSmoothComboBox1B ? CollocationStatisticAdvSmoothComboBox1B->currentIndex() : 0;
    return kv::results::collocationfloatformat(m, column);
}

// Row numbers below 0 stand for the header. The sender decides first, and the Tag rules apply to
// grids not named here.
Qt::Alignment Form5ResultsPart::CollocationsAdvStringGrid1GetAlignment(const QObject *Sender, int column, int row) const
{
    const bool datarow = row >= 0;
    if (Sender == priminggrid) {
        // Tested before datarow matters, so the header of column 4 is centred too.
        if (column == 4)
            return Qt::AlignHCenter;
        return datarow && column >= 5 && column <= 10 ? Qt::AlignRight : Qt::Alignment();
    }
    if (Sender == CollocationsAdvStringGrid1 || Sender == CollocationsAdvStringGrid2)
        return {};
    // A grid without the property gets tag 0.
    const int tag = Sender ? Sender->property("Tag").toInt() : 0;
    const auto *grid = qobject_cast<const StringGrid *>(Sender);
    // Only the plots align a header cell.
    const bool right =
        (datarow || tag == 20) && kv::results::resulttablerightaligned(tag, column, grid ? grid->columnCount() : 0);
    return right ? Qt::AlignRight : Qt::Alignment();
}

void Form5ResultsPart::bindresultgridalignment(StringGrid *grid)
{
    if (grid)
        grid->alignment = [this, grid](int column, int row) {
            return CollocationsAdvStringGrid1GetAlignment(grid, column, row);
        };
}

StringGridBorder Form5ResultsPart::CollocationsAdvStringGrid1GetCellBorder(int column, int row) const
{
    // No bottom edge is asked for: the row below brings its own top edge.
    if (row >= 0 && column >= 0 && column <= 3)
        return {Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge, QColor(0xC0, 0xC0, 0xC0)};
    return {};
}

void Form5ResultsPart::LeftFrequenciesAdvStringGrid1MouseEnter(QWidget *grid)
{
    // Taking the focus while a popup is open or another application is active would pull it away
    // from what the user is doing.
    if (!grid || !QApplication::activeWindow() || QApplication::activePopupWidget() || grid->isHidden() ||
        !grid->isVisible() || grid->hasFocus())
        return;
    const kv::ui::StickyPopupMenu *menu = form().AdvStickyPopupMenu1;
    if (menu && menu->isVisible())
        return;
    grid->setFocus(Qt::MouseFocusReason);
}

void Form5ResultsPart::bindgridfocus(StringGrid *grid)
{
    // Null is accepted, so setupresultgrids can pass on a failed findChild lookup unchecked.
    if (grid)
        grid->mouseEntered = [this, grid] { LeftFrequenciesAdvStringGrid1MouseEnter(grid); };
}

void Form5ResultsPart::setupresultgrids()
{
    for (StringGrid *g : {CollocationsAdvStringGrid1, CollocationsAdvStringGrid2}) {
        g->floatFormat = [this](int column, int row, double) {
            return CollocationsAdvStringGrid1GetFloatFormat(column, row);
        };
        // The builders order the rows; a header click never does.
        g->canSort = [](int) { return false; };
        bindresultgridalignment(g);
    }
    bindresultgridalignment(priminggrid);
    for (const char *name :
         {"CollocationsAdvStringGrid1", "CollocationsAdvStringGrid2", "TagsAdvStringGrid1", "TagsAdvStringGrid2",
          "AssociatesAdvStringGrid1", "AssociatesAdvStringGrid2", "LeftFrequenciesAdvStringGrid1",
          "RightFrequenciesAdvStringGrid2", "priminggrid", "TextInfoAdvStringGrid1"})
        bindgridfocus(findChild<StringGrid *>(QString::fromLatin1(name)));
}
