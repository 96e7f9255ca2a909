#include "column.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv::dataset {

namespace {
const QDate kEpoch(1, 1, 1);

inline quint8 foldAZ(quint8 c) { return (c >= 'A' && c <= 'Z') ? quint8(c + 32) : c; }
inline char16_t foldAZ16(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

template <typename A>
int sign(A a, A b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

double dateTimeToMs(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    const qint64 days = kEpoch.daysTo(dt.date());
    return double(days) * 86400000.0 + double(dt.time().msecsSinceStartOfDay());
}

QDateTime msToDateTime(double ms)
{
    // A damaged value (not finite, or beyond any calendar date) reads as no date.
    if (!std::isfinite(ms) || std::fabs(ms) > 3.0e17)
        return {};
    const qint64 whole = qint64(ms);
    qint64 days = whole / 86400000;
    qint64 rest = whole % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

int compareBytes(QByteArrayView a, QByteArrayView b, bool caseInsensitive)
{
    if (!caseInsensitive) {
        const int n = std::min(a.size(), b.size());
        const int c = n ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0;
        if (c != 0)
            return c < 0 ? -1 : 1;
        return sign(a.size(), b.size());
    }
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const quint8 x = foldAZ(quint8(a[i])), y = foldAZ(quint8(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return sign(a.size(), b.size());
}

int compareWide(const QString &a, const QString &b, bool caseInsensitive)
{
    const int n = int(std::min(a.size(), b.size()));
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.utf16());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.utf16());
    for (int i = 0; i < n; ++i) {
        const char16_t x = caseInsensitive ? foldAZ16(pa[i]) : pa[i];
        const char16_t y = caseInsensitive ? foldAZ16(pb[i]) : pb[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return sign(a.size(), b.size());
}

bool Column::hasNulls() const
{
    return std::any_of(m_nulls.begin(), m_nulls.end(), [](std::uint64_t w) { return w != 0; });
}

void Column::resize(std::size_t rows)
{
    const std::size_t old = m_size;
    m_nulls.resize((rows + 63) / 64, 0);
    if (rows > old) {
        // New rows start null.
        for (std::size_t r = old; r < rows;) {
            if ((r & 63) == 0 && r + 64 <= rows) {
                m_nulls[r >> 6] = ~std::uint64_t(0);
                r += 64;
            } else {
                m_nulls[r >> 6] |= std::uint64_t(1) << (r & 63);
                ++r;
            }
        }
    } else if (rows & 63) {
        m_nulls[rows >> 6] &= (std::uint64_t(1) << (rows & 63)) - 1;
    }
    m_size = rows;
    resizeValues(rows);
}

void Column::reserve(std::size_t rows)
{
    m_nulls.reserve((rows + 63) / 64);
    reserveValues(rows);
}

// ---- numeric columns

template <typename T>
QVariant NumericColumn<T>::value(RowId r) const
{
    if (isNull(r))
        return {};
    const T v = m_values[r];
    switch (type()) {
    case FieldType::Boolean:
        return QVariant(v != 0);
    case FieldType::DateTime:
        return QVariant(msToDateTime(double(v)));
    case FieldType::Float:
        return QVariant(double(v));
    case FieldType::Int64:
        return QVariant(qint64(v));
    default:
        return QVariant(int(v));
    }
}

template <typename T>
void NumericColumn<T>::setValue(RowId r, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        m_values[r] = T{};
        setNull(r, true);
        return;
    }
    T out{};
    switch (type()) {
    case FieldType::Boolean:
        out = T(v.toBool() ? 1 : 0);
        break;
    case FieldType::DateTime:
        out = T(v.metaType().id() == QMetaType::QDateTime ? dateTimeToMs(v.toDateTime())
                                                           : v.toDouble());
        break;
    case FieldType::Float:
        out = T(v.toDouble());
        break;
    default:
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
            out = T(qint64(v.toDouble()));
        else
            out = T(v.toLongLong());
        break;
    }
    set(r, out);
}

template <typename T>
void NumericColumn<T>::copyCellFrom(const Column &src, RowId from, RowId to)
{
    if (src.type() == type()) {
        const auto &s = static_cast<const NumericColumn<T> &>(src);
        m_values[to] = s.m_values[from];
        setNull(to, s.isNull(from));
    } else {
        setValue(to, src.value(from));
    }
}

template <typename T>
int NumericColumn<T>::compareToValue(RowId r, const QVariant &v, bool) const
{
    const bool nv = !v.isValid() || v.isNull();
    const bool nr = isNull(r);
    if (nr || nv)
        return int(nv) - int(nr);
    if constexpr (std::is_floating_point_v<T>) {
        const double other = (type() == FieldType::DateTime && v.metaType().id() == QMetaType::QDateTime)
            ? dateTimeToMs(v.toDateTime())
            : v.toDouble();
        return sign(double(m_values[r]), other);
    } else {
        if (type() == FieldType::Boolean)
            return sign(int(m_values[r] != 0), int(v.toBool()));
        if (v.metaType().id() == QMetaType::Double)
            return sign(double(m_values[r]), v.toDouble());
        return sign(qint64(m_values[r]), v.toLongLong());
    }
}

template class NumericColumn<qint8>;
template class NumericColumn<qint16>;
template class NumericColumn<qint32>;
template class NumericColumn<qint64>;
template class NumericColumn<quint8>;
template class NumericColumn<quint16>;
template class NumericColumn<double>;

// ---- byte columns

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kBlockBytes = std::size_t(8) << 20;
constexpr std::size_t kFirstBlockBytes = 256;
char emptyValue[1] = {0};

// A block under a huge page is plain memory. A bigger one is aligned to a huge page and left
// untouched until advised, so that its first touch costs a few faults rather than thousands.
char *newBlock(std::size_t bytes)
{
    if (bytes < kHugePage) {
        auto *p = static_cast<char *>(std::malloc(bytes));
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    auto *p = static_cast<char *>(std::aligned_alloc(kHugePage, size));
    if (!p)
        throw std::bad_alloc();
    adviseHugePages(p, size);
    return p;
}
} // namespace

const char *BytesColumn::store(QByteArrayView v)
{
    const std::size_t n = std::size_t(v.size());
    if (n == 0)
        return emptyValue;
    if (n > 0xFFFFFFFFu)
        throw DataSetError(QStringLiteral("A value of %1 bytes is too large for a field").arg(n));
    if (n > kBlockBytes / 4) {
        // A large value (a nested packet, a long text) gets a block of its own.
        std::unique_ptr<char, FreeBlock> block(newBlock(n));
        std::memcpy(block.get(), v.data(), n);
        const char *p = block.get();
        m_blocks.push_back(std::move(block));
        m_arenaBytes += n;
        return p;
    }
    if (m_blocks.empty() || m_blockUsed + n > m_blockSize) {
        // Blocks grow with the column, so that a column of a few short values holds little.
        const std::size_t size = std::clamp(std::max(n, m_arenaBytes), kFirstBlockBytes, kBlockBytes);
        std::unique_ptr<char, FreeBlock> block(newBlock(size));
        // Keep the open block last: large values inserted later do not close it.
        m_blocks.push_back(std::move(block));
        m_blockSize = size;
        m_blockUsed = 0;
        m_arenaBytes += size;
        m_open = m_blocks.back().get();
    }
    char *p = m_open + m_blockUsed;
    std::memcpy(p, v.data(), n);
    m_blockUsed += n;
    return p;
}

void BytesColumn::resizeValues(std::size_t rows)
{
    if (rows > m_data.capacity())
        reserveValues(std::max(rows, m_data.capacity() * 2));
    m_data.resize(rows, emptyValue);
    m_length.resize(rows, 0);
    if (rows == 0) {
        m_blocks.clear();
        m_blockUsed = m_blockSize = m_arenaBytes = 0;
        m_open = nullptr;
    }
}

void BytesColumn::reserveValues(std::size_t rows)
{
    if (rows <= m_data.capacity())
        return;
    m_data.reserve(rows);
    m_length.reserve(rows);
    adviseHugePages(m_data.data(), m_data.capacity() * sizeof(const char *));
    adviseHugePages(m_length.data(), m_length.capacity() * sizeof(std::uint32_t));
}

QVariant BytesColumn::value(RowId r) const
{
    if (isNull(r))
        return {};
    if (type() == FieldType::Blob)
        return QVariant(bytes(r));
    return QVariant(QString::fromUtf8(get(r)));
}

void BytesColumn::setValue(RowId r, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        m_data[r] = emptyValue;
        m_length[r] = 0;
        setNull(r, true);
        return;
    }
    if (v.metaType().id() == QMetaType::QByteArray)
        set(r, v.toByteArray());
    else
        set(r, v.toString().toUtf8());
}

void BytesColumn::copyCellFrom(const Column &src, RowId from, RowId to)
{
    if (auto *s = dynamic_cast<const BytesColumn *>(&src)) {
        if (s->isNull(from))
            setValue(to, QVariant());
        else
            set(to, s->get(from));
    } else {
        setValue(to, src.value(from));
    }
}

int BytesColumn::compareRows(RowId a, RowId b, bool caseInsensitive) const
{
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb)
        return int(nb) - int(na);
    return compareBytes(get(a), get(b), caseInsensitive);
}

int BytesColumn::compareToValue(RowId r, const QVariant &v, bool caseInsensitive) const
{
    const bool nv = !v.isValid() || v.isNull();
    const bool nr = isNull(r);
    if (nr || nv)
        return int(nv) - int(nr);
    const QByteArray other
        = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    return compareBytes(get(r), other, caseInsensitive);
}

std::size_t BytesColumn::memoryBytes() const
{
    return m_data.capacity() * sizeof(const char *) + m_length.capacity() * sizeof(std::uint32_t) + m_arenaBytes;
}

// ---- wide columns

QVariant WideColumn::value(RowId r) const
{
    if (isNull(r))
        return {};
    return QVariant(m_values[r]);
}

void WideColumn::setValue(RowId r, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        m_values[r].clear();
        setNull(r, true);
        return;
    }
    if (v.metaType().id() == QMetaType::QByteArray)
        set(r, QString::fromUtf8(v.toByteArray()));
    else
        set(r, v.toString());
}

void WideColumn::copyCellFrom(const Column &src, RowId from, RowId to)
{
    if (auto *s = dynamic_cast<const WideColumn *>(&src)) {
        m_values[to] = s->m_values[from];
        setNull(to, s->isNull(from));
    } else {
        setValue(to, src.value(from));
    }
}

int WideColumn::compareRows(RowId a, RowId b, bool caseInsensitive) const
{
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb)
        return int(nb) - int(na);
    return compareWide(m_values[a], m_values[b], caseInsensitive);
}

int WideColumn::compareToValue(RowId r, const QVariant &v, bool caseInsensitive) const
{
    const bool nv = !v.isValid() || v.isNull();
    const bool nr = isNull(r);
    if (nr || nv)
        return int(nv) - int(nr);
    return compareWide(m_values[r], v.toString(), caseInsensitive);
}

std::size_t WideColumn::memoryBytes() const
{
    std::size_t n = m_values.capacity() * sizeof(QString);
    for (const auto &v : m_values)
        n += std::size_t(v.capacity()) * 2;
    return n;
}

std::unique_ptr<Column> makeColumn(FieldType t)
{
    switch (t) {
    case FieldType::Int8: return std::make_unique<NumericColumn<qint8>>(t);
    case FieldType::Int16: return std::make_unique<NumericColumn<qint16>>(t);
    case FieldType::Int32:
    case FieldType::AutoInc: return std::make_unique<NumericColumn<qint32>>(t);
    case FieldType::Int64: return std::make_unique<NumericColumn<qint64>>(t);
    case FieldType::UInt8:
    case FieldType::Boolean: return std::make_unique<NumericColumn<quint8>>(t);
    case FieldType::UInt16: return std::make_unique<NumericColumn<quint16>>(t);
    case FieldType::Float:
    case FieldType::DateTime: return std::make_unique<NumericColumn<double>>(t);
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: return std::make_unique<BytesColumn>(t);
    case FieldType::WideString:
    case FieldType::WideMemo: return std::make_unique<WideColumn>(t);
    }
    return nullptr;
}

} // namespace kv::dataset
