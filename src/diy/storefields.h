#pragma once

// Plain reads of one field of a corpus table's row, straight from its column store: the DIY walks
// read millions of cells and need no cursor. A missing field (-1) or a null cell reads as 0 or "".

#include "dataset/column.h"
#include "dataset/tablestore.h"

#include <QString>
#include <QVariant>

namespace kv::diy {

inline qint64 integerat(const kv::dataset::TableStore &s, int field, kv::dataset::RowId r)
{
    if (field < 0)
        return 0;
    const auto &c = *s.columns[std::size_t(field)];
    qint64 v = 0;
    if (c.isNull(r) || !c.integerAt(r, v))
        return 0;
    return v;
}

// The corpus tables' ids and counts are 32-bit.
inline qint32 int32at(const kv::dataset::TableStore &s, int field, kv::dataset::RowId r)
{
    return qint32(integerat(s, field, r));
}

inline QString textat(const kv::dataset::TableStore &s, int field, kv::dataset::RowId r)
{
    if (field < 0)
        return {};
    const QVariant v = s.columns[std::size_t(field)]->value(r);
    return v.isValid() ? v.toString() : QString();
}

} // namespace kv::diy
