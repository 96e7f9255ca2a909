#pragma once

// Typed column storage behind every table: one vector per column, never a variant per cell,
// so that tens of millions of rows stay compact.

#include "fielddef.h"
#include "growarray.h"
#include "hugepages.h"
#include "packedints.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QStringView>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>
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
    // Asks for a row's null bit ahead of a read that is sure to follow (a key search's next step).
    void prefetchNull(RowId r) const { __builtin_prefetch(m_nulls.data() + (r >> 6)); }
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

// 32-bit integers are held at the width their values need (PackedInts); the other kinds at
// their own width, where data() gives their values as one array.
template <typename T> class NumericColumn final : public Column {
    static constexpr bool kPacked = std::is_same_v<T, qint32>;

public:
    using value_type = T;
    explicit NumericColumn(FieldType t) : Column(t) {}
    T get(RowId r) const
    {
        if constexpr (kPacked)
            return m_values.get(r);
        else
            return m_values[r];
    }
    void set(RowId r, T v)
    {
        put(r, v);
        setNull(r, false);
    }
    // The value alone, the row's null bit left as it is. Beside other threads writing other rows
    // only once fit() has made room for the values written.
    void put(RowId r, T v)
    {
        if constexpr (kPacked)
            m_values.set(r, v);
        else
            m_values[r] = v;
    }
    // Rows first .. first + n - 1 from an array, their null bits left as they are.
    void putRange(RowId first, const T *values, std::size_t n)
    {
        if constexpr (kPacked)
            m_values.setRange(first, values, n);
        else
            std::copy(values, values + n, m_values.data() + first);
    }
    // Room for every value from lo to hi at once (other kinds hold every value of their type).
    void fit(T lo, T hi)
    {
        if constexpr (kPacked)
            m_values.fit(lo, hi);
    }
    int valueWidth() const
    {
        if constexpr (kPacked)
            return m_values.width();
        else
            return int(sizeof(T));
    }
    // Calls f with a reader of the values (reader(r) is get(r)) made for their storage, so that
    // a pass over many rows decides the storage once.
    template <typename F> decltype(auto) withValues(F &&f) const
    {
        if constexpr (kPacked)
            return m_values.withReader(std::forward<F>(f));
        else
            return f([values = m_values.data()](RowId r) { return values[r]; });
    }
    // Asks for a row's null bit and value ahead of a read that is sure to follow.
    void prefetch(RowId r) const
    {
        prefetchNull(r);
        if constexpr (kPacked)
            m_values.prefetch(r);
        else
            __builtin_prefetch(m_values.data() + r);
    }
    // Templates, so that the class's explicit instantiation leaves them out where they do not apply.
    template <typename U = T>
    requires(!std::is_same_v<U, qint32>) const U *data() const { return m_values.data(); }
    template <typename U = T>
    requires(!std::is_same_v<U, qint32>) U *data() { return m_values.data(); }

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
            out = get(r) != 0 ? 1 : 0;
        else if (isIntegerType(type()))
            out = qint64(get(r));
        else
            return false;
        return true;
    }
    void copyCell(RowId from, RowId to) override
    {
        put(to, get(from));
        setNull(to, isNull(from));
    }
    void copyCellFrom(const Column &src, RowId from, RowId to) override;
    int compareRows(RowId a, RowId b, bool) const override
    {
        const bool na = isNull(a), nb = isNull(b);
        if (na || nb)
            return int(nb) - int(na);
        const T va = get(a), vb = get(b);
        return va < vb ? -1 : (vb < va ? 1 : 0);
    }
    int compareToValue(RowId r, const QVariant &v, bool) const override;
    std::size_t memoryBytes() const override
    {
        if constexpr (kPacked)
            return m_values.capacityBytes();
        else
            return m_values.capacity() * sizeof(T);
    }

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
    std::conditional_t<kPacked, PackedInts, GrowArray<T>> m_values;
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

// Storage kinds per field type: Int8 qint8, Int16 qint16, Int32/AutoInc qint32 (packed), Int64 qint64,
// UInt8 quint8, UInt16 quint16, Boolean quint8 (0/1), Float double, DateTime double (ms).
std::unique_ptr<Column> makeColumn(FieldType t);

// Ordinal comparison with A-Z folded when asked (the only folding the program uses).
int compareBytes(QByteArrayView a, QByteArrayView b, bool caseInsensitive);
int compareWide(QStringView a, QStringView b, bool caseInsensitive);
// UTF-8 against UTF-16 in code point order, as if the UTF-16 were converted first.
int compareUtf8ToUtf16(QByteArrayView a, QStringView b, bool caseInsensitive);

} // namespace kv::dataset
