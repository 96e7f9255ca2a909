#pragma once

// A grid's contents as the sheet writers take them: filled by the caller from any grid, so
// the writers need no widget.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cmath>

namespace kv::exporting {

enum class Alignment { Left, Centre, Right };

// Whether a cell's text reads as a number (C locale, blanks around it allowed), and which.
inline bool readsAsNumber(const QString &text, double *value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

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
