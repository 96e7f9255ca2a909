#pragma once

// Typed column storage behind every table: one vector per column, never a variant per cell,
// so that tens of millions of rows stay compact.

#include "fielddef.h"
#include "growarray.h"
#include "hugepages.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QStringView>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kv::dataset {

using RowId = std::uint32_t;

// A time stamp is held as milliseconds since 0001-01-01 00:00 (wall-clock time, no zone).
double dateTimeToMs(const QDateTime &dt);
QDateTime msToDateTime(double ms);

class Column {
public:
    explicit Column(FieldType t) : m_type(t) {}
    virtual ~Column() = default;
    FieldType type() const { return m_type; }

    bool isNull(RowId r) const { return (m_nulls[r >> 6] >> (r & 63)) & 1u; }
    void setNull(RowId r, bool null)
    {
        const std::uint64_t bit = std::uint64_t(1) << (r & 63);
        if (null)
            m_nulls[r >> 6] |= bit;
        else
            m_nulls[r >> 6] &= ~bit;
    }
    bool hasNulls() const;
    // Rows first .. first + count - 1 made null or not in one step, so that their values can then
    // be written by several threads at once without touching the shared null bits.
    void setNullRange(RowId first, std::size_t count, bool null);

    // New rows are null.
    void resize(std::size_t rows);
    void reserve(std::size_t rows);
    std::size_t size() const { return m_size; }
    void clear() { resize(0); }

    virtual QVariant value(RowId r) const = 0;             // null -> invalid QVariant
    virtual void setValue(RowId r, const QVariant &v) = 0; // invalid/null QVariant -> null
    // An integer written or read without a variant, converted as setValue and value convert
    // one; integerAt answers false where the column holds no integers.
    virtual void setInteger(RowId r, qint64 v) { setValue(r, QVariant(v)); }
    virtual bool integerAt(RowId, qint64 &) const { return false; }
    virtual void copyCell(RowId from, RowId to) = 0;
    virtual void copyCellFrom(const Column &src, RowId from, RowId to) = 0;
    // Ordinal comparison of two rows (nulls first); caseInsensitive folds A-Z only.
    virtual int compareRows(RowId a, RowId b, bool caseInsensitive) const = 0;
    // Compares a row with a value converted to this column's type.
    virtual int compareToValue(RowId r, const QVariant &v, bool caseInsensitive) const = 0;
    virtual std::size_t memoryBytes() const = 0;

protected:
    virtual void resizeValues(std::size_t rows) = 0;
    virtual void reserveValues(std::size_t rows) = 0;

private:
    FieldType m_type;
    std::size_t m_size = 0;
    std::vector<std::uint64_t> m_nulls;
};

template <typename T> class NumericColumn final : public Column {
public:
    using value_type = T;
    explicit NumericColumn(FieldType t) : Column(t) {}
    T get(RowId r) const { return m_values[r]; }
    void set(RowId r, T v)
    {
        m_values[r] = v;
        setNull(r, false);
    }
    const T *data() const { return m_values.data(); }
    T *data() { return m_values.data(); }

    QVariant value(RowId r) const override;
    void setValue(RowId r, const QVariant &v) override;
    void setInteger(RowId r, qint64 v) override
    {
        switch (type()) {
        case FieldType::Boolean:
            set(r, T(v != 0 ? 1 : 0));
            return;
        case FieldType::DateTime:
        case FieldType::Float:
            set(r, T(double(v)));
            return;
        default:
            set(r, T(v));
            return;
        }
    }
    bool integerAt(RowId r, qint64 &out) const override
    {
        if (type() == FieldType::Boolean)
            out = m_values[r] != 0 ? 1 : 0;
        else if (isIntegerType(type()))
            out = qint64(m_values[r]);
        else
            return false;
        return true;
    }
    void copyCell(RowId from, RowId to) override
    {
        m_values[to] = m_values[from];
        setNull(to, isNull(from));
    }
    void copyCellFrom(const Column &src, RowId from, RowId to) override;
    int compareRows(RowId a, RowId b, bool) const override
    {
        const bool na = isNull(a), nb = isNull(b);
        if (na || nb)
            return int(nb) - int(na);
        return m_values[a] < m_values[b] ? -1 : (m_values[b] < m_values[a] ? 1 : 0);
    }
    int compareToValue(RowId r, const QVariant &v, bool) const override;
    std::size_t memoryBytes() const override { return m_values.capacity() * sizeof(T); }

protected:
    void resizeValues(std::size_t rows) override
    {
        if (rows > m_values.capacity())
            reserveValues(std::max(rows, m_values.capacity() * 2));
        m_values.resize(rows);
    }
    void reserveValues(std::size_t rows) override
    {
        if (rows <= m_values.capacity())
            return;
        m_values.reserve(rows);
    }

private:
    GrowArray<T> m_values;
};

// The values of a text or blob column, kept in blocks that grow with the column rather than
// one allocation per cell. A new value is written beside the old one; once the values
// overwritten outweigh the ones held, the live values are copied together into new blocks and
// the old blocks freed. A view of a value therefore stays good until the column next changes.
class ArenaColumn : public Column {
public:
    using Column::Column;
    ~ArenaColumn() override;
    // Makes row `to` share row `from`'s value: no copy.
    void copyCell(RowId from, RowId to) override;
    std::size_t memoryBytes() const override;

    // Loading: values may point into a packet the column then keeps alive rather than being
    // copied. `owner` must own its bytes (not raw data).
    void borrowFrom(const QByteArray &owner) { m_owner = owner; }
    void setBorrowed(RowId r, QByteArrayView v);
    // Copies the values into the column's own blocks and lets the packet go.
    void stopBorrowing();
    std::size_t borrowedBytes() const { return m_borrowedBytes; }

protected:
    const char *rawData(RowId r) const { return m_data[r]; }
    std::uint32_t rawLength(RowId r) const { return m_length[r]; } // in bytes
    void setRaw(RowId r, const char *data, std::size_t bytes);
    void setRawNull(RowId r);
    void resizeValues(std::size_t rows) override;
    void reserveValues(std::size_t rows) override;

private:
    struct Block {
        char *data;
        std::size_t size;
    };
    const char *store(const char *data, std::size_t n);
    void forget(RowId r);
    void compact();
    void freeBlocks(std::vector<Block> &blocks);

    GrowArray<const char *> m_data;
    GrowArray<std::uint32_t> m_length;
    std::vector<Block> m_blocks; // the open block (new small values go there) is last
    std::size_t m_blockUsed = 0, m_arenaBytes = 0;
    std::size_t m_blockHint = 0;   // the size the next block should at least have
    std::size_t m_storedBytes = 0; // bytes of every value written since the last compaction
    std::size_t m_deadBytes = 0;   // of those, bytes no row refers to any more (an upper bound)
    bool m_shared = false;         // some rows share one value (copyCell)
    QByteArray m_owner;            // the packet borrowed values point into
    std::size_t m_borrowedBytes = 0;
};

// String, Memo and Blob: raw bytes (UTF-8 for the text types).
class BytesColumn final : public ArenaColumn {
public:
    explicit BytesColumn(FieldType t) : ArenaColumn(t) {}
    QByteArrayView get(RowId r) const { return QByteArrayView(rawData(r), qsizetype(rawLength(r))); }
    QByteArray bytes(RowId r) const { return get(r).toByteArray(); }
    void set(RowId r, QByteArrayView v) { setRaw(r, v.data(), std::size_t(v.size())); }
    QVariant value(RowId r) const override;
    void setValue(RowId r, const QVariant &v) override;
    void copyCellFrom(const Column &src, RowId from, RowId to) override;
    int compareRows(RowId a, RowId b, bool caseInsensitive) const override;
    int compareToValue(RowId r, const QVariant &v, bool caseInsensitive) const override;
};

// WideString and WideMemo: UTF-16, in blocks like the 8-bit texts.
class WideColumn final : public ArenaColumn {
public:
    explicit WideColumn(FieldType t) : ArenaColumn(t) {}
    QStringView view(RowId r) const
    {
        return QStringView(reinterpret_cast<const char16_t *>(rawData(r)), qsizetype(rawLength(r) / 2));
    }
    QString get(RowId r) const { return view(r).toString(); }
    void set(RowId r, QStringView v)
    {
        setRaw(r, reinterpret_cast<const char *>(v.utf16()), std::size_t(v.size()) * 2);
    }
    QVariant value(RowId r) const override;
    void setValue(RowId r, const QVariant &v) override;
    void copyCellFrom(const Column &src, RowId from, RowId to) override;
    int compareRows(RowId a, RowId b, bool caseInsensitive) const override;
    int compareToValue(RowId r, const QVariant &v, bool caseInsensitive) const override;
};

// Storage kinds per field type: Int8 qint8, Int16 qint16, Int32/AutoInc qint32, Int64 qint64,
// UInt8 quint8, UInt16 quint16, Boolean quint8 (0/1), Float double, DateTime double (ms).
std::unique_ptr<Column> makeColumn(FieldType t);

// Ordinal comparison with A-Z folded when asked (the only folding the program uses).
int compareBytes(QByteArrayView a, QByteArrayView b, bool caseInsensitive);
int compareWide(QStringView a, QStringView b, bool caseInsensitive);
// UTF-8 against UTF-16 in code point order, as if the UTF-16 were converted first.
int compareUtf8ToUtf16(QByteArrayView a, QStringView b, bool caseInsensitive);

} // namespace kv::dataset
