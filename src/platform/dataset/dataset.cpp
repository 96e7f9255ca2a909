#include "dataset.h"

#include "filterexpression.h"
#include "hugepages.h"
#include "packet.h"
#include "rowseq.h"
#include "savefile.h"
#include "tablestore.h"

#include <QFile>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace kv::dataset {

namespace {

// Raised when a caller's function destroyed the cursor the engine was working on, to leave it
// untouched on the way out; a walk over the cursors passes over the one destroyed.
class CursorGone : public DataSetError {
public:
    explicit CursorGone(const DataSet *cursor)
        : DataSetError(QStringLiteral("A cursor of the table was destroyed by a callback it ran")), m_cursor(cursor)
    {}
    bool was(const DataSet *cursor) const { return cursor == m_cursor; }

private:
    const DataSet *m_cursor; // compared, never read
};

// Observers are told over a copy of the list: one removed (and perhaps deleted) by an observer
// told before it is passed over.
bool isObserver(const std::vector<DataSetObserver *> &observers, const DataSetObserver *o)
{
    return std::find(observers.begin(), observers.end(), o) != observers.end();
}

bool isCursorOf(const TableStore &store, const DataSet *c)
{
    return std::find(store.cursors.begin(), store.cursors.end(), c) != store.cursors.end();
}

// Runs f for each cursor of the store, over a copy of the list: an observer that f tells of a
// change may make, close or destroy cursors of the same table, and a filter callback may destroy
// them. A cursor closed or destroyed meanwhile is passed over, as is the rest of f for a cursor
// destroyed under it.
template <typename F> void forEachCursor(std::shared_ptr<TableStore> store, F f)
{
    const QVarLengthArray<DataSet *, 8> cursors(store->cursors.begin(), store->cursors.end());
    for (DataSet *c : cursors) {
        if (!isCursorOf(*store, c))
            continue;
        try {
            f(c);
        } catch (const CursorGone &gone) {
            if (!gone.was(c))
                throw;
        }
    }
}
QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool containsName(const QStringList &list, const QString &name)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

// ---- sorting on packed keys: every key field numeric and the whole key within 128 bits

int keyBits(FieldType t)
{
    switch (t) {
    case FieldType::Int8:
    case FieldType::UInt8:
    case FieldType::Boolean:
        return 8;
    case FieldType::Int16:
    case FieldType::UInt16:
        return 16;
    case FieldType::Int32:
    case FieldType::AutoInc:
        return 32;
    case FieldType::Int64:
    case FieldType::Float:
    case FieldType::DateTime:
        return 64;
    default:
        return 0;
    }
}

// Order-preserving unsigned image of a numeric cell.
std::uint64_t keyImage(const Column &c, RowId r)
{
    switch (c.type()) {
    case FieldType::Int8:
        return std::uint64_t(int(static_cast<const NumericColumn<qint8> &>(c).get(r)) + 0x80);
    case FieldType::UInt8:
    case FieldType::Boolean:
        return static_cast<const NumericColumn<quint8> &>(c).get(r);
    case FieldType::Int16:
        return std::uint64_t(int(static_cast<const NumericColumn<qint16> &>(c).get(r)) + 0x8000);
    case FieldType::UInt16:
        return static_cast<const NumericColumn<quint16> &>(c).get(r);
    case FieldType::Int32:
    case FieldType::AutoInc:
        return std::uint64_t(std::uint32_t(static_cast<const NumericColumn<qint32> &>(c).get(r)) ^ 0x80000000u);
    case FieldType::Int64:
        return std::uint64_t(static_cast<const NumericColumn<qint64> &>(c).get(r)) ^ (std::uint64_t(1) << 63);
    case FieldType::Float:
    case FieldType::DateTime: {
        double d = static_cast<const NumericColumn<double> &>(c).get(r);
        if (d == 0)
            d = 0; // -0 sorts with 0
        std::uint64_t b;
        std::memcpy(&b, &d, 8);
        return (b >> 63) ? ~b : (b | (std::uint64_t(1) << 63));
    }
    default:
        return 0;
    }
}

// Packed keys with their row: up to 96 bits in 16 bytes, up to 128 bits in 24.
struct Key96 {
    std::uint64_t lo;
    std::uint32_t hi;
    std::uint32_t row;
};
struct Key128 {
    std::uint64_t hi, lo;
    std::uint32_t row;
};

// Stable LSD radix sort on 16-bit digits; passes whose digit never varies are skipped.
template <typename Item, typename Digit> void radixSort(std::vector<Item> &items, int totalBits, Digit digitOf)
{
    std::vector<Item> buffer;
    resizeOnHugePages(buffer, items.size());
    std::vector<std::uint32_t> count(65537);
    for (int shift = 0; shift < totalBits; shift += 16) {
        std::fill(count.begin(), count.end(), 0);
        for (const Item &it : items)
            ++count[digitOf(it, shift) + 1];
        if (std::any_of(count.begin() + 1, count.end(), [&](std::uint32_t n) { return n == items.size(); }))
            continue;
        for (std::size_t i = 1; i < count.size(); ++i)
            count[i] += count[i - 1];
        for (const Item &it : items)
            buffer[count[digitOf(it, shift)]++] = it;
        items.swap(buffer);
    }
}
} // namespace

namespace {
// ---- typed comparisons: the column's own type, never a QVariant per comparison

using Kind = ValueKind;

template <typename A> int sign(A a, A b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

template <typename T> T num(const Column &c, RowId r)
{
    return static_cast<const NumericColumn<T> &>(c).get(r);
}

// One value in a column's own type: a cell saved before an edit, or a key searched for.
struct Cell {
    bool null = true;
    bool isDouble = false; // an integer column compared with a real number
    qint64 i = 0;
    double d = 0;
    QByteArray bytes;
    QString wide;
};

qint64 intOf(const Column &c, Kind k, RowId r)
{
    switch (k) {
    case Kind::I8:
        return num<qint8>(c, r);
    case Kind::I16:
        return num<qint16>(c, r);
    case Kind::I32:
        return num<qint32>(c, r);
    case Kind::I64:
        return num<qint64>(c, r);
    case Kind::U16:
        return num<quint16>(c, r);
    default:
        return num<quint8>(c, r);
    }
}

Cell readCell(const Column &c, Kind k, RowId r)
{
    Cell out;
    out.null = c.isNull(r);
    if (out.null)
        return out;
    switch (k) {
    case Kind::F64:
        out.d = num<double>(c, r);
        break;
    case Kind::Bytes:
        out.bytes = static_cast<const BytesColumn &>(c).bytes(r);
        break;
    case Kind::Wide:
        out.wide = static_cast<const WideColumn &>(c).get(r);
        break;
    default:
        out.i = intOf(c, k, r);
        break;
    }
    return out;
}

void writeCell(Column &c, Kind k, RowId r, const Cell &v)
{
    if (v.null) {
        c.setValue(r, QVariant());
        return;
    }
    switch (k) {
    case Kind::I8:
        static_cast<NumericColumn<qint8> &>(c).set(r, qint8(v.i));
        break;
    case Kind::I16:
        static_cast<NumericColumn<qint16> &>(c).set(r, qint16(v.i));
        break;
    case Kind::I32:
        static_cast<NumericColumn<qint32> &>(c).set(r, qint32(v.i));
        break;
    case Kind::I64:
        static_cast<NumericColumn<qint64> &>(c).set(r, v.i);
        break;
    case Kind::U16:
        static_cast<NumericColumn<quint16> &>(c).set(r, quint16(v.i));
        break;
    case Kind::U8:
    case Kind::Bool:
        static_cast<NumericColumn<quint8> &>(c).set(r, quint8(v.i));
        break;
    case Kind::F64:
        static_cast<NumericColumn<double> &>(c).set(r, v.d);
        break;
    case Kind::Bytes:
        static_cast<BytesColumn &>(c).set(r, v.bytes);
        break;
    case Kind::Wide:
        static_cast<WideColumn &>(c).set(r, v.wide);
        break;
    }
}

// The value a key search compares with, converted as the column's own comparison converts it.
Cell keyCell(FieldType t, Kind k, const QVariant &v)
{
    Cell out;
    out.null = !v.isValid() || v.isNull();
    if (out.null)
        return out;
    switch (k) {
    case Kind::Bool:
        out.i = v.toBool() ? 1 : 0;
        break;
    case Kind::F64:
        out.d = (t == FieldType::DateTime && v.metaType().id() == QMetaType::QDateTime) ? dateTimeToMs(v.toDateTime())
                                                                                        : v.toDouble();
        break;
    case Kind::Bytes:
        out.bytes = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        break;
    case Kind::Wide:
        out.wide = v.toString();
        break;
    default:
        if (v.metaType().id() == QMetaType::Double) {
            out.isDouble = true;
            out.d = v.toDouble();
        } else {
            out.i = v.toLongLong();
        }
        break;
    }
    return out;
}

int compareCell(const Column &c, Kind k, RowId r, const Cell &v, bool ci)
{
    const bool nr = c.isNull(r);
    if (nr || v.null)
        return int(v.null) - int(nr);
    switch (k) {
    case Kind::Bool:
        return sign(int(num<quint8>(c, r) != 0), int(v.i != 0));
    case Kind::F64:
        return sign(num<double>(c, r), v.d);
    case Kind::Bytes:
        return compareBytes(static_cast<const BytesColumn &>(c).get(r), v.bytes, ci);
    case Kind::Wide:
        return compareWide(static_cast<const WideColumn &>(c).view(r), v.wide, ci);
    default: {
        const qint64 x = intOf(c, k, r);
        return v.isDouble ? sign(double(x), v.d) : sign(x, v.i);
    }
    }
}

int compareCells(const Column &c, Kind k, RowId a, RowId b, bool ci)
{
    const bool na = c.isNull(a), nb = c.isNull(b);
    if (na || nb)
        return int(nb) - int(na);
    switch (k) {
    case Kind::I8:
        return sign(num<qint8>(c, a), num<qint8>(c, b));
    case Kind::I16:
        return sign(num<qint16>(c, a), num<qint16>(c, b));
    case Kind::I32:
        return sign(num<qint32>(c, a), num<qint32>(c, b));
    case Kind::I64:
        return sign(num<qint64>(c, a), num<qint64>(c, b));
    case Kind::U16:
        return sign(num<quint16>(c, a), num<quint16>(c, b));
    case Kind::U8:
    case Kind::Bool:
        return sign(num<quint8>(c, a), num<quint8>(c, b));
    case Kind::F64:
        return sign(num<double>(c, a), num<double>(c, b));
    case Kind::Bytes:
        return compareBytes(static_cast<const BytesColumn &>(c).get(a), static_cast<const BytesColumn &>(c).get(b), ci);
    case Kind::Wide:
        return compareWide(static_cast<const WideColumn &>(c).view(a), static_cast<const WideColumn &>(c).view(b), ci);
    }
    return 0;
}

struct KeyPart {
    const Column *column;
    FieldType type;
    Kind kind;
    bool desc, caseIns;
};

// A row against the parts of a key from `from` on, in index order (descending parts reversed).
using KeyCells = QVarLengthArray<Cell, 4>; // a key's values: most keys have a field or two, held in place
int compareToKey(const std::vector<KeyPart> &parts, const KeyCells &cells, RowId row, std::size_t from = 0)
{
    for (std::size_t i = from; i < std::size_t(cells.size()); ++i) {
        const KeyPart &p = parts[i];
        const int c = compareCell(*p.column, p.kind, row, cells[i], p.caseIns);
        if (c != 0)
            return p.desc ? -c : c;
    }
    return 0;
}

// An integer field compared by its value alone (a boolean compares as true or false).
bool plainInteger(Kind k)
{
    switch (k) {
    case Kind::I8:
    case Kind::I16:
    case Kind::I32:
    case Kind::I64:
    case Kind::U8:
    case Kind::U16:
        return true;
    default:
        return false;
    }
}

// Calls f with an integer column as the type it is stored in.
template <typename F> decltype(auto) withIntegerColumn(const Column &c, Kind k, F &&f)
{
    switch (k) {
    case Kind::I8:
        return f(static_cast<const NumericColumn<qint8> &>(c));
    case Kind::I16:
        return f(static_cast<const NumericColumn<qint16> &>(c));
    case Kind::I32:
        return f(static_cast<const NumericColumn<qint32> &>(c));
    case Kind::I64:
        return f(static_cast<const NumericColumn<qint64> &>(c));
    case Kind::U16:
        return f(static_cast<const NumericColumn<quint16> &>(c));
    default:
        return f(static_cast<const NumericColumn<quint8> &>(c));
    }
}

// A single key field of at most 32 bits orders rows by a 64-bit image: nulls 0, a key below
// every value 1, values from 2, a key above every value after them; descending reversed.
constexpr std::uint64_t kImageTop = std::uint64_t(1) << 34;

bool imageable(const std::vector<KeyPart> &parts)
{
    if (parts.size() != 1)
        return false;
    switch (parts[0].kind) {
    case Kind::I8:
    case Kind::I16:
    case Kind::I32:
    case Kind::U8:
    case Kind::U16:
    case Kind::Bool:
        return true;
    default:
        return false;
    }
}

std::uint64_t imageOfValue(const KeyPart &p, bool null, qint64 v)
{
    std::uint64_t img;
    if (null)
        img = 0;
    else if (v < std::numeric_limits<qint32>::min())
        img = 1;
    else if (v > std::numeric_limits<qint32>::max())
        img = (std::uint64_t(1) << 32) + 2;
    else
        img = std::uint64_t(v - std::numeric_limits<qint32>::min()) + 2;
    return p.desc ? kImageTop - img : img;
}

std::uint64_t rowImage(const void *part, RowId r)
{
    const KeyPart &p = *static_cast<const KeyPart *>(part);
    const bool null = p.column->isNull(r);
    return imageOfValue(p, null, null ? 0 : intOf(*p.column, p.kind, r));
}

// False when the value cannot be imaged (a real number sought in an integer field).
bool cellImage(const KeyPart &p, const Cell &c, std::uint64_t &img)
{
    if (c.isDouble)
        return false;
    img = imageOfValue(p, c.null, p.kind == Kind::Bool ? qint64(c.i != 0) : c.i);
    return true;
}

QString tableName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("Table") : name;
}

// Refuses a change to rows a caller's function is reading (TableStore::running).
void requireNotRunning(const TableStore *s, const QString &name, const QString &what = QStringLiteral("the table"))
{
    if (!s || s->running == TableStore::Running::Nothing) [[likely]]
        return;
    throw DataSetError(QStringLiteral("%1: Cannot change %2 while a %3 reads its rows")
                           .arg(tableName(name), what,
                                s->running == TableStore::Running::FilterCallback ? QStringLiteral("filter callback")
                                                                                  : QStringLiteral("text handler")));
}

// Takes deleted rows out of natural order: deletes through an index leave them there, so that
// a run of deletes costs one pass rather than one move of natural order each.
void settleNatural(TableStore &s)
{
    if (s.naturalHoles == 0)
        return;
    auto &nat = s.natural;
    nat.erase(std::remove_if(nat.begin(), nat.end(), [&](RowId r) { return s.rowState[r] != RowState::Live; }),
              nat.end());
    s.naturalHoles = 0;
}

// Gives every row a key in natural order, evenly spread over most of the 64 bits.
void spreadNaturalKeys(TableStore &s)
{
    s.naturalKey.resize(s.physicalRows());
    const std::uint64_t gap = (std::uint64_t(1) << 62) / (s.natural.size() + 1);
    std::uint64_t key = 0;
    for (RowId r : s.natural)
        s.naturalKey[r] = (key += gap);
    s.keyed = true;
    s.keyedVersion = s.rowsVersion;
}

// Keys natural order if it is no longer row-id order (a store filled directly may not be), and
// keys afresh rows that came or went behind the cursors' backs.
void keyUnlessSorted(TableStore &s)
{
    if (s.keyed ? s.keyedVersion != s.rowsVersion : !std::is_sorted(s.natural.begin(), s.natural.end()))
        spreadNaturalKeys(s);
}

// The key of a row about to go into natural order at `pos`: halfway between its neighbours',
// after an even spread when they leave no room. Order, not value, is what views keep, so a
// spread leaves every view as it is.
void keyNewRow(TableStore &s, std::size_t pos, RowId row)
{
    if (!s.keyed || s.keyedVersion != s.rowsVersion)
        spreadNaturalKeys(s);
    if (s.naturalKey.size() < s.physicalRows())
        s.naturalKey.resize(s.physicalRows());
    const auto &nat = s.natural;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint64_t lo = pos > 0 ? s.naturalKey[nat[pos - 1]] : 0;
        if (pos == nat.size()) {
            if (lo < (std::uint64_t(1) << 63)) {
                s.naturalKey[row] = lo + (std::uint64_t(1) << 32);
                return;
            }
        } else {
            const std::uint64_t hi = s.naturalKey[nat[pos]];
            if (hi - lo >= 2) {
                s.naturalKey[row] = lo + (hi - lo) / 2;
                return;
            }
        }
        spreadNaturalKeys(s);
    }
}

// Position of a live row in natural order: a binary search on row ids or on natural keys.
int naturalPosition(TableStore &s, RowId row)
{
    settleNatural(s);
    const auto &nat = s.natural;
    if (row >= s.physicalRows() || s.rowState[row] != RowState::Live)
        return -1;
    if (!s.keyed) {
        const auto it = std::lower_bound(nat.begin(), nat.end(), row);
        if (it != nat.end() && *it == row)
            return int(it - nat.begin());
    }
    keyUnlessSorted(s);
    if (s.keyed) {
        const std::uint64_t key = s.naturalKey[row];
        const auto it = std::lower_bound(nat.begin(), nat.end(), key,
                                         [&](RowId r, std::uint64_t k) { return s.naturalKey[r] < k; });
        if (it != nat.end() && *it == row)
            return int(it - nat.begin());
    }
    const auto lin = std::find(nat.begin(), nat.end(), row);
    return lin == nat.end() ? -1 : int(lin - nat.begin());
}

bool naturalTie(const void *store, RowId a, RowId b)
{
    const auto &s = *static_cast<const TableStore *>(store);
    return s.naturalKeyOf(a) < s.naturalKeyOf(b);
}
} // namespace

// Fields written under edit, as they were before the first write.
struct DataSet::Snapshot {
    std::vector<std::pair<int, Cell>> cells;
    const Cell *find(int column) const
    {
        for (const auto &c : cells)
            if (c.first == column)
                return &c.second;
        return nullptr;
    }
};

struct DataSet::KeyOrder {
    const TableStore *store = nullptr;
    std::vector<KeyPart> parts;
    bool imaged = false; // rows ordered by rowImage of parts[0]
};

struct DataSet::KeyValues {
    KeyCells cells;
};

// Makes `row` the record a caller's function reads, and holds the rows still until it returns.
// The function may destroy the cursor, and with it the last hold on the rows.
struct DataSet::Evaluating {
    const DataSet &ds;
    const Life life;
    const std::shared_ptr<TableStore> store;
    const bool wasEvaluating;
    const std::uint32_t wasRow;
    const TableStore::Running wasRunning;
    Evaluating(const DataSet &d, std::uint32_t row, TableStore::Running what)
        : ds(d), life(d.m_life), store(d.m_store), wasEvaluating(d.m_evaluating), wasRow(d.m_evalRow),
          wasRunning(store->running)
    {
        ds.m_evaluating = true;
        ds.m_evalRow = row;
        store->running = std::max(wasRunning, what);
    }
    ~Evaluating()
    {
        if (!life.expired()) {
            ds.m_evaluating = wasEvaluating;
            ds.m_evalRow = wasRow;
        }
        store->running = wasRunning;
    }
    void requireCursor() const
    {
        if (life.expired())
            throw CursorGone(&ds);
    }
    Evaluating(const Evaluating &) = delete;
    Evaluating &operator=(const Evaluating &) = delete;
};

// What a change of index, range or filter may touch. The view is set aside whole rather than
// copied: the change builds a view of its own in a new one, so keeping the old costs nothing.
struct DataSet::Settings {
    QList<IndexDef> indexDefs;
    QString indexName, indexFieldNames;
    std::vector<int> keyFields;
    std::vector<bool> keyDesc, keyCaseIns;
    std::optional<Range> range;
    QString filterText;
    bool filterBlank, filtered;
    std::shared_ptr<const FilterExpression> filterExpr;
    std::shared_ptr<const FilterCallback> filterCallback;
    std::unique_ptr<RowSeq> view;
    std::unique_ptr<KeyOrder> keyOrder; // the view's images point into it
    bool viewIsNatural, viewValid;
    std::uint64_t viewRowsVersion;
    std::vector<std::uint64_t> viewColumnVersions;
    int pos;
    std::uint32_t row;
    std::uint64_t placeChecked;
    int checkedPos;
    std::uint32_t checkedRow;
    bool hasRow, bof, eof;
};

DataSet::Settings DataSet::takeSettings()
{
    return Settings{m_indexDefs,
                    m_indexName,
                    m_indexFieldNames,
                    m_keyFields,
                    m_keyDesc,
                    m_keyCaseIns,
                    m_range,
                    m_filterText,
                    m_filterBlank,
                    m_filtered,
                    m_filterExpr,
                    m_filterCallback,
                    std::exchange(m_view, std::make_unique<RowSeq>()),
                    std::move(m_keyOrder),
                    m_viewIsNatural,
                    m_viewValid,
                    m_viewRowsVersion,
                    m_viewColumnVersions,
                    m_pos,
                    m_row,
                    m_placeChecked,
                    m_checkedPos,
                    m_checkedRow,
                    m_hasRow,
                    m_bof,
                    m_eof};
}

void DataSet::restoreSettings(Settings &&was)
{
    m_indexDefs = std::move(was.indexDefs);
    m_indexName = std::move(was.indexName);
    m_indexFieldNames = std::move(was.indexFieldNames);
    m_keyFields = std::move(was.keyFields);
    m_keyDesc = std::move(was.keyDesc);
    m_keyCaseIns = std::move(was.keyCaseIns);
    m_range = std::move(was.range);
    m_filterText = std::move(was.filterText);
    m_filterBlank = was.filterBlank;
    m_filtered = was.filtered;
    m_filterExpr = std::move(was.filterExpr);
    m_filterCallback = std::move(was.filterCallback);
    m_view = std::move(was.view);
    m_keyOrder = std::move(was.keyOrder);
    m_viewIsNatural = was.viewIsNatural;
    m_viewValid = was.viewValid;
    m_viewRowsVersion = was.viewRowsVersion;
    m_viewColumnVersions = std::move(was.viewColumnVersions);
    m_pos = was.pos;
    m_row = was.row;
    m_placeChecked = was.placeChecked;
    m_checkedPos = was.checkedPos;
    m_checkedRow = was.checkedRow;
    m_hasRow = was.hasRow;
    m_bof = was.bof;
    m_eof = was.eof;
}

template <typename F> void DataSet::changeSettings(F &&change)
{
    Settings was = takeSettings();
    // Nothing is in the new view yet: it is built afresh by the new settings.
    m_viewValid = false;
    const Life life = m_life;
    try {
        change();
    } catch (...) {
        // A filter callback that destroyed the cursor took the cursor's settings with it.
        if (life.expired())
            throw;
        restoreSettings(std::move(was));
        throw;
    }
}

DataSet::DataSet(QString name) : m_name(std::move(name)), m_view(std::make_unique<RowSeq>()) {}

DataSet::~DataSet()
{
    const auto observers = m_observers;
    for (DataSetObserver *o : observers)
        if (isObserver(m_observers, o))
            o->dataSetDestroyed(*this);
    if (m_store) {
        try {
            dropEdit();
        } catch (...) {
        }
        auto &cs = m_store->cursors;
        cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    }
}

// ---------------------------------------------------------------- structure

void DataSet::requireOpen() const
{
    if (!m_store)
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                               .arg(m_name.isEmpty() ? QStringLiteral("Table") : m_name));
}

void DataSet::requireNotRunning() const
{
    kv::dataset::requireNotRunning(m_store.get(), m_name);
}

DataSetState DataSet::state() const
{
    return m_store ? m_state : DataSetState::Inactive;
}

QList<FieldDef> &DataSet::fieldDefs()
{
    if (m_store)
        throw DataSetError(
            QStringLiteral("%1: Cannot change the field definitions of an open table").arg(tableName(m_name)));
    return m_fieldDefs;
}

void DataSet::createDataSet()
{
    if (m_fieldDefs.isEmpty())
        throw DataSetError(QStringLiteral("%1: Missing field definitions").arg(m_name));
    auto store = std::make_shared<TableStore>(m_fieldDefs);
    openStore(std::move(store), std::nullopt, "createDataSet");
}

void DataSet::openStore(std::shared_ptr<TableStore> store)
{
    openStore(std::move(store), std::nullopt, "openStore");
}

void DataSet::openStore(std::shared_ptr<TableStore> store, std::optional<Range> range, const char *op,
                        const std::function<void()> &adoptSettings)
{
    requireNotRunning();
    kv::dataset::requireNotRunning(store.get(), m_name);
    // Put back whole if the new rows cannot be opened, the cursor's own settings too.
    Settings was = takeSettings();
    const bool wasLogging = m_logChanges;
    const auto takeBack = [&] {
        restoreSettings(std::move(was));
        m_logChanges = wasLogging;
    };
    // The index and filter this cursor keeps are resolved against the new rows first: rows
    // lacking one of their fields leave the table as it was.
    IndexKeys keys;
    std::unique_ptr<FilterExpression> filter;
    try {
        if (adoptSettings)
            adoptSettings();
        keys = indexKeys(store.get());
        if (!m_filterText.isEmpty()) {
            try {
                filter = FilterExpression::compile(m_filterText, *store);
            } catch (const DataSetError &e) {
                throw DataSetError(
                    QStringLiteral("%1: %2").arg(m_name.isEmpty() ? QStringLiteral("Table") : m_name, e.message()));
            }
        }
    } catch (...) {
        takeBack();
        throw;
    }

    std::shared_ptr<TableStore> oldStore = m_store;
    std::ptrdiff_t oldPlace = 0;
    if (m_store) {
        dropEdit();
        auto &cs = m_store->cursors;
        oldPlace = std::find(cs.begin(), cs.end(), this) - cs.begin();
        cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    }
    QList<FieldDef> oldFields = m_fieldDefs;
    const DataSetState oldState = m_state;
    std::unique_ptr<Snapshot> oldSnapshot = std::move(m_snapshot);
    auto oldTextHandlers = m_textHandlers;
    m_store = std::move(store);
    m_store->cursors.push_back(this);
    m_fieldDefs = m_store->fields;
    m_state = DataSetState::Browse;
    m_textHandlers.assign(std::size_t(m_fieldDefs.size()), nullptr);
    m_viewValid = false;
    m_hasRow = false;
    m_pos = 0;
    m_range = std::move(range);
    m_filterExpr = std::move(filter);
    m_keyFields = std::move(keys.fields);
    m_keyDesc = std::move(keys.desc);
    m_keyCaseIns = std::move(keys.caseIns);
    m_view->setImage(nullptr, nullptr);
    m_keyOrder.reset();
    // The view is built before anyone hears of the rows: a filter callback that refuses it
    // leaves the cursor on the rows it had, or closed, and nobody was told of a change.
    const Life life = m_life;
    try {
        ensureView();
    } catch (...) {
        if (life.expired())
            throw;
        auto &cs = m_store->cursors;
        cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
        m_store = std::move(oldStore);
        if (m_store) {
            auto &old = m_store->cursors;
            old.insert(old.begin() + std::min<std::ptrdiff_t>(oldPlace, std::ptrdiff_t(old.size())), this);
        }
        m_fieldDefs = std::move(oldFields);
        m_state = oldState;
        m_snapshot = std::move(oldSnapshot);
        m_textHandlers = std::move(oldTextHandlers);
        takeBack();
        throw;
    }
    notifyReset(); // observers read the new rows in this cursor's order
    if (!m_store)
        throw DataSetError(QStringLiteral("%1: Cannot %2: an observer closed the table while its rows were opened")
                               .arg(tableName(m_name), QLatin1StringView(op)));
    moveFirst(op); // a refusal names the call that opened the rows
    fireAfterOpen();
}

void DataSet::close()
{
    if (!m_store)
        return;
    requireNotRunning();
    dropEdit(); // its clones must not see values it never posted
    auto &cs = m_store->cursors;
    cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    m_store.reset();
    m_filterExpr.reset();
    m_snapshot.reset();
    m_state = DataSetState::Inactive;
    m_view->clear();
    m_view->setImage(nullptr, nullptr);
    m_keyOrder.reset();
    m_viewValid = false;
    m_hasRow = false;
    m_range.reset();
    notifyReset();
}

void DataSet::emptyDataSet()
{
    requireOpen();
    requireNotRunning();
    m_store->clearRows();
    m_store->naturalHoles = 0;
    for (DataSet *c : m_store->cursors) {
        // A record under edit is gone with the rest: nothing is left to write to or post.
        c->m_state = DataSetState::Browse;
        if (c->m_snapshot)
            c->m_snapshot->cells.clear();
        c->m_hasRow = false;
        c->m_pos = 0;
        c->m_bof = c->m_eof = true;
    }
    const Life life = m_life;
    forEachCursor(m_store, [](DataSet *c) { c->notifyReset(); });
    if (life.expired())
        throw CursorGone(this);
}

TableStore *DataSet::store() const
{
    if (m_store)
        settleNatural(*m_store);
    return m_store.get();
}

std::shared_ptr<TableStore> DataSet::sharedStore() const
{
    if (m_store)
        settleNatural(*m_store);
    return m_store;
}

QByteArray DataSet::data() const
{
    requireOpen();
    settleNatural(*m_store);
    // Posted values only: an edit under way, on any cursor, may yet be taken back.
    QByteArray packet;
    asPosted([&] { packet = writePacket(*m_store); });
    return packet;
}

void DataSet::setData(const QByteArray &packet)
{
    if (packet.isEmpty()) {
        close();
        return;
    }
    openStore(readPacket(packet), std::nullopt, "setData");
}

void DataSet::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DataSetError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, f.errorString()));
    try {
        openStore(readPacket(bytes), std::nullopt, "loadFromFile");
    } catch (const DataSetError &e) {
        throw DataSetError(QStringLiteral("\"%1\": %2").arg(path, e.message()));
    }
}

void DataSet::setSaveDeviceFactory(SaveDeviceFactory factory)
{
    kv::setSaveDeviceFactory(std::move(factory));
}

void DataSet::saveToFile(const QString &path) const
{
    QString error;
    if (!kv::saveBytes(path, data(), &error))
        throw DataSetError(error);
}

void DataSet::loadFromStream(QIODevice &in)
{
    const QByteArray bytes = in.readAll();
    openStore(readPacket(bytes), std::nullopt, "loadFromStream");
}

void DataSet::saveToStream(QIODevice &out) const
{
    const QByteArray bytes = data();
    if (out.write(bytes) != bytes.size())
        throw DataSetError(QStringLiteral("Cannot write the table to the stream: %1").arg(out.errorString()));
}

// ---------------------------------------------------------------- fields

int DataSet::fieldCount() const
{
    return int(m_fieldDefs.size());
}

Field DataSet::field(int index)
{
    if (index < 0 || index >= m_fieldDefs.size())
        throw DataSetError(QStringLiteral("%1: Field index %2 out of range").arg(m_name).arg(index));
    return Field(this, index);
}

Field DataSet::findField(const QString &name)
{
    if (m_store) {
        const int i = m_store->fieldIndex(name);
        return i < 0 ? Field() : Field(this, i);
    }
    for (int i = 0; i < m_fieldDefs.size(); ++i)
        if (m_fieldDefs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return Field(this, i);
    return Field();
}

Field DataSet::fieldByName(const QString &name)
{
    Field f = findField(name);
    if (!f.isValid())
        throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
    return f;
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const auto &d : m_fieldDefs)
        out << d.name;
    return out;
}

void DataSet::checkFieldNames(const QString &names) const
{
    const QStringList have = fieldNames();
    for (const QString &n : splitNames(names))
        if (!containsName(have, n))
            throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(m_name, n));
}

void DataSet::setTextHandler(int fieldIndex, TextHandler handler)
{
    requireNotRunning();
    if (fieldIndex < 0 || fieldIndex >= m_fieldDefs.size())
        throw DataSetError(QStringLiteral("%1: Field index %2 out of range").arg(m_name).arg(fieldIndex));
    if (m_textHandlers.size() < std::size_t(m_fieldDefs.size()))
        m_textHandlers.resize(std::size_t(m_fieldDefs.size()));
    m_textHandlers[std::size_t(fieldIndex)] =
        handler ? std::make_shared<const TextHandler>(std::move(handler)) : nullptr;
}

const DataSet::TextHandler &DataSet::textHandler(int fieldIndex) const
{
    static const TextHandler none;
    const auto held = heldTextHandler(fieldIndex);
    return held ? *held : none;
}

std::shared_ptr<const DataSet::TextHandler> DataSet::heldTextHandler(int fieldIndex) const
{
    if (fieldIndex < 0 || std::size_t(fieldIndex) >= m_textHandlers.size())
        return nullptr;
    return m_textHandlers[std::size_t(fieldIndex)];
}

// ---------------------------------------------------------------- the view

bool DataSet::filtering() const
{
    return m_filtered && ((m_filterExpr && !m_filterBlank) || m_filterCallback);
}

bool DataSet::usesNaturalView() const
{
    return m_keyFields.empty() && !m_range && !filtering();
}

bool DataSet::columnUsed(int c) const
{
    if (m_filtered && m_filterCallback)
        return true;
    if (std::find(m_keyFields.begin(), m_keyFields.end(), c) != m_keyFields.end())
        return true;
    if (m_filtered && m_filterExpr) {
        const auto &refs = m_filterExpr->referencedColumns();
        return std::find(refs.begin(), refs.end(), c) != refs.end();
    }
    return false;
}

bool DataSet::viewFresh(bool sync) const
{
    if (!m_viewValid || m_viewIsNatural || m_viewRowsVersion != m_store->rowsVersion)
        return false;
    const auto &versions = m_store->columnVersion;
    for (std::size_t c = 0; c < versions.size(); ++c) {
        if (m_viewColumnVersions[c] == versions[c])
            continue;
        if (columnUsed(int(c)))
            return false;
        if (sync)
            m_viewColumnVersions[c] = versions[c];
    }
    return true;
}

int DataSet::viewSize() const
{
    if (!usesNaturalView())
        return int(m_view->size());
    settleNatural(*m_store);
    return int(m_store->natural.size());
}

std::uint32_t DataSet::viewAt(int pos) const
{
    if (!usesNaturalView())
        return m_view->at(std::size_t(pos));
    settleNatural(*m_store);
    return m_store->natural[std::size_t(pos)];
}

bool DataSet::editPending(const DataSet *except) const
{
    for (const DataSet *c : m_store->cursors)
        if (c != except && c->m_state == DataSetState::Edit && c->m_snapshot && !c->m_snapshot->cells.empty())
            return true;
    return false;
}

const DataSet::KeyOrder &DataSet::keyOrder() const
{
    if (!m_keyOrder || m_keyOrder->store != m_store.get() || m_keyOrder->parts.size() != m_keyFields.size()) {
        m_keyOrder = std::make_unique<KeyOrder>();
        m_keyOrder->store = m_store.get();
        for (std::size_t i = 0; i < m_keyFields.size(); ++i) {
            const Column *c = m_store->columns[std::size_t(m_keyFields[i])].get();
            m_keyOrder->parts.push_back({c, c->type(), kindOf(c->type()), bool(m_keyDesc[i]), bool(m_keyCaseIns[i])});
        }
        m_keyOrder->imaged = imageable(m_keyOrder->parts);
    }
    return *m_keyOrder;
}

DataSet::KeyValues DataSet::keyValues(const QVariantList &key) const
{
    KeyValues out;
    const auto &parts = keyOrder().parts;
    const std::size_t n = std::min<std::size_t>(std::size_t(key.size()), parts.size());
    out.cells.reserve(qsizetype(n));
    for (std::size_t i = 0; i < n; ++i)
        out.cells.push_back(keyCell(parts[i].type, parts[i].kind, key[int(i)]));
    return out;
}

int DataSet::compareRowToKeyValues(std::uint32_t row, const KeyValues &key) const
{
    return compareToKey(keyOrder().parts, key.cells, row);
}

// The view's order: the index fields, then natural order.
bool DataSet::rowBefore(std::uint32_t a, std::uint32_t b) const
{
    for (const auto &p : keyOrder().parts) {
        const int c = compareCells(*p.column, p.kind, a, b, p.caseIns);
        if (c != 0)
            return p.desc ? c > 0 : c < 0;
    }
    return m_store->naturalKeyOf(a) < m_store->naturalKeyOf(b);
}

bool DataSet::rowBelongs(std::uint32_t row, const FilterAnswers *answers) const
{
    if (filtering()) {
        std::optional<bool> said; // asked already, about a record being posted
        for (std::size_t i = 0; answers && i < answers->size() && !said; ++i)
            if ((*answers)[i].first == this)
                said = (*answers)[i].second;
        if (!(said ? *said : rowPassesFilter(row)))
            return false;
    }
    if (m_range) {
        if (!m_range->start.isEmpty() && compareRowToKeyValues(row, keyValues(m_range->start)) < 0)
            return false;
        if (!m_range->end.isEmpty() && compareRowToKeyValues(row, keyValues(m_range->end)) > 0)
            return false;
    }
    return true;
}

template <typename F> void DataSet::asPosted(F &&fn, const DataSet *except) const
{
    // Without an edit under way there is nothing to swap: fn runs as it is, at no cost.
    if (editPending(except))
        withPostedValues(fn, except);
    else
        fn();
}

int DataSet::positionOf(std::uint32_t row) const
{
    if (usesNaturalView())
        return naturalPosition(*m_store, row);
    if (row >= m_store->physicalRows() || m_store->rowState[row] != RowState::Live)
        return -1;
    std::size_t p = 0;
    const auto seek = [&] {
        p = m_view->hasImage() ? m_view->seek(m_view->image(row), row, RowSeq::Seek::RowAtOrAfter)
                               : m_view->partitionPoint([&](RowId r) { return rowBefore(r, row); });
    };
    // The view is ordered by posted values: a record under edit, this one or another the search
    // passes, is compared by those.
    asPosted(seek);
    return p < m_view->size() && m_view->at(p) == row ? int(p) : -1;
}

void DataSet::ensureView() const
{
    requireOpen();
    if (usesNaturalView()) {
        if (!m_viewIsNatural)
            rebuildView();
    } else if (!viewFresh(true)) {
        rebuildView();
    }

    // Keep the cursor on its record, wherever the record now stands.
    const int n = viewSize();
    if (n == 0) {
        m_pos = 0;
        m_hasRow = false;
        return;
    }
    if (m_hasRow) {
        // A kept view that has not changed since the cursor's place was checked needs no look.
        const bool kept = !usesNaturalView();
        if (kept && m_placeChecked == m_view->generation() && m_checkedPos == m_pos && m_checkedRow == m_row)
            return;
        if (m_pos >= 0 && m_pos < n && viewAt(m_pos) == m_row) {
            if (kept) {
                m_placeChecked = m_view->generation();
                m_checkedPos = m_pos;
                m_checkedRow = m_row;
            }
            return;
        }
        const int p = positionOf(m_row);
        if (p >= 0) {
            m_pos = p;
            return;
        }
    }
    m_pos = std::clamp(m_pos, 0, n - 1);
    m_row = viewAt(m_pos);
    m_hasRow = true;
}

bool DataSet::rowPassesFilter(std::uint32_t row) const
{
    if (m_filterExpr && !m_filterExpr->matches(row))
        return false;
    if (m_filterCallback) {
        const std::shared_ptr<const FilterCallback> callback = m_filterCallback;
        const Evaluating evaluating(*this, row, TableStore::Running::FilterCallback);
        const bool passes = (*callback)(const_cast<DataSet &>(*this));
        evaluating.requireCursor();
        return passes;
    }
    return true;
}

DataSet::FilterAnswers DataSet::askFilterCallbacks(std::uint32_t row) const
{
    FilterAnswers answers;
    // A callback may destroy any cursor: one destroyed is passed over, and once the poster is
    // gone, with its record, nothing more is asked.
    const std::shared_ptr<TableStore> store = m_store;
    const Life poster = m_life;
    const auto ask = [&] {
        forEachCursor(store, [&](DataSet *c) {
            if (!poster.expired() && c->m_filtered && c->m_filterCallback)
                answers.emplace_back(c, c->rowPassesFilter(row));
        });
    };
    // The poster's record is read as it will be posted, every other as it was posted.
    asPosted(ask, this);
    return answers;
}

void DataSet::rebuildView() const
{
    // The callback may be reading from the middle of this very build, or of a change to the rows
    // that the views are being told of.
    if (m_store->running == TableStore::Running::FilterCallback)
        throw DataSetError(QStringLiteral("%1: Cannot build a view of the rows while a filter callback reads them")
                               .arg(tableName(m_name)));
    settleNatural(*m_store);
    keyUnlessSorted(*m_store);
    if (usesNaturalView()) {
        m_view->clear();
        m_viewIsNatural = true;
        return;
    }
    asPosted([&] { buildView(); });
}

void DataSet::buildView() const
{
    std::vector<std::uint32_t> rows;
    const bool filtering = m_filtered && (m_filterExpr || m_filterCallback);
    if (filtering) {
        if (m_filterExpr && !m_filterCallback) {
            rows.reserve(m_store->natural.size());
            adviseHugePages(rows.data(), rows.capacity() * sizeof(RowId));
            m_filterExpr->select(m_store->natural.data(), m_store->natural.size(), rows);
            rows.shrink_to_fit();
        } else {
            rows.reserve(m_store->natural.size() / 4);
            for (RowId r : m_store->natural)
                if (rowPassesFilter(r))
                    rows.push_back(r);
        }
    } else {
        rows.assign(m_store->natural.begin(), m_store->natural.end());
    }
    if (!m_keyFields.empty())
        rows = sortedRows(std::move(rows));
    if (m_range) {
        const auto bound = [&](const QVariantList &key, bool upper) {
            const KeyValues kv = keyValues(key);
            return std::size_t(std::partition_point(rows.begin(), rows.end(),
                                                    [&](RowId r) {
                                                        const int c = compareRowToKeyValues(r, kv);
                                                        return c < 0 || (upper && c == 0);
                                                    }) -
                               rows.begin());
        };
        const std::size_t lo = m_range->start.isEmpty() ? 0 : bound(m_range->start, false);
        const std::size_t hi = m_range->end.isEmpty() ? rows.size() : bound(m_range->end, true);
        rows.erase(rows.begin() + std::ptrdiff_t(std::max(lo, hi)), rows.end());
        rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(lo));
    }
    const KeyOrder &order = keyOrder();
    m_view->clear(); // the old rows may not be rows of these columns
    m_view->setImage(order.imaged ? &rowImage : nullptr, order.imaged ? &order.parts[0] : nullptr);
    m_view->setTies(&naturalTie, m_store.get());
    m_view->assign(std::move(rows));
    m_viewIsNatural = false;
    m_viewValid = true;
    ++m_store->viewsBuilt;
    m_viewRowsVersion = m_store->rowsVersion;
    m_viewColumnVersions = m_store->columnVersion;
}

void DataSet::withPostedValues(const std::function<void()> &fn, const DataSet *except) const
{
    struct Swap {
        const DataSet *cursor;
        Column *column;
        Kind kind;
        RowId row;
        Cell unposted;
    };
    // A filter callback that fn runs may destroy any cursor, and with it the last hold on the rows.
    const std::shared_ptr<TableStore> store = m_store;
    std::vector<Swap> swaps;
    for (const DataSet *c : store->cursors) {
        if (c == except || c->m_state != DataSetState::Edit || !c->m_snapshot)
            continue;
        for (const auto &[col, cell] : c->m_snapshot->cells) {
            Column &column = *store->columns[std::size_t(col)];
            const Kind k = kindOf(column.type());
            swaps.push_back({c, &column, k, c->m_editRow, readCell(column, k, c->m_editRow)});
            writeCell(column, k, c->m_editRow, cell);
        }
    }
    const auto restore = [&] {
        for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) {
            // A cursor destroyed meanwhile took its edit back: the posted value stays.
            if (isCursorOf(*store, it->cursor) && it->cursor->m_state == DataSetState::Edit)
                writeCell(*it->column, it->kind, it->row, it->unposted);
        }
    };
    try {
        fn();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void DataSet::rowsChanged(std::uint32_t row, Change change, int naturalPos, const FilterAnswers *answers)
{
    // A filter callback run below may destroy any cursor, this one and the last hold on the rows
    // too; no cursor comes meanwhile.
    const std::shared_ptr<TableStore> store = m_store;
    const Life poster = m_life;
    TableStore &s = *store;
    // Which views can take the change in place: those that reflect every change so far and
    // were ordered by posted values only.
    // Most tables have a cursor or two: no allocation for them.
    QVarLengthArray<std::pair<DataSet *, bool>, 8> views;
    for (DataSet *c : s.cursors)
        views.push_back({c, !c->usesNaturalView() && c->viewFresh(false)});
    if (change != Change::Edited) {
        const bool keysCurrent = s.keyedVersion == s.rowsVersion;
        ++s.rowsVersion;
        if (keysCurrent)
            s.keyedVersion = s.rowsVersion; // the keys were kept up to date with the change
    }
    for (std::size_t col = 0; col < m_dirty.size(); ++col)
        if (m_dirty[col])
            ++s.columnVersion[col];

    asPosted([&] { updateViews(row, change, naturalPos, views.data(), std::size_t(views.size()), poster, answers); });
    for (const auto &view : views) {
        DataSet *c = view.first;
        if (!isCursorOf(s, c) || !c->m_resettle)
            continue;
        c->m_resettle = false;
        try {
            c->ensureView();
        } catch (const CursorGone &gone) {
            if (!gone.was(c))
                throw;
        }
    }
}

DataSet::CurrentViews DataSet::currentViews() const
{
    CurrentViews out;
    if (!m_store || editPending())
        return out;
    for (const DataSet *c : m_store->cursors)
        if (!c->usesNaturalView() && c->viewFresh(false))
            out.views.emplace_back(c, c->m_view->generation());
    return out;
}

void DataSet::takeAppendedRows(const CurrentViews &before, std::uint32_t first, std::size_t count,
                               const std::vector<int> &edited)
{
    requireOpen();
    requireNotRunning();
    // Callers' functions run below may make, close or destroy cursors, this one too.
    const std::shared_ptr<TableStore> store = m_store;
    TableStore &s = *store;
    settleNatural(s);
    // Ties between equal keys go by natural order: the new rows need their keys.
    if (s.keyed)
        spreadNaturalKeys(s);
    const bool pending = editPending();
    // The rows are in: from here a view that cannot take them, whatever a callback raised, is
    // built afresh when next read, and the call goes on.
    const auto orRebuild = [](DataSet *c, const auto &take) {
        const Life life = c->m_life;
        try {
            take();
        } catch (...) {
            if (!life.expired())
                c->m_viewValid = false;
        }
    };
    forEachCursor(store, [&](DataSet *c) {
        if (c->usesNaturalView())
            return; // it reads natural order as it stands
        const auto was =
            std::find_if(before.views.begin(), before.views.end(), [c](const auto &v) { return v.first == c; });
        bool keep = !pending && was != before.views.end() && c->m_viewValid && !c->m_viewIsNatural &&
                    c->m_view->generation() == was->second;
        for (std::size_t k = 0; keep && k < edited.size(); ++k)
            keep = !c->columnUsed(edited[k]);
        if (!keep) {
            c->m_viewValid = false; // rebuilt below
            return;
        }
        orRebuild(c, [&] {
            RowSeq &v = *c->m_view;
            for (std::size_t i = 0; i < count; ++i) {
                const RowId row = RowId(first + i);
                if (row >= s.physicalRows() || s.rowState[row] != RowState::Live || !c->rowBelongs(row))
                    continue;
                std::size_t pos;
                if (v.hasImage()) {
                    const std::uint64_t img = v.image(row);
                    pos = v.seek(img, row, RowSeq::Seek::RowAtOrAfter);
                    v.insert(pos, row, img);
                } else {
                    pos = v.partitionPoint([&](RowId r) { return c->rowBefore(r, row); });
                    v.insert(pos, row);
                }
                if (c->m_hasRow && int(pos) <= c->m_pos)
                    ++c->m_pos;
            }
            ++s.viewsKeptInPlace;
            c->m_viewRowsVersion = s.rowsVersion;
            c->m_viewColumnVersions = s.columnVersion;
        });
    });
    // Each cursor keeps its record; one whose view was empty stands on the first.
    forEachCursor(store, [&](DataSet *c) {
        const Life life = c->m_life;
        orRebuild(c, [c] { c->ensureView(); });
        if (!life.expired()) // its filter callback may have destroyed it
            orRebuild(c, [c] { c->notifyReset(); });
    });
}

void DataSet::catchUpViews()
{
    forEachCursor(m_store, [](DataSet *c) {
        if (c->usesNaturalView() ? !c->m_hasRow : !c->viewFresh(false))
            c->ensureView();
    });
}

void DataSet::updateViews(std::uint32_t row, Change change, int naturalPos, const std::pair<DataSet *, bool> *views,
                          std::size_t count, const Life &poster, const FilterAnswers *answers)
{
    TableStore &s = *m_store;
    // A cursor's filter callback may destroy any cursor: one destroyed is passed over, and once the
    // poster is gone, with what it wrote, the views left take the change when next read.
    bool gone = false;
    const auto belongs = [&](DataSet *c) {
        try {
            return c->rowBelongs(row, answers);
        } catch (const CursorGone &g) {
            if (!g.was(c))
                throw;
            gone = true;
            return false;
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        DataSet *c = views[i].first;
        if (!isCursorOf(s, c))
            continue;
        const bool posted = !poster.expired();
        if (c->usesNaturalView()) {
            if (c == this && change == Change::Inserted && naturalPos >= 0) {
                c->m_pos = naturalPos; // the cursor that posted a record stands on it
                c->m_row = row;
                c->m_hasRow = true;
            } else if (change == Change::Inserted && c->m_hasRow && naturalPos >= 0 && naturalPos <= c->m_pos) {
                ++c->m_pos;
            } else if (change == Change::Inserted && !c->m_hasRow && naturalPos >= 0) {
                c->m_pos = naturalPos; // its view was empty: it stands on the first record
                c->m_row = row;
                c->m_hasRow = true;
            } else if (change == Change::Removed && c->m_hasRow && naturalPos >= 0) {
                if (naturalPos < c->m_pos) {
                    --c->m_pos;
                } else if (naturalPos == c->m_pos) {
                    // It stands where its record stood: on the record that followed, or the last.
                    const auto &nat = s.natural;
                    c->m_hasRow = !nat.empty();
                    if (c->m_hasRow) {
                        c->m_pos = std::min(c->m_pos, int(nat.size()) - 1);
                        c->m_row = nat[std::size_t(c->m_pos)];
                    }
                }
            }
            continue;
        }
        if (change == Change::Edited && posted) {
            bool used = false;
            for (std::size_t col = 0; col < m_dirty.size() && !used; ++col)
                used = m_dirty[col] && c->columnUsed(int(col));
            if (!used)
                continue; // its view keeps this row where it was
        }
        if (!views[i].second || !posted) {
            ++s.viewsLeftStale;
            c->m_viewValid = false;
            const bool in = change != Change::Removed && s.rowState[row] == RowState::Live && belongs(c);
            if (std::exchange(gone, false))
                continue;
            if (c->m_hasRow && c->m_row == row && !in)
                c->m_resettle = true;
            else if (in && (c == this || !c->m_hasRow)) {
                // The cursor that posted a record stands on it, as does one whose view was empty.
                c->m_row = row;
                c->m_hasRow = true;
            }
            continue;
        }
        RowSeq &v = *c->m_view;
        // Where the row stood: found by the values the view was ordered by.
        int oldPos = -1;
        if (change != Change::Inserted) {
            std::size_t p;
            if (change == Change::Edited) {
                const auto &parts = c->keyOrder().parts;
                std::vector<Cell> before(parts.size());
                for (std::size_t k = 0; k < parts.size(); ++k) {
                    const Cell *saved = m_snapshot ? m_snapshot->find(c->m_keyFields[k]) : nullptr;
                    before[k] = saved ? *saved : readCell(*parts[k].column, parts[k].kind, row);
                }
                std::uint64_t img = 0;
                if (v.hasImage() && cellImage(parts[0], before[0], img))
                    p = v.seek(img, row, RowSeq::Seek::RowAtOrAfter);
                else
                    p = v.partitionPoint([&](RowId r) {
                        if (r == row)
                            return false; // it holds its new values: it equals its old place
                        for (std::size_t k = 0; k < parts.size(); ++k) {
                            const int d = compareCell(*parts[k].column, parts[k].kind, r, before[k], parts[k].caseIns);
                            if (d != 0)
                                return parts[k].desc ? d > 0 : d < 0;
                        }
                        return s.naturalKeyOf(r) < s.naturalKeyOf(row);
                    });
            } else if (v.hasImage()) {
                p = v.seek(v.image(row), row, RowSeq::Seek::RowAtOrAfter);
            } else {
                p = v.partitionPoint([&](RowId r) { return c->rowBefore(r, row); });
            }
            if (p < v.size() && v.at(p) == row) {
                oldPos = int(p);
                v.erase(p);
            }
        }
        int newPos = -1;
        const bool in = change != Change::Removed && belongs(c);
        if (std::exchange(gone, false))
            continue;
        if (in) {
            if (v.hasImage()) {
                const std::uint64_t img = v.image(row);
                newPos = int(v.seek(img, row, RowSeq::Seek::RowAtOrAfter));
                v.insert(std::size_t(newPos), row, img);
            } else {
                newPos = int(v.partitionPoint([&](RowId r) { return c->rowBefore(r, row); }));
                v.insert(std::size_t(newPos), row);
            }
        }
        if (c == this && change != Change::Removed && newPos >= 0) {
            c->m_pos = newPos;
            c->m_row = row;
            c->m_hasRow = true;
        } else if (!c->m_hasRow && newPos >= 0) {
            c->m_pos = newPos; // its view was empty: it stands on the first record
            c->m_row = row;
            c->m_hasRow = true;
        } else if (c->m_hasRow) {
            if (c->m_row == row && oldPos >= 0) {
                // The cursor follows its record, or stays where the record was when it left.
                if (newPos >= 0) {
                    c->m_pos = newPos;
                } else {
                    c->m_hasRow = v.size() > 0;
                    if (c->m_hasRow) {
                        c->m_pos = std::min(oldPos, int(v.size()) - 1);
                        c->m_row = v.at(std::size_t(c->m_pos));
                    }
                }
            } else {
                if (oldPos >= 0 && oldPos < c->m_pos)
                    --c->m_pos;
                if (newPos >= 0 && newPos <= c->m_pos)
                    ++c->m_pos;
            }
        }
        ++s.viewsKeptInPlace;
        c->m_viewRowsVersion = s.rowsVersion;
        c->m_viewColumnVersions = s.columnVersion;
    }
}

namespace {

// Rows in order with a few appended after them: only the appended ones are sorted, then merged
// in, instead of sorting them all. Equal to a stable sort of the whole; false (nothing done)
// when the unordered part is too long for this to pay.
template <typename It, typename Less> bool sortedByMerging(It first, It last, Less less)
{
    const It middle = std::is_sorted_until(first, last, less);
    if (middle == last)
        return true;
    if ((last - middle) * 8 > last - first)
        return false;
    std::stable_sort(middle, last, less);
    std::inplace_merge(first, middle, last, less);
    return true;
}

} // namespace

// The rows' own vector takes the order, so that a large table's sort holds one list of rows.
std::vector<std::uint32_t> DataSet::sortedRows(std::vector<std::uint32_t> rows) const
{
    const auto &cols = m_store->columns;
    int bits = 0;
    bool packable = true;
    std::vector<bool> nullable(m_keyFields.size());
    for (std::size_t i = 0; i < m_keyFields.size(); ++i) {
        const Column &c = *cols[std::size_t(m_keyFields[i])];
        const int b = keyBits(c.type());
        if (b == 0) {
            packable = false;
            break;
        }
        nullable[i] = c.hasNulls();
        // A 64-bit key with nulls needs a 65th bit: leave it to the comparison sort.
        if (b + (nullable[i] ? 1 : 0) > 64) {
            packable = false;
            break;
        }
        bits += b + (nullable[i] ? 1 : 0);
    }
    if (packable && bits <= 128) {
        const auto pack = [&](RowId r, std::uint64_t &hi, std::uint64_t &lo) {
            hi = 0;
            lo = 0;
            for (std::size_t i = 0; i < m_keyFields.size(); ++i) {
                const Column &c = *cols[std::size_t(m_keyFields[i])];
                const int b = keyBits(c.type()) + (nullable[i] ? 1 : 0);
                std::uint64_t v;
                if (nullable[i])
                    v = c.isNull(r) ? 0 : ((std::uint64_t(1) << (b - 1)) | keyImage(c, r));
                else
                    v = keyImage(c, r);
                if (m_keyDesc[i])
                    v = b == 64 ? ~v : (~v & ((std::uint64_t(1) << b) - 1));
                // shift the 128-bit accumulator left by b and add v
                if (b == 64) {
                    hi = lo;
                    lo = v;
                } else {
                    hi = (hi << b) | (lo >> (64 - b));
                    lo = (lo << b) | v;
                }
            }
        };
        // Rows already in order (a table built or loaded in it) need no list of keys.
        if (std::is_sorted(rows.begin(), rows.end(), [&](RowId a, RowId b) {
                std::uint64_t ahi, alo, bhi, blo;
                pack(a, ahi, alo);
                pack(b, bhi, blo);
                return ahi != bhi ? ahi < bhi : alo < blo;
            }))
            return rows;
        auto packedSort = [&](auto item) {
            using Item = decltype(item);
            std::vector<Item> items;
            resizeOnHugePages(items, rows.size());
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const RowId r = rows[k];
                std::uint64_t hi, lo;
                pack(r, hi, lo);
                Item it{};
                it.lo = lo;
                it.hi = decltype(it.hi)(hi);
                it.row = r;
                items[k] = it;
            }
            const int loBits = std::min(bits, 64), hiBits = std::max(0, bits - 64);
            const auto keyLess = [](const Item &a, const Item &b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; };
            if (sortedByMerging(items.begin(), items.end(), keyLess)) {
                for (std::size_t k = 0; k < items.size(); ++k)
                    rows[k] = items[k].row;
                return std::move(rows);
            }
            radixSort(items, loBits,
                      [](const Item &it, int shift) { return std::uint32_t((it.lo >> shift) & 0xFFFF); });
            if (hiBits > 0)
                radixSort(items, hiBits, [](const Item &it, int shift) {
                    return std::uint32_t((std::uint64_t(it.hi) >> shift) & 0xFFFF);
                });
            for (std::size_t k = 0; k < items.size(); ++k)
                rows[k] = items[k].row;
            return std::move(rows);
        };
        return bits <= 96 ? packedSort(Key96{}) : packedSort(Key128{});
    }
    const auto &parts = keyOrder().parts;
    const auto before = [&](RowId a, RowId b) {
        for (const KeyPart &p : parts) {
            const int c = compareCells(*p.column, p.kind, a, b, p.caseIns);
            if (c != 0)
                return p.desc ? c > 0 : c < 0;
        }
        return false;
    };
    if (parts.front().kind == Kind::Bytes) {
        // Rows already in order (a table built in it) need no list of prefixes.
        if (std::is_sorted(rows.begin(), rows.end(), before))
            return rows;
        // A leading text field: its first eight bytes (folded when compared so) decide most
        // comparisons without reading the text; equal ones compare in full.
        const KeyPart &lead = parts.front();
        const auto &text = static_cast<const BytesColumn &>(*lead.column);
        struct Item {
            std::uint64_t prefix;
            RowId row;
            std::uint32_t present;
        };
        std::vector<Item> items(rows.size());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const RowId r = rows[k];
            Item it{0, r, text.isNull(r) ? 0u : 1u};
            if (it.present) {
                const QByteArrayView v = text.get(r);
                const qsizetype n = std::min<qsizetype>(v.size(), 8);
                for (qsizetype i = 0; i < n; ++i) {
                    quint8 ch = quint8(v[i]);
                    if (lead.caseIns && ch >= 'A' && ch <= 'Z')
                        ch = quint8(ch + 32);
                    it.prefix |= std::uint64_t(ch) << (56 - 8 * i);
                }
            }
            items[k] = it;
        }
        const auto itemBefore = [&](const Item &a, const Item &b) {
            if (a.present != b.present)
                return lead.desc ? a.present > b.present : a.present < b.present;
            if (a.prefix != b.prefix)
                return lead.desc ? a.prefix > b.prefix : a.prefix < b.prefix;
            return before(a.row, b.row);
        };
        if (!sortedByMerging(items.begin(), items.end(), itemBefore))
            std::stable_sort(items.begin(), items.end(), itemBefore);
        for (std::size_t k = 0; k < items.size(); ++k)
            rows[k] = items[k].row;
        return rows;
    }
    if (!sortedByMerging(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
    return rows;
}

// First view position whose row is not below the key.
int DataSet::lowerBound(const KeyValues &key) const
{
    const KeyOrder &order = keyOrder();
    const auto &parts = order.parts;
    std::uint64_t img;
    if (m_view->hasImage() && key.cells.size() == 1 && cellImage(parts[0], key.cells[0], img))
        return int(m_view->seek(img, 0, RowSeq::Seek::KeyAtOrAfter));
    const auto below = [&](RowId r, std::size_t from) { return compareToKey(parts, key.cells, r, from) < 0; };
    const KeyPart &p = parts[0];
    const Cell *lead = key.cells.empty() ? nullptr : &key.cells[0];
    if (!lead || lead->null || lead->isDouble || !plainInteger(p.kind))
        return int(m_view->searchAhead([&](RowId r) { return below(r, 0); }, [](RowId) {}));
    // An integer leading field, the most common key, is read as it is stored, decided here
    // rather than at every row the search reads.
    const qint64 sought = lead->i;
    const bool more = key.cells.size() > 1;
    // Where the leading field ties, as in the last steps of most searches, the second decides.
    const KeyPart *second = more && plainInteger(parts[1].kind) ? &parts[1] : nullptr;
    return int(withIntegerColumn(*p.column, p.kind, [&](const auto &column) {
        return column.withValues([&](auto value) {
            return m_view->searchAhead(
                [&](RowId r) {
                    // Nulls come first.
                    if (column.isNull(r))
                        return !p.desc;
                    const qint64 v = qint64(value(r));
                    if (v != sought)
                        return (v < sought) != p.desc;
                    return more && below(r, 1);
                },
                [&](RowId r) {
                    column.prefetch(r);
                    if (second)
                        withIntegerColumn(*second->column, second->kind, [&](const auto &c) { c.prefetch(r); });
                });
        });
    }));
}

void DataSet::resolveIndex()
{
    m_viewValid = false;
    m_view->setImage(nullptr, nullptr);
    m_keyOrder.reset();
    IndexKeys keys = indexKeys(m_store.get());
    m_keyFields = std::move(keys.fields);
    m_keyDesc = std::move(keys.desc);
    m_keyCaseIns = std::move(keys.caseIns);
}

DataSet::IndexKeys DataSet::indexKeys(const TableStore *store) const
{
    IndexKeys keys;
    QStringList names, desc, ci;
    unsigned options = ixNone;
    QString what;
    if (!m_indexName.isEmpty()) {
        const auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(), [&](const IndexDef &d) {
            return d.name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        });
        if (it == m_indexDefs.end())
            throw DataSetError(QStringLiteral("%1: Index '%2' not found").arg(m_name, m_indexName));
        names = splitNames(it->fields);
        desc = splitNames(it->descFields);
        ci = splitNames(it->caseInsFields);
        options = it->options;
        what = QStringLiteral(" of the index '%1'").arg(m_indexName);
    } else {
        names = splitNames(m_indexFieldNames);
        what = QStringLiteral(" of the sort order");
    }
    if (!store)
        return keys;
    for (const QString &n : names) {
        const int c = store->fieldIndex(n);
        if (c < 0)
            throw DataSetError(QStringLiteral("%1: Field '%2'%3 not found").arg(m_name, n, what));
        keys.fields.push_back(c);
        keys.desc.push_back((options & ixDescending) || containsName(desc, n));
        keys.caseIns.push_back((options & ixCaseInsensitive) || containsName(ci, n));
    }
    return keys;
}

// ---------------------------------------------------------------- navigation

void DataSet::moveTo(int pos)
{
    ensureView();
    const int n = viewSize();
    if (n == 0) {
        m_hasRow = false;
        m_pos = 0;
        return;
    }
    m_pos = std::clamp(pos, 0, n - 1);
    m_row = viewAt(m_pos);
    m_hasRow = true;
}

void DataSet::requireBrowse(const char *op)
{
    requireOpen();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        post();
        requirePostedThrough(op);
    }
}

void DataSet::requirePostedThrough(const char *op) const
{
    // An observer told of the post may close the cursor or begin its next edit: the call would go
    // on with no rows, or move or overwrite that edit.
    if (!m_store)
        throw DataSetError(QStringLiteral("%1: Cannot %2: an observer closed the table when its record was posted")
                               .arg(tableName(m_name), QLatin1StringView(op)));
    if (m_state != DataSetState::Browse)
        throw DataSetError(QStringLiteral("%1: Cannot %2: an observer began an edit when its record was posted")
                               .arg(tableName(m_name), QLatin1StringView(op)));
}

void DataSet::first()
{
    moveFirst("first");
}

void DataSet::moveFirst(const char *op)
{
    requireBrowse(op);
    moveTo(0);
    m_bof = true;
    m_eof = !m_hasRow;
    notifyScroll();
}

void DataSet::last()
{
    requireBrowse("last");
    moveTo(recordCount() - 1);
    m_eof = true;
    m_bof = !m_hasRow;
    notifyScroll();
}

void DataSet::next()
{
    requireBrowse("next");
    ensureView();
    const int n = recordCount();
    if (m_pos + 1 < n) {
        moveTo(m_pos + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
        m_bof = n == 0;
    }
    notifyScroll();
}

void DataSet::prior()
{
    requireBrowse("prior");
    ensureView();
    if (m_pos > 0 && recordCount() > 0) {
        moveTo(m_pos - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
        m_eof = recordCount() == 0;
    }
    notifyScroll();
}

void DataSet::moveBy(int distance)
{
    requireBrowse("moveBy");
    ensureView();
    const int n = recordCount();
    const long target = long(m_pos) + distance;
    moveTo(int(std::clamp<long>(target, 0, std::max(0, n - 1))));
    m_bof = n == 0 || target < 0;
    m_eof = n == 0 || target >= n;
    notifyScroll();
}

bool DataSet::eof() const
{
    return !m_store || m_eof || recordCount() == 0;
}

bool DataSet::bof() const
{
    return !m_store || m_bof || recordCount() == 0;
}

int DataSet::recordCount() const
{
    if (!m_store)
        return 0;
    ensureView();
    return viewSize();
}

int DataSet::recNo() const
{
    if (!m_store)
        return 0;
    ensureView();
    if (m_state == DataSetState::Insert)
        return 0;
    return m_hasRow ? m_pos + 1 : 0;
}

void DataSet::setRecNo(int recNo)
{
    requireBrowse("setRecNo");
    moveTo(recNo - 1);
    m_bof = m_eof = false;
    notifyScroll();
}

int DataSet::viewRowOfCurrent() const
{
    if (!m_store)
        return -1;
    ensureView();
    return m_hasRow ? m_pos : -1;
}

std::uint32_t DataSet::rowIdAt(int viewRow) const
{
    requireOpen();
    ensureView();
    if (viewRow < 0 || viewRow >= viewSize())
        return kNoRow;
    return viewAt(viewRow);
}

std::uint32_t DataSet::currentRowId() const
{
    requireOpen();
    if (m_evaluating)
        return m_evalRow;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_editRow;
    ensureView();
    return m_hasRow ? m_row : kNoRow;
}

Bookmark DataSet::bookmark() const
{
    Bookmark b;
    const std::uint32_t r = m_store ? currentRowId() : kNoRow;
    if (r == kNoRow)
        return b;
    b.m_serial = m_store->serial;
    b.m_row = r;
    if (m_store->rowState[r] == RowState::Pending) {
        auto &marked = m_store->bookmarkedPending;
        if (std::find(marked.begin(), marked.end(), r) == marked.end())
            marked.push_back(r);
    }
    return b;
}

bool DataSet::bookmarkValid(const Bookmark &b) const
{
    if (!m_store || b.m_serial != m_store->serial || b.m_row >= m_store->physicalRows() ||
        m_store->rowState[b.m_row] != RowState::Live)
        return false;
    ensureView();
    return positionOf(b.m_row) >= 0;
}

void DataSet::gotoBookmark(const Bookmark &b)
{
    requireBrowse("gotoBookmark");
    if (!bookmarkValid(b))
        throw DataSetError(QStringLiteral("%1: Record not found").arg(m_name));
    placeOnRow(b.m_row);
    notifyScroll();
}

void DataSet::placeOnRow(std::uint32_t row)
{
    m_row = row;
    m_hasRow = true;
    ensureView();
    m_bof = m_eof = false;
}

// ---------------------------------------------------------------- editing

void DataSet::append()
{
    beginAppend("append");
}

void DataSet::beginAppend(const char *op)
{
    requireNotRunning();
    requireBrowse(op);
    m_editRow = m_store->addPhysicalRow();
    m_insertBeforePos = -1;
    m_dirty.assign(m_store->columns.size(), false);
    m_state = DataSetState::Insert;
}

void DataSet::insert()
{
    beginInsert("insert");
}

void DataSet::beginInsert(const char *op)
{
    requireNotRunning();
    requireBrowse(op);
    ensureView();
    const int before = m_hasRow ? naturalPosition(*m_store, m_row) : -1;
    m_editRow = m_store->addPhysicalRow();
    m_insertBeforePos = before;
    m_insertBeforeRow = m_hasRow ? m_row : kNoRow;
    m_dirty.assign(m_store->columns.size(), false);
    m_state = DataSetState::Insert;
}

void DataSet::edit()
{
    requireOpen();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    requireNotRunning();
    ensureView();
    if (!m_hasRow) {
        append();
        return;
    }
    // A record has one editor: a post or a cancel of one would write over the other's values.
    for (const DataSet *c : m_store->cursors)
        if (c != this && c->m_state == DataSetState::Edit && c->m_editRow == m_row)
            throw DataSetError(
                QStringLiteral("%1: Cannot edit a record another cursor has under edit").arg(tableName(m_name)));
    m_editRow = m_row;
    // Fields are saved as they are first written, not all at once.
    if (!m_snapshot)
        m_snapshot = std::make_unique<Snapshot>();
    m_snapshot->cells.clear();
    m_dirty.assign(m_store->columns.size(), false);
    m_state = DataSetState::Edit;
}

void DataSet::writeCheck(int fieldIndex)
{
    requireOpen();
    requireNotRunning(); // a write would land on the row being read, not the record under edit
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    if (fieldIndex < 0 || fieldIndex >= int(m_store->columns.size()))
        throw DataSetError(QStringLiteral("%1: Field index %2 out of range").arg(m_name).arg(fieldIndex));
    if (!m_dirty[std::size_t(fieldIndex)] && m_state == DataSetState::Edit) {
        const Column &c = *m_store->columns[std::size_t(fieldIndex)];
        m_snapshot->cells.emplace_back(fieldIndex, readCell(c, kindOf(c.type()), m_editRow));
    }
    m_dirty[std::size_t(fieldIndex)] = true;
}

void DataSet::post()
{
    requireOpen();
    if (m_state == DataSetState::Browse)
        return;
    requireNotRunning();
    // A filter callback or an observer run below may destroy this cursor, the last hold on the rows.
    const std::shared_ptr<TableStore> store = m_store;
    const Life life = m_life;
    TableStore &s = *store;
    // Everything that can refuse the record is checked before any view or index changes.
    for (int i = 0; i < s.fields.size(); ++i) {
        const FieldDef &d = s.fields[i];
        if (d.type == FieldType::AutoInc && m_state == DataSetState::Insert &&
            s.columns[std::size_t(i)]->isNull(m_editRow)) {
            if (s.autoIncValue == std::numeric_limits<std::int32_t>::max())
                throw DataSetError(QStringLiteral("%1: No auto-increment value is left for '%2'").arg(m_name, d.name));
            static_cast<NumericColumn<qint32> &>(*s.columns[std::size_t(i)]).set(m_editRow, s.autoIncValue++);
            m_dirty[std::size_t(i)] = true;
            continue;
        }
        if (d.required && s.columns[std::size_t(i)]->isNull(m_editRow))
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(d.name));
    }
    const bool inserting = m_state == DataSetState::Insert;
    const bool wroteFields = !inserting && m_snapshot && !m_snapshot->cells.empty();
    catchUpViews();
    if (life.expired())
        throw CursorGone(this); // its record went with it
    // The filter callbacks judge the record before it is committed: one that raises refuses the
    // post, which then leaves the rows, the views and the observers as they were.
    FilterAnswers answers;
    if (inserting || wroteFields)
        answers = askFilterCallbacks(m_editRow);
    if (life.expired())
        throw CursorGone(this);
    int naturalPos = -1;
    if (inserting) {
        auto &nat = s.natural;
        std::size_t pos;
        if (m_insertBeforePos >= 0) {
            // Before the record it was begun on, wherever that stands now.
            const int p = naturalPosition(s, m_insertBeforeRow);
            pos = p >= 0 ? std::size_t(p) : std::min(std::size_t(m_insertBeforePos), nat.size());
        } else {
            // Deleted rows left in natural order cost a pass only when a cursor counts positions in it.
            if (std::any_of(s.cursors.begin(), s.cursors.end(), [](const DataSet *c) { return c->usesNaturalView(); }))
                settleNatural(s);
            pos = nat.size();
        }
        if (s.keyed || pos < nat.size() || (!nat.empty() && nat.back() > m_editRow))
            keyNewRow(s, pos, m_editRow);
        if (pos < nat.size())
            nat.insert(nat.begin() + std::ptrdiff_t(pos), m_editRow);
        else
            nat.push_back(m_editRow);
        naturalPos = int(pos);
        s.rowState[m_editRow] = RowState::Live;
        auto &marked = s.bookmarkedPending;
        marked.erase(std::remove(marked.begin(), marked.end(), m_editRow), marked.end());
    }
    if (m_logChanges)
        ++s.changeCount;
    m_state = DataSetState::Browse;
    const std::uint32_t row = m_editRow;
    if (inserting || wroteFields)
        rowsChanged(row, inserting ? Change::Inserted : Change::Edited, naturalPos, &answers);
    if (!life.expired()) {
        if (m_snapshot)
            m_snapshot->cells.clear();
        // Every cursor, this one too, now stands where the change left it: on the posted record
        // when its view shows it.
        m_bof = m_eof = false;
    }
    // A copy: an observer told of the post may begin the poster's next record, clearing its list.
    std::vector<bool> changed;
    if (!inserting && !life.expired())
        changed = m_dirty;
    finishEdits(store, inserting || life.expired() ? nullptr : &changed, row);
    if (life.expired())
        throw CursorGone(this);
}

void DataSet::finishEdits(const std::shared_ptr<TableStore> &store, const std::vector<bool> *changedColumns,
                          std::uint32_t row)
{
    forEachCursor(store, [&](DataSet *c) {
        if (c->m_disableCount > 0) {
            c->m_changedWhileDisabled = true;
            return;
        }
        // An edit that leaves a cursor's order and filter alone changes one row of its view.
        bool reorders = changedColumns == nullptr || (c->m_filtered && c->m_filterCallback);
        for (std::size_t col = 0; changedColumns && !reorders && col < changedColumns->size(); ++col)
            reorders = (*changedColumns)[col] && c->columnUsed(int(col));
        if (c->m_observers.empty())
            return;
        if (reorders) {
            c->notifyReset();
            return;
        }
        c->ensureView();
        const int pos = c->positionOf(row);
        if (pos < 0)
            return;
        const Life life = c->m_life;
        const auto observers = c->m_observers;
        for (DataSetObserver *o : observers) {
            if (!isObserver(c->m_observers, o))
                continue;
            o->recordChanged(*c, pos);
            if (life.expired())
                throw CursorGone(c);
        }
    });
}

void DataSet::cancel()
{
    requireOpen();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        requireNotRunning();
    dropEdit();
    ensureView();
}

void DataSet::dropEdit()
{
    if (!m_store)
        return;
    TableStore &s = *m_store;
    if (m_state == DataSetState::Insert) {
        auto &marked = s.bookmarkedPending;
        const auto it = std::find(marked.begin(), marked.end(), m_editRow);
        if (it != marked.end()) {
            marked.erase(it);
            s.rowState[m_editRow] = RowState::Deleted; // its id stays taken: a bookmark names it
        } else if (std::size_t(m_editRow) + 1 == s.physicalRows() && s.running == TableStore::Running::Nothing) {
            // (Not while a filter callback runs: it may be reading the record, asked about its post.)
            s.rowState.pop_back();
            for (auto &c : s.columns)
                c->resize(m_editRow);
        } else {
            s.rowState[m_editRow] = RowState::Deleted;
        }
    } else if (m_state == DataSetState::Edit && m_snapshot) {
        for (const auto &[col, cell] : m_snapshot->cells) {
            Column &c = *s.columns[std::size_t(col)];
            writeCell(c, kindOf(c.type()), m_editRow, cell);
        }
        m_snapshot->cells.clear();
    }
    if (m_state != DataSetState::Inactive)
        m_state = DataSetState::Browse;
}

void DataSet::deleteRecord()
{
    requireOpen();
    requireNotRunning();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    ensureView();
    if (!m_hasRow)
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    // A filter callback or an observer run below may destroy this cursor, the last hold on the rows.
    const std::shared_ptr<TableStore> store = m_store;
    const Life life = m_life;
    TableStore &s = *store;
    const std::uint32_t row = m_row;
    // Another cursor editing the record loses its edit with the record.
    for (DataSet *c : s.cursors)
        if (c != this && c->m_state == DataSetState::Edit && c->m_editRow == row)
            c->dropEdit();
    catchUpViews();
    if (life.expired())
        throw CursorGone(this);
    auto &nat = s.natural;
    int natPos = -1;
    const bool naturalShown =
        std::any_of(s.cursors.begin(), s.cursors.end(), [](const DataSet *c) { return c->usesNaturalView(); });
    if (naturalShown) {
        settleNatural(s);
        if (usesNaturalView() && m_pos < int(nat.size()) && nat[std::size_t(m_pos)] == row)
            natPos = m_pos;
        else
            natPos = naturalPosition(s, row);
        if (natPos >= 0)
            nat.erase(nat.begin() + natPos);
    } else {
        ++s.naturalHoles; // taken out when natural order is next read
    }
    s.rowState[row] = RowState::Deleted;
    if (m_logChanges)
        ++s.changeCount;
    m_dirty.assign(s.columns.size(), false);
    // Every view loses the row; this cursor stays at the same position: the record that
    // followed, or the new last one.
    rowsChanged(row, Change::Removed, natPos);
    if (!life.expired()) {
        m_hasRow = false;
        try {
            ensureView();
            m_eof = recordCount() == 0;
            m_bof = recordCount() == 0;
        } catch (const CursorGone &gone) {
            if (!gone.was(this))
                throw;
        }
    }
    finishEdits(store, nullptr, row); // the other cursors hear of it all the same
    if (life.expired())
        throw CursorGone(this);
    notifyScroll();
}

void DataSet::setAll(const QVariantList &values)
{
    for (int i = 0; i < values.size() && i < fieldCount(); ++i) {
        if (!values[i].isValid())
            continue;
        field(i).setValue(values[i]);
    }
}

void DataSet::appendRecord(const QVariantList &values)
{
    beginAppend("appendRecord");
    const Life life = m_life;
    try {
        setAll(values);
        post();
    } catch (...) {
        if (!life.expired())
            cancel();
        throw;
    }
}

void DataSet::insertRecord(const QVariantList &values)
{
    beginInsert("insertRecord");
    const Life life = m_life;
    try {
        setAll(values);
        post();
    } catch (...) {
        if (!life.expired())
            cancel();
        throw;
    }
}

void DataSet::copyFieldsFrom(DataSet &source)
{
    const Life life = m_life;
    for (int i = 0; i < source.fieldCount(); ++i) {
        Field target = findField(source.m_fieldDefs[i].name);
        if (target.isValid() && !target.def().readOnly) {
            const QVariant value = source.field(i).value(); // the source's callbacks may destroy this table
            if (life.expired())
                throw CursorGone(this);
            target.setValue(value);
        }
    }
}

// ---------------------------------------------------------------- change log

bool DataSet::logChanges() const
{
    return m_logChanges;
}

void DataSet::setLogChanges(bool on)
{
    m_logChanges = on;
}

int DataSet::changeCount() const
{
    return m_store ? m_store->changeCount : 0;
}

void DataSet::mergeChangeLog()
{
    if (m_store)
        m_store->changeCount = 0;
}

// ---------------------------------------------------------------- indexes

QList<IndexDef> &DataSet::indexDefs()
{
    kv::dataset::requireNotRunning(m_store.get(), m_name, QStringLiteral("the index definitions"));
    if (m_store && !m_indexName.isEmpty())
        throw DataSetError(QStringLiteral("%1: Cannot change the index definitions while the index '%2' is in force")
                               .arg(tableName(m_name), m_indexName));
    return m_indexDefs;
}

void DataSet::addIndex(const QString &name, const QString &fields, unsigned options, const QString &descFields,
                       const QString &caseInsFields)
{
    requireNotRunning();
    IndexDef d{name, fields, options, descFields, caseInsFields};
    QList<IndexDef> defs = m_indexDefs;
    const auto it = std::find_if(defs.begin(), defs.end(),
                                 [&](const IndexDef &x) { return x.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it != defs.end())
        *it = d;
    else
        defs.append(d);
    if (m_indexName.compare(name, Qt::CaseInsensitive) != 0 || m_indexName.isEmpty()) {
        m_indexDefs = std::move(defs);
        return;
    }
    // The index in force redefined: a change of order, taken as setIndexName takes one (its range kept).
    if (m_store) {
        requireBrowse("addIndex");
        ensureView(); // the cursor's place, found in the view it stands in
    }
    changeSettings([&] {
        m_indexDefs = std::move(defs);
        resolveIndex();
        if (m_store)
            ensureView();
    });
    if (m_store)
        notifyReset();
}

void DataSet::deleteIndex(const QString &name)
{
    requireNotRunning();
    QList<IndexDef> defs = m_indexDefs;
    defs.removeIf([&](const IndexDef &x) { return x.name.compare(name, Qt::CaseInsensitive) == 0; });
    // The index in force goes with its definition, or neither goes.
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0 && !m_indexName.isEmpty())
        selectIndex(QString(), QString(), "deleteIndex", defs);
    else
        m_indexDefs = std::move(defs);
}

void DataSet::clearIndexDefs()
{
    requireNotRunning();
    if (!m_indexName.isEmpty())
        selectIndex(QString(), QString(), "clearIndexDefs", QList<IndexDef>());
    else
        m_indexDefs.clear();
}

void DataSet::setIndexName(const QString &name)
{
    selectIndex(name, QString(), "setIndexName");
}

void DataSet::setIndexFieldNames(const QString &names)
{
    selectIndex(QString(), names, "setIndexFieldNames");
}

// Selects an index by name or by field names; an index that cannot be resolved, or whose view a
// filter callback refuses, leaves the previous one in force with its range.
void DataSet::selectIndex(const QString &name, const QString &fieldNames, const char *op,
                          const std::optional<QList<IndexDef>> &newDefs)
{
    requireNotRunning();
    if (m_store) {
        requireBrowse(op);
        ensureView(); // the cursor's place, found in the view it stands in
    }
    changeSettings([&] {
        if (newDefs)
            m_indexDefs = *newDefs;
        m_indexName = name;
        m_indexFieldNames = fieldNames;
        m_range.reset();
        resolveIndex();
        if (m_store)
            ensureView();
    });
    if (m_store)
        notifyReset();
}

QStringList DataSet::currentIndexFields() const
{
    QStringList out;
    for (int c : m_keyFields)
        out << m_fieldDefs[c].name;
    return out;
}

// ---------------------------------------------------------------- key search and ranges

bool DataSet::findKey(const QVariantList &key)
{
    return findKeyAs(key, "findKey");
}

bool DataSet::findKeyAs(const QVariantList &key, const char *op)
{
    requireBrowse(op);
    if (m_keyFields.empty())
        throw DataSetError(QStringLiteral("%1: No index currently active").arg(m_name));
    ensureView();
    const KeyValues kv = keyValues(key);
    int pos = 0;
    bool found = false;
    const auto search = [&] {
        pos = lowerBound(kv);
        if (pos >= int(m_view->size()))
            return;
        std::uint64_t img;
        if (m_view->hasImage() && kv.cells.size() == 1 && cellImage(keyOrder().parts[0], kv.cells[0], img))
            found = m_view->imageAt(std::size_t(pos)) == img;
        else
            found = compareRowToKeyValues(m_view->at(std::size_t(pos)), kv) == 0;
    };
    // The view is ordered by posted values: another cursor's unposted ones are read as posted.
    asPosted(search);
    if (!found)
        return false;
    moveTo(pos);
    m_bof = m_eof = false;
    notifyScroll();
    return true;
}

void DataSet::findNearest(const QVariantList &key)
{
    requireBrowse("findNearest");
    if (m_keyFields.empty())
        throw DataSetError(QStringLiteral("%1: No index currently active").arg(m_name));
    ensureView();
    const KeyValues kv = keyValues(key);
    int pos = 0;
    asPosted([&] { pos = lowerBound(kv); });
    moveTo(pos);
    m_bof = false;
    m_eof = pos >= int(m_view->size());
    notifyScroll();
}

void DataSet::setKey(const QVariantList &key)
{
    m_searchKey = key;
}

bool DataSet::gotoKey()
{
    return findKeyAs(m_searchKey, "gotoKey");
}

void DataSet::setRange(const QVariantList &start, const QVariantList &end)
{
    requireNotRunning();
    requireBrowse("setRange");
    if (m_keyFields.empty())
        throw DataSetError(QStringLiteral("%1: No index currently active").arg(m_name));
    changeSettings([&] {
        m_range = Range{start, end};
        m_hasRow = false;
        moveTo(0);
        m_bof = true;
        m_eof = !m_hasRow;
    });
    notifyReset();
}

void DataSet::cancelRange()
{
    if (!m_range)
        return;
    requireNotRunning();
    if (m_store) {
        requireBrowse("cancelRange");
        ensureView();
    }
    changeSettings([&] {
        m_range.reset();
        if (m_store)
            ensureView();
    });
    if (m_store)
        notifyReset();
}

bool DataSet::locate(const QString &fields, const QVariantList &values, unsigned options)
{
    requireBrowse("locate");
    const QStringList names = splitNames(fields);
    std::vector<int> cols;
    for (const QString &n : names)
        cols.push_back(fieldByName(n).index());
    if (cols.empty() || std::size_t(values.size()) < cols.size())
        throw DataSetError(QStringLiteral("%1: Locate needs one value per field").arg(m_name));
    ensureView();
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    // Each value converted once to its field's type; texts compared without a string per row.
    struct Want {
        const Column *column;
        Kind kind;
        Cell cell;
        bool prefix;      // a partial match on a text field
        QString text;     // the prefix sought
        QByteArray text8; // and in UTF-8
        bool ascii;
    };
    std::vector<Want> wants;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const Column *c = m_store->columns[std::size_t(cols[i])].get();
        Want w{c, kindOf(c->type()), keyCell(c->type(), kindOf(c->type()), values[int(i)]), false, {}, {}, true};
        if (partial && isTextType(c->type())) {
            w.prefix = true;
            w.text = values[int(i)].toString();
            w.text8 = w.text.toUtf8();
            w.ascii = std::all_of(w.text8.begin(), w.text8.end(), [](char ch) { return quint8(ch) < 0x80; });
        }
        wants.push_back(std::move(w));
    }
    const auto startsWith = [&](const Want &w, RowId r) {
        if (w.kind == Kind::Wide)
            return static_cast<const WideColumn &>(*w.column).view(r).startsWith(w.text, ci ? Qt::CaseInsensitive
                                                                                            : Qt::CaseSensitive);
        const QByteArrayView have = static_cast<const BytesColumn &>(*w.column).get(r);
        if (w.ascii) {
            const qsizetype n = std::min(have.size(), w.text8.size());
            const bool asciiHead =
                std::all_of(have.begin(), have.begin() + n, [](char ch) { return quint8(ch) < 0x80; });
            if (asciiHead) {
                // ASCII against ASCII: folding A-Z is all that case-insensitivity means here.
                if (have.size() < w.text8.size())
                    return false;
                return compareBytes(have.first(n), w.text8, ci) == 0;
            }
        }
        return QString::fromUtf8(have).startsWith(w.text, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    };
    const int n = viewSize();
    for (int p = 0; p < n; ++p) {
        const RowId r = viewAt(p);
        bool match = true;
        for (std::size_t i = 0; i < wants.size() && match; ++i) {
            const Want &w = wants[i];
            if (w.prefix && !w.column->isNull(r))
                match = startsWith(w, r);
            else
                match = compareCell(*w.column, w.kind, r, w.cell, ci) == 0;
        }
        if (match) {
            moveTo(p);
            m_bof = m_eof = false;
            notifyScroll();
            return true;
        }
    }
    return false;
}

QVariant DataSet::lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField)
{
    // The cursor ends where it was: nothing is told it moved, so no scroll event runs in between.
    const ControlsDisabled quiet(*this);
    // Run from a text handler that displayTextAt runs, the current record is the row being read:
    // the search, the result and the place put back are the cursor's own.
    const Life life = m_life;
    const bool wasEvaluating = std::exchange(m_evaluating, false);
    const auto readingAgain = qScopeGuard([&] {
        if (!life.expired())
            m_evaluating = wasEvaluating;
    });
    const Bookmark b = bookmark();
    const int pos = m_pos;
    QVariant result;
    if (locate(keyFields, keyValues))
        result = fieldByName(resultField).value();
    if (b.isValid() && bookmarkValid(b))
        placeOnRow(b.m_row);
    else
        moveTo(pos);
    return result;
}

// ---------------------------------------------------------------- filters

void DataSet::setFilter(const QString &expression)
{
    requireNotRunning();
    std::unique_ptr<FilterExpression> compiled;
    if (m_store)
        compiled = FilterExpression::compile(expression, *m_store);
    if (m_store)
        requireBrowse("setFilter");
    // The cursor's place is found in its view as it stands before the view changes.
    if (m_store && m_filtered)
        ensureView();
    changeSettings([&] {
        m_filterText = expression;
        m_filterBlank = expression.trimmed().isEmpty();
        m_filterExpr = std::move(compiled);
        if (m_store && m_filtered)
            ensureView();
    });
    if (m_store && m_filtered)
        notifyReset();
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    requireNotRunning();
    if (m_store)
        requireBrowse("setFiltered");
    changeSettings([&] {
        m_filtered = on;
        if (m_store) {
            moveTo(0);
            m_bof = true;
            m_eof = !m_hasRow;
        }
    });
    if (m_store) {
        notifyScroll();
        notifyReset();
    }
}

void DataSet::setFilterCallback(FilterCallback cb)
{
    requireNotRunning(); // it could be the callback running
    // As with a filter text, a record under edit is posted first: the new filter may not show it.
    if (m_store)
        requireBrowse("setFilterCallback");
    if (m_store && m_filtered)
        ensureView();
    changeSettings([&] {
        m_filterCallback = cb ? std::make_shared<const FilterCallback>(std::move(cb)) : nullptr;
        if (m_store && m_filtered)
            ensureView();
    });
    if (m_store && m_filtered)
        notifyReset();
}

// ---------------------------------------------------------------- clones

void DataSet::cloneCursor(DataSet &source, bool reset, bool keepSettings)
{
    source.requireOpen();
    requireNotRunning();
    source.requireNotRunning();
    if (source.m_state != DataSetState::Browse) {
        const Life life = m_life;
        source.post(); // the callbacks it runs may destroy this cursor
        if (life.expired())
            throw CursorGone(this);
        source.requirePostedThrough("cloneCursor");
    }
    openStore(source.m_store, (!reset && keepSettings) ? source.m_range : std::nullopt, "cloneCursor", [&] {
        m_indexDefs = source.m_indexDefs;
        if (!reset && keepSettings) {
            m_indexName = source.m_indexName;
            m_indexFieldNames = source.m_indexFieldNames;
            m_filterText = source.m_filterText;
            m_filtered = source.m_filtered;
            // A callable of its own, as a copied std::function has.
            m_filterCallback =
                source.m_filterCallback ? std::make_shared<const FilterCallback>(*source.m_filterCallback) : nullptr;
        } else {
            m_indexName.clear();
            m_indexFieldNames.clear();
            m_filterText.clear();
            m_filtered = false;
            m_filterCallback = nullptr;
        }
        m_filterBlank = m_filterText.trimmed().isEmpty();
        m_logChanges = source.m_logChanges;
    });
}

bool DataSet::sharesRowsWith(const DataSet &other) const
{
    return m_store && m_store == other.m_store;
}

// ---------------------------------------------------------------- display control and events

void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        // Run by ControlsDisabled's destructor: an observer that destroys the table ends it quietly.
        try {
            notifyReset();
        } catch (const CursorGone &gone) {
            if (!gone.was(this))
                throw;
        }
    }
}

void DataSet::addObserver(DataSetObserver *o)
{
    if (std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end())
        m_observers.push_back(o);
}

void DataSet::removeObserver(DataSetObserver *o)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), o), m_observers.end());
}

void DataSet::notifyReset()
{
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    const Life life = m_life;
    const auto observers = m_observers;
    for (DataSetObserver *o : observers) {
        if (!isObserver(m_observers, o))
            continue;
        o->dataSetReset(*this);
        if (life.expired())
            throw CursorGone(this);
    }
}

void DataSet::notifyScroll()
{
    if (m_disableCount > 0)
        return;
    const Life life = m_life;
    const auto observers = m_observers;
    for (DataSetObserver *o : observers) {
        if (!isObserver(m_observers, o))
            continue;
        o->scrolled(*this);
        if (life.expired())
            throw CursorGone(this);
    }
    if (afterScroll) {
        const auto callback = afterScroll; // it may replace itself while it runs
        callback(*this);
        if (life.expired())
            throw CursorGone(this);
    }
}

void DataSet::fireAfterOpen()
{
    if (afterOpen) {
        const Life life = m_life;
        const auto callback = afterOpen; // it may replace itself while it runs
        callback(*this);
        if (life.expired())
            throw CursorGone(this);
    }
    notifyScroll();
}

// ---------------------------------------------------------------- direct row access

QVariant DataSet::valueAt(int viewRow, int fieldIndex) const
{
    requireOpen();
    ensureView();
    if (viewRow < 0 || viewRow >= viewSize() || fieldIndex < 0 || std::size_t(fieldIndex) >= m_store->columns.size())
        return {};
    return m_store->columns[std::size_t(fieldIndex)]->value(viewAt(viewRow));
}

QString DataSet::displayTextAt(int viewRow, int fieldIndex)
{
    requireOpen();
    ensureView();
    if (viewRow < 0 || viewRow >= viewSize() || fieldIndex < 0 || std::size_t(fieldIndex) >= m_store->columns.size())
        return {};
    const Evaluating evaluating(*this, viewAt(viewRow), TableStore::Running::TextHandler);
    QString text = Field(this, fieldIndex).displayText();
    evaluating.requireCursor();
    return text;
}

std::size_t DataSet::memoryBytes() const
{
    return (m_store ? m_store->memoryBytes() : 0) + m_view->memoryBytes();
}

ViewUpdates DataSet::viewUpdates() const
{
    if (!m_store)
        return {};
    return {m_store->viewsKeptInPlace, m_store->viewsLeftStale, m_store->viewsBuilt};
}

} // namespace kv::dataset
