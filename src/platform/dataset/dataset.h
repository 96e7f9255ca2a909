#pragma once

// An in-memory table with a cursor: typed columns, navigation, editing, named indexes,
// key search, ranges, filters and cloned cursors that share the rows.

#include "field.h"
#include "fielddef.h"

#include <QAnyStringView>
#include <QIODevice>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv::dataset {

struct TableStore;
class FilterExpression;
class RowSeq;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum IndexOption : unsigned {
    ixNone = 0,
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,      // every field descending
    ixCaseInsensitive = 8, // every text field compared with A-Z folded
};

struct IndexDef {
    QString name;
    QString fields; // field names joined by ";"
    unsigned options = ixNone;
    QString descFields;    // of `fields`, those sorted descending
    QString caseInsFields; // of `fields`, those compared without regard to case
    bool operator==(const IndexDef &) const = default;
};

enum LocateOption : unsigned { loNone = 0, loCaseInsensitive = 1, loPartialKey = 2 };

// Told when the rows or the position of a table change; the item model listens.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetReset(DataSet &) = 0;               // open, close, reorder, many changes
    virtual void recordChanged(DataSet &, int viewRow) = 0; // one record's values changed
    virtual void scrolled(DataSet &) {}
    virtual void dataSetDestroyed(DataSet &) {} // the table is going away: forget it
};

class Bookmark {
public:
    Bookmark() = default;
    bool isValid() const { return m_serial != 0; }
    bool operator==(const Bookmark &) const = default;

private:
    friend class DataSet;
    std::uint64_t m_serial = 0; // of the rows it was taken on

    std::uint32_t m_row = 0;
};

// How the views of one table's cursors took the changes to its rows, counted from its creation
// (emptying keeps the counts): for tests and benchmarks.
struct ViewUpdates {
    std::uint64_t inPlace = 0; // a row put in, taken out or moved in a view that was up to date
    std::uint64_t stale = 0;   // a change that found a view out of date, left for its next read
    std::uint64_t rebuilt = 0; // a view built afresh from every row
};

class DataSet {
public:
    explicit DataSet(QString name = {});
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    const QString &name() const { return m_name; }

    // ---- structure and whole-table operations
    // Edited while the table is closed: on an open table the writable one raises DataSetError (a
    // column keeps the type it was made with). Read an open table's through the const one.
    QList<FieldDef> &fieldDefs();
    const QList<FieldDef> &fieldDefs() const { return m_fieldDefs; }
    void createDataSet(); // an empty open table from fieldDefs()
    bool isOpen() const { return m_store != nullptr; }
    DataSetState state() const;
    void close();
    void emptyDataSet(); // every row removed, fields kept

    // The whole table as one binary packet, by posted values: an edit under way (on any cursor)
    // and a record being inserted are not in it. The saves below write it.
    QByteArray data() const;
    void setData(const QByteArray &packet); // replaces fields and rows; empty closes
    void loadFromFile(const QString &path);
    void saveToFile(const QString &path) const; // temporary file renamed over the target
    // For tests: the device every save of the program writes through (kv::setSaveDeviceFactory).
    using SaveDeviceFactory = std::function<std::unique_ptr<QIODevice>(QIODevice &temporaryFile)>;
    static void setSaveDeviceFactory(SaveDeviceFactory factory);
    void loadFromStream(QIODevice &in);
    void saveToStream(QIODevice &out) const;

    // ---- fields
    int fieldCount() const;
    Field field(int index);
    Field fieldByName(const QString &name); // raises on an unknown name
    Field findField(const QString &name);   // invalid handle on an unknown name
    QStringList fieldNames() const;
    // Raises unless every name of the ";"-separated list is a field of the table.
    void checkFieldNames(const QString &names) const;
    // Run for displayText(); run by displayTextAt() for a row out of view, it only reads: a
    // change to the table's rows or to any of its cursors' settings then raises DataSetError.
    // It may replace itself, or destroy its cursor (see afterOpen).
    using TextHandler = std::function<QString(const Field &)>;
    void setTextHandler(int fieldIndex, TextHandler handler);
    const TextHandler &textHandler(int fieldIndex) const;

    // ---- navigation
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const; // rows visible through this cursor's index, range and filter
    int recNo() const;       // 1-based position, 0 when empty
    void setRecNo(int recNo);
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &b) const;
    void gotoBookmark(const Bookmark &b); // raises when the record is gone

    // ---- editing
    void append();
    void insert();
    void edit(); // raises on a record another cursor has under edit: a record has one editor
    void post();
    void cancel();
    // Takes a record another cursor has under edit along with that cursor's edit (its caller
    // finds it back in browse).
    void deleteRecord();
    void appendRecord(const QVariantList &values);
    void insertRecord(const QVariantList &values);
    // Copies the current record of `source` into this table's current record by field name.
    void copyFieldsFrom(DataSet &source);

    // ---- change log
    bool logChanges() const;
    void setLogChanges(bool on);
    int changeCount() const;
    void mergeChangeLog();

    // ---- indexes
    // The writable one raises while a filter callback or a text handler reads the rows, and on an
    // open table while a named index is in force (its view keeps the definition it was built by).
    QList<IndexDef> &indexDefs();
    const QList<IndexDef> &indexDefs() const { return m_indexDefs; }
    // Redefining the index in force reorders the view as setIndexName does (observers are told),
    // the range kept.
    void addIndex(const QString &name, const QString &fields, unsigned options = ixNone, const QString &descFields = {},
                  const QString &caseInsFields = {});
    void deleteIndex(const QString &name);
    void clearIndexDefs();
    void setIndexName(const QString &name); // "" = natural order; case-insensitive
    QString indexName() const { return m_indexName; }
    void setIndexFieldNames(const QString &names); // ascending on the listed fields
    QString indexFieldNames() const { return m_indexFieldNames; }
    QStringList currentIndexFields() const;

    // ---- key search and ranges on the current index
    // Searched by posted values, as the views are ordered: another cursor's unposted edit is not seen.
    bool findKey(const QVariantList &key);     // exact match on the leading index fields
    void findNearest(const QVariantList &key); // first record at or after the key
    void setKey(const QVariantList &key);      // remembered for gotoKey
    bool gotoKey();
    void setRange(const QVariantList &start, const QVariantList &end);
    void cancelRange();
    bool hasRange() const { return m_range.has_value(); }
    // Linear search in view order for the first record whose fields equal the values.
    bool locate(const QString &fields, const QVariantList &values, unsigned options = loNone);
    // Locates as above and leaves the cursor where it stood; run from a text handler that
    // displayTextAt runs, it searches from and returns to the cursor's own record, not the row shown.
    QVariant lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField);

    // ---- filters
    void setFilter(const QString &expression); // compiled at once; raises on bad syntax
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    using FilterCallback = std::function<bool(DataSet &)>; // reads the record being tested
    // Setting it posts a record under edit first, as a change of filter text does. Asked about
    // every row when set, then about each record as it is posted: an answer that
    // depends on more than the record's own fields is asked again by setting the callback again.
    // A record is asked about before it is committed: a callback that raises refuses the post,
    // which stores nothing (the record stays under edit; appendRecord takes it back).
    // It only reads: while it runs, a change to the table's rows or to any of its cursors'
    // settings, and a view of the rows that would have to be built, raise DataSetError. It may
    // destroy a cursor, its own too (see afterOpen); the cursor posting a record takes it along.
    void setFilterCallback(FilterCallback cb);

    // ---- cloned cursors
    // Shares the rows of `source`; with keepSettings also its index, range and filter, in force
    // before its observers and afterOpen hear of the rows. A record `source` has under edit is
    // posted first; an edit that a callback begins on this cursor while it posts is taken back
    // when this cursor takes the rows.
    void cloneCursor(DataSet &source, bool reset = false, bool keepSettings = false);
    bool sharesRowsWith(const DataSet &other) const;

    // ---- display control and events
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    // What a caller's function may do while the engine runs it; the rest raises DataSetError:
    // - A filter callback, and a text handler run for a row out of view, only read (see
    //   setFilterCallback, setTextHandler).
    // - An observer, afterOpen, afterScroll and a slot on a DataSetModel's signals may call any
    //   operation on any cursor; the rules of each operation hold for it as for any caller.
    // - Any of them may replace itself, and may destroy the cursor it runs for or another cursor of
    //   the table. The engine then touches the destroyed cursor no more: an edit it held is taken
    //   back, a change made through another cursor goes through, and the call made on the
    //   destroyed cursor raises (enableControls() and takeAppendedRows() return).
    // - An observer told of a post may close the posting cursor or begin its next edit; the other
    //   cursors still hear what was posted. When that post was made first by another call (a move,
    //   append, insert, a key search, locate, lookup, a change of index, range or filter, a clone of
    //   the cursor), that call raises instead of going on: the post stands, and the edit begun is
    //   the cursor's own, to post or cancel.
    // - A change of index, range or filter (setIndexName, setIndexFieldNames, addIndex, deleteIndex
    //   and clearIndexDefs of the index in force, setRange, cancelRange, setFilter, setFiltered,
    //   setFilterCallback) that raises changes nothing but the post it made first: whether an
    //   observer began an edit then, the index or a field is unknown, or a filter callback raised
    //   while the view was built by the new setting, the settings and index definitions, the view
    //   and the record the cursor stands on (bof and eof too) are as they were, and no observer
    //   is told of a change.
    // - A call that opens rows on a cursor (setData, loadFromFile, loadFromStream, openStore,
    //   cloneCursor) whose first view a filter callback refuses changes nothing but the post it
    //   made first (of the clone's source) and the edit it took back (the cursor's own): the
    //   view is built before anyone hears of the rows, and the cursor is left closed if it was,
    //   or on the rows, settings, view and record it had; no observer is told of a change.
    // - An observer that closes a cursor while it opens (told of its new rows) makes the call that
    //   opened it raise.
    std::function<void(DataSet &)> afterOpen;
    std::function<void(DataSet &)> afterScroll;
    void addObserver(DataSetObserver *o);
    void removeObserver(DataSetObserver *o);

    // ---- direct row access for views (no cursor movement)
    QVariant valueAt(int viewRow, int fieldIndex) const;
    QString displayTextAt(int viewRow, int fieldIndex);
    int viewRowOfCurrent() const; // 0-based, -1 when empty
    // The row id at a view position (kNoRow outside the view), for key searches of one's own.
    std::uint32_t rowIdAt(int viewRow) const;

    // ---- engine internals shared with the packet codec and the benchmarks
    TableStore *store() const;
    std::shared_ptr<TableStore> sharedStore() const;
    void openStore(std::shared_ptr<TableStore> store); // replaces fields and rows
    static constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;
    std::uint32_t currentRowId() const; // kNoRow when there is no current record
    std::size_t memoryBytes() const;
    ViewUpdates viewUpdates() const; // of these rows; all zero when closed
    // Rows put into the store in bulk (appended to natural order, their cells written straight
    // into the columns) leave every view out of date. The views current before such writing
    // (currentViews) take the rows in place, one search a row, when told of them
    // (takeAppendedRows); a view that changed since, or that uses a column in `edited` (where
    // rows already there were written too), is rebuilt. Once it has begun it raises nothing: a
    // view that cannot take the rows (its filter callback raised) is built when next read.
    struct CurrentViews {
        std::vector<std::pair<const DataSet *, std::uint64_t>> views; // cursor, its view's generation
    };
    CurrentViews currentViews() const;
    void takeAppendedRows(const CurrentViews &before, std::uint32_t first, std::size_t count,
                          const std::vector<int> &edited = {});

private:
    friend class Field;
    friend class ControlsDisabled;
    // Expires when the cursor is destroyed: a caller's function the engine runs may destroy it.
    using Life = std::weak_ptr<const int>;
    std::shared_ptr<const int> m_life = std::make_shared<int>(0);
    TableStore *columnsStore() const { return m_store.get(); } // for field access: natural order unread
    struct Range {
        QVariantList start, end;
    };
    struct Snapshot;  // original values of the fields written under edit
    struct Settings;  // a cursor's index, range, filter and view, kept to take a refused change back
    struct KeyOrder;  // the current index's fields compiled to typed comparisons
    struct KeyValues; // a key converted once to the index fields' types

    // A clone opens with its source's range in force before anyone is told of the rows.
    // (op: the caller's call, named by a refusal of the first move.)
    // (adoptSettings: settings the cursor takes along with the rows, put back with the rest when
    // the rows cannot be opened.)
    void openStore(std::shared_ptr<TableStore> store, std::optional<Range> range, const char *op,
                   const std::function<void()> &adoptSettings = {});
    void requireOpen() const;
    // Refuses a change while a caller's function runs on these rows (TableStore::running).
    void requireNotRunning() const;
    struct Evaluating; // the current record is a row the engine reads for a caller's function
    // Posts a record under edit first; raises when the call cannot go on after that post.
    void requireBrowse(const char *op);
    void requirePostedThrough(const char *op) const;
    void ensureView() const;
    void rebuildView() const;
    void buildView() const;
    bool viewFresh(bool sync) const; // the kept view still reflects the rows and columns it uses
    bool columnUsed(int c) const;    // by this cursor's index or filter
    bool filtering() const;
    int viewSize() const;
    std::uint32_t viewAt(int pos) const;
    int positionOf(std::uint32_t row) const; // in this cursor's view; -1 when not there
    // A cursor on these rows (`except` aside) has written fields of a record under edit.
    bool editPending(const DataSet *except = nullptr) const;
    // Runs fn under withPostedValues while any cursor but `except` has an edit under way.
    template <typename F> void asPosted(F &&fn, const DataSet *except = nullptr) const;
    // Each filtered cursor with a filter callback, and what its filter said of a record being posted.
    using FilterAnswers = std::vector<std::pair<const DataSet *, bool>>;
    // Asks them before the record is committed: a callback that raises refuses the post.
    FilterAnswers askFilterCallbacks(std::uint32_t row) const;
    // Keeps every cursor's view up to date with one inserted, removed or posted row.
    enum class Change { Inserted, Removed, Edited };
    void rowsChanged(std::uint32_t row, Change change, int naturalPos, const FilterAnswers *answers = nullptr);
    // Runs `fn` with every record under edit on these rows holding its posted values, so that
    // views are never ordered or filtered by values that were not posted.
    // (views: each cursor, and whether its view can take the change in place.)
    void updateViews(std::uint32_t row, Change change, int naturalPos, const std::pair<DataSet *, bool> *views,
                     std::size_t count, const Life &poster, const FilterAnswers *answers);
    // (except: a cursor whose unposted values stay, the one posting them.)
    void withPostedValues(const std::function<void()> &fn, const DataSet *except = nullptr) const;
    // Views left out of date (rows put into the store directly, say) are brought up to date
    // before a row changes: the change is then kept in place, and every cursor stands where it
    // would had it been read just before.
    void catchUpViews();
    void dropEdit(); // takes back a pending insert or edit; no view is touched
    bool rowBelongs(std::uint32_t row, const FilterAnswers *answers = nullptr) const;
    bool rowBefore(std::uint32_t a, std::uint32_t b) const;
    int compareRowToKeyValues(std::uint32_t row, const KeyValues &key) const;
    KeyValues keyValues(const QVariantList &key) const;
    const KeyOrder &keyOrder() const;
    std::vector<std::uint32_t> sortedRows(std::vector<std::uint32_t> rows) const;
    bool rowPassesFilter(std::uint32_t row) const;
    void resolveIndex();
    struct IndexKeys {
        std::vector<int> fields;
        std::vector<bool> desc, caseIns;
    };
    IndexKeys indexKeys(const TableStore *store) const; // raises on an unknown index or key field
    // (newDefs: index definitions that replace the cursor's along with the index.)
    void selectIndex(const QString &name, const QString &fieldNames, const char *op,
                     const std::optional<QList<IndexDef>> &newDefs = std::nullopt);
    // Runs `change` to this cursor's settings and the view built by them; when it raises, the
    // settings, the view and the cursor's place are put back as they were.
    template <typename F> void changeSettings(F &&change);
    Settings takeSettings(); // the view is moved out, a new empty one left in its place
    void restoreSettings(Settings &&was);
    void beginAppend(const char *op);
    void beginInsert(const char *op);
    bool findKeyAs(const QVariantList &key, const char *op);
    int lowerBound(const KeyValues &key) const;
    void moveTo(int pos);
    void moveFirst(const char *op); // first(), a refusal naming op
    void placeOnRow(std::uint32_t row);
    void notifyReset();
    void notifyScroll();
    void fireAfterOpen();
    void writeCheck(int fieldIndex);
    // Tells every cursor on these rows about a posted record; null columns: rows came or went.
    static void finishEdits(const std::shared_ptr<TableStore> &store, const std::vector<bool> *changedColumns,
                            std::uint32_t row);
    std::shared_ptr<const TextHandler> heldTextHandler(int fieldIndex) const;
    void setAll(const QVariantList &values);
    bool usesNaturalView() const;

    QString m_name;
    QList<FieldDef> m_fieldDefs;
    std::shared_ptr<TableStore> m_store;

    // view: row ids in this cursor's order after index, range and filter
    std::unique_ptr<RowSeq> m_view;
    mutable std::unique_ptr<KeyOrder> m_keyOrder;
    mutable bool m_viewIsNatural = true;
    mutable bool m_viewValid = false;
    mutable std::uint64_t m_viewRowsVersion = 0;
    mutable std::vector<std::uint64_t> m_viewColumnVersions;
    mutable int m_pos = -1;          // position in the view
    mutable std::uint32_t m_row = 0; // row id at m_pos (kept when the view changes)
    // The place last found good (m_pos holding m_row) and the view generation it was found in.
    mutable std::uint64_t m_placeChecked = ~std::uint64_t(0);
    mutable int m_checkedPos = -1;
    mutable std::uint32_t m_checkedRow = 0;
    mutable bool m_hasRow = false;
    // Its record left a view that is out of date: the view is brought up to date once the change
    // is done, so that the cursor stands where the record stood, read or not.
    bool m_resettle = false;
    bool m_bof = true, m_eof = true;

    DataSetState m_state = DataSetState::Inactive;
    std::uint32_t m_editRow = 0;
    std::unique_ptr<Snapshot> m_snapshot;
    std::vector<bool> m_dirty;
    int m_insertBeforePos = -1;          // natural position for insert(); -1 = append
    std::uint32_t m_insertBeforeRow = 0; // the record that stood there
    bool m_logChanges = true;

    QList<IndexDef> m_indexDefs;
    QString m_indexName, m_indexFieldNames;
    std::vector<int> m_keyFields;
    std::vector<bool> m_keyDesc, m_keyCaseIns;
    QVariantList m_searchKey;
    std::optional<Range> m_range;

    QString m_filterText;
    bool m_filterBlank = true;                            // the text holds no expression
    std::shared_ptr<const FilterExpression> m_filterExpr; // shared with a change that may be taken back
    bool m_filtered = false;
    // Held by each run as well: the callback may destroy its cursor.
    std::shared_ptr<const FilterCallback> m_filterCallback;
    mutable bool m_evaluating = false; // the filter callback reads m_evalRow
    mutable std::uint32_t m_evalRow = 0;

    std::vector<std::shared_ptr<const TextHandler>> m_textHandlers;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    std::vector<DataSetObserver *> m_observers;
};

// The named field of the current record as text (a number in its plain form); empty when the
// table has no such field or the value is null. As any read of a field, it raises DataSetError on
// a closed table that has the field (currentFieldText answers empty there).
inline QString fieldText(DataSet &table, QAnyStringView name)
{
    const Field f = table.findField(name.toString());
    return f.isValid() ? f.asString() : QString();
}

// The named field of the current record as a number; 0 when the table has no such field or the
// value is null. It raises as fieldText does on a closed table.
inline qint32 fieldInteger(DataSet &table, QAnyStringView name)
{
    const Field f = table.findField(name.toString());
    return f.isValid() ? f.asInteger() : 0;
}

// As fieldText, and empty as well when the table is closed or empty.
inline QString currentFieldText(DataSet &table, QAnyStringView name)
{
    if (!table.isOpen() || table.isEmpty())
        return {};
    return fieldText(table, name);
}

// Holds the table's controls off for a scope, however it ends (a callback may have destroyed it).
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet &table) : m_table(table), m_life(table.m_life) { m_table.disableControls(); }
    ~ControlsDisabled()
    {
        if (!m_life.expired())
            m_table.enableControls();
    }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    DataSet &m_table;
    DataSet::Life m_life;
};

// Cancels a record an error left in insert or edit mode, so that moving the cursor cannot post
// it half-written.
inline void dropUnfinishedRecord(DataSet &table)
{
    if (table.state() == DataSetState::Insert || table.state() == DataSetState::Edit)
        table.cancel();
}

} // namespace kv::dataset
