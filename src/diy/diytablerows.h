#pragma once

// Bulk row work on a corpus table's column store, for the builder and the corpus file's merge:
// rows appended in one step, whole columns touched once, and the largest id found by a scan.

#include "dataset/dataset.h"
#include "dataset/tablestore.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace kv::diy {

// The named column, or nullptr.
inline kv::dataset::Column *findcolumn(kv::dataset::TableStore &s, const char *name)
{
    const int i = s.fieldIndex(QString::fromLatin1(name));
    return i < 0 ? nullptr : s.columns[std::size_t(i)].get();
}

// A cell as an integer; a null cell reads as 0.
inline qint64 cellinteger(const kv::dataset::Column &c, kv::dataset::RowId r)
{
    if (c.isNull(r))
        return 0;
    qint64 v = 0;
    return c.integerAt(r, v) ? v : qRound64(c.value(r).toDouble());
}

inline void touchallcolumns(kv::dataset::TableStore &s)
{
    ++s.rowsVersion;
    for (std::size_t c = 0; c < s.columns.size(); ++c)
        s.touchColumn(int(c));
}

// Appends n live rows (all null) at the end of the table's natural order; the first new row.
inline kv::dataset::RowId appendrows(kv::dataset::DataSet &t, std::size_t n)
{
    using kv::dataset::RowId;
    kv::dataset::TableStore &s = *t.store();
    const std::size_t base = s.physicalRows();
    if (base + n >= 0xFFFFFFF0u)
        throw kv::dataset::DataSetError(QStringLiteral("%1: Table is full").arg(t.name()));
    if (n == 0)
        return RowId(base);
    // Room to spare, so that a text added later does not copy every column; space never
    // written costs no memory.
    if (base + n > s.rowState.capacity())
        s.reserve(base + n + (base + n) / 4);
    for (auto &c : s.columns)
        c->resize(base + n);
    s.rowState.resize(base + n, kv::dataset::RowState::Live);
    const std::size_t at = s.natural.size();
    s.natural.resize(at + n);
    std::iota(s.natural.begin() + at, s.natural.end(), RowId(base));
    touchallcolumns(s);
    return RowId(base);
}

// The largest value of an integer field over the live rows; 0 for an empty table or no field.
inline qint32 largestvalue(kv::dataset::DataSet &t, const char *name)
{
    kv::dataset::TableStore &s = *t.store();
    const kv::dataset::Column *c = findcolumn(s, name);
    qint64 m = 0;
    if (c)
        for (kv::dataset::RowId r : s.natural)
            if (!c->isNull(r))
                m = std::max(m, cellinteger(*c, r));
    return qint32(std::min<qint64>(m, std::numeric_limits<qint32>::max()));
}

} // namespace kv::diy
