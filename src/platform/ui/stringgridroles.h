#pragma once

// The item roles a string grid answers besides Qt's own, for code that reads a grid's model
// without widgets (the sheet export).

#include <Qt>

namespace kv::ui {

// The typed value of a string-grid cell (an integer, a double or a text), apart from its display.
constexpr int StringGridValueRole = Qt::UserRole + 0x5100;
// The row marker kept in a row's column-0 cell: 1 draws the row in bold.
constexpr int StringGridRowMarkerRole = Qt::UserRole + 0x5101;
// True for a cell whose text is mini-HTML.
constexpr int StringGridHtmlRole = Qt::UserRole + 0x5102;

} // namespace kv::ui
