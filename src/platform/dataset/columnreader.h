#pragma once

// Typed readers over one column of a table's store: a pass over many rows reads each cell
// without a variant, and a field's index is looked up once.

#include "dataset/column.h"
#include "dataset/field.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::dataset {

// A numeric field read as an integer; a missing column and null cells read 0.
class IntColumnReader {
public:
    IntColumnReader() = default;
    explicit IntColumnReader(const Column *c) : m_col(c) {}
    bool isNull(RowId r) const { return !m_col || m_col->isNull(r); }
    qint64 at(RowId r) const
    {
        if (isNull(r))
            return 0;
        switch (m_col->type()) {
        case FieldType::Int8:
            return get<qint8>(r);
        case FieldType::Int16:
            return get<qint16>(r);
        case FieldType::Int32:
        case FieldType::AutoInc:
            return get<qint32>(r);
        case FieldType::Int64:
            return get<qint64>(r);
        case FieldType::UInt8:
        case FieldType::Boolean:
            return get<quint8>(r);
        case FieldType::UInt16:
            return get<quint16>(r);
        case FieldType::Float:
        case FieldType::DateTime: {
            // A real read as an integer rounds half to even.
            const double v = std::nearbyint(get<double>(r));
            if (!std::isfinite(v))
                return 0;
            return qint64(std::clamp(v, -9.0e18, 9.0e18));
        }
        default:
            return 0;
        }
    }
    int at32(RowId r) const
    {
        return int(std::clamp<qint64>(at(r), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

private:
    template <typename T> T get(RowId r) const { return static_cast<const NumericColumn<T> *>(m_col)->get(r); }
    const Column *m_col = nullptr;
};

// A text field read as a string; a missing column and null cells read empty.
class TextColumnReader {
public:
    TextColumnReader() = default;
    explicit TextColumnReader(const Column *c) : m_col(c) {}
    bool isEmpty(RowId r) const
    {
        if (!m_col || m_col->isNull(r))
            return true;
        if (const auto *b = bytes())
            return b->get(r).isEmpty();
        if (const auto *w = wide())
            return w->get(r).isEmpty();
        return false;
    }
    QString at(RowId r) const
    {
        if (!m_col || m_col->isNull(r))
            return {};
        if (const auto *b = bytes())
            return QString::fromUtf8(b->get(r));
        if (const auto *w = wide())
            return w->get(r);
        return m_col->value(r).toString();
    }
    // Whether the stored text is `utf8`; empty and null count as the same.
    bool holds(RowId r, const QByteArray &utf8) const
    {
        if (isEmpty(r))
            return utf8.isEmpty();
        if (const auto *b = bytes())
            return b->get(r) == QByteArrayView(utf8);
        return at(r) == QString::fromUtf8(utf8);
    }

private:
    const BytesColumn *bytes() const
    {
        const FieldType t = m_col->type();
        return t == FieldType::String || t == FieldType::Memo || t == FieldType::Blob
                   ? static_cast<const BytesColumn *>(m_col)
                   : nullptr;
    }
    const WideColumn *wide() const
    {
        const FieldType t = m_col->type();
        return t == FieldType::WideString || t == FieldType::WideMemo ? static_cast<const WideColumn *>(m_col)
                                                                      : nullptr;
    }
    const Column *m_col = nullptr;
};

} // namespace kv::dataset
