#pragma once

// The rows of one table, shared by every cursor cloned from it.

#include "column.h"

#include <QHash>

namespace kv::dataset {

class DataSet;

enum class RowState : quint8 { Live = 0, Pending = 1, Deleted = 2 };

struct TableStore {
    QList<FieldDef> fields;
    std::vector<std::unique_ptr<Column>> columns;
    // Grown in place, so that a row appended to a table of millions copies neither list.
    GrowArray<RowId> natural;                 // live rows in natural (insertion) order
    GrowArray<RowState> rowState;             // per physical row
    std::uint64_t rowsVersion = 0;            // bumped on every insert, delete, reload
    std::vector<std::uint64_t> columnVersion; // bumped when a column's values change
    std::int32_t autoIncValue = 1;            // next value of the auto-increment column
    quint32 packetAttributes = 3;
    QList<PacketProperty> packetProperties; // as loaded; regenerated when empty

    // Rows a cursor deleted that still stand in `natural` (only while no cursor shows natural
    // order); cursors take them out before `natural` is read, and DataSet::store() hands out
    // the store without them.
    std::size_t naturalHoles = 0;

    // Once a row went into natural order before rows with higher ids, each row carries a key in
    // natural order, spread with room between, so that views break ties and natural order finds a
    // row without a scan. Until then natural order is row-id order and a row's id is its key.
    bool keyed = false;
    GrowArray<std::uint64_t> naturalKey; // per physical row, while keyed
    // rowsVersion when the keys last matched the rows: rows added or cut off by code that fills
    // the store directly are keyed afresh before the keys are next used.
    std::uint64_t keyedVersion = 0;
    std::uint64_t naturalKeyOf(RowId r) const { return keyed ? naturalKey[r] : r; }

    // Names these rows for bookmarks: new for every store and every emptying, so that a
    // bookmark never lands on a row id that was given out again.
    std::uint64_t serial = 0;
    // Pending rows a bookmark was taken of: a cancel leaves them deleted rather than giving
    // their ids out again.
    std::vector<RowId> bookmarkedPending;

    // How the cursors' views took changes (DataSet::viewUpdates).
    std::uint64_t viewsKeptInPlace = 0, viewsLeftStale = 0, viewsBuilt = 0;

    // Change log: rows changed since the last merge, while logging is on.
    int changeCount = 0;

    // Every open cursor on these rows, so that each can tell its views about a change.
    std::vector<DataSet *> cursors;

    // A caller's function the engine is running on these rows, in the midst of reading them:
    // until it returns, neither the rows nor any cursor's settings may change, and while a filter
    // callback runs no view is built either (the engine may be building or updating one).
    enum class Running : quint8 { Nothing, TextHandler, FilterCallback };
    Running running = Running::Nothing;

    explicit TableStore(QList<FieldDef> defs);

    int fieldIndex(QStringView name) const; // case-insensitive; -1 when missing
    std::size_t physicalRows() const { return rowState.size(); }
    RowId addPhysicalRow(); // a new pending row, all columns null
    void reserve(std::size_t rows);
    void clearRows();
    void touchColumn(int c) { ++columnVersion[std::size_t(c)]; }
    std::size_t memoryBytes() const;

private:
    QHash<QString, int> m_index; // lower-cased name -> position
};

} // namespace kv::dataset
