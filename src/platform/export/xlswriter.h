#pragma once

// The sheet as an Excel 97-2003 workbook (".xls"): a compound file holding a BIFF8 "Workbook"
// stream with one worksheet. Strings are UTF-16 in the shared string table; the header row is
// bold; hidden columns are left out and the others keep their widths and alignment.

#include "sheet.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv::exporting {

// Rows of a worksheet, the header row included, and columns written.
constexpr qsizetype kXlsMaxRows = 65536;
constexpr qsizetype kXlsMaxColumns = 256;
// Longer cell texts are cut, never inside a surrogate pair.
constexpr qsizetype kXlsMaxCellChars = 32767;
// No record's data is longer; longer string tables go on in CONTINUE records.
constexpr qsizetype kBiffMaxRecordData = 8224;

// Column width in 1/256 of the width of a digit of the default font (10-point Arial, whose
// digits are 7 pixels wide at 96 dpi), the unit of the format: pixels * 256 / 7, rounded down,
// at most 65,535. The cell padding is part of the width, so 64 pixels give 2,340 (9.14 digits).
int xlsColumnWidth(int pixels);

// The text cut to at most maxChars UTF-16 units, at a character boundary.
QString cutAtCharacter(const QString &text, qsizetype maxChars);

// The workbook's bytes, or nothing with the reason in *error when the sheet does not fit the
// format (too many rows or columns).
std::optional<QByteArray> xlsBytes(const Sheet &sheet, QString *error);
bool saveXls(const Sheet &sheet, const QString &path, QString *error);

} // namespace kv::exporting
