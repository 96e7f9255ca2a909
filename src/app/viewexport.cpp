/*
 * Prepares exports of grids and views: it settles file names and formats, and copies a Qt item
 * model into a Sheet. For a line grid, linegridsheetplan chooses the hidden columns and widths,
 * and applylineplan lays them over a sheet that sheetfrommodel has already built, replacing the
 * values taken from the grid. Nothing is written to disk here; even the test for a taken name is
 * passed in as a function.
 */
#include "viewexport.h"

#include "ui/minihtml.h"
#include "ui/stringgridroles.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>

namespace kv::viewexport {

using kv::exporting::Alignment;
using kv::exporting::Sheet;
using kv::exporting::SheetColumn;

// An empty path is returned unchanged, so a cancelled choice does not turn into a bare ".xls". Any
// existing suffix counts, even one that differs from the filter's.
QString withfilterextension(const QString &path, const QString &filterExtension)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + filterExtension;
}

QString numberedfilename(const QString &chosen, int number)
{
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    QString name = info.completeBaseName();
    if (suffix.isEmpty())
        name = info.fileName();
    // The number is formatted in its own "%1" string, so a percent sequence in the chosen name is
    // never taken for a placeholder.
    name += QLatin1Char(' ') + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return QDir(info.path()).filePath(name);
}

int nextfreenumber(const QString &chosen, int from, const std::function<bool(const QString &)> &exists)
{
    int i = from;
    // The limit is tested only after a name was found taken. From 998, with 998 and 999 taken, the
    // result is -1; a free start value of 1005 is returned as it is.
    while (exists(numberedfilename(chosen, i))) {
        ++i;
        if (i >= 1000)
            return -1;
    }
    return i;
}

// The typed extension beats the filter: "a.csv" with filter 0 is CSV, while "a.txt" with filter 0
// is a workbook. An unknown extension with any other filter index gives None, which callers must
// handle.
SheetFormat sheetformat(const QString &path, int filterIndex)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return SheetFormat::Xls;
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return SheetFormat::Csv;
    if (filterIndex == 0)
        return SheetFormat::Xls;
    if (filterIndex == 1)
        return SheetFormat::Csv;
    return SheetFormat::None;
}

// Card view leaves only columns 0 and 7 visible; the other views leave 0 to 3, 5 and 6. Columns 4
// and 8 are hidden in both.
QList<LineColumnPlan> linegridsheetplan(bool cardsview, bool citationsshown)
{
    QList<LineColumnPlan> plan(kLineGridColumns);
    if (cardsview) {
        for (int c : {1, 2, 3, 5, 6})
            plan[c].hidden = true;
    } else {
        plan[7].hidden = true;
        // Without citations the two columns get width 0 but are not marked hidden, which is a
        // different state in the plan.
        plan[5].width = plan[6].width = citationsshown ? 80 : 0;
    }
    plan[4].hidden = plan[8].hidden = true;
    return plan;
}

namespace {

// A model that returns no alignment gives an invalid variant, which reads as 0 and falls through
// to Left.
Alignment alignmentof(const QVariant &v)
{
    const auto a = Qt::Alignment(v.toInt());
    if (a & Qt::AlignRight)
        return Alignment::Right;
    if (a & Qt::AlignHCenter)
        return Alignment::Centre;
    return Alignment::Left;
}

} // namespace

// Builds the columns, then the rows, then decides which columns are numeric from the finished cell
// texts. The columns list may be shorter than the model; the extra columns keep the SheetColumn
// defaults and are not treated as mini-HTML. Hidden columns still get their cells, so indexes
// match the model.
Sheet sheetfrommodel(const QAbstractItemModel &model, const QList<GridColumn> &columns)
{
    Sheet sheet;
    const int count = model.columnCount();
    const int rows = model.rowCount();
    for (int c = 0; c < count; ++c) {
        SheetColumn col;
        col.header = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (c < columns.size()) {
            col.widthPixels = columns[c].width;
            col.hidden = columns[c].hidden;
            col.wrap = columns[c].wrap;
        }
        // Only row 0 is asked, so its alignment stands for the whole column; an empty model keeps
        // the default.
        if (rows > 0)
            col.alignment = alignmentof(model.data(model.index(0, c), Qt::TextAlignmentRole));
        sheet.columns.append(col);
    }
    sheet.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(count);
        for (int c = 0; c < count; ++c) {
            const QModelIndex index = model.index(r, c);
            // A string grid's number goes in as its value, not as its formatted text ("1,234").
            const QVariant value = model.data(index, kv::ui::StringGridValueRole);
            const int type = value.typeId();
            if (type == QMetaType::Int || type == QMetaType::LongLong) {
                cells.append(QString::number(value.toLongLong()));
                continue;
            }
            if (type == QMetaType::Double) {
                // Writes the fewest digits that read back as the same double, so no precision is
                // lost to the display format.
                cells.append(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
                continue;
            }
            const QString text = model.data(index, Qt::DisplayRole).toString();
            const bool html = c < columns.size() && columns[c].miniHtml;
            cells.append(html ? kv::ui::miniHtmlToPlainText(text) : text);
        }
        sheet.rows.append(cells);
    }
    // A column of numbers only (row numbers, counts, scores) goes into the sheet as numbers.
    for (int c = 0; c < count; ++c) {
        bool any = false, numbers = true;
        // Stops at the first cell that is not a number. Blank cells are passed over without
        // counting, so a column holding nothing but blanks is not numeric.
        for (int r = 0; r < rows && numbers; ++r) {
            const QString &text = sheet.rows[r][c];
            double value = 0;
            if (text.trimmed().isEmpty())
                continue;
            any = true;
            numbers = kv::exporting::readsAsNumber(text, &value);
        }
        sheet.columns[c].numeric = any && numbers;
    }
    return sheet;
}

void applylineplan(Sheet &sheet, const QList<LineColumnPlan> &plan)
{
    // Stops at the shorter of the two lists. A width of -1 keeps the grid's own, while 0 is a real
    // width and is applied.
    for (qsizetype c = 0; c < sheet.columns.size() && c < plan.size(); ++c) {
        sheet.columns[c].hidden = plan[c].hidden;
        if (plan[c].width >= 0)
            sheet.columns[c].widthPixels = plan[c].width;
    }
}

} // namespace kv::viewexport
