/*
 * Holds table fields column by column, and converts and compares their cells. makeColumn picks the
 * class for a field type. The base Column keeps one null bit per row and sizes it together with
 * the values of the derived class. Byte and wide text columns keep a pointer and a length per row,
 * pointing into blocks that store() fills or into a borrowed buffer. Overwritten bytes are merely
 * counted until compact() copies the live values to new blocks, so a view of a cell must not be
 * kept across a write.
 */
#include "column.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kv::dataset {

namespace {
// Day zero of stored dates; DateTime cells count milliseconds from its midnight.
const QDate kEpoch(1, 1, 1);

// Folds ASCII letters alone. The bytes of longer UTF-8 sequences are 0x80 or above and pass
// unchanged, so folding cannot damage a character.
inline quint8 foldAZ(quint8 c)
{
    return (c >= 'A' && c <= 'Z') ? quint8(c + 32) : c;
}
inline char16_t foldAZ16(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

template <typename A> int sign(A a, A b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

// Takes the date and time as they read, without regard to time zone: 2 January of year 1 at
// 00:00:01 gives 86400000 + 1000 = 86401000. An invalid date gives 0, the same number as the epoch
// itself.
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
    // Division truncates towards zero, so times before the epoch need a correction: -1 gives days
    // 0 and rest -1, which becomes day -1 and rest 86399999, the last millisecond of the day
    // before.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

// Orders by unsigned byte value, then by length, so "ab" comes before "abc". The folding loop
// casts to quint8 to keep the same order as memcmp for bytes from 0x80 up.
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

// Compares UTF-16 units, not code points. Surrogates (D800 to DFFF) therefore sort below U+E000 to
// U+FFFF, whereas in UTF-8 byte order characters outside the basic plane come last. Wide and byte
// columns can thus order such text differently.
int compareWide(QStringView a, QStringView b, bool caseInsensitive)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = caseInsensitive ? foldAZ16(pa[i]) : pa[i];
        const char16_t y = caseInsensitive ? foldAZ16(pb[i]) : pb[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return sign(a.size(), b.size());
}

// Gives the order compareBytes would give against b converted to UTF-8, but without building the
// converted string. It stops at the first difference.
int compareUtf8ToUtf16(QByteArrayView a, QStringView b, bool caseInsensitive)
{
    // b is encoded a character at a time, as toUtf8() would encode it, and compared byte by
    // byte. What a lone surrogate becomes is asked of toUtf8() itself.
    static const QByteArray lone = QString(QChar(0xD800)).toUtf8();
    const auto *pa = reinterpret_cast<const quint8 *>(a.data());
    const qsizetype na = a.size();
    const char16_t *pb = b.utf16();
    const qsizetype nb = b.size();
    qsizetype i = 0, j = 0;
    quint8 enc[4];
    while (j < nb) {
        char32_t cp = pb[j++];
        // A proper pair is joined into one code point and uses up both units; a surrogate left
        // alone falls to the first branch below.
        if (QChar::isHighSurrogate(cp) && j < nb && QChar::isLowSurrogate(pb[j]))
            cp = QChar::surrogateToUcs4(char16_t(cp), pb[j++]);
        int len;
        if (QChar::isSurrogate(cp)) {
            len = int(std::min<qsizetype>(lone.size(), 4));
            std::memcpy(enc, lone.constData(), std::size_t(len));
        } else if (cp < 0x80) {
            enc[0] = quint8(cp);
            len = 1;
        } else if (cp < 0x800) {
            // U+00E9, for example, becomes C3 A9: its top bits are 3 and its low six bits are
            // 0x29.
            enc[0] = quint8(0xC0 | (cp >> 6));
            enc[1] = quint8(0x80 | (cp & 0x3F));
            len = 2;
        } else if (cp < 0x10000) {
            enc[0] = quint8(0xE0 | (cp >> 12));
            enc[1] = quint8(0x80 | ((cp >> 6) & 0x3F));
            enc[2] = quint8(0x80 | (cp & 0x3F));
            len = 3;
        } else {
            enc[0] = quint8(0xF0 | (cp >> 18));
            enc[1] = quint8(0x80 | ((cp >> 12) & 0x3F));
            enc[2] = quint8(0x80 | ((cp >> 6) & 0x3F));
            enc[3] = quint8(0x80 | (cp & 0x3F));
            len = 4;
        }
        for (int k = 0; k < len; ++k, ++i) {
            // The bytes of a ran out while b still has some, so a is a prefix and sorts first.
            if (i >= na)
                return -1;
            const quint8 x = caseInsensitive ? foldAZ(pa[i]) : pa[i];
            const quint8 y = caseInsensitive ? foldAZ(enc[k]) : enc[k];
            if (x != y)
                return x < y ? -1 : 1;
        }
    }
    return i < na ? 1 : 0;
}

// Tests whole words, which works because resize() keeps the bits beyond the last row at zero.
bool Column::hasNulls() const
{
    return std::any_of(m_nulls.begin(), m_nulls.end(), [](std::uint64_t w) { return w != 0; });
}

// Sizes the null bits first and the values after them. Growing from 60 to 200 rows sets bits 60 to
// 63 singly, rows 64 to 191 as two whole words, and 192 to 199 singly.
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
        // Clears the bits of the dropped rows in the last word, or hasNulls() would go on seeing
        // them. For 70 rows the mask of the second word is 0x3F, which keeps rows 64 to 69.
        m_nulls[rows >> 6] &= (std::uint64_t(1) << (rows & 63)) - 1;
    }
    m_size = rows;
    resizeValues(rows);
}

// Covers rows first to first + count - 1, a whole word at a time where the range spans one. The
// rows must already exist, since nothing is resized here.
void Column::setNullRange(RowId first, std::size_t count, bool null)
{
    std::size_t r = first;
    const std::size_t end = first + count;
    while (r < end) {
        if ((r & 63) == 0 && r + 64 <= end) {
            m_nulls[r >> 6] = null ? ~std::uint64_t(0) : 0;
            r += 64;
        } else {
            setNull(RowId(r), null);
            ++r;
        }
    }
}

void Column::reserve(std::size_t rows)
{
    m_nulls.reserve((rows + 63) / 64);
    reserveValues(rows);
}

// ---- numeric columns

template <typename T> QVariant NumericColumn<T>::value(RowId r) const
{
    if (isNull(r))
        return {};
    const T v = get(r);
    switch (type()) {
    case FieldType::Boolean:
        return QVariant(v != 0);
    case FieldType::DateTime:
        return QVariant(msToDateTime(double(v)));
    case FieldType::Float:
        return QVariant(double(v));
    case FieldType::Int64:
        return QVariant(qint64(v));
    // The remaining types, from 8 to 32 bits wide, all fit an int.
    default:
        return QVariant(int(v));
    }
}

template <typename T> void NumericColumn<T>::setValue(RowId r, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        // The number under the null bit is cleared too, so that the old value does not linger
        // there.
        put(r, T{});
        setNull(r, true);
        return;
    }
    T out{};
    switch (type()) {
    case FieldType::Boolean:
        out = T(v.toBool() ? 1 : 0);
        break;
    case FieldType::DateTime:
        // A value that is not a QDateTime is taken as a number already in stored milliseconds.
        out = T(v.metaType().id() == QMetaType::QDateTime ? dateTimeToMs(v.toDateTime()) : v.toDouble());
        break;
    case FieldType::Float:
        out = T(v.toDouble());
        break;
    default:
        // Casting drops the fraction, so 2.7 is stored as 2 and -2.7 as -2; QVariant's own
        // conversion would round to the nearest integer.
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
            out = T(qint64(v.toDouble()));
        else
            out = T(v.toLongLong());
        break;
    }
    set(r, out);
}

template <typename T> void NumericColumn<T>::copyCellFrom(const Column &src, RowId from, RowId to)
{
    // Equal field types imply the same T, since makeColumn ties each type to one class; the
    // static_cast rests on that. Other sources go through QVariant and setValue.
    if (src.type() == type()) {
        const auto &s = static_cast<const NumericColumn<T> &>(src);
        put(to, s.get(from));
        setNull(to, s.isNull(from));
    } else {
        setValue(to, src.value(from));
    }
}

// Nulls sort first and equal each other: a null cell against a value gives 0 - 1 = -1, a value
// against null gives 1. The unnamed flag for ignoring case has no meaning for numbers.
template <typename T> int NumericColumn<T>::compareToValue(RowId r, const QVariant &v, bool) const
{
    const bool nv = !v.isValid() || v.isNull();
    const bool nr = isNull(r);
    if (nr || nv)
        return int(nv) - int(nr);
    if constexpr (std::is_floating_point_v<T>) {
        const double other = (type() == FieldType::DateTime && v.metaType().id() == QMetaType::QDateTime)
                                 ? dateTimeToMs(v.toDateTime())
                                 : v.toDouble();
        return sign(double(get(r)), other);
    } else {
        // Both sides are reduced to 0 or 1, so any non-zero stored byte equals true.
        if (type() == FieldType::Boolean)
            return sign(int(get(r) != 0), int(v.toBool()));
        // An integer cell is compared as a double here, so that 2 sorts below 2.5 instead of
        // equalling a shortened 2.
        if (v.metaType().id() == QMetaType::Double)
            return sign(double(get(r)), v.toDouble());
        return sign(qint64(get(r)), v.toLongLong());
    }
}

// The member templates are defined in this file, so each element type that makeColumn uses has to
// be instantiated here, or other files would fail to link.
template class NumericColumn<qint8>;
template class NumericColumn<qint16>;
template class NumericColumn<qint32>;
template class NumericColumn<qint64>;
template class NumericColumn<quint8>;
template class NumericColumn<quint16>;
template class NumericColumn<double>;

// ---- text and blob columns

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kBlockBytes = std::size_t(8) << 20;
constexpr std::size_t kFirstBlockBytes = 256;
// Below this, overwritten values are left where they are: compacting would cost more.
constexpr std::size_t kMinDeadBytes = std::size_t(64) << 10;
// Null and empty cells point here instead of at null. It belongs to no block, so it is not freed,
// and its alignment also suits 16-bit text.
alignas(8) char emptyValue[8] = {0};

// A block under a huge page is plain memory. A bigger one is aligned to a huge page and left
// untouched until advised, so that its first touch costs a few faults rather than thousands.
char *newBlock(std::size_t bytes, std::size_t *size)
{
    if (bytes < kHugePage) {
        auto *p = static_cast<char *>(std::malloc(bytes));
        if (!p)
            throw std::bad_alloc();
        *size = bytes;
        return p;
    }
    *size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding above: 3
    // MiB becomes 4 MiB.
    auto *p = static_cast<char *>(std::aligned_alloc(kHugePage, *size));
    if (!p)
        throw std::bad_alloc();
    adviseHugePages(p, *size);
    return p;
}
} // namespace

ArenaColumn::~ArenaColumn()
{
    freeBlocks(m_blocks);
}

// Leaves the row pointers as they are, so the caller must already have moved or cleared the cells
// that used these blocks.
void ArenaColumn::freeBlocks(std::vector<Block> &blocks)
{
    for (const Block &b : blocks)
        std::free(b.data);
    blocks.clear();
}

const char *ArenaColumn::store(const char *data, std::size_t n)
{
    if (n == 0)
        return emptyValue;
    // Lengths are kept in 32 bits per row, so a longer value is refused before anything is
    // changed.
    if (n > 0xFFFFFFFFu)
        throw DataSetError(QStringLiteral("A value of %1 bytes is too large for a field").arg(n));
    if (n > kBlockBytes / 4) {
        // A large value (a nested packet, a long text) gets a block of its own, placed before
        // the open block so that the open block stays last.
        std::size_t size = 0;
        char *block = newBlock(n, &size);
        std::memcpy(block, data, n);
        m_blocks.insert(m_blocks.empty() ? m_blocks.end() : m_blocks.end() - 1, Block{block, size});
        m_arenaBytes += size;
        m_storedBytes += n;
        return block;
    }
    // A new block is as large as all the blocks so far, between 256 bytes and 8 MiB: short values
    // open blocks of 256, 256, 512, then 1024 bytes. The hint left by compact() is used up by the
    // first block opened after it.
    if (m_blocks.empty() || m_blockUsed + n > m_blocks.back().size) {
        // Blocks grow with the column, so that a column of a few short values holds little.
        const std::size_t want =
            std::clamp(std::max({n, m_arenaBytes, std::exchange(m_blockHint, 0)}), kFirstBlockBytes, kBlockBytes);
        std::size_t size = 0;
        char *block = newBlock(want, &size);
        m_blocks.push_back(Block{block, size});
        m_blockUsed = 0;
        m_arenaBytes += size;
    }
    char *p = m_blocks.back().data + m_blockUsed;
    std::memcpy(p, data, n);
    // Wide text stays aligned for its 16-bit units: its lengths are even.
    m_blockUsed += n;
    m_storedBytes += n;
    return p;
}

// Marks the row's current bytes as dead without freeing them. It reads the old length, so it must
// run before that length is overwritten.
void ArenaColumn::forget(RowId r)
{
    m_deadBytes += m_length[r];
}

// Points the row at a fresh copy of the bytes and may then compact the column. Compaction needs at
// least 64 KiB dead, half of the stored bytes dead, and one dead byte per row: with 200 KiB stored
// it waits for 100 KiB.
void ArenaColumn::setRaw(RowId r, const char *data, std::size_t bytes)
{
    // The new value is copied before the old one is let go: it may be a view of it.
    const char *p = store(data, bytes);
    forget(r);
    m_data[r] = p;
    m_length[r] = std::uint32_t(bytes);
    setNull(r, false);
    // Compacting costs a pass over the rows and the live bytes: done only once as many bytes
    // have been overwritten, so that its cost is spread over the edits.
    if (m_deadBytes >= kMinDeadBytes && m_deadBytes * 2 >= m_storedBytes && m_deadBytes >= m_data.size())
        compact();
}

// Points the cell at the caller's bytes without copying them, so they must stay in place until
// compact() has copied them. They count as stored, which keeps the totals in step when forget()
// later counts them as dead.
void ArenaColumn::setBorrowed(RowId r, QByteArrayView v)
{
    if (v.isEmpty()) {
        setRaw(r, nullptr, 0);
        return;
    }
    forget(r);
    m_data[r] = v.data();
    m_length[r] = std::uint32_t(v.size());
    m_storedBytes += std::size_t(v.size());
    m_borrowedBytes += std::size_t(v.size());
    setNull(r, false);
}

// With no owner buffer held there is nothing to copy. Otherwise compact() copies the borrowed
// values into blocks of the column and lets the buffer go.
void ArenaColumn::stopBorrowing()
{
    if (m_owner.isNull())
        return;
    compact();
}

// Does not compact; the bytes let go here are weighed at the next setRaw().
void ArenaColumn::setRawNull(RowId r)
{
    forget(r);
    m_data[r] = emptyValue;
    m_length[r] = 0;
    setNull(r, true);
}

void ArenaColumn::copyCell(RowId from, RowId to)
{
    // Without this test forget() would count a value as dead that the row still uses.
    if (from == to)
        return;
    // From here both rows point at the same bytes. The length is added to the stored total again
    // because each row will forget it separately: a 100-byte value held by two rows counts as 200.
    forget(to);
    m_data[to] = m_data[from];
    m_length[to] = m_length[from];
    if (m_length[from] > 0) {
        // One value, two rows: it is live while either keeps it.
        m_shared = true;
        m_storedBytes += m_length[from];
    }
    setNull(to, isNull(from));
}

void ArenaColumn::compact()
{
    std::vector<Block> old;
    // The old blocks stay allocated until every live value has been copied out of them. The hint
    // below is capped at zero because dead bytes can exceed stored ones: a shared value is stored
    // once here but forgotten once per row.
    old.swap(m_blocks);
    // The live values fill the first new block, unless rows shared them.
    m_blockHint = m_storedBytes - std::min(m_deadBytes, m_storedBytes);
    // store() counts the live bytes afresh as it copies them, so the totals have to start from
    // zero.
    m_blockUsed = m_arenaBytes = m_storedBytes = m_deadBytes = 0;
    const std::size_t rows = m_data.size();
    if (!m_shared) {
        for (std::size_t r = 0; r < rows; ++r)
            if (m_length[r] > 0)
                m_data[r] = store(m_data[r], m_length[r]);
    } else {
        // Rows that shared a value go on sharing one copy of it.
        std::vector<RowId> order;
        for (std::size_t r = 0; r < rows; ++r)
            if (m_length[r] > 0)
                order.push_back(RowId(r));
        // Sorting by old address puts rows that share a value next to each other. With addresses
        // A, A, B the loop stores two values, and the run of two keeps m_shared set.
        std::sort(order.begin(), order.end(), [this](RowId a, RowId b) { return m_data[a] < m_data[b]; });
        bool shared = false;
        for (std::size_t i = 0; i < order.size();) {
            // The old address is kept aside because the inner loop overwrites the pointers it is
            // compared with.
            const char *was = m_data[order[i]];
            const char *now = store(was, m_length[order[i]]);
            std::size_t j = i;
            for (; j < order.size() && m_data[order[j]] == was; ++j)
                m_data[order[j]] = now;
            shared = shared || j - i > 1;
            i = j;
        }
        m_shared = shared;
    }
    // Must come after both branches, which read the values from these blocks.
    freeBlocks(old);
    // Every value now lies in the column's own blocks.
    m_owner = QByteArray();
    m_borrowedBytes = 0;
}

void ArenaColumn::resizeValues(std::size_t rows)
{
    // With no rows left nothing refers to the blocks or the borrowed buffer, so all of it is
    // released at once and the totals restart.
    if (rows == 0) {
        m_data.clear();
        m_length.clear();
        freeBlocks(m_blocks);
        m_blockUsed = m_arenaBytes = m_storedBytes = m_deadBytes = 0;
        m_shared = false;
        m_owner = QByteArray();
        m_borrowedBytes = 0;
        return;
    }
    // Dropped rows hand their bytes to the dead count while their lengths can still be read.
    for (std::size_t r = rows; r < m_data.size(); ++r)
        forget(RowId(r));
    // Doubling keeps rows added one by one from moving the arrays each time: a capacity of 100
    // asked for 101 rows becomes 200.
    if (rows > m_data.capacity())
        reserveValues(std::max(rows, m_data.capacity() * 2));
    // New rows are empty here, and Column::resize has already marked them null.
    m_data.resize(rows, emptyValue);
    m_length.resize(rows, 0);
}

void ArenaColumn::reserveValues(std::size_t rows)
{
    if (rows <= m_data.capacity())
        return;
    m_data.reserve(rows);
    m_length.reserve(rows);
}

// Counts what is reserved, not what is in use. Borrowed bytes stay in the sum until compact() or
// an emptied column resets them.
std::size_t ArenaColumn::memoryBytes() const
{
    return m_data.capacity() * sizeof(const char *) + m_length.capacity() * sizeof(std::uint32_t) + m_arenaBytes +
           m_borrowedBytes;
}

// ---- byte columns

QVariant BytesColumn::value(RowId r) const
{
    if (isNull(r))
        return {};
    // Blobs come back as raw bytes, while String and Memo cells are decoded from UTF-8.
    if (type() == FieldType::Blob)
        return QVariant(bytes(r));
    return QVariant(QString::fromUtf8(get(r)));
}

// A byte array is stored as it is, without a check that it is UTF-8; other values are stored as
// their text, so the number 12 becomes "12".
void BytesColumn::setValue(RowId r, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        setRawNull(r);
        return;
    }
    if (v.metaType().id() == QMetaType::QByteArray)
        set(r, v.toByteArray());
    else
        set(r, v.toString().toUtf8());
}

void BytesColumn::copyCellFrom(const Column &src, RowId from, RowId to)
{
    // Between byte columns the raw bytes are copied undecoded, even from a Blob to a String. Each
    // cell gets its own copy, unlike with copyCell().
    if (auto *s = dynamic_cast<const BytesColumn *>(&src)) {
        if (s->isNull(from))
            setRawNull(to);
        else
            set(to, s->get(from));
    } else {
        setValue(to, src.value(from));
    }
}

// Nulls sort before values and equal each other, as in compareToValue.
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
    // Neither side is copied or converted: this runs once per row of a search.
    if (v.metaType().id() == QMetaType::QByteArray)
        return compareBytes(get(r), *static_cast<const QByteArray *>(v.constData()), caseInsensitive);
    if (v.metaType().id() == QMetaType::QString)
        return compareUtf8ToUtf16(get(r), *static_cast<const QString *>(v.constData()), caseInsensitive);
    // Other types are compared by their text, so a cell "10" sorts before the number 9.
    return compareUtf8ToUtf16(get(r), v.toString(), caseInsensitive);
}

// ---- wide columns

QVariant WideColumn::value(RowId r) const
{
    if (isNull(r))
        return {};
    return QVariant(get(r));
}

void WideColumn::setValue(RowId r, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        setRawNull(r);
        return;
    }
    // Byte arrays are read as UTF-8 here, matching what byte columns store.
    if (v.metaType().id() == QMetaType::QByteArray)
        set(r, QString::fromUtf8(v.toByteArray()));
    else
        set(r, v.toString());
}

void WideColumn::copyCellFrom(const Column &src, RowId from, RowId to)
{
    // Wide text is copied unit for unit; any other source is converted through QVariant.
    if (auto *s = dynamic_cast<const WideColumn *>(&src)) {
        if (s->isNull(from))
            setRawNull(to);
        else
            set(to, s->view(from));
    } else {
        setValue(to, src.value(from));
    }
}

int WideColumn::compareRows(RowId a, RowId b, bool caseInsensitive) const
{
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb)
        return int(nb) - int(na);
    return compareWide(view(a), view(b), caseInsensitive);
}

int WideColumn::compareToValue(RowId r, const QVariant &v, bool caseInsensitive) const
{
    const bool nv = !v.isValid() || v.isNull();
    const bool nr = isNull(r);
    if (nr || nv)
        return int(nv) - int(nr);
    if (v.metaType().id() == QMetaType::QString)
        return compareWide(view(r), *static_cast<const QString *>(v.constData()), caseInsensitive);
    return compareWide(view(r), v.toString(), caseInsensitive);
}

// Several field types share a class, so the type is passed on as well: value() and setValue() use
// it to tell a Boolean from a UInt8 or a DateTime from a Float.
std::unique_ptr<Column> makeColumn(FieldType t)
{
    switch (t) {
    case FieldType::Int8:
        return std::make_unique<NumericColumn<qint8>>(t);
    case FieldType::Int16:
        return std::make_unique<NumericColumn<qint16>>(t);
    case FieldType::Int32:
    case FieldType::AutoInc:
        return std::make_unique<NumericColumn<qint32>>(t);
    case FieldType::Int64:
        return std::make_unique<NumericColumn<qint64>>(t);
    case FieldType::UInt8:
    case FieldType::Boolean:
        return std::make_unique<NumericColumn<quint8>>(t);
    case FieldType::UInt16:
        return std::make_unique<NumericColumn<quint16>>(t);
    case FieldType::Float:
    case FieldType::DateTime:
        return std::make_unique<NumericColumn<double>>(t);
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
        return std::make_unique<BytesColumn>(t);
    case FieldType::WideString:
    case FieldType::WideMemo:
        return std::make_unique<WideColumn>(t);
    }
    // Reached for a value outside the listed types, so the caller gets no column.
    return nullptr;
}

} // namespace kv::dataset
