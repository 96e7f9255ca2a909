#pragma once

// The parts of the view exports that need no window: the chosen file's extension, the numbered names of
// "Save all", the line grids' columns in a sheet and the sheet made from a grid's model.

#include "export/sheet.h"

#include <QList>
#include <QString>

#include <functional>

class QAbstractItemModel;

namespace kv::viewexport {

// The file chosen in a save dialog with the chosen filter's extension added when the name has
// none. filterExtension is written without the dot ("xls").
QString withfilterextension(const QString &path, const QString &filterExtension);

// "Save all": the chosen file's folder and name without extension, a blank, the number with
// at least three digits, the chosen file's extension.
QString numberedfilename(const QString &chosen, int number);
// The first number from `from` on, below 1000 or equal to from, whose name is free; -1 when
// every number up to 999 is taken. `from` itself is always tried, whatever its size.
int nextfreenumber(const QString &chosen, int from, const std::function<bool(const QString &)> &exists);

enum class SheetFormat { None, Xls, Csv };
// The format a sheet is written in: by the file's extension, without regard to case; another
// extension (or none) takes the chosen filter's: 0 the workbook, 1 CSV.
SheetFormat sheetformat(const QString &path, int filterIndex);

// How a line grid's column goes into a sheet: left out, or written with its own width, or
// with a width set for the sheet.
struct LineColumnPlan {
    bool hidden = false;
    int width = -1; // -1: the grid's own width
};
constexpr int kLineGridColumns = 9;
// The nine columns of a line grid (row number, left, node, right, exact matches, category,
// citation, card, rating) as the sheet of the card view or of the other views writes them.
QList<LineColumnPlan> linegridsheetplan(bool cardsview, bool citationsshown);

// One column of a grid as the sheet starts it.
struct GridColumn {
    int width = 64;
    bool hidden = false;
    bool miniHtml = false; // its cells are mini-HTML, written as plain text
    bool wrap = false;     // its cells are shown word-wrapped, and written so
};
// The sheet of a model's rows: headers from the horizontal header, cells as displayed,
// mini-HTML columns as plain text, alignment from the first row, wrapped columns wrapped.
kv::exporting::Sheet sheetfrommodel(const QAbstractItemModel &model, const QList<GridColumn> &columns);
// The plan laid over a line grid's sheet.
void applylineplan(kv::exporting::Sheet &sheet, const QList<LineColumnPlan> &plan);

} // namespace kv::viewexport
