/*
 * Keeps a table's rows as parallel arrays: one column object per field and one state per physical
 * row, so an index means the same row in each. The constructor builds the columns and the name
 * index together. Rows are appended at the end, and emptying the table moves its versions on and
 * takes a new serial.
 */
#include "tablestore.h"

#include <atomic>

namespace kv::dataset {

namespace {
// Atomic, so that stores made on different threads get distinct serials, starting at 1.
std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}
} // namespace

TableStore::TableStore(QList<FieldDef> defs) : fields(std::move(defs)), serial(nextSerial())
{
    columns.reserve(std::size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        const QString key = fields[i].name.toLower();
        if (fields[i].name.isEmpty())
            throw DataSetError(QStringLiteral("Field %1 has no name").arg(i + 1));
        // Keys are lower-cased, so "Name" and "NAME" clash here.
        if (m_index.contains(key))
            throw DataSetError(QStringLiteral("Duplicate field name '%1'").arg(fields[i].name));
        m_index.insert(key, i);
        columns.push_back(makeColumn(fields[i].type));
    }
    columnVersion.assign(columns.size(), 0);
}

int TableStore::fieldIndex(QStringView name) const
{
    return m_index.value(name.toString().toLower(), -1);
}

RowId TableStore::addPhysicalRow()
{
    const std::size_t r = rowState.size();
    // Checked before anything grows, so a full table stays as it was.
    if (r >= 0xFFFFFFF0u)
        throw DataSetError(QStringLiteral("Table is full"));
    rowState.push_back(RowState::Pending);
    if (keyed)
        naturalKey.resize(r + 1);
    for (auto &c : columns)
        c->resize(r + 1);
    return RowId(r);
}

void TableStore::reserve(std::size_t rows)
{
    rowState.reserve(rows);
    natural.reserve(rows);
    for (auto &c : columns)
        c->reserve(rows);
}

void TableStore::clearRows()
{
    natural.clear();
    natural.shrink_to_fit();
    rowState.clear();
    rowState.shrink_to_fit();
    keyed = false;
    naturalKey.clear();
    naturalKey.shrink_to_fit();
    for (auto &c : columns)
        c->clear();
    ++rowsVersion;
    // Counted on rather than reset to 0, so that a remembered version does not match again.
    for (auto &v : columnVersion)
        ++v;
    changeCount = 0;
    serial = nextSerial();
    bookmarkedPending.clear();
}

std::size_t TableStore::memoryBytes() const
{
    std::size_t n =
        natural.capacity() * sizeof(RowId) + rowState.capacity() + naturalKey.capacity() * sizeof(std::uint64_t);
    // Adds one bit per row in whole 8-byte words: 65 rows take 16 bytes.
    for (const auto &c : columns)
        n += c->memoryBytes() + (c->size() + 63) / 64 * 8;
    return n;
}

} // namespace kv::dataset
