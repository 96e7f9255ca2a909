#pragma once

// A grid's contents as the sheet writers take them: filled by the caller from any grid, so
// the writers need no widget.

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::exporting {

enum class Alignment { Left, Centre, Right };

struct SheetColumn {
    QString header;
    int widthPixels = 64;
    // Left out of the file; a shown column of width 0 is still written.
    bool hidden = false;
    // Cells that read as a number are written as numbers, the rest as text.
    bool numeric = false;
    Alignment alignment = Alignment::Left;
    bool wrap = false;
};

struct Sheet {
    QList<SheetColumn> columns;
    // One list per row below the header; a missing cell is empty.
    QList<QStringList> rows;

    QString cell(qsizetype row, qsizetype column) const
    {
        const QStringList &r = rows.at(row);
        return column < r.size() ? r.at(column) : QString();
    }
    // Indexes of the columns that are written, in order.
    QList<qsizetype> shownColumns() const
    {
        QList<qsizetype> out;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (!columns.at(c).hidden)
                out.append(c);
        }
        return out;
    }
};

} // namespace kv::exporting
