#pragma once

// The sheet as CSV text: UTF-8 with a byte-order mark, the header line first, CR LF line ends,
// comma-separated, hidden columns left out. An empty cell is written as "" and a field holding
// a comma, a line break or a double quote is quoted, its double quotes doubled.

#include "sheet.h"

#include <QByteArray>

namespace kv::exporting {

QByteArray csvBytes(const Sheet &sheet);
bool saveCsv(const Sheet &sheet, const QString &path, QString *error);

} // namespace kv::exporting
